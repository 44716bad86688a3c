// The reader factory, both sides: the program asks it for a reader with the reader's end of a
// new socket pair and the descriptors the reader gets (one message: the numbers they take in the
// reader on the first line, the reader's arguments on the next ones); the factory answers with
// the reader's process id, or -1.
#include "platform/imaging/PictureReaderFactory.h"

#include <QFile>
#include <QList>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::readerfactory {

namespace {

// How long the program waits for a reader from a factory that said it is ready: a fork takes
// a millisecond, also on a loaded machine far less than this.
constexpr int kReplyMs = 1000;
constexpr quint32 kMaxRequest = 4096;
constexpr quint32 kMaxReply = 64;

struct Factory {
    pid_t pid = -1;
    int socket = -1;
    bool ready = false; // it said so, once it had loaded what readers load
    QString program;
    QByteArray setting;
    std::optional<helper::FileIdentity> stamp;
};

std::mutex factoryMutex; // guards factory and the talk with it
Factory factory;

void endLocked()
{
    if (factory.pid > 0) {
        close(factory.socket);
        helper::end(factory.pid, 0);
    }
    factory = Factory();
}

bool serves(const QString &program, const QByteArray &setting)
{
    return factory.pid > 0 && factory.program == program && factory.setting == setting && factory.stamp &&
           factory.stamp == helper::identityOf(program) && helper::running(factory.pid);
}

// Whether the factory has said it is ready, looked at without waiting.
bool readyNow()
{
    if (factory.ready)
        return true;
    pollfd p{factory.socket, POLLIN, 0};
    if (poll(&p, 1, 0) != 1)
        return false;
    QByteArray said;
    factory.ready = helper::receiveMessage(factory.socket, said, kReplyMs, kMaxReply) && said == "ready";
    return factory.ready;
}

// The reader's descriptors put at their numbers, the socket also as standard output; every
// other descriptor of the factory is closed.
bool arrange(const std::vector<int> &passed, const std::vector<int> &numbers)
{
    std::vector<int> high;
    for (const int fd : passed) {
        high.push_back(fcntl(fd, F_DUPFD_CLOEXEC, 64));
        if (high.back() < 0)
            return false;
    }
    int highest = STDOUT_FILENO;
    for (size_t i = 0; i < high.size(); ++i) {
        if (dup2(high[i], numbers[i]) < 0)
            return false;
        highest = std::max(highest, numbers[i]);
    }
    // Nothing of the factory's stays between the numbers given either.
    for (int fd = STDERR_FILENO; fd < highest; ++fd)
        if (std::find(numbers.begin(), numbers.end(), fd) == numbers.end())
            close(fd);
    return dup2(STDIN_FILENO, STDOUT_FILENO) >= 0 && close_range(unsigned(highest) + 1, ~0U, 0) == 0;
}

struct Order {
    std::vector<int> numbers;
    std::vector<QByteArray> arguments;
};

// A request for a reader: the numbers of the descriptors that came (the socket's, 0, first),
// each once, and the arguments.
std::optional<Order> orderOf(const QByteArray &message, size_t passed)
{
    const QList<QByteArray> lines = message.split('\n');
    Order order;
    for (const QByteArray &n : lines.first().split(' ')) {
        bool ok = false;
        const int number = n.toInt(&ok);
        if (!ok || number < 0 || number >= 64 || number == STDOUT_FILENO ||
            std::find(order.numbers.begin(), order.numbers.end(), number) != order.numbers.end())
            return std::nullopt;
        order.numbers.push_back(number);
    }
    if (order.numbers.size() != passed || order.numbers.front() != STDIN_FILENO)
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i)
        order.arguments.push_back(lines[i]);
    return order;
}

// A factory of the program's own ends with it anyway; this ends one that is not. Defined after
// the factory, it ends it before the factory's fields are gone.
struct FactoryEnding {
    ~FactoryEnding() { end(); }
} factoryEnding;

} // namespace

void keep(const QString &program, const QByteArray &setting, const std::vector<QByteArray> &environment,
          const std::function<bool(pid_t)> &limit)
{
    const std::lock_guard lock(factoryMutex);
    if (serves(program, setting))
        return;
    endLocked();
    const std::optional<helper::FileIdentity> stamp = helper::identityOf(program);
    const helper::Started started = helper::start(program, {}, environment, {QByteArrayLiteral("--factory")});
    if (started.pid < 0)
        return;
    factory = Factory{started.pid, started.socket, false, program, setting, stamp};
    if (!limit(started.pid))
        endLocked();
}

helper::Started make(const QString &program, const QByteArray &setting,
                     const std::vector<std::pair<int, int>> &extraFds, const std::vector<QByteArray> &arguments)
{
    const std::lock_guard lock(factoryMutex);
    if (!serves(program, setting)) {
        endLocked();
        return {-1, -1, ESRCH};
    }
    if (!readyNow())
        return {-1, -1, EAGAIN};
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return {-1, -1, errno};
    QByteArray request = "0";
    std::vector<int> passed{pair[1]};
    for (const auto &[own, number] : extraFds) {
        request += ' ' + QByteArray::number(number);
        passed.push_back(own);
    }
    for (const QByteArray &a : arguments)
        request += '\n' + a;
    QByteArray reply;
    const bool sent = helper::sendMessage(factory.socket, request, passed);
    close(pair[1]);
    bool ok = false;
    const pid_t pid = sent && helper::receiveMessage(factory.socket, reply, kReplyMs, kMaxReply) ? reply.toInt(&ok) : -1;
    if (!ok || pid <= 0) {
        close(pair[0]);
        endLocked();
        return {-1, -1, EIO};
    }
    return {pid, pair[0], 0};
}

void end()
{
    const std::lock_guard lock(factoryMutex);
    endLocked();
}

bool runFactory(std::vector<QByteArray> &arguments)
{
    // The socket is kept to itself, as a reader keeps its own; no reader gets it.
    const int socket = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (socket < 0 || null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return false;
    close(null);
    if (!helper::sendMessage(socket, QByteArrayLiteral("ready")))
        return false;
    for (;;) {
        QByteArray message;
        std::vector<int> passed;
        if (!helper::receiveMessage(socket, message, -1, kMaxRequest, {}, &passed))
            return false;
        const std::optional<Order> order = orderOf(message, passed.size());
        // The reader is the program's child, as one the program started is: the program limits
        // it, waits for it and tells how it ended.
        // A copy of a process with other threads could inherit a lock one of them holds (the
        // allocator's, say): the factory makes readers only while it is its only thread.
        const bool alone = helper::threadCount() == 1;
        const pid_t pid =
            order && alone ? pid_t(syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, 0)) : -1;
        if (pid == 0) {
            if (!arrange(passed, order->numbers) || setsid() < 0)
                _exit(2);
            arguments = order->arguments;
            return true;
        }
        for (const int fd : passed)
            close(fd);
        if (!helper::sendMessage(socket, QByteArray::number(pid > 0 ? pid : -1)))
            return false;
    }
}

} // namespace platform::readerfactory
