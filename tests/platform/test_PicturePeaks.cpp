// What a whole-picture step holds at its peak: the picture it makes and, where the undo keeps
// it, the picture before; never the picture it was made from beside both. Measured as the
// growth of the process's resident high-water mark while the step runs, on a picture large
// enough (24 MB) that a copy more or less stands out from everything else the step touches.
#include "platform/ProcessMemory.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/FiltersSupport.h"
#include "platform/imaging/ImgxImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The kernel brings its counts of a thread's pages together now and then: the mark can
    // lag a little behind the size read before, for a step that took nothing.
    return std::max<qint64>(0, platform::processStatusKb("VmHWM:") - before) * 1024;
}

// The rows of a new picture width pixels wide made ahead of the old one's memory given back.
qint64 bandBytes(int width)
{
    return 4LL * width * platform::imaging::detail::resampleBandRows(4LL * width);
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
    // A quality resize makes its picture in the old one's memory, a band of rows ahead of it.
    {"new size, smaller", [](ImgxImage &i, const QString &u) { i.resize(kWidth / 2, kHeight / 2, 13, u); },
     bandBytes(kWidth / 2)},
    {"new size, one way larger", [](ImgxImage &i, const QString &u) { i.resize(kWidth, kHeight + kHeight / 20, 13, u); },
     4LL * kWidth * (kHeight / 20) + bandBytes(kWidth)},
    {"new size, the other way", [](ImgxImage &i, const QString &u) { i.resize(kHeight, kWidth, 13, u); },
     bandBytes(kHeight)},
    {"new size, fast", [](ImgxImage &i, const QString &u) { i.resize(kHeight, kWidth, 2, u); }, kPictureBytes},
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

namespace {

QImage pattern(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qPremultiply(qRgba((x * 7 + y) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255, (x + 2 * y) & 255));
    }
    return img;
}

} // namespace

// A resize that gives back its source as it goes makes the picture the other makes, along
// either axis, both and neither; a source held elsewhere too is resized as always and stays.
TEST(PicturePeaks, AResizeThatGivesBackItsSourceMakesTheSamePicture)
{
    namespace img = platform::imaging;
    const QSize from(700, 2600); // rows enough for several bands of the giving back
    for (const QSize to : {QSize(700, 2731), QSize(700, 900), QSize(333, 2600), QSize(1500, 5200), QSize(250, 1000),
                           QSize(1400, 1300), QSize(300, 5000), QSize(700, 2600)}) {
        const QImage expected = img::resized(pattern(from), to.width(), to.height(), img::ResizeMode::Quality);
        QImage alone = pattern(from);
        const QImage made = img::resized(std::move(alone), to.width(), to.height(), img::ResizeMode::Quality);
        EXPECT_EQ(made, expected) << to.width() << "x" << to.height();
        if (to != from) {
            EXPECT_TRUE(alone.isNull()) << "given up, the source is left empty";
        }

        QImage shared = pattern(from);
        const QImage kept = shared;
        EXPECT_EQ(img::resized(std::move(shared), to.width(), to.height(), img::ResizeMode::Quality), expected);
        EXPECT_EQ(shared, pattern(from)) << "a source held elsewhere is not given back";
        EXPECT_EQ(kept, pattern(from));
    }
}

// The pixels a picture reader hands over are shared memory: a resize gives them back to the
// system as it goes, not only the program's view of them.
TEST(PicturePeaks, AResizeGivesBackThePagesOfSharedPixels)
{
    namespace img = platform::imaging;
    const QSize size(2000, 3000);
    const qint64 bytes = 4LL * size.width() * size.height();
    const int fd = memfd_create("pelmora-test-pixels", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, bytes), 0);
    void *address = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(address, MAP_FAILED);
    const QImage source = pattern(size);
    std::memcpy(address, source.constBits(), size_t(bytes));
    auto allocated = [fd] {
        struct stat st {};
        return fstat(fd, &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
    };
    ASSERT_GE(allocated(), bytes);
    static bool unmapped;
    unmapped = false;
    QImage mapped(static_cast<uchar *>(address), size.width(), size.height(), 4 * size.width(),
                  QImage::Format_ARGB32_Premultiplied, [](void *) { unmapped = true; }, nullptr);
    const QImage made = img::resized(std::move(mapped), 2000, 3150, img::ResizeMode::Quality);
    EXPECT_EQ(made, img::resized(source, 2000, 3150, img::ResizeMode::Quality));
    EXPECT_TRUE(unmapped);
    // All but the rows of the last band and the page beyond the pixels: given back.
    EXPECT_LE(allocated(), 4LL * 2000 * img::detail::resampleBandRows(4LL * 2000) + 4096) << allocated() / 1024 << " KiB";
    munmap(address, size_t(bytes));
    close(fd);
}

#if !defined(__SANITIZE_ADDRESS__)
// A picture loaded as an undo step, then fitted without one, as the editor fits a side's
// picture when it opens: the step lets the loaded picture go while the fitted one is made, and
// undo still gives the picture after the fitting, then the one before the load.
TEST(PicturePeaks, AChangeWithoutUndoAfterALoadHoldsTheLoadedPictureOnce)
{
    auto loaded = ImgxImage::create();
    loaded->setQImage(photo(), platform::kNoUndo);
    auto side = ImgxImage::create();
    side->blank(10, 10, 0xFFFFFF, 255, 6, platform::kNoUndo);
    side->importImage(*loaded, QStringLiteral("load"));
    loaded.reset();
    const qint64 peak = peakOf([&] { side->resize(kWidth, kHeight + kHeight / 20, 13, platform::kNoUndo); });
    ASSERT_GE(peak, 0);
    EXPECT_LE(peak, 4LL * kWidth * (kHeight / 20) + bandBytes(kWidth) + kSlack) << peak / (1024 * 1024) << " MiB";
    const QImage fitted = side->qimage();
    side->negative(QStringLiteral("negative"));
    side->undo();
    EXPECT_EQ(side->qimage(), fitted);
    side->undo();
    EXPECT_EQ(side->qimage().size(), QSize(10, 10));
}
#endif
