#include "platform/ui/FontWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <fontconfig/fontconfig.h>

namespace platform {

FontWarmUp::FontWarmUp(std::function<void()> alsoBefore) : alsoBefore_(std::move(alsoBefore))
{
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No thread to spare: Qt reads the fonts itself when it first needs one.
        if (alsoBefore_)
            alsoBefore_();
    }
}

FontWarmUp::~FontWarmUp()
{
    {
        // A start that failed before its application object existed ends the thread unused.
        const std::lock_guard lock(mutex_);
        abandoned_ = !applicationReady_;
    }
    ready_.notify_one();
    wait();
}

void FontWarmUp::run()
{
    FcInit();
    if (alsoBefore_)
        alsoBefore_();
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return applicationReady_ || abandoned_; });
    if (abandoned_)
        return;
    lock.unlock();
    QFontDatabase::families();
    // Matching a family to a font file is kept for the whole program; the fonts themselves are
    // opened again by the thread that draws with them.
    QFont arial(QStringLiteral("Arial"));
    QFontMetrics(arial).height();
    arial.setBold(true);
    QFontMetrics(arial).height();
    QFontMetrics(QFont()).height();
}

void FontWarmUp::applicationReady()
{
    {
        const std::lock_guard lock(mutex_);
        applicationReady_ = true;
    }
    ready_.notify_one();
}

void FontWarmUp::wait()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace platform
