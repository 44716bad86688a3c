#pragma once
// The system's fonts made known on a thread of its own while the program starts.
//
// The first window that shows a text makes Qt read the font configuration (fontconfig parses
// dozens of XML files and maps its caches) and list every installed font, several milliseconds
// that would otherwise come between the window's making and its showing. Neither is needed
// before that window: fontconfig reads its configuration while Qt connects to the display, and
// Qt lists the fonts (its font database is thread-safe) once the application object exists,
// while the program reads its options and language file. The window waits for both before its
// first widget is made; on a machine without a spare core it costs no more than before.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class FontWarmUp {
public:
    // Starts reading the font configuration, then does alsoBefore (work of the start's own that
    // needs no application object), on the thread; call before the application object is made.
    // Without a thread to spare alsoBefore is done here.
    explicit FontWarmUp(std::function<void()> alsoBefore = {});
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // The application object exists: Qt's list of fonts may be made.
    void applicationReady();
    // Waits until both are done; later calls return at once.
    void wait();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable ready_;
    bool applicationReady_ = false;
    bool abandoned_ = false;
    std::function<void()> alsoBefore_;
    std::thread thread_;
};

} // namespace platform
