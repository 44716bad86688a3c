// The picture reader's helper and how it ends: a helper that spends its CPU time, sleeps past
// the deadline, runs out of memory, crashes, ends without an answer or answers wrong is what
// the load says, and the next load works; a helper that is missing or broken is told apart
// from a picture; a decoder taken over by its file reaches nothing but its own picture. The
// helper here is the test double that misbehaves on purpose by the picture's name.
#include "platform/imaging/ImgxImage.h"
#include "platform/imaging/PictureReader.h"
#include "platform/imaging/PictureReaderProtocol.h"
#include "platform/imaging/PictureReaderSandbox.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

class PictureReaderTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Short limits, so that the helpers that misbehave end soon.
        reader_.emplace(256LL * 1024 * 1024);
    }
    void TearDown() override
    {
        reader_.reset();
        ProgramTest::TearDown();
    }
    // A 40 x 30 PNG of one colour under the given name.
    QString picture(const QString &name, QRgb colour = qRgb(200, 30, 40)) const
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colour);
        const QString file = path(name);
        QImageWriter(file, "png").write(img);
        return file;
    }
    // An EMF of 100 x 100 pixels with a text in black, drawn with the system's fonts.
    QString textMetafile(const QString &name) const
    {
        QByteArray b;
        const auto put32 = [&b](quint32 v) { b.append(reinterpret_cast<const char *>(&v), 4); };
        const auto put16 = [&b](quint16 v) { b.append(reinterpret_cast<const char *>(&v), 2); };
        const QString text = QStringLiteral("WWWWWWWW");
        const quint32 chars = quint32(text.size()), stringBytes = (2 * chars + 3) / 4 * 4;
        const quint32 textBytes = 76 + stringBytes + 4 * chars;
        for (const quint32 v : {1u, 88u, 0u, 0u, 99u, 99u, 0u, 0u, 2645u, 2645u, 0x464D4520u, 0x10000u,
                                88 + textBytes + 20, 3u, 1u, 0u, 0u, 0u, 960u, 960u, 254u, 254u})
            put32(v);
        for (const quint32 v : {84u, textBytes, 0u, 0u, 99u, 99u, 1u, 0x3F800000u, 0x3F800000u, 5u, 40u, chars, 76u, 0u,
                                0u, 0u, 99u, 99u, 76 + stringBytes})
            put32(v);
        for (const QChar c : text)
            put16(c.unicode());
        b.resize(88 + 76 + qsizetype(stringBytes), '\0');
        for (quint32 i = 0; i < chars; ++i)
            put32(11);
        for (const quint32 v : {14u, 20u, 0u, 16u, 20u})
            put32(v);
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(b);
        return f.fileName();
    }

private:
    std::optional<testsupport::MisbehavingPictureReader> reader_;
};

// A process of that name is running.
bool processNamed(const char *name)
{
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (QFile comm(QStringLiteral("/proc/%1/comm").arg(pid)); comm.open(QIODevice::ReadOnly) &&
                                                                   comm.readAll().trimmed() == name)
            return true;
    return false;
}

// The state letter of a process (R, S, T, Z, ...), or 0 when it is gone.
char processState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}

// The shared memory a process has in its pages, in bytes.
qint64 sharedMemoryOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssShmem:"))
            return line.mid(9).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// The helper of this process that waits for the next load, or -1.
pid_t waitingHelper()
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "S" && fields[1].toInt() == getpid() &&
            line.contains("(pelmora-decode"))
            return entry.toInt();
    }
    return -1;
}

// What a program says when it runs with a terminal of its own: its own session, the
// terminal's slave as its standard input, output and error and as its controlling terminal.
QByteArray inTerminal(const QStringList &command)
{
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        std::vector<QByteArray> args;
        for (const QString &a : command)
            args.push_back(QFile::encodeName(a));
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    QByteArray said;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, n);
    }
    ::close(master);
    waitpid(pid, nullptr, 0);
    return said;
}

// The helper misbehaves as the picture's name says; every check the program makes of what a
// helper returns has its row.
const struct Ending {
    const char *name;
    int error;
    const char *says = "";
} kEndings[] = {
    {"spin.png", CodecError::TooSlow},          // past its CPU time
    {"hang.png", CodecError::TooSlow},          // past the deadline, without spending CPU time
    {"stubborn.png", CodecError::TooSlow},      // SIGXCPU ignored: ended by the hard limit
    {"swell.png", CodecError::TooLarge},        // out of memory, then a crash on the null pointer
    {"bloat.png", CodecError::TooLarge},        // its peak near the limit, then a crash (under a sanitizer without a failed allocation)
    {"crash.png", CodecError::CannotDecode},    // a segmentation fault, far from the memory limit
    {"killed.png", CodecError::Stopped},        // SIGKILL from another process (the out-of-memory killer, say)
    {"terminated.png", CodecError::Stopped},    // SIGTERM from another process
    {"markup.png", CodecError::Unsafe, "<h1>LOCKED</h1>"},           // markup as the cause: kept as characters
    {"markup-damaged.png", CodecError::CannotDecode, "<h1>LOCKED</h1>"}, // and as the detail of a damaged picture
    {"quiet.png", CodecError::CannotDecode},    // no answer
    {"lie.png", CodecError::CannotDecode},      // more pixels announced than the memory holds
    {"huge.png", CodecError::CannotDecode},     // a size past the picture limits
    {"busy.png", CodecError::CannotDecode},     // an answer only the program may give
    {"sealed.png", CodecError::CannotDecode},   // its memory sealed so that it cannot be sealed against shrinking
    {"endless.png", CodecError::CannotDecode},  // a message of 4 GB announced: refused at once
    {"linger.png", CodecError::CannotDecode, "lingers"}, // answered, then ended after its grace
    {"orphan.png", CodecError::TooSlow},        // hangs, leaving a process of its own behind
    {"nofilter.png", CodecError::Unsafe, "seccomp"},        // no system call filter: nothing is read
    {"nolandlock.emf", CodecError::Unsafe, "Landlock"},     // a metafile's fonts cannot be fenced in
};

} // namespace

TEST_F(PictureReaderTest, EachWayAHelperAnswersOrEndsIsWhatTheLoadSays)
{
    for (const auto &e : kEndings) {
        SCOPED_TRACE(e.name);
        // Where page faults are slow, filling 256 MiB takes more than the short CPU limit: the
        // swelling helpers have time to reach the memory limit. The stubborn one has more time
        // than its hard limit gives it.
        const bool swell = qstrcmp(e.name, "swell.png") == 0 || qstrcmp(e.name, "bloat.png") == 0;
        const bool stubborn = qstrcmp(e.name, "stubborn.png") == 0;
        setPictureReaderLimits({swell ? 8 : 1, 256LL * 1024 * 1024, swell || stubborn ? 10000 : 3000});
        const QString file = QLatin1String(e.name).endsWith(QLatin1String(".emf")) ? textMetafile(QLatin1String(e.name))
                                                                                  : picture(QLatin1String(e.name));
        QImage img;
        const CodecResult r = loadImageFile(file, img);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, e.error) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QLatin1String(e.says))) << r.message.toStdString();
        EXPECT_FALSE(r.size.isValid()) << "no size is named where none was read";
        EXPECT_TRUE(img.isNull());
        if (qstrcmp(e.name, "hang.png") == 0) {
            EXPECT_LT(lastPictureReaderRun().wallMs, 4000) << "ended at its deadline of 3 s";
        }
        if (stubborn) {
            EXPECT_LT(lastPictureReaderRun().helperCpuSeconds, 3.0) << "the hard limit a second after the soft one";
        }
        if (qstrcmp(e.name, "bloat.png") == 0) {
            // The peak as the helper's own, in bytes.
            EXPECT_GT(lastPictureReaderRun().helperPeakBytes, 128LL * 1024 * 1024);
            EXPECT_LT(lastPictureReaderRun().helperPeakBytes, 256LL * 1024 * 1024);
        }
        if (qstrcmp(e.name, "endless.png") == 0) {
            EXPECT_LT(lastPictureReaderRun().wallMs, 2500) << "a message too long for the protocol is not waited for";
        }
        if (qstrcmp(e.name, "linger.png") == 0) {
            EXPECT_LT(lastPictureReaderRun().wallMs, 2900) << "a helper that answered is ended after its grace";
        }
        if (qstrcmp(e.name, "orphan.png") == 0) {
            EXPECT_TRUE(QTest::qWaitFor([] { return !processNamed("pelmora-orphan"); }, 3000))
                << "ending the helper ends what it started";
        }
        // The next picture is read as if nothing had happened.
        QImage next;
        ASSERT_TRUE(loadImageFile(picture(QStringLiteral("fine.png")), next).ok);
        EXPECT_EQ(next.size(), QSize(40, 30));
        EXPECT_EQ(next.pixel(5, 5), qRgb(200, 30, 40));
    }

    // A helper started once the program has held more than the helper's limit counts that peak
    // as its own (the kernel hands it on): a crash is still a crash, not a picture too large.
    {
        const qsizetype held = 320LL * 1024 * 1024;
        auto *memory = static_cast<volatile char *>(std::malloc(size_t(held)));
        ASSERT_NE(memory, nullptr);
        for (qsizetype i = 0; i < held; i += 4096)
            memory[i] = 1;
        std::free(const_cast<char *>(memory));
        setPictureReaderLimits({1, 256LL * 1024 * 1024, 3000});
        QImage crashed;
        EXPECT_EQ(loadImageFile(picture(QStringLiteral("crash.png")), crashed).error, CodecError::CannotDecode);
    }
}

TEST_F(PictureReaderTest, APictureAHelperMayReadIsReadFromAFileFromMemoryAndAsAPreview)
{
    // A picture that needs no file but itself is read where only the fonts could not be fenced
    // in (but under a sanitizer, which reads a file of its own to keep its memory limit).
    QImage img;
#ifndef PELMORA_SANITIZED
    EXPECT_TRUE(loadImageFile(picture(QStringLiteral("nolandlock.png")), img).ok);
#endif
    // A metafile's texts are drawn: the fonts are there to be read.
    const CodecResult drawn = loadImageFile(textMetafile(QStringLiteral("text.emf")), img);
    ASSERT_TRUE(drawn.ok) << drawn.message.toStdString();
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20) << "the text is drawn";

    // A picture held in memory goes the same way.
    QFile bytes(picture(QStringLiteral("any.png")));
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    const QByteArray png = bytes.readAll();
    EXPECT_EQ(loadImageData(png, QStringLiteral("http://example.org/crash.png"), img).error, CodecError::CannotDecode);
    ASSERT_TRUE(loadImageData(png, QStringLiteral("http://example.org/fine.png"), img).ok);
    EXPECT_EQ(img.size(), QSize(40, 30));

    // A preview is of the size asked for, or no preview.
    QSize original;
    const auto small = [](QSize) { return QSize(10, 8); };
    EXPECT_EQ(loadPreviewFile(picture(QStringLiteral("whole.png")), small, img, original).error, CodecError::CannotDecode);
    ASSERT_TRUE(loadPreviewFile(picture(QStringLiteral("fine.png")), small, img, original).ok);
    EXPECT_EQ(img.size(), QSize(10, 8));
    EXPECT_EQ(original, QSize(40, 30));
}

TEST_F(PictureReaderTest, AReaderThatIsMissingBrokenStoppedOrReplacedIsToldApartFromAPicture)
{
    const QString fine = picture(QStringLiteral("fine.png"));
    QImage img;
    // The spare helper started after a load: one that died or was stopped is not used, and the
    // next load does not wait for it.
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(loadImageFile(fine, img).ok);
        pid_t spare = -1;
        ASSERT_TRUE(QTest::qWaitFor([&spare] { return (spare = waitingHelper()) > 0; }, 3000));
        kill(spare, signal);
        if (signal == SIGKILL)
            ASSERT_TRUE(QTest::qWaitFor([spare] { return processState(spare) == 'Z'; }, 2000));
        else
            ASSERT_TRUE(QTest::qWaitFor([spare] { return processState(spare) == 'T'; }, 2000));
        const CodecResult r = loadImageFile(fine, img);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_LT(lastPictureReaderRun().wallMs, 2000);
    }

    // A helper file put in the place of the one the spare was started from is started anew.
    const QString copy = path(QStringLiteral("pelmora-decoder-copy"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/pelmora-decoder-misbehaving"), copy));
    qputenv("PELMORA_DECODER_HELPER", QFile::encodeName(copy));
    ASSERT_TRUE(loadImageFile(fine, img).ok);
    ASSERT_TRUE(QTest::qWaitFor([] { return waitingHelper() > 0; }, 3000));
    const auto replaceWith = [&](const QByteArray &content, QFileDevice::Permissions permissions) {
        QFile next(copy + QStringLiteral(".new"));
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(content);
        next.close();
        next.setPermissions(permissions);
        ASSERT_EQ(std::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(copy).constData()), 0);
    };
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // What it wrote is told as a plain detail: its first line, without the terminal's colours
    // and a direction override, shortened.
    replaceWith("#!/bin/sh\nprintf '\\033[31ma library\\342\\200\\256 is missing<br>%0300d\\nmore\\n' 0 >&2\nexit 3\n",
                executable);
    CodecResult r = loadImageFile(fine, img);
    EXPECT_EQ(r.error, CodecError::ReaderBroken) << r.message.toStdString();
    EXPECT_TRUE(r.message.startsWith(QLatin1String("exit code 3: [31ma library is missing<br>000"))) << r.message.toStdString();
    EXPECT_EQ(r.message.size(), readerproto::kMaxDetail);
    // One that never gets ready is no reader either, whatever the picture.
    replaceWith("#!/bin/sh\nexec sleep 30\n", executable);
    r = loadImageFile(fine, img);
    EXPECT_EQ(r.error, CodecError::ReaderBroken) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("no answer"));
    // Not a program, not runnable, not there.
    replaceWith(QByteArray(64, '\x01'), executable);
    EXPECT_EQ(loadImageFile(fine, img).error, CodecError::ReaderBroken);
    replaceWith("#!/bin/sh\nexit 0\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(loadImageFile(fine, img).error, CodecError::ReaderMissing);
    QFile::remove(copy);
    EXPECT_EQ(loadImageFile(fine, img).error, CodecError::ReaderMissing);
}

namespace {

// A file beside each folder a metafile's helper may read its fonts from, where the test may put
// one (the helper also tries what lies there already).
QStringList filesBesideTheFonts()
{
    QStringList beside;
    for (const QString &granted : readerproto::fontFolders()) {
        QFile file(QFileInfo(granted).absolutePath() + QStringLiteral("/beside-the-fonts.txt"));
        if (file.fileName().startsWith(QDir::tempPath() + u'/') && !file.exists() && file.open(QIODevice::WriteOnly))
            beside << file.fileName();
    }
    return beside;
}

// Whether a reader is made by the reader factory: both, but in a sanitizer's build.
#ifdef PELMORA_SANITIZED
constexpr bool kReaderOrigins[] = {false};
#else
constexpr bool kReaderOrigins[] = {false, true};
#endif

} // namespace

TEST_F(PictureReaderTest, ADecoderTakenOverReachesNothingButItsOwnPicture)
{
    // What a decoder that a file has taken over could try, after the helper's real set-up: the
    // helper tries each way out it knows and names those that worked.
    QFile victim(path(QStringLiteral("victim.txt")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("the user's own");
    victim.close();
    ASSERT_TRUE(victim.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QFileDevice::Permissions permissions = victim.permissions();
    // Descriptors of the program's that a helper must not have, not close-on-exec, whatever
    // their number, opened before the helpers start.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2048 && files.rlim_max >= 2048) {
        files.rlim_cur = 2048;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    const int held = ::open(QFile::encodeName(path(QStringLiteral("victim.txt"))).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    const int heldHigh = fcntl(held, F_DUPFD, 1500);
    ASSERT_GE(heldHigh, 1500);
    endSparePictureReader();
    const QStringList beside = filesBesideTheFonts();
    EXPECT_FALSE(beside.isEmpty());
    setPictureReaderLimits({8, 256LL * 1024 * 1024, 20000});
    // A reader started from the helper's file, and one made by the reader factory (which a
    // sanitizer's build does without).
    for (const bool made : kReaderOrigins) {
        SCOPED_TRACE(made ? "made by the factory" : "started from the file");
        if (made)
            prepareNextPictureReader();
        const auto fresh = [made] {
            if (made)
                endSparePictureReader();
            else
                endPictureReaders();
        };
        if (made) {
            // The factory has loaded what it loads once the first reader is made by it.
            const QString fine = picture(QStringLiteral("fine.png"));
            ASSERT_TRUE(QTest::qWaitFor([&] {
                fresh();
                QImage img;
                return loadImageFile(fine, img).ok && lastPictureReaderRun().madeByFactory;
            }, 5000));
        }
        for (const QString &file : {picture(QStringLiteral("sandbox.png")), textMetafile(QStringLiteral("sandbox.emf"))}) {
            SCOPED_TRACE(file.toStdString());
            fresh();
            QImage img;
            const CodecResult r = loadImageFile(file, img);
            EXPECT_EQ(r.message, QStringLiteral("held"));
            EXPECT_EQ(lastPictureReaderRun().madeByFactory, made);
        }
        // Another calling convention: the helper is ended at once.
        for (const char *name : {"sandbox-i386.png", "sandbox-x32.png"}) {
            fresh();
            QImage img;
            const CodecResult r = loadImageFile(picture(QLatin1String(name)), img);
            EXPECT_FALSE(r.message.contains(QLatin1String("escaped"))) << name << ": " << r.message.toStdString();
            EXPECT_EQ(lastPictureReaderRun().madeByFactory, made) << name;
        }
    }
    for (const QString &file : beside)
        QFile::remove(file);
    ::close(held);
    ::close(heldHigh);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("the user's own"));
    EXPECT_EQ(victim.permissions(), permissions);
    EXPECT_EQ(QDir(path(QString())).entryList({QStringLiteral("other*")}), QStringList());
}

TEST_F(PictureReaderTest, AHelperOfAProgramInATerminalHasNoTerminalToTypeInto)
{
    // A decoder taken over, as above, from a program that runs in a terminal.
    const QByteArray said = inTerminal({QCoreApplication::applicationDirPath() + QStringLiteral("/pelmora-load-probe"),
                                        picture(QStringLiteral("sandbox.png"))});
    EXPECT_EQ(said.trimmed(), QByteArray("held"));
}

TEST_F(PictureReaderTest, AReaderForTheNextPictureIsMadeWhileTheProgramIsIdleNeverBesideALoad)
{
    endPictureReaders();
    const QString fine = picture(QStringLiteral("fine.png"));
    setPictureReaderLimits({1, 256LL * 1024 * 1024, 1500});
    // While a picture is read, neither its end nor a picture that may come soon starts another
    // reader beside it.
    std::vector<pid_t> during;
    QTimer::singleShot(300, [&] {
        prepareNextPictureReader();
        during = testsupport::runningPictureReaders();
    });
    QImage img;
    EXPECT_EQ(loadImageFile(picture(QStringLiteral("hang.png")), img).error, CodecError::TooSlow);
    EXPECT_EQ(during.size(), 1u) << "only the reader of the picture runs";
    // A reader that gave no answer is followed by none.
    QTest::qWait(50);
    EXPECT_TRUE(testsupport::runningPictureReaders().empty());

    // One that answered is followed by a reader made ready once the event loop has run.
    ASSERT_TRUE(loadImageFile(fine, img).ok);
    lastPictureReaderRun(); // the reader that answered is gone
    EXPECT_TRUE(testsupport::runningPictureReaders().empty()) << "nothing for the next load is started in this one";
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return testsupport::runningPictureReaders().size() == 1 && waitingHelper() > 0; }, 3000));

    // A picture that may come soon: a reader gets ready, once.
    endSparePictureReader();
    prepareNextPictureReader();
    prepareNextPictureReader();
    EXPECT_TRUE(QTest::qWaitFor([] { return testsupport::runningPictureReaders().size() == 1; }, 3000));
    ASSERT_TRUE(loadImageFile(fine, img).ok);
    EXPECT_EQ(img.pixel(5, 5), qRgb(200, 30, 40));
}

TEST_F(PictureReaderTest, AWaitingReaderHoldsAtMostTheMemoryOfASmallPicture)
{
    endPictureReaders();
    // Rows of pictures read one after the other: what the reader waiting after each holds of
    // the pixels it prepared, and the picture read next.
    const struct {
        int width, height;
        qint64 atMost; // shared memory of the waiting reader
    } rows[] = {
        {3000, 2000, 8LL * 1024 * 1024},      // 24 MB read: it prepares 8 MiB, not 24 MB
        {40, 30, 64 * 1024},                  // a small one read: about its 4.7 kB
        {1600, 1000, 6400000 + 64 * 1024},    // 6.4 MB: that much
        {3000, 2000, 8LL * 1024 * 1024},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.width);
        QImage img(row.width, row.height, QImage::Format_RGB32);
        img.fill(qRgb(row.width % 256, 90, 20));
        const QString file = path(QStringLiteral("%1.png").arg(row.width));
        ASSERT_TRUE(QImageWriter(file, "png").write(img));
        QImage read;
        ASSERT_TRUE(loadImageFile(file, read).ok);
        EXPECT_EQ(read.size(), img.size());
        EXPECT_EQ(read.pixel(row.width - 1, row.height - 1), img.pixel(row.width - 1, row.height - 1));
        pid_t waiting = -1;
        ASSERT_TRUE(QTest::qWaitFor([&waiting] { return (waiting = waitingHelper()) > 0; }, 3000));
        // It has prepared what it prepares once it waits on its socket with nothing more to do.
        QTest::qWait(300);
        const qint64 shared = sharedMemoryOf(waiting);
        EXPECT_GE(shared, 0);
        EXPECT_LE(shared, row.atMost);
    }
}

TEST_F(PictureReaderTest, AFailedLoadLeavesThePictureAndItsUndoStepsAsTheyWere)
{
    const auto image = ImgxImage::create();
    ASSERT_TRUE(image->loadFile(picture(QStringLiteral("first.png"), qRgb(10, 20, 30)), kNoUndo).ok);
    image->negative(QStringLiteral("Negative"));
    const QImage before = image->qimage().copy();
    for (const char *name : {"crash.png", "swell.png", "spin.png", "lie.png"}) {
        EXPECT_FALSE(image->loadFile(picture(QLatin1String(name)), QStringLiteral("Load")).ok) << name;
        EXPECT_EQ(image->qimage(), before) << name;
        ASSERT_EQ(image->undoCount(), 1) << name;
        EXPECT_EQ(image->undoText(0), QStringLiteral("Negative")) << name;
    }
    ASSERT_TRUE(image->loadFile(picture(QStringLiteral("second.png"), qRgb(90, 90, 90)), QStringLiteral("Load")).ok);
    EXPECT_EQ(image->qimage().pixel(0, 0), qRgb(90, 90, 90));
    EXPECT_EQ(image->undoCount(), 2);
    // The pixels mapped from the helper are the picture's own: an effect changes them, undo
    // brings them back.
    image->negative(QStringLiteral("Negative"));
    EXPECT_EQ(image->qimage().pixel(0, 0), qRgb(165, 165, 165));
    image->undo();
    EXPECT_EQ(image->qimage().pixel(0, 0), qRgb(90, 90, 90));
}

namespace {

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

} // namespace

TEST_F(PictureReaderTest, WhileAPictureIsReadTheWindowsPaintAndASecondLoadIsNotStarted)
{
    PaintCounter window;
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();
    setPictureReaderLimits({1, 256LL * 1024 * 1024, 1500});

    int paintsDuring = -1, pointerDuring = -1;
    CodecResult second;
    bool readingDuring = false;
    QTimer::singleShot(300, [&] {
        pointerDuring = screen->pointer;
        readingDuring = pictureBeingRead();
        QImage img;
        second = loadImageFile(picture(QStringLiteral("fine.png")), img);
        window.update();
    });
    QTimer::singleShot(700, [&] { paintsDuring = window.paints; });
    const int paintsBefore = window.paints;
    QImage img;
    const CodecResult first = loadImageFile(picture(QStringLiteral("hang.png")), img);

    EXPECT_EQ(first.error, CodecError::TooSlow);
    EXPECT_EQ(pointerDuring, Pointer::Hourglass);
    EXPECT_TRUE(readingDuring);
    EXPECT_EQ(second.error, CodecError::Busy) << "the second load waits for nothing: it is not started";
    EXPECT_GT(paintsDuring, paintsBefore) << "the window was painted while the picture was read";
    EXPECT_EQ(screen->pointer, Pointer::Default) << "the pointer is as it was";
    EXPECT_FALSE(pictureBeingRead());
}

TEST(PictureReaderAnswer, SaysWhatHappenedAsACodeTheProgramKnowsWithAtMostAShortPlainDetail)
{
    using namespace readerproto;
    // What a detail keeps of a text: its printable characters, markup among them, and as much
    // as the bound takes; whatever else a gap of one space.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const struct {
        QString text, detail;
    } details[] = {
        {QStringLiteral("<img src=\"/home/u/a.png\"><a href=\"x\">y</a>"), QStringLiteral("<img src=\"/home/u/a.png\"><a href=\"x\">y</a>")},
        {QStringLiteral("line\r\nnext\tand\x1b[31m red\x07"), QStringLiteral("line next and [31m red")},
        {QStringLiteral("abc\u202Edcba\u2066x\u200By\u2028z"), QStringLiteral("abc dcba x y z")},
        {QStringLiteral("  \u00A0padded\u3000 "), QStringLiteral("padded")},
        {QString(u'a') + QChar(0xD800) + u'b' + pair, QStringLiteral("a b") + pair}, // a lone half of a pair is a gap
        {QStringLiteral("Größe 漢字 \uE000priv"), QStringLiteral("Größe 漢字 priv")},
        {QString(300, u'x'), QString(kMaxDetail, u'x')},
        {QString(kMaxDetail - 1, u'x') + pair, QString(kMaxDetail - 1, u'x')}, // not cut within a character
    };
    for (const auto &d : details) {
        SCOPED_TRACE(d.text.toStdString());
        EXPECT_EQ(plainDetail(d.text), d.detail);
        EXPECT_TRUE(isPlainDetail(d.detail));
        EXPECT_EQ(isPlainDetail(d.text), d.text == d.detail);
    }

    // An answer is read only with a code a helper can give and a plain detail; what the helper
    // side sends is made so.
    const auto raw = [](qint32 error, const QString &detail) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << quint8(Answer::Result) << error << detail << QSize() << QSize() << QSize();
        return bytes;
    };
    const struct {
        qint32 error;
        QString detail;
        bool read;
    } answers[] = {
        {CodecError::Unsafe, QStringLiteral("seccomp: Operation not permitted"), true},
        {CodecError::CannotDecode, QStringLiteral("<h1>LOCKED</h1>"), true},
        {CodecError::None, QString(), true},
        {CodecError::Stopped, QString(), false},       // the program's own codes
        {CodecError::ReaderBroken, QString(), false},
        {CodecError::Busy, QString(), false},
        {42, QString(), false},                        // a code the program does not know
        {-1, QString(), false},
        {CodecError::Unsafe, QStringLiteral("two\nlines"), false},
        {CodecError::Unsafe, QStringLiteral("reversed \u202Etext"), false},
        {CodecError::Unsafe, QString(kMaxDetail + 1, u'x'), false},
        {CodecError::Unsafe, QString(kMaxDetail, u'x'), true},
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.error);
        SCOPED_TRACE(a.detail.toStdString());
        const std::optional<Answered> answered = decodeAnswer(raw(a.error, a.detail));
        ASSERT_EQ(answered.has_value(), a.read);
        if (a.read) {
            EXPECT_EQ(answered->result.error, a.error);
            EXPECT_EQ(answered->result.detail, a.detail);
        }
        if (a.error == CodecError::Unsafe) {
            const std::optional<Answered> sent = decodeAnswer(resultAnswer({a.error, a.detail, {}, {}, {}}));
            ASSERT_TRUE(sent.has_value());
            EXPECT_EQ(sent->result.detail, plainDetail(a.detail));
        }
    }
}
