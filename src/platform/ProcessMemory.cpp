/*
 * Reads numbers from /proc files and resets this process's resident-memory high-water mark.
 */
#include "platform/ProcessMemory.h"

#include <QFile>

#include <cstring>

namespace platform {

qint64 procFileNumber(const char *file, const char *field)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Takes the first space-separated token after the field, so "VmRSS:   1234 kB" gives 1234; a
    // token that is not a number gives 0, not -1.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 processStatusKb(const char *field) { return procFileNumber("/proc/self/status", field); }

bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs asks the kernel to reset VmHWM.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace platform
