// What a whole-picture step holds at its peak: the picture it makes and, where the undo keeps
// it, the picture before; never the picture it was made from beside both. Measured as the
// growth of the process's resident high-water mark while the step runs, on a picture large
// enough (24 MB) that a copy more or less stands out from everything else the step touches.
#include "platform/ProcessMemory.h"
#include "platform/imaging/ImgxImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::ImgxImage;

constexpr int kWidth = 3000, kHeight = 2000;
constexpr qint64 kPictureBytes = 4LL * kWidth * kHeight;
// Row buffers, thread stacks, the allocator's own: far below one picture.
constexpr qint64 kSlack = 6LL * 1024 * 1024;

QImage photo()
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255);
    }
    return img;
}

// The growth of the resident peak while step runs, in bytes; -1 where it cannot be measured.
[[maybe_unused]] qint64 peakOf(const std::function<void()> &step)
{
    if (!platform::resetPeakResident())
        return -1;
    const qint64 before = platform::processStatusKb("VmRSS:");
    step();
    return (platform::processStatusKb("VmHWM:") - before) * 1024;
}

struct Step {
    const char *name;
    std::function<void(ImgxImage &, const QString &)> run;
    qint64 made; // the bytes of the picture the step makes beside the one it works on (0: in place)
};

[[maybe_unused]] const Step kSteps[] = {
    {"mirror left-right", [](ImgxImage &i, const QString &u) { i.flip(0, u); }, 0},
    {"mirror top-bottom", [](ImgxImage &i, const QString &u) { i.flip(1, u); }, 0},
    {"negative", [](ImgxImage &i, const QString &u) { i.negative(u); }, 0},
    {"half turn", [](ImgxImage &i, const QString &u) { i.rotate(180.0f, 0, 255, false, u); }, 0},
    {"quarter turn", [](ImgxImage &i, const QString &u) { i.rotate(-90.0f, 0, 255, false, u); }, kPictureBytes},
    {"free turn", [](ImgxImage &i, const QString &u) { i.rotate(30.0f, 0, 255, true, u); },
     [] {
         const QSize turned = platform::imaging::rotatedSize(QSize(kWidth, kHeight), 30.0);
         return 4LL * turned.width() * turned.height();
     }()},
    {"new size, smaller", [](ImgxImage &i, const QString &u) { i.resize(kWidth / 2, kHeight / 2, 13, u); },
     kPictureBytes / 4},
    {"new size, as large", [](ImgxImage &i, const QString &u) { i.resize(kHeight, kWidth, 2, u); }, kPictureBytes},
};

// A step that keeps no undo, and one that is an undo step after another (no copy of the
// picture before is due for it): the picture made and nothing else beside the one held.
// Not under AddressSanitizer, whose quarantine keeps freed pictures resident.
#if !defined(__SANITIZE_ADDRESS__)
TEST(PicturePeaks, AWholePictureStepHoldsThePictureItMakesAndNotAlsoItsSource)
{
    for (const Step &step : kSteps) {
        for (const bool recorded : {false, true}) {
            auto image = ImgxImage::create();
            image->setQImage(photo(), platform::kNoUndo);
            if (recorded)
                image->negative(QStringLiteral("first")); // the step after it keeps no copy
            const QString undo = recorded ? QStringLiteral("step") : platform::kNoUndo;
            const qint64 peak = peakOf([&] { step.run(*image, undo); });
            if (peak < 0)
                GTEST_SKIP() << "the resident high-water mark cannot be measured here";
            EXPECT_LE(peak, step.made + kSlack) << step.name << (recorded ? ", recorded" : ", no undo") << ": "
                                           << peak / (1024 * 1024) << " MiB";
            if (recorded) {
                image->undo();
                image->undo();
                EXPECT_EQ(image->qimage(), photo()) << step.name;
            }
        }
    }
}

#endif

// The steps made in place give the pixels the steps that make a new picture give, for even
// and odd sizes, and a picture that is also held elsewhere stays as it was there.
TEST(PicturePeaks, InPlaceMirrorsAndHalfTurnsGiveThePixelsOfANewPicture)
{
    namespace img = platform::imaging;
    for (const QSize size : {QSize(1, 1), QSize(5, 1), QSize(1, 4), QSize(7, 5), QSize(8, 6), QSize(301, 3)}) {
        QImage source(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                source.setPixel(x, y, qRgba(x * 13 & 255, y * 29 & 255, (x + y) & 255, 255));
        const QImage kept = source.copy();
        const std::pair<std::function<void(QImage &)>, QImage> cases[] = {
            {[](QImage &i) { img::mirror(i, 0); }, img::flipped(source, 0)},
            {[](QImage &i) { img::mirror(i, 1); }, img::flipped(source, 1)},
            {[](QImage &i) { img::mirror(i, 2); }, source},
            {[](QImage &i) { img::turnHalf(i); }, img::rotated(source, 180.0, 0, false)},
        };
        for (const auto &[change, expected] : cases) {
            QImage changed = source; // shared until changed
            change(changed);
            EXPECT_EQ(changed, expected) << size.width() << "x" << size.height();
            EXPECT_EQ(source, kept) << "the picture held elsewhere is left as it was";
        }
    }
}

} // namespace
