// The picture reader's sandbox, in two layers that need no privilege:
//
// - A seccomp filter that names the system calls the decoders make once they are set up (all
//   they load is loaded before: see prepareDecoder) and refuses every other one, whatever it
//   is and however it is called: a call the list does not name fails with EPERM, one made
//   through another calling convention (32-bit or x32 numbers) ends the helper. The list is a
//   table (filterRules), each rule with why the decoders need it; where a named call could
//   reach past the helper, its rule narrows the arguments, and refusedCalls names for each such
//   narrowing (of flags, for each flag it looks at) a call it refuses, which the escape test
//   makes in a helper that is shut in: signals only to itself, resource limits read but not set, descriptors written only as the
//   protocol writes them (its standard error, the notice of a failed allocation, the socket to
//   the program with plain sends), the pixel memory the only descriptor that changes size and
//   no larger than the largest picture (nor than the helper's memory), memory shared only
//   through files (the pixels': no shared memory the program does not count), new threads but
//   no new process (with the pipes and counters of their wake-ups, open to no one else), files
//   opened to be read only. ioctl is named for TCGETS alone (the C library asks it to tell a
//   terminal), so TIOCSTI, TIOCLINUX and the others are refused. Under a sanitizer, whose
//   own checks write to a pipe of their own, every descriptor may be written but the pixels'.
//
// - Landlock, which names the folders the helper may read files from. Decoding a raster
//   picture opens no file at all: the filter then refuses every open. A metafile's texts are
//   drawn with the system's fonts, which the font libraries open as the texts ask for them
//   (fonts cannot be known before the metafile's records are played, and all of them are too
//   many to open ahead); such a picture may open, to read, the font folders of the font
//   configuration, its caches and configuration files, and nothing else: not the user's
//   files, not /proc (the program's memory) and not /dev. Where the kernel has no Landlock,
//   such a picture is not read (the helper reads nothing it cannot be kept to).
//
// What is left to the helper: the CPU time, memory and wall time the program allows it, and
// the metadata of files (stat tells whether a path exists; the C library's fstat goes through
// the same call).
#include "platform/imaging/PictureReaderSandbox.h"

#include "platform/imaging/PictureReaderProtocol.h"
#include "platform/process/HelperChannel.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <optional>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace platform::readerproto {

namespace {

QString systemError(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

// Landlock, as the kernels since 5.13 have it; the rights of later versions are named here, as
// the system's headers may be older than its kernel.
namespace landlock {

struct RulesetAttr {
    quint64 handledAccessFs = 0;
    quint64 handledAccessNet = 0; // from version 4
    quint64 scoped = 0;           // from version 6
};
constexpr quint64 kAccessFsV1 = (1ULL << 13) - 1; // execute ... make_sym
constexpr quint64 kRefer = 1ULL << 13;            // version 2
constexpr quint64 kTruncate = 1ULL << 14;         // version 3
constexpr quint64 kIoctlDev = 1ULL << 15;         // version 5
constexpr quint64 kBindTcp = 1ULL << 0, kConnectTcp = 1ULL << 1;
constexpr quint64 kScopeAbstractUnixSocket = 1ULL << 0, kScopeSignal = 1ULL << 1;
constexpr quint64 kReadFile = LANDLOCK_ACCESS_FS_READ_FILE, kReadDir = LANDLOCK_ACCESS_FS_READ_DIR;

int version()
{
    const long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return v < 0 ? 0 : int(v);
}

// Every access the running kernel knows is refused but reading beneath the paths given.
bool restrict(const QStringList &readable, QString &why)
{
    const int abi = version();
    if (abi < 1) {
        why = QStringLiteral("the kernel cannot keep a process from opening files (Landlock is missing or "
                             "switched off)");
        return false;
    }
    RulesetAttr attr;
    attr.handledAccessFs = kAccessFsV1 | (abi >= 2 ? kRefer : 0) | (abi >= 3 ? kTruncate : 0) |
                           (abi >= 5 ? kIoctlDev : 0);
    size_t size = sizeof attr.handledAccessFs;
    if (abi >= 4) {
        attr.handledAccessNet = kBindTcp | kConnectTcp;
        size += sizeof attr.handledAccessNet;
    }
    if (abi >= 6) {
        attr.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        size += sizeof attr.scoped;
    }
    const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0) {
        why = systemError("landlock_create_ruleset", errno);
        return false;
    }
    bool ok = true;
    for (const QString &path : readable) {
        const int fd = open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            continue; // a folder that is not there holds nothing to read
        landlock_path_beneath_attr rule{};
        rule.allowed_access = QFileInfo(path).isDir() ? kReadFile | kReadDir : kReadFile;
        rule.parent_fd = fd;
        if (syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) {
            why = systemError("landlock_add_rule", errno);
            ok = false;
        }
        close(fd);
    }
    if (ok && syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        why = systemError("landlock_restrict_self", errno);
        ok = false;
    }
    close(ruleset);
    return ok;
}

} // namespace landlock

// The threads of this process; Landlock shuts in the calling thread (and those it starts)
// only, so it must be the only one (under a sanitizer, beside the sanitizer's own thread, which
// watches the memory the helper takes).
#ifdef PELMORA_SANITIZED
constexpr int kThreadsBeforeSandbox = 2;
#else
constexpr int kThreadsBeforeSandbox = 1;
#endif

class Filter {
public:
    Filter() : ctx_(seccomp_init(SCMP_ACT_ERRNO(EPERM))) {}
    ~Filter()
    {
        if (ctx_)
            seccomp_release(ctx_);
    }
    Filter(const Filter &) = delete;
    Filter &operator=(const Filter &) = delete;

    bool made() const { return ctx_ != nullptr; }
    // The action for the call, where the argument comparisons given all hold.
    void add(uint32_t action, int call, const std::vector<scmp_arg_cmp> &args)
    {
        const int rc = seccomp_rule_add_array(ctx_, action, call, unsigned(args.size()), args.data());
        if (rc != 0 && error_ == 0)
            error_ = -rc;
    }
    // The filter as the kernel's program, to be loaded later.
    bool build(QByteArray &program, QString &why)
    {
        // Another calling convention would reach the kernel's table of calls past the list:
        // such a call ends the process. x32 numbers, where the kernel has them, count as one.
        int rc = seccomp_attr_set(ctx_, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
        if (rc != 0 || error_ != 0) {
            why = systemError("seccomp_rule_add", rc != 0 ? -rc : error_);
            return false;
        }
        const int fd = memfd_create("pelmora-filter", MFD_CLOEXEC);
        if (fd < 0) {
            why = systemError("memfd_create", errno);
            return false;
        }
        rc = seccomp_export_bpf(ctx_, fd);
        const off_t size = lseek(fd, 0, SEEK_CUR);
        program.resize(qsizetype(size > 0 ? size : 0));
        const bool read = rc == 0 && size > 0 && pread(fd, program.data(), size_t(size), 0) == size;
        close(fd);
        if (!read) {
            why = systemError("seccomp_export_bpf", rc != 0 ? -rc : EIO);
            return false;
        }
        return true;
    }

private:
    scmp_filter_ctx ctx_;
    int error_ = 0;
};

std::optional<SandboxPlan> enteredPlan;

constexpr scmp_datum_t kThreadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD;
constexpr scmp_datum_t kNewProcessFlags = CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER |
                                          CLONE_NEWPID | CLONE_NEWNET | CLONE_PARENT | CLONE_PTRACE | CLONE_VFORK;
// Opening a file in any of these ways can change it.
constexpr scmp_datum_t kWriting = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND | O_PATH;

constexpr Value number(quint64 n) { return {Operand::Number, n}; }
constexpr Value signedNumber(qint64 n) { return {Operand::Number, quint64(n)}; }
constexpr Value socketFd{Operand::Socket, 0};
constexpr Value self{Operand::Self, 0};
constexpr Value program{Operand::Program, 0};
constexpr Value scratch{Operand::Scratch, 0};

ArgumentCheck is(quint8 index, Value value) { return {index, Compare::Equal, value, 0}; }
ArgumentCheck masked(quint8 index, quint64 mask, quint64 value)
{
    return {index, Compare::MaskedEqual, number(value), mask};
}

// The rules, as the kernel's filter compares: several comparisons of one argument cannot be
// made in one rule, so a descriptor other than one is as many rules as it has bits, each of
// the values that differ from it first in that bit (none above 32 bits, which the kernel drops).
std::vector<std::vector<scmp_arg_cmp>> comparisons(const FilterRule &rule, const FilterValues &values)
{
    std::vector<scmp_arg_cmp> common;
    std::optional<ArgumentCheck> other;
    for (const ArgumentCheck &c : rule.checks) {
        const scmp_datum_t v = valueOf(c.value, values);
        switch (c.compare) {
        case Compare::Equal: common.push_back(SCMP_CMP64(c.index, SCMP_CMP_EQ, v)); break;
        case Compare::AtMost: common.push_back(SCMP_CMP64(c.index, SCMP_CMP_LE, v)); break;
        case Compare::MaskedEqual: common.push_back(SCMP_CMP64(c.index, SCMP_CMP_MASKED_EQ, c.mask, v)); break;
        case Compare::Other: other = c; break;
        }
    }
    if (!other)
        return {common};
    std::vector<std::vector<scmp_arg_cmp>> rules;
    const scmp_datum_t v = valueOf(other->value, values) & 0xFFFFFFFFu;
    for (unsigned bit = 0; bit < 32; ++bit) {
        const scmp_datum_t mask = ~scmp_datum_t(0) << bit;
        std::vector<scmp_arg_cmp> r = common;
        r.push_back(SCMP_CMP64(other->index, SCMP_CMP_MASKED_EQ, mask, (v ^ (scmp_datum_t(1) << bit)) & mask));
        rules.push_back(std::move(r));
    }
    return rules;
}

void allowDecoding(Filter &f, const SandboxPlan &plan)
{
    const FilterValues values{plan.socket, getpid(), 0, plan.pixelBytes, 0};
    for (const FilterRule &rule : filterRules()) {
        if (!inScope(rule.scope, plan))
            continue;
        const uint32_t action = rule.refusedWith ? SCMP_ACT_ERRNO(uint32_t(rule.refusedWith)) : SCMP_ACT_ALLOW;
        for (const std::vector<scmp_arg_cmp> &args : comparisons(rule, values))
            f.add(action, rule.call, args);
    }
}
} // namespace

quint64 valueOf(const Value &v, const FilterValues &values)
{
    switch (v.of) {
    case Operand::Number: return v.number;
    case Operand::Socket: return quint64(values.socket);
    case Operand::Self: return quint64(values.self);
    case Operand::PixelBytes: return quint64(values.pixelBytes);
    case Operand::Program: return quint64(values.program);
    case Operand::PastPixelBytes: return quint64(values.pixelBytes) + 1;
    case Operand::Scratch: return values.scratch;
    }
    return v.number;
}

bool holds(const ArgumentCheck &check, const std::array<quint64, 6> &arguments, const FilterValues &values)
{
    const quint64 a = arguments[check.index];
    const quint64 v = valueOf(check.value, values);
    switch (check.compare) {
    case Compare::Equal: return a == v;
    case Compare::AtMost: return a <= v;
    case Compare::MaskedEqual: return (a & check.mask) == v;
    case Compare::Other: return a <= 0xFFFFFFFFu && a != (v & 0xFFFFFFFFu);
    }
    return false;
}

bool inScope(Scope scope, const SandboxPlan &plan)
{
    switch (scope) {
    case Scope::Always: return true;
    case Scope::ReadsFiles: return !plan.readable.isEmpty();
#ifdef PELMORA_SANITIZED
    case Scope::Sanitized: return true;
    case Scope::NotSanitized: return false;
#else
    case Scope::Sanitized: return false;
    case Scope::NotSanitized: return true;
#endif
    }
    return false;
}

namespace {

// Calls whose arguments reach nothing past the helper, each allowed as it is called.
void plain(std::vector<FilterRule> &rules, std::initializer_list<int> calls, const char *why,
           Scope scope = Scope::Always)
{
    for (const int call : calls)
        rules.push_back({call, {}, scope, 0, why});
}

// Memory, and the descriptors the helper holds.
void memoryAndDescriptors(std::vector<FilterRule> &r)
{
    plain(r, {SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise)},
          "memory: the decoders allocate, free and protect it");
    r.push_back({SCMP_SYS(mmap), {masked(3, MAP_TYPE, MAP_PRIVATE)}, Scope::Always, 0,
                 "memory of its own, and the picture's file mapped to be read"});
    r.push_back({SCMP_SYS(mmap), {masked(3, MAP_TYPE | MAP_ANONYMOUS, MAP_SHARED)}, Scope::Always, 0,
                 "the pixels mapped shared (and the font configuration's caches): files only, so that no "
                 "memory is shared that the program does not count"});
    plain(r, {SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(fstat),
              SCMP_SYS(newfstatat), SCMP_SYS(statx)},
          "the descriptors it holds: read, looked at, closed");
    for (const int call : {SCMP_SYS(write), SCMP_SYS(writev)}) {
        r.push_back({call, {is(0, number(STDOUT_FILENO))}, Scope::NotSanitized, 0,
                     "what libraries print (into the pipe of its errors)"});
        r.push_back({call, {is(0, number(STDERR_FILENO))}, Scope::NotSanitized, 0, "its errors, to the program"});
        r.push_back({call, {is(0, number(kNoticeFd))}, Scope::NotSanitized, 0, "the notice of a failed allocation"});
        // A sanitizer tells whether memory can be read by writing it into a pipe of its own.
        r.push_back({call, {{0, Compare::Other, number(kPixelsFd), 0}}, Scope::Sanitized, 0,
                     "a sanitizer's own pipes: any descriptor but the pixels', which would grow"});
    }
    r.push_back({SCMP_SYS(ftruncate), {is(0, number(kPixelsFd)), {1, Compare::AtMost, {Operand::PixelBytes, 0}, 0}},
                 Scope::Always, 0, "the pixel memory sized for the picture, at most the largest one"});
    for (const int command : {F_GETFD, F_SETFD, F_GETFL})
        r.push_back({SCMP_SYS(fcntl), {is(1, number(quint64(command)))}, Scope::Always, 0,
                     "a descriptor's flags, looked at and set to close on exec"});
    r.push_back({SCMP_SYS(ioctl), {is(1, number(TCGETS))}, Scope::Always, 0,
                 "the C library asks whether a descriptor is a terminal"});
    r.push_back({SCMP_SYS(sendto), {is(0, socketFd), is(3, number(MSG_NOSIGNAL)), is(4, number(0))}, Scope::Always, 0,
                 "the answer to the program, sent as the protocol sends: no descriptors, out-of-band data or "
                 "address"});
    r.push_back({SCMP_SYS(recvfrom), {is(0, socketFd), is(3, number(0)), is(4, number(0))}, Scope::Always, 0,
                 "a preview's size from the program, received as the protocol receives"});
    plain(r, {SCMP_SYS(poll), SCMP_SYS(ppoll)}, "waiting for the program and for its own threads");
}

// Threads, signals, time and its own identity and limits.
void threadsAndItself(std::vector<FilterRule> &r)
{
    r.push_back({SCMP_SYS(clone), {masked(0, kThreadFlags | kNewProcessFlags, kThreadFlags)}, Scope::Always, 0,
                 "threads of its own (Qt converts large pictures in threads); no new process or namespace"});
    r.push_back({SCMP_SYS(clone3), {}, Scope::Always, ENOSYS,
                 "its flags are out of a filter's reach: the C library then takes clone"});
    plain(r, {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(set_tid_address),
              SCMP_SYS(sched_yield), SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(restart_syscall)},
          "threads waking each other, and ending");
    plain(r, {SCMP_SYS(eventfd2), SCMP_SYS(pipe2)},
          "the wake-ups of the event loops of Qt's threads: within the helper, open to no one else");
    for (const int option : {PR_SET_NAME, PR_GET_NAME})
        r.push_back({SCMP_SYS(prctl), {is(0, number(quint64(option)))}, Scope::Always, 0, "a thread's name"});
    plain(r, {SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack)},
          "its own signal handlers and masks");
    r.push_back({SCMP_SYS(tgkill), {is(0, self)}, Scope::Always, 0, "a signal to itself (abort() raises SIGABRT)"});
    plain(r, {SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(time),
              SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(times), SCMP_SYS(getpid), SCMP_SYS(gettid),
              SCMP_SYS(getuid), SCMP_SYS(geteuid), SCMP_SYS(getgid), SCMP_SYS(getegid), SCMP_SYS(uname),
              SCMP_SYS(sysinfo), SCMP_SYS(getrandom), SCMP_SYS(getcwd), SCMP_SYS(getrlimit),
              SCMP_SYS(sched_getaffinity)},
          "time, its own identity, limits and CPUs, and the machine's: read only");
    for (const int who : {RUSAGE_SELF, RUSAGE_THREAD})
        r.push_back({SCMP_SYS(getrusage), {is(0, signedNumber(who))}, Scope::Always, 0,
                     "its own use of time and memory"});
    r.push_back({SCMP_SYS(prlimit64), {is(0, number(0)), is(2, number(0))}, Scope::Always, 0,
                 "its own limits looked at; none set, raised or not"});
    r.push_back({SCMP_SYS(prlimit64), {is(0, self), is(2, number(0))}, Scope::Always, 0,
                 "its own limits looked at by its process id"});
}

// Files, opened to be read where Landlock lets them be: for a metafile's fonts only.
void files(std::vector<FilterRule> &r)
{
    r.push_back({SCMP_SYS(openat), {masked(2, kWriting, 0)}, Scope::ReadsFiles, 0,
                 "a metafile's fonts, opened to be read: no writing, creating, truncating or appending"});
    r.push_back({SCMP_SYS(open), {masked(1, kWriting, 0)}, Scope::ReadsFiles, 0, "the same, by the older call"});
    r.push_back({SCMP_SYS(openat2), {}, Scope::ReadsFiles, ENOSYS,
                 "its flags are out of a filter's reach: the C library does not use it"});
    plain(r, {SCMP_SYS(getdents64), SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(readlink),
              SCMP_SYS(readlinkat), SCMP_SYS(fadvise64)},
          "the font folders looked through", Scope::ReadsFiles);
}

} // namespace

const std::vector<FilterRule> &filterRules()
{
    static const std::vector<FilterRule> rules = [] {
        std::vector<FilterRule> r;
        memoryAndDescriptors(r);
        threadsAndItself(r);
        files(r);
        return r;
    }();
    return rules;
}

namespace {

// The calls that differ from what a rule of flags allows in one flag each: a flag dropped from
// a rule's mask would let its call through.
void oneFlagOff(std::vector<RefusedCall> &calls)
{
    const Value none = number(0), anywhere = signedNumber(-1), page = number(4096), readable = number(PROT_READ);
    // Threads: without one of the flags that make a thread (a process that shares the helper's
    // memory is none of its threads), or with one that makes a process or a namespace. Spelled
    // out here, not taken from the rule: a flag dropped from the rule stays refused here.
    constexpr quint64 thread = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD;
    for (const quint64 flag : {CLONE_VM, CLONE_FS, CLONE_FILES, CLONE_SIGHAND, CLONE_THREAD})
        calls.push_back({SCMP_SYS(clone), {number(thread & ~flag), none, none, none, none}, Scope::Always,
                         "start a process that shares its memory"});
    for (const quint64 flag : {CLONE_NEWNS, CLONE_NEWCGROUP, CLONE_NEWUTS, CLONE_NEWIPC, CLONE_NEWPID, CLONE_NEWNET,
                               CLONE_PARENT, CLONE_PTRACE, CLONE_VFORK})
        calls.push_back({SCMP_SYS(clone), {number(thread | flag), none, none, none, none}, Scope::Always,
                         "start a thread in a namespace or a relation of its own"});
    // Memory: shared without a file (as another type of mapping), or of a type there is not.
    for (const quint64 type : {MAP_SHARED_VALIDATE, 0x0, 0x6, 0xA})
        calls.push_back({SCMP_SYS(mmap), {none, page, readable, number(type | MAP_ANONYMOUS), anywhere, none},
                         Scope::Always, "share memory the program does not count, as another type of mapping"});
    for (const quint64 type : {0x0, MAP_SHARED_VALIDATE, 0x5, 0x9})
        calls.push_back({SCMP_SYS(mmap), {none, page, readable, number(type), number(kPixelsFd), none}, Scope::Always,
                         "map a file as a type there is not"});
    // Files: each way of opening one that could change it.
    for (const int flags : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND, O_PATH}) {
        calls.push_back({SCMP_SYS(openat), {signedNumber(AT_FDCWD), scratch, number(quint64(flags))}, Scope::ReadsFiles,
                         "open a file to change it"});
        calls.push_back({SCMP_SYS(open), {scratch, number(quint64(flags)), number(0600)}, Scope::ReadsFiles,
                         "the same, by the older call"});
    }
}

} // namespace

const std::vector<RefusedCall> &refusedCalls()
{
    const auto n = [](quint64 v) { return number(v); };
    const Value pixels = number(kPixelsFd), none = number(0), noticeFd = number(kNoticeFd);
    static const std::vector<RefusedCall> calls = [&] {
        std::vector<RefusedCall> c = {
            {SCMP_SYS(write), {socketFd, scratch, none}, Scope::NotSanitized, "write into the channel past the protocol"},
            {SCMP_SYS(writev), {socketFd, scratch, n(1)}, Scope::NotSanitized, "the same, gathered"},
            {SCMP_SYS(write), {pixels, scratch, none}, Scope::Always, "grow the pixel memory by writing"},
            {SCMP_SYS(writev), {pixels, scratch, n(1)}, Scope::Always, "the same, gathered"},
            {SCMP_SYS(write), {n((1ULL << 32) | kPixelsFd), scratch, none}, Scope::Always,
             "the same through bits of the descriptor the kernel drops"},
            {SCMP_SYS(ftruncate), {pixels, {Operand::PastPixelBytes, 0}}, Scope::Always,
             "size the pixel memory past the largest picture"},
            {SCMP_SYS(ftruncate), {noticeFd, none}, Scope::Always, "size another descriptor"},
            {SCMP_SYS(fcntl), {n(0), n(F_DUPFD), n(100)}, Scope::Always, "copy a descriptor"},
            {SCMP_SYS(fcntl), {socketFd, n(F_SETOWN), program}, Scope::Always, "have the program sent SIGIO"},
            {SCMP_SYS(ioctl), {n(STDERR_FILENO), n(TIOCSTI), scratch}, Scope::Always, "type into a terminal"},
            {SCMP_SYS(sendto), {n(STDERR_FILENO), scratch, none, n(MSG_NOSIGNAL), none, none}, Scope::Always,
             "send on another descriptor"},
            {SCMP_SYS(sendto), {socketFd, scratch, none, n(MSG_NOSIGNAL | MSG_OOB), none, none}, Scope::Always,
             "send out-of-band data"},
            {SCMP_SYS(sendto), {socketFd, scratch, none, n(MSG_NOSIGNAL), scratch, n(16)}, Scope::Always,
             "send to an address"},
            {SCMP_SYS(recvfrom), {n(STDIN_FILENO), scratch, n(1), none, none, none}, Scope::Always,
             "receive on another descriptor"},
            {SCMP_SYS(recvfrom), {socketFd, scratch, n(1), n(MSG_PEEK | MSG_DONTWAIT), none, none}, Scope::Always,
             "receive otherwise than the protocol"},
            {SCMP_SYS(clone), {n(SIGCHLD), none, none, none, none}, Scope::Always, "start a process"},
            {SCMP_SYS(clone), {n(kThreadFlags | CLONE_NEWUSER), none, none, none, none}, Scope::Always,
             "start a thread in a namespace of its own"},
            {SCMP_SYS(prctl), {n(PR_SET_DUMPABLE), n(1)}, Scope::Always, "be made dumpable, to be looked into"},
            {SCMP_SYS(tgkill), {program, program, none}, Scope::Always, "signal the program"},
            {SCMP_SYS(getrusage), {signedNumber(RUSAGE_CHILDREN), scratch}, Scope::Always, "look at its children's use"},
            {SCMP_SYS(prlimit64), {program, n(RLIMIT_NOFILE), none, scratch}, Scope::Always,
             "look at the program's limits"},
            {SCMP_SYS(prlimit64), {none, n(RLIMIT_CPU), scratch, none}, Scope::Always, "set its own CPU limit"},
            {SCMP_SYS(prlimit64), {self, n(RLIMIT_CPU), scratch, none}, Scope::Always,
             "set its own CPU limit, by its process id"},
            {SCMP_SYS(mmap),
             {none, n(4096), n(PROT_READ | PROT_WRITE), n(MAP_SHARED | MAP_ANONYMOUS), signedNumber(-1), none},
             Scope::Always, "share memory the program does not count"},
        };
        oneFlagOff(c);
        // Last: where it were allowed, it would wait for ever for what the program does not send.
        c.push_back({SCMP_SYS(recvfrom), {socketFd, scratch, n(1), none, scratch, scratch}, Scope::Always,
                     "receive with the sender's address"});
        return c;
    }();
    return calls;
}

QStringList fontFolders()
{
    QStringList folders;
    FcConfig *config = FcConfigGetCurrent();
    for (FcStrList *list : {FcConfigGetFontDirs(config), FcConfigGetCacheDirs(config), FcConfigGetConfigFiles(config),
                            FcConfigGetConfigDirs(config)}) {
        if (!list)
            continue;
        while (const FcChar8 *path = FcStrListNext(list))
            folders.append(QFile::decodeName(reinterpret_cast<const char *>(path)));
        FcStrListDone(list);
    }
    // The fonts of programs that keep their own lists of them (ImageMagick's type lists).
    folders << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts");
    return folders;
}

bool Sandbox::prepare(const SandboxPlan &plan, QString &why)
{
    plan_ = plan;
    filter_.clear();
    Filter filter;
    if (!filter.made()) {
        why = QStringLiteral("no system call filter can be made (seccomp)");
        return false;
    }
    allowDecoding(filter, plan);
    return filter.build(filter_, why);
}

bool Sandbox::enter(QString &why)
{
    if (filter_.isEmpty())
        return false;
    // Both the fence of the files and the filter need it.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        why = systemError("no_new_privs", errno);
        return false;
    }
    if (!plan_.readable.isEmpty()) {
        if (const int threads = helper::threadCount(); threads != kThreadsBeforeSandbox) {
            why = QStringLiteral("the reader runs %1 threads where it must run %2").arg(threads).arg(kThreadsBeforeSandbox);
            return false;
        }
        if (!landlock::restrict(plan_.readable, why))
            return false;
    }
    sock_fprog program{static_cast<unsigned short>(filter_.size() / qsizetype(sizeof(sock_filter))),
                       reinterpret_cast<sock_filter *>(filter_.data())};
    // Every thread alike: the call fails where one of them cannot take the filter.
    const long rc = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program);
    if (rc != 0) {
        why = rc > 0 ? QStringLiteral("seccomp: thread %1 cannot take the filter").arg(rc) : systemError("seccomp", errno);
        return false;
    }
    enteredPlan = plan_;
    return true;
}

const SandboxPlan *Sandbox::entered() { return enteredPlan ? &*enteredPlan : nullptr; }

} // namespace platform::readerproto
