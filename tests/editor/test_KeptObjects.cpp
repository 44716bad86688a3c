// Texts and pictures kept on a side's new picture stay where and as large as they were on the
// cover, whichever way the picture comes: the main window's drop and open dialog, the editor's
// File menu (a new background, an opened picture); and a text deleted before the new picture
// comes back so when Undo brings it back.
#include "EditorTestSupport.h"

#include "editor/frmNewCover.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/PictureBox.h"

#include <QMenu>

#include <map>

using namespace editortest;

namespace {

class KeptObjectsTest : public EditorTest {
protected:
    // Each object's rectangle on the editor's canvas as a share of the cover it shows, by key;
    // deleted objects are left out.
    std::map<QString, QRectF> onCover()
    {
        const double w = editor->igxMain->image()->width() * gDblZoomFactor;
        const double h = editor->igxMain->image()->height() * gDblZoomFactor;
        std::map<QString, QRectF> out;
        for (const auto &[key, o] : model().colMoveableObjects)
            if (o && !o->mBoolDeleted)
                out[key] = QRectF(o->X() / w, o->Y() / h, o->W() / w, o->H() / h);
        return out;
    }
    // A text as the editor inserts one, at (x, y) on the canvas.
    void placeText(const QString &words, int x, int y)
    {
        addText(0);
        std::static_pointer_cast<clsTextObject>(focused())->mstrText = words;
        editor->adaptObjectSizeToZoom(model().mStrFocusedObjectIndex);
        focused()->mObjPointMousePos->mLngX = x;
        focused()->mObjPointMousePos->mLngY = y;
    }
    void closeEditorWithOk()
    {
        QTest::mouseClick(editor->cmdOK, Qt::LeftButton);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void expectSame(const std::map<QString, QRectF> &now, const std::map<QString, QRectF> &before)
    {
        ASSERT_EQ(now.size(), before.size());
        for (const auto &[key, was] : before) {
            ASSERT_TRUE(now.count(key)) << key.toStdString();
            const QRectF &is = now.at(key);
            // Within two pixels of the canvas.
            constexpr double kNear = 2.0 / 631;
            EXPECT_NEAR(is.left(), was.left(), kNear) << key.toStdString();
            EXPECT_NEAR(is.top(), was.top(), kNear) << key.toStdString();
            EXPECT_NEAR(is.width(), was.width(), 2 * kNear) << key.toStdString();
            EXPECT_NEAR(is.height(), was.height(), 2 * kNear) << key.toStdString();
        }
    }
};

} // namespace

TEST_F(KeptObjectsTest, ObjectsKeptOnANewPictureStayOnTheCoverOnEveryPathAndUndoBringsADeletedTextBackSo)
{
    const struct {
        const char *way;
        bool inEditor; // else the main window's, with the editor closed
        bool asks;     // whether to keep the objects
        std::function<void()> replace;
    } ways[] = {
        {"a file dropped on the side", false, true,
         [&] { mainwindowtest::dropFiles(window->picVisible[0], {pngFile("in/green.png", 1500, 1500, Qt::green)}); }},
        {"the side's open dialog", false, true,
         [&] {
             choosers->files.push_back(platform::FileDialogResult{pngFile("in/yellow.png", 1000, 640, Qt::yellow), 1});
             QTest::mouseClick(window->picVisible[0], Qt::LeftButton);
         }},
        {"the editor's File > New, a new background", true, true,
         [&] {
             dialogs->actions.push_back([](QDialog &d) { QTest::mouseClick(static_cast<frmNewCover &>(d).cmdOK, Qt::LeftButton); });
             chooseWithKeys(Qt::Key_F, "mnuFile", "mnuNewCover");
         }},
        {"the editor's File > Open, a picture", true, false,
         [&] {
             choosers->files.push_back(platform::FileDialogResult{pngFile("in/cyan.png", 1200, 900, Qt::cyan), 1});
             chooseWithKeys(Qt::Key_F, "mnuFile", "mnuLoad");
         }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        // A side of 400 pixels with a picture and two texts, one of them deleted.
        if (editor)
            closeEditorWithOk();
        gObjPartMoveableObjects[0] = newMoveableObjects();
        gBoolPartHasObjects[0] = false;
        QImage red(400, 400, QImage::Format_RGB32);
        red.fill(Qt::red);
        igxBackup[0]->setQImage(red, platform::kNoUndo);
        igxBackup[0]->clearUndo();
        frmGrafik &ed = open();
        insertPicture("blue.png", Qt::blue, 80);
        focused()->mObjPointMousePos->mLngX = 40;
        focused()->mObjPointMousePos->mLngY = 60;
        placeText(QStringLiteral("Kept"), 200, 300);
        placeText(QStringLiteral("Gone"), 100, 450);
        ed.igxMain->refresh();
        const std::map<QString, QRectF> withGone = onCover();
        const QString gone = model().mStrFocusedObjectIndex;
        QTest::keyClick(ed.igxMain, Qt::Key_Delete);
        ASSERT_TRUE(model().object(gone)->mBoolDeleted);
        const std::map<QString, QRectF> before = onCover();
        ASSERT_EQ(before.size(), 2u);

        if (!w.inEditor) {
            closeEditorWithOk();
            ASSERT_TRUE(gBoolPartHasObjects[0]);
        }
        const int asked = prompts().size();
        prompter->answers = {platform::MsgAnswer::Yes};
        w.replace();
        ASSERT_EQ(prompts().size(), asked + (w.asks ? 1 : 0));
        if (!w.inEditor) {
            open();
            ASSERT_NE(QSize(igxBackup[0]->width(), igxBackup[0]->height()), QSize(400, 400));
        }
        expectSame(onCover(), before);
        if (!w.inEditor)
            continue; // the main window's deleted texts are gone with the editor's OK
        // Undo takes the delete back: the text is where and as large as it was before it.
        testsupport::showActive(editor);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_FALSE(model().object(gone)->mBoolDeleted);
        expectSame(onCover(), withGone);
    }
}
