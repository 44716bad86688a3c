#include "core/StoreReadAhead.h"

#include "core/AppPath.h"
#include "core/clsEnvAll.h"
#include "core/libInitialize.h"
#include "core/libLanguage.h"
#include "platform/ini/ProfileFile.h"
#include "platform/process/HelperChannel.h"


namespace {
StoreReadAhead *gActive = nullptr;
} // namespace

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
    std::optional<platform::helper::FileIdentity> identity;
    std::shared_ptr<clsEnvVars> vars;
    try {
        path = choosePath_();
        // Known before it is read: a file written meanwhile no longer matches when taken.
        identity = path.isEmpty() ? std::nullopt : platform::helper::identityOf(path);
        if (identity) {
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
        identity_ = identity;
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
    if (!vars || path != path_ || !identity_ || platform::helper::identityOf(path) != identity_)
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
    const QString file = matchingLanguageFile(languageFilesInFolder(), wanted);
    return file.isEmpty() ? QString() : appPath() + QStringLiteral("/language/") + file;
}
