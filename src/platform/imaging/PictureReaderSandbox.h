#pragma once
// The picture reader's sandbox: what its helper may still do once it decodes a picture, for
// it decodes what anyone may have made, with libraries that have had bugs through which such a
// file runs code of its own.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <sys/types.h>
#include <vector>

namespace platform::readerproto {

struct SandboxPlan {
    int socket = -1;        // the channel to the program, used as the protocol uses it
    QStringList readable;   // folders and files that may be opened to be read; none: no file at all
    qint64 pixelBytes = 0;  // the most the pixel memory may be sized to
};

// The sandbox of a plan. enter() shuts the calling process in, for good: afterwards it can
// read and write only the descriptors it holds as the protocol uses them, map memory, run
// threads of its own, end, and open to read what the plan's readable names. Nothing else:
// every system call the decoders do not make is refused (also those of kernels to come and
// those of other calling conventions), so no signal, limit, priority or terminal of another
// process, no new process, namespace, socket or connection, no file written, moved or changed,
// no memory shared but the pixels', which grow to the plan's pixelBytes at most.
// prepare() builds the system call filter ahead (a helper waiting for its picture does so), and
// may be called again for another plan. Each gives false, with why, where the system cannot
// do so; the process must then read nothing.
class Sandbox {
public:
    bool prepare(const SandboxPlan &plan, QString &why);
    bool prepared(const SandboxPlan &plan) const
    {
        return !filter_.isEmpty() && plan.socket == plan_.socket && plan.readable == plan_.readable &&
               plan.pixelBytes == plan_.pixelBytes;
    }
    bool enter(QString &why);

    // The plan the process was shut in by, once enter() succeeded; null before.
    static const SandboxPlan *entered();

private:
    SandboxPlan plan_;
    QByteArray filter_; // the filter's program
};

// The folders of the fonts the system's font configuration reads (the font folders, their
// caches, its configuration files), for the texts of metafiles.
QStringList fontFolders();

// The system call filter as data: the rules it is built from, each with why the decoders
// need it, and the calls each rule that looks at arguments refuses, which the escape test
// makes in a helper that is shut in. A call no rule names is refused with EPERM.
//
// A value an argument is compared with, or that a refused call passes: a number, or one that
// only the helper that is shut in knows.
enum class Operand : quint8 {
    Number,
    Socket,         // its channel to the program
    Self,           // its process id
    PixelBytes,     // the plan's pixelBytes
    // Passed by refused calls only:
    Program,        // the program's process id
    PastPixelBytes, // one byte more than the plan's pixelBytes
    Scratch,        // the address of scratch memory, 4 KiB that begin with the path "/"
};
struct Value {
    Operand of = Operand::Number;
    quint64 number = 0;
};
struct FilterValues {
    int socket = -1;
    pid_t self = 0;
    pid_t program = 0;
    qint64 pixelBytes = 0;
    quint64 scratch = 0;
};
quint64 valueOf(const Value &v, const FilterValues &values);

enum class Compare : quint8 {
    Equal,
    AtMost,
    MaskedEqual, // the argument's bits in mask are value's
    Other,       // a descriptor (32 bits) other than value, as the kernel reads it
};
struct ArgumentCheck {
    quint8 index = 0;
    Compare compare = Compare::Equal;
    Value value;
    quint64 mask = 0;
};
bool holds(const ArgumentCheck &check, const std::array<quint64, 6> &arguments, const FilterValues &values);

// Where a rule or a refused call applies.
enum class Scope : quint8 {
    Always,
    ReadsFiles,   // a plan with readable files
    Sanitized,    // a build with a sanitizer
    NotSanitized,
};
bool inScope(Scope scope, const SandboxPlan &plan);

struct FilterRule {
    int call = -1;
    std::vector<ArgumentCheck> checks; // all must hold
    Scope scope = Scope::Always;
    int refusedWith = 0;               // 0: allowed; else refused with this error
    const char *why = "";
};
const std::vector<FilterRule> &filterRules();

struct RefusedCall {
    int call = -1;
    std::array<Value, 6> arguments;
    Scope scope = Scope::Always;
    const char *what = ""; // what the call would do, were it allowed
};
const std::vector<RefusedCall> &refusedCalls();

} // namespace platform::readerproto
