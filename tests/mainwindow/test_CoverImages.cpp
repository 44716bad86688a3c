// Cover images: dropped files and addresses, the open dialog, the question about a side's
// objects, the preview and the fitting of images to a side's box, and readers that fail.
#include "MainWindowTestSupport.h"

#include "canvas/Globals.h"
#include "canvas/clsMoveableObjects.h"
#include "canvas/clsTextObject.h"
#include "core/Globals.h"
#include "mainwindow/Globals.h"
#include "mainwindow/ImageFit.h"
#include "platform/imaging/TextDrawing.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/PictureBox.h"
#include "support/LocalHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

using namespace mainwindowtest;

namespace {


// Helpers that act on one side of the main window by its index, which picks the side's picture box
// in picVisible and its image in igxBackup; the index is cast to size_t, so it must be 0 or
// greater.
class CoverImages : public MainWindowTest {
protected:
    // Sends a drop of arbitrary mime data with the given actions. It lets a test hand over data
    // that is neither a file list nor plain text.
    void drop(int side, QMimeData &data, Qt::DropActions actions)
    {
        mainwindowtest::sendDrop(window->picVisible[size_t(side)], data, actions);
    }
    void dropFiles(int side, const QStringList &paths) { mainwindowtest::dropFiles(window->picVisible[size_t(side)], paths); }
    void dropText(int side, const QString &text) { mainwindowtest::dropText(window->picVisible[size_t(side)], text); }
    // Reads the centre pixel of the side's stored image, not of its preview. It assumes that image
    // has a size greater than zero.
    QColor sideColor(int side) const
    {
        const platform::ImgxImage &img = *igxBackup[size_t(side)];
        return img.qimage().pixelColor(img.width() / 2, img.height() / 2);
    }
    // A side with one green picture object at (10, 10), as the editor leaves it.
    void giveObjects(int side)
    {
        // Builds a 40 x 40 green picture and adds it as a picture object to the side's own object
        // collection.
        auto pic = platform::ImgxImage::create();
        QImage green(40, 40, QImage::Format_ARGB32_Premultiplied);
        green.fill(Qt::green);
        pic->setQImage(green, platform::kNoUndo);
        auto &model = gObjPartMoveableObjects[size_t(side)];
        model->AddClsPictureObject(pic);
        // Moves every object in the collection to (10, 10), including any that were there before
        // this call.
        for (auto &[key, o] : model->colMoveableObjects) {
            o->mObjPointMousePos->mLngX = 10;
            o->mObjPointMousePos->mLngY = 10;
        }
        // Without this flag the main window treats the side as having no objects and asks nothing
        // when a picture replaces it.
        gBoolPartHasObjects[size_t(side)] = true;
    }
};

} // namespace

TEST_F(CoverImages, ADroppedPictureFileLoadsIntoItsSideOnly)
{
    start();
    const QColor startColor = sideColor(0);
    // Two files are dropped, but only the first one, 300 pixels wide, ends up in side 1.
    dropFiles(1, {pngFile("in/blue.png", 300, 200, Qt::blue), pngFile("in/red.png", 50, 50, Qt::red)});
    EXPECT_EQ(sideColor(1), QColor(Qt::blue)) << "the first file is taken";
    EXPECT_EQ(igxBackup[1]->width(), 300);
    EXPECT_EQ(previewColor(1), QColor(Qt::blue));
    EXPECT_FALSE(window->lblLoadPic[1]->isVisibleTo(window.get()));
    EXPECT_TRUE(window->lblLoadPic[0]->isVisibleTo(window.get()));
    EXPECT_EQ(sideColor(0), startColor);
    // A freshly loaded picture must allow at least 16 undo levels.
    EXPECT_GE(igxBackup[1]->undoLevels(), 16);
    EXPECT_TRUE(prompter->shown.empty());

    // A picture dropped over a finished one: Undo brings the finished one back, as it was
    // last changed; the steps made on it before are gone, so it is kept once.
    window->cmdInvert_Click(1);
    EXPECT_EQ(sideColor(1), QColor(Qt::yellow));
    dropFiles(1, {pngFile("in/green.png", 30, 30, Qt::green)});
    EXPECT_EQ(sideColor(1), QColor(Qt::green));
    EXPECT_EQ(previewColor(1), QColor(Qt::green));
    // After the drop there is a single undo step. It holds the yellow picture, and the steps that
    // led to it are gone.
    EXPECT_EQ(igxBackup[1]->undoCount(), 1);
    // The side's Refresh button works as Undo here. It brings back the yellow 300-pixel picture
    // and leaves no steps.
    QTest::mouseClick(window->cmdRefresh[1], Qt::LeftButton);
    EXPECT_EQ(sideColor(1), QColor(Qt::yellow));
    EXPECT_EQ(previewColor(1), QColor(Qt::yellow));
    EXPECT_EQ(igxBackup[1]->width(), 300);
    EXPECT_EQ(igxBackup[1]->undoCount(), 0);
    // A second Undo finds no steps, so the side stays yellow rather than returning to blue.
    QTest::mouseClick(window->cmdRefresh[1], Qt::LeftButton);
    EXPECT_EQ(sideColor(1), QColor(Qt::yellow)) << "the blue picture's steps went with the load";
}

TEST_F(CoverImages, DropsThatCannotBeReadLeaveTheSideAsItWas)
{
    // In German: a text named as a picture, opened and dropped, is called the same in the
    // program's language; so is a drop that holds nothing to load.
    options("LANGUAGE=Deutsch.dll\r\n");
    // Language is set before start so that every message below is built in German.
    start();
    const QString invalid = QString::fromUtf8("Das gewählte Bild ist beschädigt oder wird nicht unterstützt.");
    const QColor before = sideColor(0);
    writeFile("in/fake.png", "no picture at all");
    choosers->files.push_back(platform::FileDialogResult{path("in/fake.png"), 1});
    // Opening the fake file through the dialog gives the bare invalid-picture text, which becomes
    // message 0.
    window->pic_Click(0);
    dropFiles(0, {path("in/fake.png")});
    QMimeData odd;
    odd.setData("application/x-odd", "1");
    // Mime data with neither a file nor an address. It is message 2.
    drop(0, odd, Qt::CopyAction);
    ASSERT_EQ(prompter->shown.size(), 3u);
    EXPECT_EQ(prompter->shown[0].prompt, invalid);
    EXPECT_TRUE(prompter->shown[1].prompt.endsWith(": " + invalid)) << prompter->shown[1].prompt.toStdString();
    EXPECT_TRUE(prompter->shown[2].prompt.endsWith(
        ": Die abgelegten Daten enthalten weder eine Datei noch eine Adresse."))
        << prompter->shown[2].prompt.toStdString();
    // Messages 1 and 2 come from drops. Each carries the German wrong-format headline and the drop
    // handler's name, and has no English word left in it.
    for (size_t i = 1; i < 3; ++i) {
        const QString &m = prompter->shown[i].prompt;
        EXPECT_TRUE(m.contains("Falsches Format: Pelmora kann dieses Bild nicht lesen.")) << m.toStdString();
        EXPECT_TRUE(m.contains("frmPelmora.pic_OLEDragDrop"));
        EXPECT_FALSE(m.contains("The ")) << m.toStdString();
    }
    EXPECT_EQ(sideColor(0), before);
    EXPECT_TRUE(window->lblLoadPic[0]->isVisibleTo(window.get()));

    // Files of the types ImageMagick reads, damaged: the report says so in the program's
    // words; the library's own text (its source files and functions) is not for the user.
    prompter->shown.clear();
    // Forty zero bytes under endings that ImageMagick reads make a file of a supported type that
    // cannot be decoded.
    for (const char *name : {"in/broken.tga", "in/broken.pcx", "in/broken.psd"}) {
        writeFile(name, QByteArray(40, 0));
        dropFiles(0, {path(name)});
    }
    ASSERT_EQ(prompter->shown.size(), 3u);
    for (const auto &m : prompter->shown) {
        EXPECT_TRUE(m.prompt.endsWith(": " + invalid)) << m.prompt.toStdString();
        EXPECT_FALSE(m.prompt.contains("@")) << m.prompt.toStdString();
        EXPECT_FALSE(m.prompt.contains("Read")) << m.prompt.toStdString();
    }
    EXPECT_EQ(sideColor(0), before);
}

TEST_F(CoverImages, AnAddressServedLocallyLoadsIntoTheSide)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serve("/art/cover.png", pngBytes(120, 80, Qt::darkCyan));
    start();
    // A plain-text drop of an http address starts a download from the local server.
    dropText(0, server.url("/art/cover.png"));
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_EQ(sideColor(0), QColor(Qt::darkCyan));
    EXPECT_EQ(previewColor(0), QColor(Qt::darkCyan));
    // The file is fetched exactly once.
    EXPECT_EQ(server.requestCount("/art/cover.png"), 1);
}

TEST_F(CoverImages, AddressesAreCheckedByTheirEndingAndLimitedInSize)
{
    testsupport::LocalHttpServer server;
    // A 200000-byte response, which is larger than the limit set further down.
    server.stream("/huge.png", 200000);
    start();
    const QColor before = sideColor(0);

    // Text that is not an address is ignored without any message.
    dropText(0, "just some words");
    EXPECT_TRUE(prompter->shown.empty()) << "a text that is no address does nothing";

    // These endings are refused before any request is made: the server counts 0 requests for them,
    // and the message has an empty title.
    for (const char *refused : {"/photo.jpeg", "/scan.tiff"}) {
        dropText(0, server.url(refused));
        ASSERT_FALSE(prompter->shown.empty());
        EXPECT_EQ(prompter->shown.back().prompt, "This is not an image format Pelmora can read.");
        EXPECT_EQ(prompter->shown.back().title, "");
        EXPECT_EQ(server.requestCount(refused), 0);
    }

    dropText(0, server.url("/phone.wbmp")); // "bmp" is in the list: fetched, not found
    EXPECT_EQ(server.requestCount("/phone.wbmp"), 1);

    // The window's download limit is lowered to 10000 bytes, so the 200000-byte stream goes over
    // it and the drop fails with the drop handler's message.
    window->addressDownloadLimits.maxBytes = 10000;
    prompter->shown.clear();
    dropText(0, server.url("/huge.png"));
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].prompt.contains("frmPelmora.pic_OLEDragDrop"));
    EXPECT_EQ(sideColor(0), before);
    // The window's limits apply only to its own download. Afterwards the shared downloader has its
    // default maximum back.
    EXPECT_EQ(platform::Downloader::get().limits().maxBytes, platform::DownloadLimits().maxBytes)
        << "the downloader's own limits come back";
}

// A failed address says why under the drop's message; a download in progress shows a wait
// window whose Cancel leaves the side as it was, without a message.
TEST_F(CoverImages, AFailedAddressNamesItsCauseAndACancelledOneLeavesTheSide)
{
    testsupport::LocalHttpServer server;
    // A path that never answers. Together with the 500 ms timeout set below, it gives the
    // timed-out case.
    server.hang("/slow.png");
    server.stream("/big.png", 8 << 20, true);
    // A server is started only to get a URL with its port, then destroyed, so a request to that
    // URL is refused.
    auto closed = std::make_unique<testsupport::LocalHttpServer>();
    const QString refused = closed->url("/a.png");
    closed.reset();
    start();
    const QColor before = sideColor(0);
    // A short timeout keeps the hanging case quick.
    window->addressDownloadLimits.timeoutMs = 500;

    const struct { QString url; const char *cause; } cases[] = {
        {server.url("/gone.png"), "404"},
        {server.url("/slow.png"), "timed out"},
        {refused, "refused"},
        {server.url("/elsewhere.png"), "The picture could not be loaded from http"},
    };
    // The redirect points to an ftp address. The last case expects a general load failure from
    // that, not a code.
    server.redirect("/elsewhere.png", "ftp://127.0.0.1/a.png");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cause);
        prompter->shown.clear();
        dropText(0, c.url);
        ASSERT_EQ(prompter->shown.size(), 1u);
        const QString prompt = prompter->shown[0].prompt;
        EXPECT_TRUE(prompt.contains("The picture could not be downloaded.")) << prompt.toStdString();
        EXPECT_FALSE(prompt.contains("not an image format")) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(c.cause)) << prompt.toStdString();
    }
    // Each of the four failed addresses opened one wait window, and all of them are closed again.
    EXPECT_EQ(waits->shown.size(), 4u);
    EXPECT_EQ(waits->open, 0);

    window->addressDownloadLimits = platform::DownloadLimits{};
    // The wait window cancels once 1 MiB (1 << 20 bytes) has arrived, which is well before the 8
    // MiB (8 << 20 bytes) the stream sends.
    waits->cancelWhen = [](qint64 done, qint64) { return done >= (1 << 20); };
    prompter->shown.clear();
    dropText(0, server.url("/big.png"));
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_GE(waits->lastDone, 1 << 20);
    // The last progress reported lies between 1 MiB and 8 MiB, so the download stopped early. No
    // message is shown and the side keeps its picture.
    EXPECT_LT(waits->lastDone, 8 << 20) << "the download stopped at the Cancel";
    EXPECT_EQ(sideColor(0), before);
    EXPECT_TRUE(window->lblLoadPic[0]->isVisibleTo(window.get()));
}

TEST_F(CoverImages, ANewPictureAsksWhetherToKeepTheSidesObjects)
{
    start();
    const QString red = pngFile("in/red.png", 60, 60, Qt::red);
    // Side 0 has no objects yet, so the drop loads without a question.
    dropFiles(0, {red});
    EXPECT_TRUE(prompter->shown.empty()) << "a side without objects asks nothing";

    giveObjects(0);
    prompter->answers = {platform::MsgAnswer::Yes};
    // Answering Yes keeps the one green object and the side's flag.
    dropFiles(0, {red});
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].prompt, "This side holds texts and pictures. Keep all objects?");
    EXPECT_TRUE(gBoolPartHasObjects[0]);
    EXPECT_EQ(gObjPartMoveableObjects[0]->colMoveableObjects.count(), 1);

    // An object is also put into the collection that gObjMoveableObjects() returns. Answering No
    // must empty that collection as well as the side's own and clear the flag.
    gObjMoveableObjects()->AddClsPictureObject(platform::ImgxImage::create());
    prompter->answers = {platform::MsgAnswer::No};
    dropFiles(0, {red});
    EXPECT_FALSE(gBoolPartHasObjects[0]);
    EXPECT_EQ(gObjPartMoveableObjects[0]->colMoveableObjects.count(), 0);
    EXPECT_EQ(gObjMoveableObjects()->colMoveableObjects.count(), 0);
}

TEST_F(CoverImages, NewPicturesKeepTheSidesObjectsWhereAndAsLargeAsTheyWereOnTheCover)
{
    start(); // a 12 x 12 front cover: a square preview
    window->timTip->stop();
    window->show();
    // The front preview box is 233 x 233 pixels. The pixel checks below rest on that size.
    ASSERT_EQ(window->picVisible[0]->size(), QSize(233, 233));
    dropFiles(0, {pngFile("in/blue.png", 800, 800, Qt::blue)});
    // As the editor leaves them on the 800-pixel picture shown at a quarter of its size: the
    // picture covers an eighth to three eighths of the cover.
    giveCoverObjects(0, 0.25, QRect(25, 25, 50, 50), QPoint(50, 120));
    // Draws the side's objects onto its preview. With one eighth to three eighths of 233, the
    // picture spans about 29 to 87 pixels.
    window->convertImageSizeToCover(0);
    const ShownObjects first = shownObjects(0);
    EXPECT_NEAR(first.picture.left(), 29, 1);
    EXPECT_NEAR(first.picture.right(), 87, 1);
    ASSERT_FALSE(first.text.isEmpty());
    EXPECT_GT(first.text.width(), 30);
    // The objects appear only in the preview; the side's stored image stays plain blue.
    EXPECT_EQ(sideColor(0), QColor(Qt::blue)) << "the objects stay out of the side image";

    // The new-background dialog paints a 2000-pixel white side, as its OK does.
    windows->windowAction = [this](const QString &) {
        // Paints a 2000 x 2000 white image into the side and clears its undo history first, as the
        // dialog's OK does.
        auto white = platform::ImgxImage::create();
        white->blank(2000, 2000, 0xFFFFFF, 255, 6, platform::kNoUndo);
        igxBackup[0]->clearUndo();
        igxBackup[0]->importImage(*white, platform::kNoUndo);
        // Marks the dialog as confirmed so the window goes on to re-fit the objects.
        window->mBoolNewCoverCancelled = false;
    };
    const struct {
        const char *way;
        std::function<void()> replace;
        QColor ground;
        bool asks;
    } ways[] = {
        {"a dropped file of 2000 pixels", [&] { dropFiles(0, {pngFile("in/red.png", 2000, 2000, Qt::red)}); }, Qt::red, true},
        {"Undo, back to 800 pixels", [&] { QTest::mouseClick(window->cmdRefresh[0], Qt::LeftButton); }, Qt::blue, false},
        {"the open dialog, 1000 x 640 pixels",
         [&] {
             choosers->files.push_back(platform::FileDialogResult{pngFile("in/yellow.png", 1000, 640, Qt::yellow), 1});
             QTest::mouseClick(window->picVisible[0], Qt::LeftButton);
         },
         Qt::yellow, true},
        {"the Background button, 2000 pixels", [&] { QTest::mouseClick(window->cmdNewCover[0], Qt::LeftButton); },
         Qt::white, true},
        {"a dropped file of 640 pixels", [&] { dropFiles(0, {pngFile("in/cyan.png", 640, 640, Qt::cyan)}); }, Qt::cyan, true},
    };
    // The question count adds up over the steps, because each step that asks adds one prompt. Undo
    // asks nothing.
    int asked = 0;
    for (const auto &w : ways) {
        prompter->answers = {platform::MsgAnswer::Yes};
        w.replace();
        asked += w.asks ? 1 : 0;
        EXPECT_EQ(prompts().size(), asked) << w.way;
        // The ground colour is sampled at 0.8 across and 0.2 down, to the right of where the
        // picture object lies.
        EXPECT_EQ(previewColor(0, 0.8, 0.2), w.ground) << w.way;
        const ShownObjects shown = shownObjects(0);
        // After each replacement, both the picture and the text must stay within 1 pixel in
        // position and 2 pixels in size of where they first were.
        for (const auto &[now, before] : {std::pair{shown.picture, first.picture}, std::pair{shown.text, first.text}}) {
            EXPECT_NEAR(now.left(), before.left(), 1) << w.way;
            EXPECT_NEAR(now.top(), before.top(), 1) << w.way;
            EXPECT_NEAR(now.width(), before.width(), 2) << w.way;
            EXPECT_NEAR(now.height(), before.height(), 2) << w.way;
        }
    }

    // A turn of the picture under the objects leaves them where they are on the cover too:
    // on the back inlay's wider box the turned picture fits to another width.
    ASSERT_EQ(window->picVisible[1]->size(), QSize(296, 233));
    // A 4:3 picture on the back inlay, whose box is 296 x 233.
    dropFiles(1, {pngFile("in/blue43.png", 800, 600, Qt::blue)});
    giveCoverObjects(1, 0.25, QRect(25, 25, 50, 50), QPoint(50, 120));
    window->convertImageSizeToCover(1);
    const ShownObjects upright = shownObjects(1);
    // Rotating turns the 800 x 600 picture into 600 x 800. The objects must keep their left edge
    // and their widths on the cover.
    QTest::mouseClick(window->cmdRotate[1], Qt::LeftButton);
    ASSERT_EQ(igxBackup[1]->width(), 600);
    const ShownObjects turned = shownObjects(1);
    EXPECT_NEAR(turned.picture.left(), upright.picture.left(), 1);
    EXPECT_NEAR(turned.picture.width(), upright.picture.width(), 2);
    EXPECT_NEAR(turned.text.width(), upright.text.width(), 2);
}

TEST_F(CoverImages, TheOpenDialogLoadsTheChosenFileAndChoosesItsFormat)
{
    // The standard path option becomes the open dialog's starting folder.
    options("STANDARDPATH=" + path("pictures").toUtf8() + "\r\n");
    QDir().mkpath(path("pictures"));
    start();
    // An empty result stands for Cancel. The reader must still be ready afterwards and the load
    // label must stay visible.
    choosers->files.push_back(std::nullopt);
    window->pic_Click(1);
    ASSERT_EQ(choosers->fileRequests.size(), 1u);
    const auto &request = choosers->fileRequests[0];
    EXPECT_EQ(request.filter, gStrOpenImageFilter);
    EXPECT_EQ(request.initialDir, path("pictures"));
    EXPECT_EQ(request.captions.value("OpenButtonCaption"), "Open");
    EXPECT_TRUE(window->mBoolReady);
    EXPECT_TRUE(window->lblLoadPic[1]->isVisibleTo(window.get()));

    writeFile("pictures/broken_front.png", "not a picture");
    choosers->files.push_back(platform::FileDialogResult{path("pictures/broken_front.png"), 1});
    window->pic_Click(1);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].title, "Invalid Image");
    // An unreadable file leaves the list's selection at row 2, where it was.
    EXPECT_EQ(window->lstCoverNames[1]->currentRow(), 2) << "nothing is chosen for an unreadable file";

    // For this file the list moves to row 4 and the side turns yellow.
    choosers->files.push_back(platform::FileDialogResult{pngFile("pictures/disc_LABEL.png", 80, 80, Qt::yellow), 1});
    window->pic_Click(1);
    EXPECT_EQ(window->lstCoverNames[1]->currentRow(), 4);
    EXPECT_EQ(sideColor(1), QColor(Qt::yellow));
    EXPECT_TRUE(window->mBoolReady);
}

TEST_F(CoverImages, AReaderGetsReadyWhenTheUserBeginsToChooseAPictureForASide)
{
    start();
    // Sends only a drag-enter event, so nothing is dropped or loaded.
    const auto dragOver = [this](int side, QMimeData &data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->picVisible[size_t(side)], &enter);
    };
    const testsupport::Beginnings beginnings = {
        {"the open dialog of a side, cancelled",
         [this] {
             choosers->files.push_back(std::nullopt);
             QTest::mouseClick(window->picVisible[0], Qt::LeftButton);
         }},
        {"a file dragged over a side",
         [&] {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(path("in/any.png"))});
             dragOver(1, data);
         }},
        {"an address dragged over a side",
         [&] {
             QMimeData data;
             data.setText(QStringLiteral("http://example.org/cover.jpg"));
             dragOver(0, data);
         }},
    };
    // Each of the three beginnings must get exactly one reader ready, and none of them may show a
    // message.
    testsupport::expectEachMakesOneReaderReady(beginnings);
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_F(CoverImages, ImagesAreFittedToTheShapeOfTheSidesPreview)
{
    // The image grows to the box's shape. A 400 x 200 image for a square box becomes 400 x 400. A
    // 200 x 400 image for a 2:1 box keeps its height and becomes 800 x 400. A box of width 0
    // leaves the size unchanged.
    EXPECT_EQ(fittedImageSize({400, 200}, {300, 300}), QSize(400, 400));
    EXPECT_EQ(fittedImageSize({200, 400}, {300, 150}), QSize(800, 400));
    EXPECT_EQ(fittedImageSize({200, 400}, {0, 150}), QSize(200, 400));

    writeFile("data/mycover.dat", "HALF;10;20;1;1;1;1;0;2400;0;0;0;0;0;0\r\n"); // 320 x 160 pixels
    options("LASTMEDIUM=5\r\nLASTCOVERRIGHT=0\r\n");
    start();
    // Medium 5 with the saved cover gives side 1 a 2:1 preview box.
    ASSERT_EQ(previewBoxPixels(1), QSize(320, 160));
    auto image = platform::ImgxImage::create();
    image->blank(400, 400, 0xFFFFFF, 255, 6, platform::kNoUndo);
    // A 400 x 400 image is fitted to side 1's 2:1 box. It becomes 400 x 200 and records no undo
    // step.
    adaptImageSizeOnInit(*image, 1);
    EXPECT_EQ(QSize(image->width(), image->height()), QSize(400, 200));
    EXPECT_EQ(image->undoCount(), 0);

    // When no side is passed, the window's current side is used. A 100 x 300 image becomes 600 x
    // 300.
    window->mIntActualSide = 1;
    image->blank(100, 300, 0xFFFFFF, 255, 6, platform::kNoUndo);
    adaptImageSizeOnInit(*image);
    EXPECT_EQ(QSize(image->width(), image->height()), QSize(600, 300));
}

TEST_F(CoverImages, APictureOverTheLimitsIsCalledTooLargeWithItsSize)
{
    // Past the limits by its header, named with its size; within them by its header but past
    // the memory its reading may take.
    const struct {
        const char *file, *says;
    } pictures[] = {
        {"cut-huge.jpg", "too large (16000 x 16000 pixels)"},
        {"progressive-huge.jpg", "too large: reading it needs more memory"},
    };
    start();
    const QColor before = sideColor(0);
    for (const auto &p : pictures) {
        // Prepared files in the source tree. One is too large by its header; the other passes the
        // header check but needs too much memory to read.
        const QString huge = QStringLiteral(PELMORA_SOURCE_DIR "/tests/data/hostile-pictures/") + QLatin1String(p.file);
        prompter->shown.clear();
        choosers->files.push_back(platform::FileDialogResult{huge, 1});
        // The file is both opened and dropped, so each case gives exactly two messages. Neither
        // may call the picture corrupt.
        window->pic_Click(0);
        dropFiles(0, {huge});
        ASSERT_EQ(prompter->shown.size(), 2u);
        for (const auto &m : prompter->shown) {
            EXPECT_TRUE(m.prompt.contains(QLatin1String(p.says))) << m.prompt.toStdString();
            EXPECT_FALSE(m.prompt.contains("corrupt")) << m.prompt.toStdString();
        }
        // The limit is named as a number a user can check against a picture's size.
        static_assert(platform::kMaxImagePixels == 134217728 && platform::kMaxImageSide == 16384);
        if (QLatin1String(p.file) == QLatin1String("cut-huge.jpg")) {
            // Only the opened cut-huge file's message is checked for the pixel limit.
            EXPECT_TRUE(prompter->shown[0].prompt.contains("134,217,728 pixels")) << prompter->shown[0].prompt.toStdString();
        }
        // The drop's report is headed by its cause.
        EXPECT_TRUE(prompter->shown[1].prompt.contains("The picture is too large for Pelmora.\r\n")) << prompter->shown[1].prompt.toStdString();
        EXPECT_EQ(sideColor(0), before);
    }
}

TEST_F(CoverImages, AReaderThatCrashesOrHangsLeavesTheSideItsObjectsAndUndoAsTheyWere)
{
    start();
    prompter->answers = {platform::MsgAnswer::Yes};
    // The side gets objects and one loaded blue picture, which leaves one undo step. Each failing
    // read below must leave this state untouched.
    giveObjects(0);
    dropFiles(0, {pngFile("in/blue.png", 60, 60, Qt::blue)});
    ASSERT_EQ(igxBackup[0]->undoCount(), 1);
    prompter->shown.clear();
    {
        // While this object exists, decoding runs through a helper that crashes, hangs or refuses,
        // depending on the file.
        const testsupport::MisbehavingPictureReader misbehaving;
        // Opened and dropped: each says why in its own words, the drop headed by its cause; a
        // reader that cannot read says so, not that the picture is damaged.
        const QString broken = path(QStringLiteral("broken-reader"));
        QFile script(broken);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // A script that exits at once with status 127. It serves as a reader that cannot be
        // started.
        script.write("#!/bin/sh\nexit 127\n");
        script.close();
        // The script must be executable by its owner for the start attempt to get as far as
        // running it.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The helper setting in force is kept, so each case can point it elsewhere and it can be
        // put back afterwards.
        const QByteArray misbehavingReader = qgetenv("PELMORA_DECODER_HELPER");
        const struct {
            const char *file, *says, *headline;
            QString reader;
        } failing[] = {{"crash.png", "corrupt", "not an image format Pelmora can read", {}},
                       {"spin.png", "takes too long to read", "Reading the picture took too long.", {}},
                       {"nofilter.png", "cannot be read safely on this system", "Pelmora cannot read pictures here.", {}},
                       {"fine.png", "reader of Pelmora (pelmora-decoder) is missing", "Pelmora cannot read pictures here.",
                        path(QStringLiteral("no-reader"))},
                       {"fine.png", "cannot be started", "Pelmora cannot read pictures here.", broken}};
        for (const auto &f : failing) {
            SCOPED_TRACE(f.file);
            // An empty reader means the misbehaving helper. Otherwise the case names a missing
            // path or the broken script.
            qputenv("PELMORA_DECODER_HELPER", f.reader.isEmpty() ? misbehavingReader : QFile::encodeName(f.reader));
            const QString file = pngFile(QLatin1String("in/") + QLatin1String(f.file), 50, 50, Qt::red);
            prompter->shown.clear();
            choosers->files.push_back(platform::FileDialogResult{file, 1});
            window->pic_Click(0);
            dropFiles(0, {file});
            ASSERT_EQ(prompter->shown.size(), 2u);
            for (const auto &m : prompter->shown)
                EXPECT_TRUE(m.prompt.contains(QLatin1String(f.says))) << m.prompt.toStdString();
            EXPECT_TRUE(prompter->shown[1].prompt.contains(QLatin1String(f.headline))) << prompter->shown[1].prompt.toStdString();
            EXPECT_EQ(sideColor(0), QColor(Qt::blue));
            EXPECT_EQ(igxBackup[0]->undoCount(), 1);
            EXPECT_TRUE(gBoolPartHasObjects[0]);
            EXPECT_EQ(gObjPartMoveableObjects[0]->colMoveableObjects.count(), 1);
        }
        // Puts the misbehaving helper back before the scope ends.
        qputenv("PELMORA_DECODER_HELPER", misbehavingReader);
    }
    // The next picture loads as ever, asking about the objects.
    prompter->shown.clear();
    prompter->answers = {platform::MsgAnswer::Yes};
    // With the helper back to normal, loading works again. It asks one question and keeps the
    // object.
    dropFiles(0, {pngFile("in/green.png", 60, 60, Qt::green)});
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(sideColor(0), QColor(Qt::green));
    EXPECT_EQ(gObjPartMoveableObjects[0]->colMoveableObjects.count(), 1);
}

TEST_F(CoverImages, ATextThatCannotBeDrawnOnTheSideIsToldOnceWhenTheSideIsShown)
{
    // Refused at the preview's zoom and again where it would be drawn in: one message.
    start();
    clsTextObject t;
    t.mfntFont.setFamily(QStringLiteral("DejaVu Sans"));
    t.setFontSize(20);
    // One character over the limit, so the text cannot be drawn.
    t.mstrText = QString(platform::imaging::kMaxTextCharacters + 1, u'x');
    gObjPartMoveableObjects[0]->AddClsTextObject(t);
    gBoolPartHasObjects[0] = true;
    prompter->shown.clear();
    // The text is refused at the preview's zoom and again where it would be drawn in. Only one
    // message may come of both.
    window->convertImageSizeToCover(0);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].prompt.startsWith(QLatin1String("The text is too long to be drawn")))
        << prompter->shown[0].prompt.toStdString();
}
