// The image folder browser: the files it lists, the preview of the chosen one, taking a
// picture over into a side of the main window, and files that hold no readable picture.
#include "MainWindowTestSupport.h"

#include "core/Globals.h"
#include "coverformats/PreviewPicture.h"
#include "coverformats/frmBrowse.h"
#include "mainwindow/Globals.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/PictureBox.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTest>

using namespace mainwindowtest;

namespace {

// Encodes a w by h picture as a JPEG of quality 90 into memory through the QBuffer, with no file
// written. Without noise every pixel has the colour (200, 40, 40); with noise each pixel takes
// random bits from a generator seeded with 7, so every run makes the same bytes, and the top byte
// is forced so each pixel is fully opaque.
QByteArray jpegBytes(int w, int h, bool noise = false)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    if (noise) {
        QRandomGenerator rng(7);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, rng.generate() | 0xFF000000u);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 90);
    return bytes;
}

// Each test writes its files into the "pics" folder under the test's path, starts the program with
// a chosen standard folder, and then drives one frmBrowse that it builds on the main window.
class ImageBrowser : public MainWindowTest {
protected:
    QString folder() const { return path("pics"); }
    void putFile(const QString &name, const QByteArray &bytes) const
    {
        // The subfolder is made before the file is written, so the first file of a test has
        // somewhere to go.
        QDir().mkpath(folder());
        writeFile("pics/" + name, bytes);
    }
    void startIn(const QString &standardPath)
    {
        // The options line must be written before start() so that the program reads it when it
        // starts. An empty path gives "STANDARDPATH=" with no folder, which is how a test starts
        // without a standard folder.
        options("STANDARDPATH=" + standardPath.toUtf8() + "\r\n");
        start();
        // The window is shown because isVisible() is false for any widget whose parent window is
        // hidden, and later checks rely on visibility.
        window->show();
    }
    QStringList listed(const frmBrowse &b) const
    {
        QStringList out;
        // The names come back in the list's own order, so comparisons also check the sorting.
        for (int i = 0; i < b.lstFiles->count(); ++i)
            out << b.lstFiles->item(i)->text();
        return out;
    }
    // A click on the file's line in the list.
    void choose(frmBrowse &b, const QString &name) const
    {
        // Only a whole-name match counts. Unless exactly one line matches, the ASSERT fails the
        // test and returns before any click.
        const QList<QListWidgetItem *> items = b.lstFiles->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        testsupport::clickListItem(b.lstFiles, items[0]);
    }
    // Texts are looked up by key in the loaded language, so expectations follow the language the
    // program loaded rather than fixed words.
    static QString lang(const char *key) { return gObjLanguageStore().getVar(QLatin1String(key)); }
};

} // namespace

TEST_F(ImageBrowser, ListsThePicturesOfTheFolderInAnyLetterCaseAndFollowsTheFolder)
{
    // Each file holds only "x", so the list is built from the names alone, not from the contents.
    for (const char *name : {"b.jpg", "A.JPG", "c.Gif", "d.bmp", "e.png", "f.txt", "g.jpeg"})
        putFile(name, "x");
    // A folder named like a picture.
    QDir().mkpath(folder() + "/h.jpg");
    startIn(folder());
    frmBrowse b(window.get());
    b.show();
    // The PNG, TXT and JPEG files and the folder h.jpg are left out. The extension is matched in
    // any letter case, and the order ignores case, so "A.JPG" comes before "b.jpg".
    EXPECT_EQ(listed(b), (QStringList{"A.JPG", "b.jpg", "c.Gif", "d.bmp"}));
    EXPECT_EQ(b.txtImageFolder->text(), folder());
    EXPECT_EQ(b.lblNoFile->text(), lang("frmBrowse.lblNoFile"));
    EXPECT_EQ(b.cmdOvertake[0]->captionAlignment(), 4) << "English";
    EXPECT_EQ(b.cmdOvertake[1]->captionAlignment(), 3);
    EXPECT_EQ(b.cmdOvertake[1]->pictureAlignment(), 5);

    // Activation lists the folder again; the chosen file stays chosen.
    {
        // The row changes without the list's signals, so no click handler runs and no preview is
        // loaded.
        const QSignalBlocker quiet(b.lstFiles);
        // Row 2 is c.Gif.
        b.lstFiles->setCurrentRow(2);
    }
    putFile("aa.jpg", "x");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&b, &activate);
    // The new aa.jpg pushes c.Gif down to row 3, yet c.Gif is still the chosen file, so the choice
    // is kept by name and not by row.
    EXPECT_EQ(listed(b), (QStringList{"A.JPG", "aa.jpg", "b.jpg", "c.Gif", "d.bmp"}));
    EXPECT_EQ(b.fileName(), "c.Gif");
    // A folder removed while the browser is open lists nothing.
    QDir(folder()).removeRecursively();
    QApplication::sendEvent(&b, &activate);
    EXPECT_EQ(b.lstFiles->count(), 0);
}

TEST_F(ImageBrowser, OpeningItMakesAReaderReadyForTheFirstPreview)
{
    putFile("one.jpg", "x");
    startIn(folder());
    // Any running readers are ended first, so the count starts from zero.
    platform::endPictureReaders();
    ASSERT_TRUE(testsupport::runningPictureReaders().empty());
    frmBrowse b(window.get());
    b.show();
    // This is checked right after show() and before any file is chosen, so it is opening the
    // browser that starts the reader.
    EXPECT_FALSE(testsupport::runningPictureReaders().empty()) << "a reader is on its way";
    // The test waits up to 3000 ms for exactly one reader to be running.
    EXPECT_TRUE(QTest::qWaitFor([] { return testsupport::runningPictureReaders().size() == 1; }, 3000))
        << "one reader waits for the picture";
}

TEST_F(ImageBrowser, WithoutAStandardFolderItHintsAtTheFolderButtonAndListsTheChosenFolder)
{
    putFile("one.jpg", "x");
    startIn(QString());
    frmBrowse b(window.get());
    EXPECT_EQ(b.lblNoFile->text(), lang("MESSAGES.MSG_NO_FOLDER"));
    EXPECT_EQ(b.lstFiles->count(), 0);
    EXPECT_TRUE(b.txtImageFolder->text().isEmpty());

    // The queued folder answers are used one per click. The empty string stands for a cancelled
    // folder dialog.
    choosers->folders = {QString(), folder()};
    b.cmdBrowse_Click(); // cancelled
    EXPECT_EQ(b.lstFiles->count(), 0);
    EXPECT_EQ(b.lblNoFile->text(), lang("frmBrowse.lblNoFile"));
    b.cmdBrowse_Click();
    EXPECT_EQ(listed(b), QStringList{"one.jpg"});
    EXPECT_EQ(b.txtImageFolder->text(), folder());

    // A standard folder that no longer exists lists nothing either.
    gStrStandardPath = path("gone");
    // This second browser is built and never shown; the standard folder is read at construction.
    frmBrowse gone(window.get());
    EXPECT_EQ(gone.lstFiles->count(), 0);
    EXPECT_TRUE(gone.txtImageFolder->text().isEmpty());
}

TEST_F(ImageBrowser, ThePreviewIsTheLargestSizeOfThePicturesProportionsIn4000By1815Twips)
{
    // Each size is scaled by min(4000/w, 1815/h). For 800 by 600 the factors are 5 and 3.025, so
    // the height bounds the preview and the width becomes 800 × 3.025 = 2420.
    EXPECT_EQ(previewSizeTwips(QSize(800, 600)), QSizeF(2420, 1815));
    EXPECT_EQ(previewSizeTwips(QSize(600, 800)), QSizeF(1361.25, 1815));
    EXPECT_EQ(previewSizeTwips(QSize(500, 500)), QSizeF(1815, 1815));
    // 1815/1000 = 1.815, so the width is 300 × 1.815 = 544.5.
    EXPECT_EQ(previewSizeTwips(QSize(300, 1000)), QSizeF(544.5, 1815));
    // The factors are 4000/3000 ≈ 1.333 and 1.815, so here the width bounds the preview and the
    // height becomes 1000 × 1.333 ≈ 1333.33.
    const QSizeF wide = previewSizeTwips(QSize(3000, 1000));
    EXPECT_EQ(wide.width(), 4000);
    EXPECT_NEAR(wide.height(), 1333.33, 0.01);

    putFile("wide.jpg", jpegBytes(3000, 1000));
    putFile("photo.JPG", jpegBytes(800, 600));
    startIn(folder());
    frmBrowse b(window.get());
    b.show();
    choose(b, "photo.JPG");
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_TRUE(b.picPreview->isVisible());
    EXPECT_FALSE(b.lblNoFile->isVisible());
    EXPECT_EQ(b.picPreview->widthTwips(), 2420);
    EXPECT_EQ(b.picPreview->heightTwips(), 1815);
    // The preview is centred in 5100 twips: (5100 − 2420) / 2 = 1340.
    EXPECT_EQ(b.previewLeftTwips(), (5100 - 2420) / 2.0);
    // At 15 twips to a pixel, 2420/15 ≈ 161.3 gives 161 and 1815/15 gives 121.
    EXPECT_EQ(b.picPreview->picture().size(), QSize(161, 121));
    EXPECT_EQ(b.picPreview->y(), 2) << "25 twips";
    choose(b, "wide.jpg");
    EXPECT_EQ(b.picPreview->widthTwips(), 4000);
    EXPECT_NEAR(b.picPreview->heightTwips(), 1333.33, 0.01);
    // (5100 − 4000) / 2 = 550.
    EXPECT_EQ(b.previewLeftTwips(), 550);
    // The sampled pixel must be within 12 of the fill colour, which allows for JPEG loss.
    const QColor c = b.picPreview->picture().pixelColor(50, 40);
    EXPECT_NEAR(c.red(), 200, 12);
    EXPECT_NEAR(c.green(), 40, 12);
}

TEST_F(ImageBrowser, TakingOverLoadsTheWholePictureIntoEitherSideOneAfterTheOther)
{
    putFile("left.jpg", jpegBytes(300, 200));
    putFile("BACK.jpg", jpegBytes(210, 100));
    startIn(folder());
    frmBrowse b(window.get());
    b.show();
    // No file has been chosen yet, so this overtake fails with the picture error and leaves the
    // side as it was.
    b.cmdOvertake_Click(0);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].prompt, lang("ERRORS.ERR_PICTURE"));
    const QSize leftBefore = igxBackup[0]->qimage().size();
    ASSERT_NE(leftBefore, QSize(300, 200));

    // The left side's objects, kept, stay where and as large as they were on the cover: the
    // start picture is as large as the box, 233 pixels a side, the one taken over is fitted to 300.
    prompter->shown.clear();
    ASSERT_EQ(leftBefore, QSize(233, 233));
    giveCoverObjects(0, 1.0, QRect(40, 40, 60, 60), QPoint(60, 130));
    window->convertImageSizeToCover(0);
    const ShownObjects before = shownObjects(0);
    ASSERT_FALSE(before.picture.isEmpty() || before.text.isEmpty());
    // The queued Yes answers the question whether to keep the side's objects.
    prompter->answers = {platform::MsgAnswer::Yes};
    choose(b, "left.jpg");
    b.cmdOvertake_Click(0);
    const ShownObjects after = shownObjects(0);
    // Positions may differ by 1 pixel and sizes by 2, which allows for rounding when the objects
    // are fitted to the new picture.
    for (const auto &[now, was] : {std::pair{after.picture, before.picture}, std::pair{after.text, before.text}}) {
        EXPECT_NEAR(now.left(), was.left(), 1);
        EXPECT_NEAR(now.top(), was.top(), 1);
        EXPECT_NEAR(now.width(), was.width(), 2);
        EXPECT_NEAR(now.height(), was.height(), 2);
    }
    choose(b, "BACK.jpg");
    b.cmdOvertake_Click(1);
    // Over both overtakes the keep-objects question was shown only once.
    EXPECT_EQ(prompts(), QStringList{"This side holds texts and pictures. Keep all objects?"});
    EXPECT_EQ(igxBackup[0]->qimage().size(), QSize(300, 200)) << "taken over at full size";
    EXPECT_EQ(igxBackup[1]->qimage().size(), QSize(210, 100));
    EXPECT_FALSE(window->lblLoadPic[0]->isVisible());
    EXPECT_FALSE(window->lblLoadPic[1]->isVisible());
    // The keyword in the name chose the side's format: the back inlay of a CD.
    EXPECT_EQ(window->lstCoverNames[1]->currentRow(), 2);
    EXPECT_TRUE(b.isVisible()) << "the browser stays open";
}

TEST_F(ImageBrowser, AFileWithoutAReadablePictureShowsTheErrorAndLeavesTheSideAsItWas)
{
    const QByteArray good = jpegBytes(400, 300, true);
    // Only the first 3/5 of a valid stream is kept.
    putFile("cut.jpg", good.left(good.size() * 3 / 5));
    putFile("text.jpg", "This is no picture at all.\n");
    putFile("empty.jpg", QByteArray());
    QByteArray huge = jpegBytes(64, 64);
    // The position of the JPEG baseline frame marker, 0xFF 0xC0. The file starts with another
    // marker, so it is found after offset 0.
    const qsizetype sof = huge.indexOf(QByteArrayView("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // From the marker, a two-byte length and a one-byte precision come first, so the height is at
    // +5 and the width at +7. Both are written big-endian: 20000 >> 8 = 78 and 20000 & 0xFF = 32.
    for (int at : {5, 7}) { // height, width: 20000 each, above the imaging layer's limit
        huge[sof + at] = char(20000 >> 8);
        huge[sof + at + 1] = char(20000 & 0xFF);
    }
    putFile("huge.jpg", huge);
    putFile("good.jpg", good);
    startIn(folder());
    frmBrowse b(window.get());
    b.show();

    for (const char *name : {"cut.jpg", "text.jpg", "empty.jpg", "huge.jpg"}) {
        prompter->shown.clear();
        choose(b, name);
        ASSERT_EQ(prompter->shown.size(), 1u) << name;
        EXPECT_TRUE(prompter->shown[0].prompt.contains(lang("ERRORS.ERR_SELECT_SOURCE"))) << name;
        EXPECT_TRUE(prompter->shown[0].prompt.contains("frmBrowse.lstFiles_Click")) << name;
        // Said as the open dialog says it, in the program's words.
        if (QByteArray(name) != "huge.jpg") {
            EXPECT_TRUE(prompter->shown[0].prompt.endsWith(" " + lang("MESSAGES.MSG_INVALID_IMAGE"))) << name;
        }
        // After a failed read neither the preview nor the no-file hint is shown.
        EXPECT_FALSE(b.picPreview->isVisible()) << name;
        EXPECT_FALSE(b.lblNoFile->isVisible()) << name;

        // A copy of the side's picture from before the overtake, to compare with afterwards.
        const QImage before = igxBackup[0]->qimage();
        prompter->shown.clear();
        b.cmdOvertake_Click(0);
        ASSERT_EQ(prompter->shown.size(), 1u) << name;
        EXPECT_TRUE(prompter->shown[0].prompt.contains(lang("ERRORS.ERR_SELECT_SOURCE"))) << name;
        EXPECT_EQ(igxBackup[0]->qimage(), before) << name;
    }
    prompter->shown.clear();
    // A readable file still previews after the four failures.
    choose(b, "good.jpg");
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_TRUE(b.picPreview->isVisible());
}
