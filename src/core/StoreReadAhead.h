#pragma once
// A variable store read ahead while the program starts.
//
// The language file is the largest file the start reads (some hundred texts, each parsed,
// case-folded and indexed), and nothing of it is needed until the application object exists
// and the options are read. main() has it read on the thread that prepares the fonts, beside
// the application object's making, into a store of its own; clsEnvAll::initializeAll takes
// that store instead of reading the file again when it is asked for the same file and
// sections and the file is still the one read (same device, inode and change time). Any other
// request, or a file changed since, is read as always: the read-ahead is only a guess that
// saves time when it is right.
#include "core/clsEnvVars.h"
#include "platform/process/HelperChannel.h"

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class StoreReadAhead {
public:
    // A read-ahead of the file choosePath names (an empty path reads nothing) and of its
    // sections, a ";" list as initializeAll takes it. Call after appPath() is known.
    StoreReadAhead(std::function<QString()> choosePath, QString sections);
    ~StoreReadAhead();
    StoreReadAhead(const StoreReadAhead &) = delete;
    StoreReadAhead &operator=(const StoreReadAhead &) = delete;

    // Chooses and reads the file, on any thread; it must run once, as take() waits for it.
    void read();

    // The variables read, when they are those of path and sections and the file has not
    // changed since; nullptr otherwise. The first request for these sections waits for read()
    // and ends the read-ahead, whatever its answer.
    std::shared_ptr<clsEnvVars> take(const QString &path, const QString &sections);

    // The read-ahead clsEnvAll::initializeAll asks first, if any.
    static StoreReadAhead *active();

private:
    std::function<QString()> choosePath_;
    const QString sections_;
    QString path_;
    std::optional<platform::helper::FileIdentity> identity_;
    std::shared_ptr<clsEnvVars> vars_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool read_ = false;
};

// The language file the options name, as the start will choose it (an empty text where it
// cannot tell): what main() reads ahead.
QString languageFileToReadAhead();
