#include "core/StoreReadAhead.h"

#include "core/AppPath.h"
#include "core/clsEnvAll.h"
#include "core/libInitialize.h"
#include "platform/ini/ProfileFile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
StoreReadAhead *gActive = nullptr;
} // namespace

QByteArray fileStamp(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(quint64(st.st_ino)) + ' '
        + QByteArray::number(quint64(st.st_dev));
}

StoreReadAhead::StoreReadAhead(std::function<QString()> choosePath, QString sections)
    : choosePath_(std::move(choosePath)), sections_(std::move(sections))
{
    gActive = this;
}

StoreReadAhead::~StoreReadAhead()
{
    if (gActive == this)
        gActive = nullptr;
}

StoreReadAhead *StoreReadAhead::active() { return gActive; }

void StoreReadAhead::read()
{
    QString path;
    QByteArray stamp;
    std::shared_ptr<clsEnvVars> vars;
    try {
        path = choosePath_();
        // Stamped before it is read: a file written meanwhile no longer matches when taken.
        stamp = path.isEmpty() ? QByteArray() : fileStamp(path);
        if (!stamp.isEmpty()) {
            clsEnvAll store;
            store.setInitFileName(path);
            store.readSections(sections_);
            vars = store.sharedEnvVars();
        }
    } catch (...) {
        // Whatever went wrong is met again, and told, when the store is read as always.
        vars.reset();
    }
    {
        const std::lock_guard lock(mutex_);
        path_ = path;
        stamp_ = stamp;
        vars_ = std::move(vars);
        read_ = true;
    }
    done_.notify_all();
}

std::shared_ptr<clsEnvVars> StoreReadAhead::take(const QString &path, const QString &sections)
{
    if (gActive != this || sections != sections_)
        return nullptr;
    gActive = nullptr; // asked for once: from now on the store is read as always
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return read_; });
    std::shared_ptr<clsEnvVars> vars = std::move(vars_);
    vars_.reset();
    if (!vars || path != path_ || fileStamp(path) != stamp_)
        return nullptr;
    return vars;
}

QString languageFileToReadAhead()
{
    const platform::ProfileFile options = platform::ProfileFile::load(optionsFilePath());
    QString wanted = options.value(QStringLiteral("OPTIONS"), QStringLiteral("LANGUAGE"), clsEnvAll::kValueBuffer);
    if (wanted.contains(u'%'))
        return QString(); // named through a variable: left to the start itself
    if (wanted.isEmpty())
        wanted = QStringLiteral("English.dll");
    const QString folder = appPath() + QStringLiteral("/language");
    for (const QString &f : QDir(folder).entryList({QStringLiteral("*.dll")}, QDir::Files, QDir::Unsorted))
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + u'/' + f;
    return QString();
}
