// The picture reader's fence as properties: the filter's table proves each argument it looks at
// by a call it refuses (the calls themselves are made in a helper that is shut in, by the escape
// test), a helper's memory with its pixels stays within its limit, and a helper ends with the
// program, holds no descriptor of the program's but those it is given, is reaped once it has
// answered and is not taken for another once its file has changed.
#include "platform/ProcessMemory.h"
#include "platform/imaging/PictureReader.h"
#include "platform/imaging/PictureReaderProtocol.h"
#include "platform/imaging/PictureReaderSandbox.h"
#include "platform/process/HelperChannel.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace platform::readerproto;

namespace {

std::array<quint64, 6> argumentsOf(const RefusedCall &call, const FilterValues &values)
{
    std::array<quint64, 6> a{};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = valueOf(call.arguments[i], values);
    return a;
}

bool allHold(const FilterRule &rule, const std::array<quint64, 6> &arguments, const FilterValues &values,
             const ArgumentCheck *except = nullptr)
{
    for (const ArgumentCheck &c : rule.checks)
        if (&c != except && !holds(c, arguments, values))
            return false;
    return true;
}

// A process's parent and state letter (R, S, Z, ...), or none when it is gone.
struct ProcessState {
    pid_t parent = 0;
    char state = 0;
    QByteArray name;
};
std::optional<ProcessState> processState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (open < 0 || close < open || fields.size() < 2)
        return std::nullopt;
    return ProcessState{pid_t(fields[1].toInt()), fields[0].at(0), line.mid(open + 1, close - open - 1)};
}

// The picture reader's helpers whose parent is the process given.
std::vector<pid_t> helpersOf(pid_t parent, char state = 0)
{
    std::vector<pid_t> helpers;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const std::optional<ProcessState> p = processState(entry.toInt());
        if (p && p->parent == parent && p->name.startsWith("pelmora-decode") && (!state || p->state == state))
            helpers.push_back(entry.toInt());
    }
    return helpers;
}

qint64 systemSharedMemory()
{
    const qint64 kb = platform::procFileNumber("/proc/meminfo", "Shmem:");
    return kb < 0 ? -1 : kb * 1024;
}

class PictureReaderFence : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        reader_.emplace(256LL * 1024 * 1024);
    }
    void TearDown() override
    {
        endSparePictureReader();
        reader_.reset();
        ProgramTest::TearDown();
    }
    QString picture(const QString &name) const
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(qRgb(200, 30, 40));
        const QString file = path(name);
        QImageWriter(file, "png").write(img);
        return file;
    }

private:
    std::optional<testsupport::MisbehavingPictureReader> reader_;
};

} // namespace

TEST(PictureReaderFilter, EachArgumentARuleLooksAtIsProvenByACallItRefuses)
{
    // The table alone: every comparison of every rule has a refused call that breaks it and
    // keeps the rule's other comparisons (a comparison of flags, one for each flag), and no
    // refused call is one a rule allows. The escape
    // test makes those calls in a helper that is shut in.
    const FilterValues values{11, 4242, 4241, 256LL * 1024 * 1024, 0x7f0000001000};
    for (const bool files : {false, true}) {
        SCOPED_TRACE(files ? "with files to read" : "without files");
        const SandboxPlan plan{11, files ? QStringList{QStringLiteral("/usr/share/fonts")} : QStringList(), 0};
        int looked = 0;
        for (const FilterRule &rule : filterRules()) {
            if (!inScope(rule.scope, plan))
                continue;
            for (const ArgumentCheck &check : rule.checks) {
                ++looked;
                // Of flags, each one the check looks at: a flag dropped from its mask lets
                // through the call that differs in that flag alone.
                std::vector<quint64> flags{0};
                if (check.compare == Compare::MaskedEqual)
                    for (quint64 bit = 1; bit != 0; bit <<= 1)
                        if (check.mask & bit)
                            flags.push_back(bit);
                for (const quint64 flag : flags) {
                    const auto breaksItAlone = [&](const RefusedCall &c) {
                        const std::array<quint64, 6> a = argumentsOf(c, values);
                        const bool inFlag = flag == 0 || ((a[check.index] ^ valueOf(check.value, values)) & check.mask) == flag;
                        return c.call == rule.call && inScope(c.scope, plan) && !holds(check, a, values) && inFlag &&
                               allHold(rule, a, values, &check);
                    };
                    const bool proven = std::any_of(refusedCalls().begin(), refusedCalls().end(), breaksItAlone);
                    EXPECT_TRUE(proven) << "call " << rule.call << " (" << rule.why << "): argument "
                                        << int(check.index) << (flag ? " in flag 0x" : "")
                                        << (flag ? QByteArray::number(flag, 16).constData() : "") << " has no refused call";
                }
            }
        }
        EXPECT_GT(looked, 20);
        for (const RefusedCall &c : refusedCalls()) {
            if (!inScope(c.scope, plan))
                continue;
            const std::array<quint64, 6> a = argumentsOf(c, values);
            bool named = false;
            for (const FilterRule &rule : filterRules()) {
                if (rule.call != c.call || !inScope(rule.scope, plan))
                    continue;
                named = named || !rule.checks.empty();
                EXPECT_FALSE(rule.refusedWith == 0 && allHold(rule, a, values)) << c.what << ": a rule allows it";
            }
            EXPECT_TRUE(named) << c.what << ": no rule looks at the arguments of its call";
        }
    }
}

TEST_F(PictureReaderFence, AHelperThatGrowsItsPixelMemoryIsEndedWithinItsLimit)
{
    // The helper sizes its pixel memory to gigabytes and fills it a window at a time, then takes
    // memory of its own: holding it, or answering a small picture then. (Its windows of 128 MiB
    // fill two of them within this limit: the rest of the limit is room for what other programs
    // share meanwhile.)
    constexpr qint64 limit = 352LL * 1024 * 1024;
    const PictureReaderLimits limits{8, limit, 10000};
    for (const char *name : {"grow.png", "grow-answer.png"}) {
        SCOPED_TRACE(name);
        // The system's shared memory is the whole machine's: tests running beside this one
        // (pictures read, shared pixels) add to it. A helper the program does not end grows it
        // past the limit every time; a run that went past it is made again, twice at most.
        qint64 grew = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            setPictureReaderLimits(limits);
            QImage img;
            ASSERT_TRUE(loadImageFile(picture(QStringLiteral("small.png")), img).ok); // a spare that makes little ahead
            const qint64 before = systemSharedMemory();
            std::atomic<qint64> most{before};
            std::atomic<bool> loading{true};
            std::thread sampler([&] {
                while (loading) {
                    most = std::max<qint64>(most, systemSharedMemory());
                    usleep(1000);
                }
            });
            QImage grown;
            const CodecResult r = loadImageFile(picture(QLatin1String(name)), grown);
            loading = false;
            sampler.join();
            EXPECT_EQ(r.error, CodecError::TooLarge) << r.message.toStdString();
            EXPECT_TRUE(grown.isNull());
            EXPECT_LT(lastPictureReaderRun().wallMs, limits.deadlineMs) << "ended for its memory, not its time";
            ASSERT_TRUE(loadImageFile(picture(QStringLiteral("fine.png")), img).ok);
            grew = most - before;
            if (grew <= limit)
                break;
        }
        EXPECT_LE(grew, limit) << "the system's shared memory grew past the helper's limit";
    }
}

TEST_F(PictureReaderFence, AHelperThatStartsThreadsWithoutEndIsEndedAsTooLarge)
{
    // Thousands of threads, each on a stack of a few KiB, so that the address space does not
    // bound them: the kernel's memory and the process numbers they take are bounded by the
    // program, which ends a helper that runs more threads than a decoder does.
    const PictureReaderLimits limits{8, 256LL * 1024 * 1024, 10000};
    setPictureReaderLimits(limits);
    QImage img;
    const CodecResult r = loadImageFile(picture(QStringLiteral("threads.png")), img);
    EXPECT_EQ(r.error, CodecError::TooLarge) << r.message.toStdString();
    EXPECT_LT(lastPictureReaderRun().wallMs, limits.deadlineMs) << "ended for its threads, not its time";
    ASSERT_TRUE(loadImageFile(picture(QStringLiteral("fine.png")), img).ok);
}

TEST_F(PictureReaderFence, AHelperEndsWhenTheProgramDies)
{
    // A program that reads a picture whose helper hangs is killed once the helper is shut in
    // and decoding: its helpers, the one reading and any waiting for the next picture, end
    // with it.
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pelmora-load-probe"),
                  {picture(QStringLiteral("hang.png"))});
    ASSERT_TRUE(program.waitForStarted());
    const pid_t pid = pid_t(program.processId());
    const auto decoding = [](pid_t helper) {
        QFile status(QStringLiteral("/proc/%1/status").arg(helper));
        return status.open(QIODevice::ReadOnly) && status.readAll().contains("\nSeccomp:\t2\n");
    };
    std::vector<pid_t> helpers;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            helpers = helpersOf(pid);
            return std::any_of(helpers.begin(), helpers.end(), decoding);
        },
        10000));
    ::kill(pid, SIGKILL);
    program.waitForFinished();
    for (const pid_t helper : helpers) {
        const bool ended = QTest::qWaitFor(
            [helper] {
                const std::optional<ProcessState> p = processState(helper);
                return !p || p->state == 'Z' || p->state == 'X';
            },
            5000);
        EXPECT_TRUE(ended) << "helper " << helper << " outlived its program";
        if (!ended)
            ::kill(helper, SIGKILL);
    }
}

TEST(HelperStart, AHelperHoldsOnlyTheDescriptorsItIsGiven)
{
    // Descriptors of the program's that are not close-on-exec, at a low number and past a
    // thousand, and one handed on as descriptor 5: the helper lists what it holds.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2048 && files.rlim_max >= 2048) {
        files.rlim_cur = 2048;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    QTemporaryDir dir;
    const QByteArray own = QFile::encodeName(dir.filePath(QStringLiteral("the-programs-own")));
    const int low = ::open(own.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(low, 0);
    const int high = fcntl(low, F_DUPFD, 1500);
    ASSERT_GE(high, 1500);
    const int given = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const helper::Started started =
        helper::start(QStringLiteral("/bin/sh"), {{given, 5}}, {},
                      {"-c", "for f in /proc/$$/fd/*; do echo \"${f##*/} $(readlink $f)\"; done"});
    ::close(given);
    ASSERT_GT(started.pid, 0);
    QByteArray listed;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(started.socket, buffer, sizeof buffer, 0)) > 0;)
        listed.append(buffer, n);
    ::close(started.socket);
    helper::end(started.pid, -1);
    ::close(low);
    ::close(high);
    EXPECT_TRUE(listed.contains("\n5 /dev/null\n")) << listed.toStdString();
    EXPECT_FALSE(listed.contains(own)) << listed.toStdString();
    EXPECT_FALSE(listed.contains("\n1500 ")) << listed.toStdString();
}

TEST_F(PictureReaderFence, AHelperThatAnsweredIsReapedAndOneWhoseFileChangedIsNotTaken)
{
    // Reaped: no helper of this program is left a zombie once a load is done and the program
    // is idle, whether it answered with a picture or failed; nor once its run is told.
    QImage img;
    for (const char *name : {"fine.png", "crash.png", "quiet.png", "fine.png"}) {
        SCOPED_TRACE(name);
        loadImageFile(picture(QLatin1String(name)), img);
        EXPECT_TRUE(QTest::qWaitFor([] { return helpersOf(getpid(), 'Z').empty(); }, 2000));
        lastPictureReaderRun();
        EXPECT_EQ(helpersOf(getpid(), 'Z'), std::vector<pid_t>());
    }
    endSparePictureReader();
    EXPECT_EQ(helpersOf(getpid(), 'Z'), std::vector<pid_t>());

    // A helper file changed where it lies (the same file, other contents) is another helper:
    // the waiting one, started from what it was, is not taken.
    const QString script = path(QStringLiteral("decoder.sh"));
    const auto write = [&script](const QByteArray &content) {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    write("#!/bin/sh\nexec '" + QFile::encodeName(QCoreApplication::applicationDirPath()) +
          "/pelmora-decoder-misbehaving' \"$@\"\n");
    qputenv("PELMORA_DECODER_HELPER", QFile::encodeName(script));
    ASSERT_TRUE(loadImageFile(picture(QStringLiteral("fine.png")), img).ok);
    ASSERT_TRUE(QTest::qWaitFor([] { return !helpersOf(getpid(), 'S').empty(); }, 5000));
    struct stat before{}, after{};
    ASSERT_EQ(stat(QFile::encodeName(script).constData(), &before), 0);
    write("#!/bin/sh\necho 'changed where it lies' >&2\nexit 3\n");
    ASSERT_EQ(stat(QFile::encodeName(script).constData(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino) << "the same file";
    const CodecResult r = loadImageFile(picture(QStringLiteral("fine.png")), img);
    EXPECT_EQ(r.error, CodecError::ReaderBroken) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QLatin1String("changed where it lies"))) << r.message.toStdString();
}
