// The editor of the user's own cover formats: opening, the checks of its fields, the drawing
// of the sheet and the cover, and what Save leaves in data/mycover.dat and the main window.
#include "MainWindowTestSupport.h"

#include "core/Globals.h"
#include "core/libCoverData.h"
#include "coverformats/CoverFormatChecks.h"
#include "coverformats/frmEditCover.h"
#include "mainwindow/clsCover.h"
#include "mainwindow/Globals.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/ShapeControl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

using namespace mainwindowtest;

namespace {

// Three own formats in the file's layout: name, height, width, four border values, four fields
// kept at 0, crease 1, crease 2, orientation and crease layout, with decimal commas. Label is 5,5
// by 5,5 with creases 1 and 1, orientation 1 and layout 2.
const QByteArray kThreeOwn = "Booklet;12;24;1;2;1;2;0;0;0;0;0;0;0;0\r\n"
                             "Label;5,5;5,5;3;3;3;3;0;0;0;0;1;1;1;2\r\n"
                             "Inlay;11,8;15;2;2;2;2;0;0;0;0;0,7;0;0;1\r\n";

class CoverFormatEditor : public MainWindowTest {
protected:
    // LASTMEDIUM=5 selects the medium whose cover types come from mycover.dat, and both sides
    // start on entry 0.
    void startOnOwnFormats(const QByteArray &file)
    {
        writeFile("data/mycover.dat", file);
        options("LASTMEDIUM=5\r\nLASTCOVERLEFT=0\r\nLASTCOVERRIGHT=0\r\n");
        start();
        window->show();
    }
    // The editor as the main window opens it for a side and a record (-2: a new one).
    std::unique_ptr<frmEditCover> open(int side, int profile)
    {
        // Both indexes are set before the editor is built, which is when it chooses between a new
        // format and an existing record.
        gObjCover().setEditedIndex(std::int16_t(side));
        gObjCover().setProfileIndex(std::int16_t(profile));
        auto d = std::make_unique<frmEditCover>(window.get());
        d->show();
        return d;
    }
    // Entering a field, typing and leaving it.
    static void enter(frmEditCover &d, QLineEdit *field, const QString &text)
    {
        // Entering first gives LostFocus the text to put back when it refuses the typed one; the
        // refused cases below expect the text from before.
        d.field_GotFocus(field);
        field->setText(text);
        d.field_LostFocus(field);
    }
    QString lastPrompt() const { return prompter->shown.empty() ? QString() : prompter->shown.back().prompt; }
    static QString error(const char *key)
    {
        // The message the editor should show: the loaded language's ERRORS entry, with @max@
        // replaced by the name limit.
        return gObjLanguageStore()
            .getVar(QStringLiteral("ERRORS.") + QLatin1String(key))
            .replace(QLatin1String("@max@"), QString::number(kMaxCoverNameLength));
    }
};

} // namespace

TEST_F(CoverFormatEditor, ANewFormatOpensWithItsDefaultsAndIsSavedAsTheLastLineAndSelected)
{
    // A dot, so the defaults read 1.1 and the main window shows 12.5, while the file still gets
    // commas.
    gStrDecimalSeparator = ".";
    startOnOwnFormats(kThreeOwn);
    // cmdCreateCover_Click leaves opening the editor to the windows stub; this callback does that
    // job and titles the editor with the caption the main window passed.
    windows->editorAction = [this] {
        auto d = std::make_unique<frmEditCover>(window.get());
        d->setWindowTitle(windows->editorCalls.back().caption);
        d->show();
        EXPECT_EQ(d->txtCoverName->text(), "New Cover");
        EXPECT_EQ(d->txtBreite->text(), "10");
        EXPECT_EQ(d->txtHoehe->text(), "10");
        EXPECT_EQ(d->txtLeftBorder->text(), "1.1");
        EXPECT_EQ(d->txtTopBorder->text(), "1.1");
        // With the default layout 0, both crease fields read 0 and are disabled.
        for (int i : {1, 2}) {
            EXPECT_EQ(d->txtBorder[size_t(i)]->text(), "0");
            EXPECT_FALSE(d->txtBorder[size_t(i)]->isEnabled());
        }
        EXPECT_TRUE(d->optBorder[0]->isChecked());
        EXPECT_TRUE(d->optOrientation[0]->isChecked());
        EXPECT_FALSE(d->editsExisting());
        EXPECT_TRUE(d->drawing().sheetVisible[0]);
        EXPECT_FALSE(d->drawing().sheetVisible[1]);

        enter(*d, d->txtCoverName, "Sleeve");
        enter(*d, d->txtBreite, "12.5");
        d->cmdSave->click();
        EXPECT_FALSE(d->isVisible()) << "Save closes the editor";
    };
    window->cmdCreateCover_Click(1);
    EXPECT_TRUE(prompter->shown.empty()) << lastPrompt().toStdString();

    const QStringList lines = dataLines("mycover.dat");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 3), QString::fromUtf8(kThreeOwn).split("\r\n", Qt::SkipEmptyParts));
    // Appended after the three kept lines: height 10, width 12.5 written as 12,5, and the 1.1
    // defaults written as 1,1.
    EXPECT_EQ(lines[3], "Sleeve;10;12,5;1,1;1,1;1,1;1,1;0;0;0;0;0;0;0;0");
    // The main window lists the new format and has it selected on the side that asked.
    EXPECT_EQ(gObjCover().ProfileIndex(), 3);
    ASSERT_EQ(window->lstCoverNames[1]->count(), 4);
    EXPECT_EQ(window->lstCoverNames[1]->currentRow(), 3);
    EXPECT_EQ(window->lstCoverNames[1]->item(3)->text(), "Sleeve");
    EXPECT_EQ(window->txtWidth[1]->text(), "12.5");
}

TEST_F(CoverFormatEditor, EditingReplacesItsOwnLineOnlyWithCommaNumbersInEveryLocale)
{
    // Commas are typed and shown here, and the file keeps commas as in the dot locale.
    gStrDecimalSeparator = ",";
    startOnOwnFormats(kThreeOwn);
    // Side 0, record 1: the Label line.
    auto d = open(0, 1);
    EXPECT_TRUE(d->editsExisting());
    EXPECT_EQ(d->txtCoverName->text(), "Label");
    EXPECT_EQ(d->txtBreite->text(), "5,5");
    EXPECT_TRUE(d->optBorder[2]->isChecked());
    EXPECT_TRUE(d->optOrientation[1]->isChecked());
    EXPECT_EQ(d->orientation(), 1);

    enter(*d, d->txtBreite, "12,5");
    enter(*d, d->txtHoehe, "10,0");
    enter(*d, d->txtBorder[2], "0,25");
    d->cmdSave->click();
    EXPECT_TRUE(prompter->shown.empty()) << lastPrompt().toStdString();

    const QStringList lines = dataLines("mycover.dat");
    const QStringList before = QString::fromUtf8(kThreeOwn).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], before[0]);
    EXPECT_EQ(lines[2], before[2]);
    // Only the second line changes: height 10,0 is written as 10, width 12,5 goes into the third
    // field and crease 2 (0,25) into the thirteenth.
    EXPECT_EQ(lines[1], "Label;10;12,5;3;3;3;3;0;0;0;0;1;0,25;1;2");
    // The main window reselects the edited row on the side that opened the editor.
    EXPECT_EQ(window->lstCoverNames[0]->currentRow(), 1);
    EXPECT_EQ(window->txtWidth[0]->text(), "12,5");
}

TEST_F(CoverFormatEditor, LeavingAFieldRefusesWrongValuesWithTheirMessageAndTheOldText)
{
    gStrDecimalSeparator = ".";
    startOnOwnFormats(kThreeOwn);
    auto d = open(0, -2);
    // Layout 2 enables both crease fields before anything is typed into them.
    d->optBorder[2]->click();
    enter(*d, d->txtBorder[1], "10"); // equal to the width: accepted
    EXPECT_TRUE(prompter->shown.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(d->txtBorder[1]->text(), "10");

    struct Case {
        QLineEdit *field;
        const char *typed;
        const char *key;
    };
    // Every case is refused, so each one starts from the same fields: width 10, height 10, borders
    // 1.1 and crease 1 at 10. Zero, negative, empty and text input all count as no number, and so
    // does a value past single precision.
    const std::vector<Case> refused = {
        {d->txtBreite, "9.5", "ERR_BORDER_SIZE"}, // smaller than crease 1
        {d->txtBorder[2], "10.5", "ERR_BORDER_SIZE"},
        {d->txtHoehe, "0", "ERR_NO_NUMBER"},
        {d->txtHoehe, "-3", "ERR_NO_NUMBER"},
        {d->txtHoehe, "abc", "ERR_NO_NUMBER"},
        {d->txtHoehe, "", "ERR_NO_NUMBER"},
        {d->txtBreite, "1e40", "ERR_NO_NUMBER"}, // beyond single precision
        {d->txtBreite, "12;5", "ERR_NO_NUMBER"},
        {d->txtLeftBorder, "-0.1", "ERR_NO_NUMBER"},
        {d->txtHoehe, "500", "ERR_BORDER_TOP"},
        {d->txtBreite, "20", "ERR_BORDER_LEFT"}, // 20 + 1.1 > 21
    };
    for (const Case &c : refused) {
        prompter->shown.clear();
        const QString old = c.field->text();
        enter(*d, c.field, QString::fromLatin1(c.typed));
        ASSERT_EQ(prompter->shown.size(), 1u) << c.typed;
        EXPECT_EQ(prompter->shown[0].prompt, error(c.key)) << c.typed;
        EXPECT_EQ(c.field->text(), old) << c.typed;
    }
    // Fits exactly, and within binary fractions.
    prompter->shown.clear();
    // A left border of 0 lets width 21 fit. Then 21 plus 0.1 must fail, but 20.9 plus 0.1 must
    // pass, although neither number is exact in binary.
    enter(*d, d->txtLeftBorder, "0");
    enter(*d, d->txtBreite, "21");
    enter(*d, d->txtLeftBorder, "0.1");
    EXPECT_EQ(prompter->shown.size(), 1u) << "21 + 0.1 does not fit";
    enter(*d, d->txtBreite, "20.9");
    enter(*d, d->txtLeftBorder, "0.1");
    EXPECT_EQ(prompter->shown.size(), 1u) << lastPrompt().toStdString();

    // The name: cut to 30 characters, blank names keep their blanks, ";" is refused.
    prompter->shown.clear();
    d->txtCoverName->setText(QString(31, u'x'));
    d->field_LostFocus(d->txtCoverName);
    EXPECT_EQ(d->txtCoverName->text(), QString(30, u'x'));
    d->txtCoverName->setText("   ");
    d->field_LostFocus(d->txtCoverName);
    EXPECT_EQ(d->txtCoverName->text(), "   ");
    d->txtCoverName->setText("A;B");
    d->field_LostFocus(d->txtCoverName);
    EXPECT_EQ(d->txtCoverName->text(), "A;B");
    // The over-long and the blank name both give ERR_COVER_NAME (the first is cut, the second
    // kept); the semicolon gives ERR_INVALID and stays in place for correction.
    ASSERT_EQ(prompter->shown.size(), 3u);
    EXPECT_EQ(prompter->shown[0].prompt, error("ERR_COVER_NAME"));
    EXPECT_EQ(prompter->shown[1].prompt, error("ERR_COVER_NAME"));
    EXPECT_EQ(prompter->shown[2].prompt, error("ERR_INVALID"));
    // The limit the texts name is the one the check counts.
    EXPECT_TRUE(prompter->shown[0].prompt.contains(QLatin1String(" 30 "))) << prompter->shown[0].prompt.toStdString();
    // The form's own label has to name the same 30 that the message names.
    const auto *label = d->findChild<QLabel *>(QStringLiteral("lblCoverName"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains(QLatin1String(" 30 "))) << label->text().toStdString();
}

TEST_F(CoverFormatEditor, TwoWrongFieldsNeverPassTheFocusAndMessagesBetweenThem)
{
    startOnOwnFormats(kThreeOwn);
    auto d = open(0, -2);
    // With the main window hidden the editor can become active, so the focus moves below send real
    // focus events.
    window->hide();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    // Leaving txtHoehe with abc must report once and pull the focus back, so xyz in txtBreite is
    // never checked while that message is handled.
    d->txtHoehe->setFocus(Qt::TabFocusReason);
    d->txtHoehe->setText("abc");
    d->txtBreite->setFocus(Qt::TabFocusReason);
    d->txtBreite->setText("xyz");
    // Lets the queued focus events run.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].prompt, error("ERR_NO_NUMBER"));
    EXPECT_EQ(QApplication::focusWidget(), d->txtHoehe);
    // Put back to the default 10 it held before abc.
    EXPECT_EQ(d->txtHoehe->text(), "10");
    // Leaving the corrected field checks it once more, with its own old text.
    d->txtHoehe->setText("12");
    d->txtLeftBorder->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // 12 is accepted: no new message and the text stays.
    EXPECT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(d->txtHoehe->text(), "12");
}

TEST_F(CoverFormatEditor, TheDrawingPlacesTheCoverItsMarkersAndItsCreasesInTwips)
{
    gStrDecimalSeparator = ",";
    startOnOwnFormats(kThreeOwn);
    auto d = open(0, -2);
    d->optBorder[2]->click();
    enter(*d, d->txtBorder[1], "1");
    enter(*d, d->txtBorder[2], "1");
    EXPECT_TRUE(prompter->shown.empty()) << lastPrompt().toStdString();

    const CoverFormatDrawing &g = d->drawing();
    // The sheet is drawn 1365 twips wide for 21 cm (65 twips a centimetre) from x 1440, and 1935
    // twips high for 29.7 cm from y 0. The 1.1 left border gives 71.5, and the top border gives
    // 1.1/29.7*1935, about 71.7.
    const double x0 = 1440 + 71.5, y0 = 0 + 1.1 / 29.7 * 1935;
    EXPECT_DOUBLE_EQ(g.cover.left, x0);
    EXPECT_NEAR(g.cover.top, 71.7, 0.05);
    EXPECT_DOUBLE_EQ(g.cover.top, y0);
    // 10 cm × 65 = 650; 10/29.7*1935 = 651.5, which becomes 652.
    EXPECT_EQ(g.cover.width, 650);
    EXPECT_EQ(g.cover.height, 652);
    EXPECT_TRUE(g.lineBorderLeft.visible);
    EXPECT_DOUBLE_EQ(g.lineBorderLeft.x1, x0);
    EXPECT_EQ(g.lineBorderLeft.y2, 1935);
    EXPECT_DOUBLE_EQ(g.lineBorderTop.y1, y0);
    EXPECT_EQ(g.lineBorderTop.x2, 1440 + 1365);
    ASSERT_TRUE(g.lineBorder[0].visible && g.lineBorder[1].visible);
    // Crease 1 sits 65 twips, 1 cm, inside the left edge; crease 2 sits 1 cm inside the right edge
    // less 4 twips and stops 2 twips above the bottom.
    EXPECT_DOUBLE_EQ(g.lineBorder[0].x1, x0 + 65);
    EXPECT_DOUBLE_EQ(g.lineBorder[1].x1, x0 + 650 - 65 - 4);
    EXPECT_DOUBLE_EQ(g.lineBorder[1].y2, y0 + 652 - 2);
    // The shape follows the twips at the screen's 15 twips a pixel.
    EXPECT_EQ(d->shpCover->width(), 650 / 15 + 1);
    // 650/15 truncates to 43, and one more makes 44 pixels; x takes 960 twips off first, so
    // (1511.5 - 960)/15 = 36.77 rounds to 37.
    EXPECT_EQ(d->shpCover->x(), qRound((x0 - 960) / 15));

    // One crease: the second marker goes, the first one runs the cover's full height.
    d->optBorder[1]->click();
    enter(*d, d->txtBorder[1], "2");
    EXPECT_FALSE(d->drawing().lineBorder[1].visible);
    // 2 cm × 65 = 130 twips from the left edge.
    EXPECT_DOUBLE_EQ(d->drawing().lineBorder[0].x1, x0 + 130);
    EXPECT_DOUBLE_EQ(d->drawing().lineBorder[0].y2, y0 + 652);
    // A crease 1 that is no number (a hand-edited file) leaves the markers as they are; no
    // layout hides them.
    const TwipLine before = d->drawing().lineBorder[0];
    d->txtBorder[1]->setText("abc");
    // Called directly with index 1 to redraw while the bad crease is in the field.
    d->optBorder_Click(1);
    EXPECT_TRUE(d->drawing().lineBorder[0].visible);
    EXPECT_DOUBLE_EQ(d->drawing().lineBorder[0].x1, before.x1);
    // Layout 0 hides the marker and disables the field, whether or not its text is a number.
    d->optBorder[0]->click();
    EXPECT_FALSE(d->drawing().lineBorder[0].visible);
    EXPECT_FALSE(d->txtBorder[1]->isEnabled());
}

TEST_F(CoverFormatEditor, AnOrientationTheCoverDoesNotFitIsRefusedAndTheOtherOneStays)
{
    gStrDecimalSeparator = ".";
    startOnOwnFormats(kThreeOwn);
    auto d = open(0, -2);
    // Top border 1 plus height 25 is 26, more than a landscape sheet's 21, so the switch is
    // refused and portrait keeps its 29.7 height.
    enter(*d, d->txtTopBorder, "1");
    enter(*d, d->txtHoehe, "25");
    d->optOrientation[1]->click();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].prompt, error("ERR_COVER_LANDSCAPE"));
    EXPECT_TRUE(d->optOrientation[0]->isChecked());
    EXPECT_EQ(d->orientation(), 0);
    EXPECT_EQ(d->sheetHeight(), 29.7);

    prompter->shown.clear();
    enter(*d, d->txtHoehe, "10");
    d->optOrientation[1]->click();
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_EQ(d->orientation(), 1);
    EXPECT_TRUE(d->drawing().sheetVisible[1]);
    EXPECT_FALSE(d->drawing().sheetVisible[0]);
    // Left border 1 plus width 25 fits the landscape width of 29.7 but not portrait's 21.
    enter(*d, d->txtLeftBorder, "1");
    enter(*d, d->txtBreite, "25");
    d->optOrientation[0]->click();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].prompt, error("ERR_COVER_PORTRAIT"));
    EXPECT_TRUE(d->optOrientation[1]->isChecked());
    EXPECT_EQ(d->orientation(), 1);
    EXPECT_EQ(d->sheetWidth(), 29.7);
}

TEST_F(CoverFormatEditor, AHandEditedRecordOpensWithoutAMessageLoopAndCannotBeSavedUntilCorrected)
{
    gStrDecimalSeparator = ".";
    // 40 x 40 fits no sheet; the orientation and the layout are no buttons' indexes.
    startOnOwnFormats("Huge;40;40;0;0;0;0;0;0;0;0;abc;0;7;9\r\n");
    prompter->shown.clear();
    auto d = open(0, 0);
    // Between one and four messages: at least one fault is reported, and none repeats.
    EXPECT_LE(prompter->shown.size(), 4u) << "each message once";
    EXPECT_GE(prompter->shown.size(), 1u);
    const QByteArray before = readFile("data/mycover.dat");

    prompter->shown.clear();
    // Save reports one fault, stays open and leaves the file byte for byte as it was.
    d->cmdSave->click();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(readFile("data/mycover.dat"), before);

    // Corrected, it saves.
    d->txtBorder[1]->setText("0");
    d->txtHoehe->setText("20");
    d->txtBreite->setText("15");
    prompter->shown.clear();
    d->cmdSave->click();
    EXPECT_TRUE(prompter->shown.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(dataLines("mycover.dat"), QStringList{"Huge;20;15;0;0;0;0;0;0;0;0;0;0;0;0"});
}

TEST_F(CoverFormatEditor, SaveWritesNothingAndStaysOpenWhenAValueOrTheFileIsWrong)
{
    gStrDecimalSeparator = ".";
    startOnOwnFormats(kThreeOwn);
    const QByteArray before = readFile("data/mycover.dat");
    auto d = open(1, -2);
    struct Case {
        QLineEdit *field;
        const char *typed;
        const char *key;
    };
    // Set without LostFocus, so only Save's checks catch each case; the message must contain the
    // key's text, the editor stays open and the file is unchanged. A zero width gives
    // ERR_WRONG_WIDTH_HEIGHT here, while a zero height left by focus gave ERR_NO_NUMBER.
    const std::vector<Case> refused = {
        {d->txtBreite, "0", "ERR_WRONG_WIDTH_HEIGHT"},
        {d->txtHoehe, "-1", "ERR_NO_NUMBER"},
        {d->txtCoverName, "A;B", "ERR_INVALID"},
        {d->txtCoverName, "  ", "ERR_COVER_NAME"},
        {d->txtLeftBorder, "15", "ERR_BORDER_LEFT"},
    };
    for (const Case &c : refused) {
        prompter->shown.clear();
        const QString old = c.field->text();
        c.field->setText(QString::fromLatin1(c.typed));
        d->cmdSave->click();
        ASSERT_EQ(prompter->shown.size(), 1u) << c.typed;
        EXPECT_TRUE(prompter->shown[0].prompt.contains(error(c.key))) << c.typed;
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(readFile("data/mycover.dat"), before);
        // Restored, so the next case starts from valid fields.
        c.field->setText(old);
    }
    // The editor is closed before the table is replaced under it.
    d.reset();

    // A table with a bad line is never written back.
    writeFile("data/mycover.dat", "Good;1;1;0;0;0;0;0;0;0;0;0;0;0;0\r\nbad line\r\n");
    // Slot 5 is reloaded by hand, both the loaded and the current table, so the next editor sees
    // the file with the bad line.
    gVarCoverTypesLoaded[5] = ReadUserData("mycover.dat", false);
    gVarCoverTypes[5] = gVarCoverTypesLoaded[5];
    const QByteArray bad = readFile("data/mycover.dat");
    d = open(0, -2);
    prompter->shown.clear();
    d->cmdSave->click();
    ASSERT_EQ(prompter->shown.size(), 1u);
    // Save refuses with ERR_SAVE_COVER and does not rewrite a table it could not fully read.
    EXPECT_TRUE(prompter->shown[0].prompt.contains(error("ERR_SAVE_COVER")));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(readFile("data/mycover.dat"), bad);
}

TEST_F(CoverFormatEditor, AProfileIndexTheTableDoesNotHoldOpensANewFormat)
{
    startOnOwnFormats(kThreeOwn);
    // Index 7 lies past the three records, so a new format opens and Save appends a fourth line.
    auto d = open(0, 7);
    EXPECT_FALSE(d->editsExisting());
    EXPECT_EQ(d->txtCoverName->text(), "New Cover");
    d->cmdSave->click();
    EXPECT_EQ(dataLines("mycover.dat").size(), 4);
}
