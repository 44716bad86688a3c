// The program's side of the picture reader: starts the helper under its limits, hands it the
// picture, waits for it with the windows painted, tells from its answer or from how it ended
// what happened, and maps the pixels.
#include "platform/imaging/PictureReader.h"

#include "platform/files/RegularFile.h"
#include "platform/imaging/PictureReaderAnswers.h"
#include "platform/imaging/PictureReaderFactory.h"
#include "platform/imaging/PictureReaderProtocol.h"
#include "platform/imaging/codecs/CodecSupport.h"
#include "platform/process/HelperChannel.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace platform {

using codecs::failed;
using codecs::succeeded;
using namespace readerproto;
using namespace readeranswers;

namespace {

constexpr PictureReaderLimits kDefaultLimits;
// How long a helper that has answered with an error may take to end before it is made to, and
// one whose answer broke off (it is ending, or answers no more).
constexpr int kExitGraceMs = 2000;
constexpr int kEndingGraceMs = 200;
// The descriptors a helper may hold: its own few, the fonts a metafile's texts open, its
// threads' wake-ups.
constexpr int kMaxHelperDescriptors = 256;

PictureReaderLimits &limitsInUse()
{
    static PictureReaderLimits limits;
    return limits;
}

std::mutex runMutex; // guards lastRun and the helpers that are ending
PictureReaderRun lastRun;

bool guiReading = false; // touched on the GUI thread only

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// A sealed memfd holding a picture's bytes for a helper, read from its start.
int inputMemory(const QByteArray &data)
{
    Descriptor fd(memfd_create("pelmora-picture-input", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid())
        return -1;
    const char *at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = write(fd.get(), at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        at += n;
        left -= n;
    }
    if (lseek(fd.get(), 0, SEEK_SET) != 0 ||
        fcntl(fd.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return -1;
    return fd.release();
}

std::vector<QByteArray> helperEnvironment(const PictureReaderLimits &limits)
{
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("QT_QPA_PLATFORM=") && !entry.startsWith("ASAN_OPTIONS=") &&
            !entry.startsWith("UBSAN_OPTIONS=") && !entry.startsWith("LSAN_OPTIONS="))
            env.push_back(entry);
    }
    // The helper shows no window: it never talks to a display.
    env.push_back("QT_QPA_PLATFORM=offscreen");
#ifdef PELMORA_SANITIZED
    // The sanitizer's shadow memory takes terabytes of address space, so no RLIMIT_AS: the
    // sanitizer's own resident-memory limit ends the helper instead. Crashes stay signals, so
    // that they read as crashes; a report ends the helper with its own exit code.
    const QByteArray common = ":exitcode=" + QByteArray::number(kSanitizerExitCode) +
                              ":handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0";
    env.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:allocator_may_return_null=1:hard_rss_limit_mb=" +
                  QByteArray::number(limits.memoryBytes / (1024 * 1024)) + common);
    env.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" + common);
#else
    Q_UNUSED(limits);
#endif
    return env;
}

// What a reader factory's readers share: their environment and limits.
QByteArray factorySetting(const std::vector<QByteArray> &environment, const PictureReaderLimits &limits)
{
    QByteArray setting = QByteArray::number(limits.cpuSeconds) + ' ' + QByteArray::number(limits.memoryBytes);
    for (const QByteArray &e : environment)
        setting += '\0' + e;
    return setting;
}

// The limits of a reader; the reader factory, which lives as long as the program and spends a
// little of its time on each reader, has all but the CPU time (each reader gets its own).
bool setLimits(pid_t pid, const PictureReaderLimits &limits, bool timed = true)
{
    const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
    const rlimit none{0, 0};
    // Each pipe the helper makes (the filter lets it, for its threads' wake-ups) holds up to
    // 64 KiB of the kernel's memory that no limit of the helper's counts: its descriptors are
    // few, so that those stay a few MiB.
    const rlimit descriptors{rlim_t(kMaxHelperDescriptors), rlim_t(kMaxHelperDescriptors)};
    bool ok = (!timed || prlimit(pid, RLIMIT_CPU, &cpu, nullptr) == 0) && prlimit(pid, RLIMIT_CORE, &none, nullptr) == 0 &&
              prlimit(pid, RLIMIT_NOFILE, &descriptors, nullptr) == 0;
#ifndef PELMORA_SANITIZED
    const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
    ok = ok && prlimit(pid, RLIMIT_AS, &memory, nullptr) == 0;
#endif
    return ok;
}

qint64 peakBytes(int who)
{
    rusage u{};
    getrusage(who, &u);
    return qint64(u.ru_maxrss) * 1024;
}

// The helper's own peak of resident memory, or 0 where it stayed below what the kernel counts
// in from the program (the program's peak when it started the helper, and what its other
// threads may have taken until the helper ran).
qint64 helperPeak(const rusage &u, qint64 programPeak)
{
    constexpr qint64 kMeanwhile = 8LL * 1024 * 1024;
    const qint64 peak = qint64(u.ru_maxrss) * 1024;
    return peak > programPeak + kMeanwhile ? peak : 0;
}

double cpuSeconds(const rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The bytes of the pixels of the last picture read: a helper started ahead of its load makes
// the memory of a picture that large while the program is idle (making a picture's memory takes
// the kernel about a quarter as long as decoding a small photo), but at most kPreparedBytes,
// the memory of a picture of 2 megapixels (a screen's worth), which a waiting helper may hold
// without weighing on the program's memory. A larger picture makes the rest of its memory in its
// load, a small part of its cost; a smaller one gives back what it does not need.
constexpr qint64 kPreparedBytes = 8LL * 1024 * 1024;
std::atomic<qint64> expectedPixelBytes{0};

struct PixelMapping {
    void *address;
    size_t length;
};

void unmapPixels(void *info)
{
    auto *m = static_cast<PixelMapping *>(info);
    munmap(m->address, m->length);
    delete m;
}

// The picture the helper put into the memfd, once its announced size is checked against the
// picture limits and the memory itself. The memory is sealed against a change of size before
// its size is looked at: nothing can take pages from under the picture, also while the helper
// is still there.
CodecResult mapPixels(int fd, QSize size, QImage &out)
{
    if (size.width() < 1 || size.height() < 1 || !withinPictureLimits(size))
        return brokenAnswer(QStringLiteral("the picture's size is not one a picture can have."));
    const qint64 bytes = 4LL * size.width() * size.height();
    struct stat st{};
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0 || fstat(fd, &st) != 0 ||
        st.st_size != bytes)
        return brokenAnswer(QStringLiteral("the pixels do not match the picture's size."));
    // The pages are there already; the program's view of them is made as they are first looked
    // at, many at a fault, which costs less than making it for every page ahead.
    void *address = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED)
        return failed(CodecError::TooLarge, QStringLiteral("Not enough memory for the picture."));
    auto *mapping = new PixelMapping{address, size_t(bytes)};
    out = QImage(static_cast<uchar *>(address), size.width(), size.height(), 4 * size.width(),
                 QImage::Format_ARGB32_Premultiplied, &unmapPixels, mapping);
    if (out.isNull()) {
        unmapPixels(mapping);
        return failed(CodecError::TooLarge, QStringLiteral("Not enough memory for the picture."));
    }
    expectedPixelBytes = bytes;
    return succeeded();
}

// What a helper holds: its own memory (resident or swapped out; the pixel memory it maps is not
// its own) and the pixel memory, mapped or not. The kernel counts the pixel memory against the
// helper's address space only while the helper maps it, and the sandbox lets it share no other
// memory: a helper that sized it large and filled it a piece at a time would hold more than its
// limit, were it not counted here. Gives the number of its threads too.
qint64 heldBytes(pid_t pid, int pixels, int &threads)
{
    struct stat st{};
    qint64 held = fstat(pixels, &st) == 0 ? qint64(st.st_blocks) * 512 : 0;
    threads = 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return held; // it has ended: only the pixels are left
    const auto number = [](const QByteArray &line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    };
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:") || line.startsWith("RssFile:") || line.startsWith("VmSwap:"))
            held += number(line) * 1024;
        else if (line.startsWith("Threads:"))
            threads = int(number(line));
    }
    return held;
}

// The threads a helper may run: the decoders' own are one or two a CPU. A thread is started on
// a stack of the helper's own memory, which may be a few bytes, but holds a kernel stack and a
// process number of the system's: without a bound, a helper could take every process number
// there is (no other program could start one) and gigabytes of the kernel's memory.
int maxHelperThreads()
{
    static const int most = std::max(64, 4 * QThread::idealThreadCount());
    return most;
}

// The memory a helper holds, and its threads, looked at while it works (at each slice of the
// wait) and when it answers: past its limit it is ended and the picture is too large.
struct MemoryWatch {
    pid_t pid;
    int pixels;
    qint64 limit;
    bool past = false;
    bool within()
    {
        int threads = 0;
        past = past || heldBytes(pid, pixels, threads) > limit || threads > maxHelperThreads();
        return !past;
    }
};

// A helper process and the program's ends of its descriptors; the process is ended by whoever
// holds it.
struct Helper {
    pid_t pid = -1;
    int error = 0; // why it could not be started
    // The kernel gives a child started from the program, as the peak of its resident memory,
    // at least the program's own peak when it started: only a peak above that is the helper's.
    qint64 programPeak = 0;
    Descriptor socket, pixels, notices, errors;
    QString program;
    std::optional<helper::FileIdentity> identity;
    PictureReaderLimits limits;
    bool made = false; // by the reader factory
};

// Starts a helper under its limits, with the memory for the pixels of a picture of the size
// last read (see kPreparedBytes): made ahead by a helper started ahead of its load, made here
// while it starts by one started for a load. Its standard error is a pipe whose end in the
// helper does not wait: what does not fit is lost, and the helper never waits for the program
// to read it.
std::unique_ptr<Helper> startHelper(const QString &program, const PictureReaderLimits &limits, bool ahead)
{
    auto h = std::make_unique<Helper>();
    h->program = program;
    h->limits = limits;
    h->identity = helper::identityOf(program);
    h->pixels.reset(memfd_create("pelmora-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    int noticePipe[2] = {-1, -1}, errorPipe[2] = {-1, -1};
    if (!h->pixels.valid() || pipe2(noticePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        h->error = errno;
        return h;
    }
    h->notices.reset(noticePipe[0]);
    const Descriptor noticeEnd(noticePipe[1]);
    if (pipe2(errorPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        h->error = errno;
        return h;
    }
    h->errors.reset(errorPipe[0]);
    const Descriptor errorEnd(errorPipe[1]);
    const qint64 expected = std::min({qint64(expectedPixelBytes), kPreparedBytes, limits.memoryBytes / 4});
    std::vector<QByteArray> arguments;
    if (ahead && expected > 0)
        arguments.push_back("--pixels=" + QByteArray::number(expected));
    h->programPeak = peakBytes(RUSAGE_SELF);
    const std::vector<QByteArray> environment = helperEnvironment(limits);
    const std::vector<std::pair<int, int>> fds{
        {errorEnd.get(), STDERR_FILENO}, {h->pixels.get(), kPixelsFd}, {noticeEnd.get(), kNoticeFd}};
    // Made by the reader factory where one is ready, else started from the file.
    helper::Started started = readerfactory::make(program, factorySetting(environment, limits), fds, arguments);
    h->made = started.pid >= 0;
    if (h->made)
        h->programPeak = 0; // its peak begins at the factory's, which is the reader's own too
    else
        started = helper::start(program, fds, environment, arguments);
    if (started.pid < 0) {
        h->error = started.error;
        return h;
    }
    h->pid = started.pid;
    h->socket.reset(started.socket);
    // Nothing is read before the request comes, and the request comes after the limits.
    if (!setLimits(h->pid, limits)) {
        h->error = errno;
        helper::end(h->pid, 0);
        h->pid = -1;
        return h;
    }
    if (!ahead && expected > 0)
        fallocate(h->pixels.get(), 0, 0, expected);
    return h;
}

void endHelper(std::unique_ptr<Helper> h)
{
    if (h && h->pid > 0)
        helper::end(h->pid, 0);
}

// Starting a helper takes longer than many pictures take to read (it loads Qt and its
// libraries): a helper is started for the next load while the program is idle (once a load has
// its answer and the event loop has handled what came meanwhile, or when the user begins to
// choose a picture), so that clicking through a folder of pictures finds one ready. It is never
// started beside a load: on one core its start would be paid inside the load. It waits on its
// socket and spends nothing; it ends with the program.
std::mutex spareMutex;
std::unique_ptr<Helper> spare;
// The loads under way on any thread, and whether a start after an answer is posted already.
std::atomic<int> loadsUnderWay{0};
std::atomic<bool> sparePosted{false};

// A waiting helper of the program's own ends with it anyway; this ends one that is not.
struct SpareEnding {
    ~SpareEnding() { endSparePictureReader(); }
} spareEnding;

bool sameLimits(const PictureReaderLimits &a, const PictureReaderLimits &b)
{
    return a.cpuSeconds == b.cpuSeconds && a.memoryBytes == b.memoryBytes && a.deadlineMs == b.deadlineMs;
}

// The waiting helper, if it is one of this program file and these limits and still runs.
std::unique_ptr<Helper> takeSpare(const QString &program, const PictureReaderLimits &limits)
{
    std::unique_ptr<Helper> h;
    {
        const std::lock_guard lock(spareMutex);
        h = std::move(spare);
    }
    if (h && (h->program != program || !sameLimits(h->limits, limits) || !h->identity ||
              h->identity != helper::identityOf(program) || !helper::running(h->pid))) {
        endHelper(std::move(h));
        return nullptr;
    }
    return h;
}

void keepSpare(const QString &program, const PictureReaderLimits &limits)
{
    {
        const std::lock_guard lock(spareMutex);
        if (spare)
            return;
    }
    std::unique_ptr<Helper> h = startHelper(program, limits, true);
    if (h->pid < 0)
        return;
    const std::lock_guard lock(spareMutex);
    if (!spare)
        spare = std::move(h);
    else
        endHelper(std::move(h));
}

// A helper for the next load, unless a load is under way (whose end asks again).
void keepSpareWhileIdle()
{
    if (loadsUnderWay > 0)
        return;
    const QString program = pictureReaderPath();
    if (program.isEmpty())
        return;
    const PictureReaderLimits limits = limitsInUse();
#ifndef PELMORA_SANITIZED
    // Under a sanitizer a copy of the factory would lack the sanitizer's own thread, which holds
    // a reader to its memory there: readers are started from their file.
    const std::vector<QByteArray> environment = helperEnvironment(limits);
    readerfactory::keep(program, factorySetting(environment, limits), environment,
                        [&limits](pid_t pid) { return setLimits(pid, limits, false); });
#endif
    keepSpare(program, limits);
}

void reapEnded();

// After an answer the helper that gave it is reaped and the helper for the next load started
// from the event loop of the application's thread, once what waits there (the picture being
// shown) is done; a load that begins before then reaps and starts its own.
void keepSpareWhenIdle()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || sparePosted.exchange(true))
        return;
    QTimer::singleShot(0, app, [] {
        sparePosted = false;
        reapEnded();
        keepSpareWhileIdle();
    });
}

// A load under way: no helper for the next load is started meanwhile. Once it is over, one
// whose helper answered (a helper that works) has the next one started when the program is idle.
struct LoadUnderWay {
    bool answered = false;
    LoadUnderWay() { ++loadsUnderWay; }
    ~LoadUnderWay()
    {
        --loadsUnderWay;
        if (answered)
            keepSpareWhenIdle();
    }
    LoadUnderWay(const LoadUnderWay &) = delete;
    LoadUnderWay &operator=(const LoadUnderWay &) = delete;
};

// The helpers that answered and were ended then, reaped (and their run noted) once the program
// is idle, or by the next load.
struct EndedHelper {
    pid_t pid;
    qint64 programPeak;
};
std::vector<EndedHelper> endedHelpers;

void reapEnded()
{
    const std::lock_guard lock(runMutex);
    for (const EndedHelper &h : endedHelpers) {
        const helper::Ending e = helper::end(h.pid, 0);
        lastRun.helperCpuSeconds = cpuSeconds(e.usage);
        lastRun.helperPeakBytes = helperPeak(e.usage, h.programPeak);
    }
    endedHelpers.clear();
}

CodecResult endPastMemory(const Helper &h, const QElapsedTimer &wall)
{
    const helper::Ending ending = helper::end(h.pid, 0);
    const std::lock_guard lock(runMutex);
    lastRun = {cpuSeconds(ending.usage), helperPeak(ending.usage, h.programPeak), wall.elapsed(), h.made};
    return outOfMemory();
}

// The descriptor the helper reads the picture from: the file, opened here (a FIFO or a device
// is not waited for), or the bytes held in memory.
CodecResult openInput(const QString &path, const QByteArray *data, Descriptor &input)
{
    if (data) {
        input.reset(inputMemory(*data));
        if (!input.valid())
            return failed(CodecError::CannotDecode, QStringLiteral("The picture could not be handed to its reader: %1")
                                                        .arg(systemError(errno)));
        return succeeded();
    }
    QFile file;
    if (!openRegularFile(file, path))
        return failed(CodecError::CannotDecode, QStringLiteral("The file cannot be opened."));
    if (file.size() > kMaxPictureFileBytes)
        return failed(CodecError::TooLarge, QStringLiteral("The file is too large."));
    input.reset(fcntl(file.handle(), F_DUPFD_CLOEXEC, 0));
    return input.valid() ? succeeded() : failed(CodecError::CannotDecode, systemError(errno));
}

// Ends a helper that gave no picture and notes its run. One that answered may end as it will,
// to tell how (out of memory, say); one that broke off is ending or is ended.
HelperEnding endOf(const Helper &reader, bool answered, const QElapsedTimer &wall, int deadlineMs,
                   const helper::Pump &pump)
{
    HelperEnding e;
    e.pastDeadline = !answered && wall.elapsed() >= deadlineMs;
    e.ending = helper::end(reader.pid, answered ? kExitGraceMs : e.pastDeadline ? 0 : kEndingGraceMs, pump);
    char notice = 0;
    e.noticed = ::read(reader.notices.get(), &notice, 1) == 1;
    e.cpu = cpuSeconds(e.ending.usage);
    e.peak = helperPeak(e.ending.usage, reader.programPeak);
    const std::lock_guard lock(runMutex);
    lastRun = {e.cpu, e.peak, wall.elapsed(), reader.made};
    return e;
}

// One picture read by a helper. data, when given, is the picture's bytes; targetFor, for a
// preview, gives the size to decode at.
CodecResult read(const Request &request, const QByteArray *data, const std::function<QSize(QSize)> &targetFor,
                 QImage &out, QSize *original)
{
    const bool gui = helper::onGuiThread();
    if (gui && guiReading)
        return failed(CodecError::Busy, QStringLiteral("Another picture is being read."));
    const QScopedValueRollback<bool> reading(guiReading, guiReading || gui);
    LoadUnderWay load;
    reapEnded();
    {
        const std::lock_guard lock(runMutex);
        lastRun = {};
    }
    QElapsedTimer wall;
    wall.start();
    const PictureReaderLimits limits = limitsInUse();

    const QString program = pictureReaderPath();
    if (program.isEmpty())
        return failed(CodecError::ReaderMissing, QStringLiteral("The picture reader (pelmora-decoder) is missing."));
    Descriptor input;
    if (CodecResult opened = openInput(request.name, data, input); !opened)
        return opened;
    std::unique_ptr<Helper> reader = takeSpare(program, limits);
    if (!reader)
        reader = startHelper(program, limits, false);
    if (reader->pid < 0)
        return brokenReader(systemError(reader->error));
    const pid_t pid = reader->pid;
    const int socket = reader->socket.get();

    int pointerBefore = Pointer::Default;
    if (gui) {
        pointerBefore = Screen::get().mousePointer();
        Screen::get().setMousePointer(Pointer::Hourglass);
    }
    const auto restorePointer = qScopeGuard([&] {
        if (gui)
            Screen::get().setMousePointer(pointerBefore);
    });
    MemoryWatch memory{pid, reader->pixels.get(), limits.memoryBytes};
    const helper::Pump painting = helper::guiPump();
    const helper::Pump pump = [&] { return memory.within() && (!painting || painting()); };

    const bool sent = helper::sendMessage(socket, encode(request), {input.get()});
    input.reset();
    const Answers said = sent ? receiveAnswers(socket, request, targetFor, wall, limits.deadlineMs, pump) : Answers{};
    const std::optional<Result> &result = said.result;
    const QSize &announced = said.announced, &target = said.target;
    load.answered = result.has_value();

    if (!memory.within())
        return endPastMemory(*reader, wall);
    if (result && result->error == CodecError::None) {
        // The helper has done its work: it is ended now and reaped by the next load, and the
        // picture is here as soon as it is mapped.
        helper::kill(pid);
        {
            const std::lock_guard lock(runMutex);
            endedHelpers.push_back({pid, reader->programPeak});
            lastRun.wallMs = wall.elapsed();
            lastRun.madeByFactory = reader->made;
        }
        if (request.kind == Kind::Preview) {
            const QSize expected = target.isValid() ? target : announced;
            if (!announced.isValid() || result->original != announced || result->pixels != expected)
                return brokenAnswer(QStringLiteral("the preview is not of the size asked for."));
            if (original)
                *original = announced;
        }
        return mapPixels(reader->pixels.get(), result->pixels, out);
    }

    return unreadPicture(said, endOf(*reader, result.has_value(), wall, limits.deadlineMs, pump), limits, request.name,
                         reader->errors.get());
}

} // namespace

PictureReaderLimits pictureReaderLimits() { return limitsInUse(); }

void setPictureReaderLimits(const PictureReaderLimits &limits)
{
    PictureReaderLimits &l = limitsInUse();
    l.cpuSeconds = limits.cpuSeconds > 0 ? limits.cpuSeconds : kDefaultLimits.cpuSeconds;
    l.memoryBytes = limits.memoryBytes > 0 ? limits.memoryBytes : kDefaultLimits.memoryBytes;
    l.deadlineMs = limits.deadlineMs > 0 ? limits.deadlineMs : kDefaultLimits.deadlineMs;
}

QString pictureReaderPath() { return helper::besideProgram("PELMORA_DECODER_HELPER", QStringLiteral("pelmora-decoder")); }

bool pictureBeingRead() { return guiReading; }

void prepareNextPictureReader() { keepSpareWhileIdle(); }

void endPictureReaders()
{
    endSparePictureReader();
    readerfactory::end();
}

void endSparePictureReader()
{
    std::unique_ptr<Helper> h;
    {
        const std::lock_guard lock(spareMutex);
        h = std::move(spare);
    }
    endHelper(std::move(h));
}

PictureReaderRun lastPictureReaderRun()
{
    reapEnded();
    const std::lock_guard lock(runMutex);
    return lastRun;
}

CodecResult loadImageFile(const QString &path, QImage &out)
{
    if (!isSupportedForReading(QFileInfo(path).suffix()))
        return failed(CodecError::NotSupported, QStringLiteral("The picture type is not supported."));
    return read(Request{Kind::File, path}, nullptr, {}, out, nullptr);
}

CodecResult loadImageData(const QByteArray &data, const QString &nameHint, QImage &out)
{
    if (data.isEmpty())
        return failed(CodecError::CannotDecode, QStringLiteral("The file is empty."));
    if (data.size() > kMaxPictureFileBytes)
        return failed(CodecError::TooLarge, QStringLiteral("The data is too large."));
    return read(Request{Kind::Data, nameHint}, &data, {}, out, nullptr);
}

CodecResult loadPreviewFile(const QString &path, const std::function<QSize(QSize)> &targetFor, QImage &out,
                            QSize &original)
{
    return read(Request{Kind::Preview, path}, nullptr, targetFor, out, &original);
}

} // namespace platform
