/*
 * Runs a helper program on one end of a Unix socket pair and exchanges length-prefixed messages
 * with it, optionally passing file descriptors along. start spawns the helper in a new session
 * with the socket as its stdin and stdout and only the listed descriptors handed on. sendMessage
 * and receiveMessage frame each message as a 32-bit size in native byte order followed by the
 * bytes, and reads wait in slices so a pump can keep the GUI thread's events flowing. end waits
 * for the helper to exit or its grace to run out, then kills its process group and reaps it.
 */
#include "platform/process/HelperChannel.h"

#include "platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, passed to the helper when start is given none.
extern char **environ;

namespace platform::helper {

namespace {

// Retries on EINTR; gives false on timeout, on any other error, and when POLLHUP or POLLERR came
// back without the asked event.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = poll(&p, 1, timeoutMs);
        if (r > 0)
            return (p.revents & events) != 0 || (p.revents & (POLLHUP | POLLERR)) == 0;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// MSG_NOSIGNAL makes a closed peer an error return instead of SIGPIPE; a partial send continues
// from where it stopped.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Waits until fd can be read, at most until the deadline, pump running between slices.
bool readable(int fd, const QDeadlineTimer &deadline, const Pump &pump)
{
    for (;;) {
        const qint64 left = deadline.remainingTime(); // -1: for ever
        if (left == 0)
            return false;
        // Without a pump a single poll waits for the whole remainder; with one, each poll waits at
        // most kSliceMs so the pump runs in between, and a pump returning false gives up the wait.
        int wait = left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX));
        if (pump)
            wait = wait < 0 ? kSliceMs : std::min(wait, kSliceMs);
        if (waitFor(fd, POLLIN, wait))
            return true;
        if (pump && !pump())
            return false;
    }
}

bool readAll(int fd, char *data, size_t size, const QDeadlineTimer &deadline, const Pump &pump)
{
    while (size > 0) {
        if (!readable(fd, deadline, pump))
            return false;
        // recv returning 0 means the peer closed, which ends the read as a failure.
        const ssize_t n = recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The first bytes of a message with the descriptors that may come with them. Descriptors come
// with the first byte they were sent with, so they are taken with the first read.
bool readFirst(int fd, char *data, size_t size, const QDeadlineTimer &deadline, const Pump &pump,
               std::vector<int> &passedFds)
{
    passedFds.clear();
    for (;;) {
        if (!readable(fd, deadline, pump))
            return false;
        iovec io{data, size};
        // Room for kMaxPassedFds descriptors; MSG_CMSG_CLOEXEC marks each received one
        // close-on-exec, so a later spawn does not inherit it.
        alignas(cmsghdr) char control[CMSG_SPACE(kMaxPassedFds * sizeof(int))];
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                continue;
            // The control message's data length divided by an int's size is the number of
            // descriptors it carries.
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int passed = -1;
                std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                passedFds.push_back(passed);
            }
        }
        if (msg.msg_flags & MSG_CTRUNC) { // more descriptors than may come: none is taken
            for (const int passed : passedFds)
                close(passed);
            passedFds.clear();
            return false;
        }
        // recvmsg may return fewer bytes than asked; readAll fetches the rest, since descriptors
        // only ride on the first byte.
        if (readAll(fd, data + n, size - size_t(n), deadline, pump))
            return true;
        for (const int passed : passedFds) // the message broke off: what came with it goes
            close(passed);
        passedFds.clear();
        return false;
    }
}

void nap(int milliseconds)
{
    // end passes 1, well under the one-second limit of the nanosecond field.
    const timespec t{0, long(milliseconds) * 1000 * 1000};
    nanosleep(&t, nullptr);
}

} // namespace

// Descriptors travel on the size's bytes in a single sendmsg; whatever of the four bytes it did
// not send follows through writeAll, then the body.
bool sendMessage(int fd, const QByteArray &message, const std::vector<int> &passFds)
{
    const quint32 size = quint32(message.size());
    if (passFds.empty())
        return writeAll(fd, reinterpret_cast<const char *>(&size), sizeof size) &&
               writeAll(fd, message.constData(), size_t(size));
    // The receiver's control buffer holds at most kMaxPassedFds, and more would be cut there, so
    // they are refused here.
    if (passFds.size() > size_t(kMaxPassedFds))
        return false;
    char head[sizeof size];
    std::memcpy(head, &size, sizeof size);
    iovec io{head, sizeof head};
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxPassedFds * sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    // The control length covers just the descriptors sent, not the whole buffer.
    msg.msg_controllen = CMSG_SPACE(passFds.size() * sizeof(int));
    cmsghdr *c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(passFds.size() * sizeof(int));
    std::memcpy(CMSG_DATA(c), passFds.data(), passFds.size() * sizeof(int));
    ssize_t n;
    do
        n = sendmsg(fd, &msg, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n > 0 && writeAll(fd, head + n, sizeof head - size_t(n)) && writeAll(fd, message.constData(), size_t(size));
}

bool receiveMessage(int fd, QByteArray &message, int timeoutMs, quint32 maxBytes, const Pump &pump,
                    std::vector<int> *passedFds)
{
    // A negative timeout waits for ever; one deadline covers the size and the body together.
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    quint32 size = 0;
    char *head = reinterpret_cast<char *>(&size);
    if (passedFds) {
        if (!readFirst(fd, head, sizeof size, deadline, pump, *passedFds))
            return false;
    } else if (!readAll(fd, head, sizeof size, deadline, pump)) {
        return false;
    }
    // Checked before resize, so a bad size never leads to a large allocation: with maxBytes 1024 a
    // size of 5000 fails before the body is read.
    if (size > maxBytes)
        return false;
    message.resize(qsizetype(size));
    return readAll(fd, message.data(), size_t(size), deadline, pump);
}

// Gives {pid, socket, 0} on success or {-1, -1, error}; the helper gets the pair's other end as
// both stdin and stdout, and the caller's end stays close-on-exec.
Started start(const QString &path, const std::vector<std::pair<int, int>> &extraFds,
              const std::vector<QByteArray> &environment, const std::vector<QByteArray> &arguments)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return {-1, -1, errno};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // dup2 onto the number a descriptor already has would keep its close-on-exec flag: every
    // descriptor is first moved above the numbers handed on.
    std::vector<int> moved;
    int failure = 0; // the error of the first descriptor that could not be moved
    int highest = STDERR_FILENO;
    for (const auto &[own, child] : extraFds) {
        // Copies land at 64 or above, so a child number below 64 cannot overwrite a source before
        // that source's own dup2 runs.
        const int high = fcntl(own, F_DUPFD_CLOEXEC, 64);
        if (high < 0 && failure == 0)
            failure = errno != 0 ? errno : EBADF;
        moved.push_back(high);
        // highest ends as the largest child number, at least STDERR_FILENO, and bounds the closes
        // below.
        highest = std::max(highest, child);
        if (high >= 0)
            posix_spawn_file_actions_adddup2(&actions, high, child);
    }
    // Nothing else the program holds reaches the helper, whether or not it is close-on-exec:
    // neither what lies above the numbers handed on nor what lies between them.
    for (int fd = STDERR_FILENO + 1; fd < highest; ++fd) {
        if (std::none_of(extraFds.begin(), extraFds.end(), [fd](const auto &e) { return e.second == fd; }))
            posix_spawn_file_actions_addclose(&actions, fd);
    }
    // File actions run in order, so this also closes the moved copies and the original socket end
    // after their dup2s have been made.
    posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // POSIX_SPAWN_SETSID makes the helper lead a new session and process group whose id is its
    // pid, which kill relies on.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const QByteArray program = QFile::encodeName(path);
    std::vector<char *> argv{const_cast<char *>(program.constData())};
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    std::vector<char *> env;
    for (const QByteArray &e : environment)
        env.push_back(const_cast<char *>(e.constData()));
    env.push_back(nullptr);
    pid_t pid = -1;
    // A failed move skips the spawn and is reported as the spawn's error.
    const int rc = failure == 0 ? posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(),
                                              environment.empty() ? environ : env.data())
                                : failure;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies and the helper's half of the socket are closed whether or not the spawn
    // worked.
    for (const int high : moved)
        if (high >= 0)
            close(high);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {-1, -1, rc};
    }
    return {pid, fds[0], 0};
}

void kill(pid_t pid)
{
    // A pid of 0 or -1 would make kill signal the caller's own group or every process it may
    // signal.
    if (pid <= 0)
        return;
    // The helper leads a process group of its own; what it started is in it.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

// Checks once a millisecond; a negative graceMs waits for ever. When the grace runs out, killed is
// set. Either way the group is killed and wait4 reaps the helper, filling status and resource
// usage.
Ending end(pid_t pid, int graceMs, const Pump &pump)
{
    Ending e;
    QElapsedTimer waited, sincePump;
    waited.start();
    sincePump.start();
    for (;;) {
        // Looked at without reaping, so that its process id still names its group below.
        siginfo_t info{};
        const int r = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r < 0 && errno != EINTR)
            return e;
        if (r == 0 && info.si_pid == pid)
            break;
        if (graceMs >= 0 && waited.elapsed() >= graceMs) {
            e.killed = true;
            break;
        }
        // The pump runs about once per kSliceMs rather than every millisecond, and its result is
        // not used here.
        if (pump && sincePump.elapsed() >= kSliceMs) {
            pump();
            sincePump.restart();
        }
        nap(1);
    }
    kill(pid); // the helper, where it lingers, and whatever it left behind in its group
    while (wait4(pid, &e.status, 0, &e.usage) < 0 && errno == EINTR) {
    }
    return e;
}

// Off a QApplication's own thread, including under a plain QCoreApplication, this gives false, so
// guiPump returns an empty pump and reads wait in a single poll.
bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->inherits("QApplication") && QThread::currentThread() == app->thread();
}

// Each call processes events for up to kSliceMs and delivers user input only while input() says
// so; it returns true every time, so it never ends a wait.
Pump guiPump(const std::function<bool()> &input)
{
    if (!onGuiThread())
        return {};
    return [input] {
        QCoreApplication::processEvents(input && input() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents,
                                        kSliceMs);
        return true;
    };
}

// WaitForMoreEvents sleeps while no event is pending, so done() can only turn true through
// handling of some event.
void waitForEvents(const std::function<bool()> &done, bool input)
{
    const QEventLoop::ProcessEventsFlags flags =
        QEventLoop::WaitForMoreEvents | (input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    while (!done())
        QCoreApplication::processEvents(flags);
}

// A set variable wins even when it names no executable, which then gives "" rather than the file
// beside the program.
QString besideProgram(const char *environmentVariable, const QString &name)
{
    const QString set = qEnvironmentVariable(environmentVariable);
    if (!set.isEmpty())
        return QFileInfo(set).isExecutable() ? set : QString();
    if (!QCoreApplication::instance())
        return QString();
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

// Works on stdin as the socket start gave the helper: after asking for SIGKILL on the parent's
// death, it checks that the socket's peer is still the parent, because a parent that died before
// prctl would never send that signal.
bool followProgram()
{
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    // The program that made the socket: where it ended before the line above, this helper
    // has another parent by now.
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(STDIN_FILENO, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == getppid();
}

// waitid fails for a process that is not a child, and finds a child that has exited or stopped,
// without reaping it: both give false. Otherwise the state letter after the last ')' of the stat
// line decides, the last one because the command name in parentheses may itself hold ')'.
bool running(pid_t pid)
{
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end > 0 && end + 2 < line.size() && !QByteArrayView("ZXTt").contains(line.at(end + 2));
}

// Device, inode and status-change time together tell whether a path still names the same unchanged
// file; stat follows symbolic links.
std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat st{};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_ctim};
}

// The count is the number on the Threads: line of this process's status file.
int threadCount() { return int(procFileNumber("/proc/self/status", "Threads:")); }

} // namespace platform::helper
