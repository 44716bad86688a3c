#include "platform/imaging/PictureReaderAnswers.h"

#include "platform/imaging/codecs/CodecSupport.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::readeranswers {

using codecs::failed;
using namespace readerproto;

namespace {

// A helper that failed after its resident memory came this close to the limit ran out of it.
constexpr double kNearMemoryLimit = 0.9;
// What is kept of what a helper wrote to its standard error.
constexpr qsizetype kMaxErrorText = 16 * 1024;

// What a helper wrote to its standard error, at most kMaxErrorText of it.
QByteArray errorText(int fd)
{
    QByteArray text(kMaxErrorText, Qt::Uninitialized);
    const ssize_t n = ::read(fd, text.data(), size_t(text.size()));
    text.resize(n > 0 ? n : 0);
    return text;
}

} // namespace

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

CodecResult tooSlow() { return failed(CodecError::TooSlow, QStringLiteral("The picture takes too long to read.")); }
CodecResult outOfMemory()
{
    return failed(CodecError::TooLarge, QStringLiteral("The picture needs more memory than a picture may take."));
}
CodecResult brokenAnswer(const QString &why)
{
    return failed(CodecError::CannotDecode, QStringLiteral("The picture could not be read: %1").arg(why));
}
CodecResult brokenReader(QString why, const QByteArray &said)
{
    const QString first = QString::fromLocal8Bit(said).trimmed().section(u'\n', 0, 0);
    if (!first.isEmpty())
        why += QStringLiteral(": ") + first;
    return failed(CodecError::ReaderBroken, plainDetail(why));
}

namespace {

// A helper ended by a signal that neither the program (at a deadline, or once it has answered)
// nor its limits sent, and that no crash raises: another process ended it, the system's
// out-of-memory killer, say. A refused calling convention ends it with SIGSYS, the filter's.
bool stoppedFromOutside(const helper::Ending &ending, bool overCpu)
{
    if (!WIFSIGNALED(ending.status) || ending.killed || overCpu)
        return false;
    switch (WTERMSIG(ending.status)) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
    case SIGXCPU:
    case SIGXFSZ: return false;
    default: return true;
    }
}
CodecResult stopped(int signal)
{
    return failed(CodecError::Stopped, QStringLiteral("The reader was stopped from outside (signal %1).").arg(signal));
}
QString endingText(const helper::Ending &ending)
{
    if (WIFSIGNALED(ending.status))
        return QStringLiteral("signal %1").arg(WTERMSIG(ending.status));
    return QStringLiteral("exit code %1").arg(WIFEXITED(ending.status) ? WEXITSTATUS(ending.status) : -1);
}

} // namespace

Answers receiveAnswers(int socket, const Request &request, const std::function<QSize(QSize)> &targetFor,
                       const QElapsedTimer &wall, int deadlineMs, const helper::Pump &pump)
{
    Answers said;
    for (;;) {
        const qint64 left = deadlineMs - wall.elapsed();
        QByteArray message;
        if (left <= 0 || !helper::receiveMessage(socket, message, int(left), kMaxMessage, pump))
            break;
        const std::optional<Answered> answer = decodeAnswer(message);
        if (!answer || (answer->type == Answer::Ready) == said.ready)
            break; // Ready comes first, and once
        if (answer->type == Answer::Ready) {
            said.ready = true;
        } else if (answer->type == Answer::Result) {
            said.result = answer->result;
            break;
        } else {
            if (request.kind != Kind::Preview || said.announced.isValid())
                break; // a size is announced once, and only for a preview
            said.announced = answer->size;
            said.target = targetFor ? targetFor(said.announced) : QSize();
            if (!helper::sendMessage(socket, targetReply(said.target)))
                break;
        }
    }
    return said;
}


CodecResult unreadPicture(const Answers &said, const HelperEnding &e, const PictureReaderLimits &limits,
                          const QString &name, int errors)
{
    const bool signalled = WIFSIGNALED(e.ending.status);
    const int signal = signalled ? WTERMSIG(e.ending.status) : 0;
    const bool overCpu = signal == SIGXCPU || (signal == SIGKILL && e.cpu >= limits.cpuSeconds);
    const bool overMemory = e.noticed || double(e.peak) >= kNearMemoryLimit * double(limits.memoryBytes);
#ifdef PELMORA_SANITIZED
    if (WIFEXITED(e.ending.status) && WEXITSTATUS(e.ending.status) == kSanitizerExitCode && !overMemory) {
        // A sanitizer found a fault in a decoder: in a sanitizer build that must not pass as
        // a damaged picture.
        qFatal("The picture reader's sanitizer reported a fault while reading %s:\n%s", qPrintable(name),
               errorText(errors).constData());
    }
#endif
    // What ended it from outside is told before what it did: a reader that is not ready yet
    // may have been ended as it loaded, a reader that is reading as it took memory.
    if (!said.result && !e.noticed && !overMemory && stoppedFromOutside(e.ending, overCpu))
        return stopped(signal);
    // A helper says it is ready as soon as it runs: one that did not is no reader.
    if (!said.ready)
        return brokenReader(e.pastDeadline ? QStringLiteral("no answer") : endingText(e.ending), errorText(errors));
    if (const std::optional<Result> &result = said.result) {
        // The answer's code is what happened; its detail, plain already, the message.
        if (result->error == CodecError::Unsafe)
            return failed(CodecError::Unsafe, result->detail);
        return overMemory ? outOfMemory() : CodecResult{false, result->error, result->detail, result->refused};
    }
    // An allocation the helper saw fail is the cause, even where the CPU time ran out while
    // the memory was being filled; a peak near the limit without one only where it did not.
    if (e.noticed)
        return outOfMemory();
    if (e.pastDeadline || overCpu)
        return tooSlow();
    if (overMemory)
        return outOfMemory();
    if (signalled)
        return brokenAnswer(QStringLiteral("the reader ended with signal %1.").arg(signal));
    return brokenAnswer(QStringLiteral("the reader gave no answer (exit code %1).")
                            .arg(WIFEXITED(e.ending.status) ? WEXITSTATUS(e.ending.status) : -1));
}


} // namespace platform::readeranswers
