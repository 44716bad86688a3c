/*
 * Drives the options dialog on the main window and checks what it writes. Each test writes an
 * options file with options(), opens frmOptions with open(), and clicks, types or calls its
 * handlers. It then reads back the key=value lines of pelmora.dat with keys() and the program's
 * globals. Printing goes through a PDF print library installed as a seam with named printers, and
 * it is reset in TearDown. Answers for folder, colour and message dialogs are queued in choosers
 * and prompter before the step that asks for them, and the dialog shows every message through
 * prompter.
 */
#include "MainWindowTestSupport.h"

#include "core/Globals.h"
#include "dialogs/ClickableLabel.h"
#include "dialogs/frmOptions.h"
#include "mainwindow/Globals.h"
#include "platform/print/PrintLibrary.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/ShapeControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QRadioButton>
#include <QScrollBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

using mainwindowtest::MainWindowTest;

// Fixture holding the dialog under test and the temporary folder that the PDF printers write into.
class Options : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Every test starts with the printers "Office" and "Photo" and no system default, unless
        // it installs others.
        printers({"Office", "Photo"});
    }
    void TearDown() override
    {
        // Teardown runs in this order: dialog, print seam, then the base fixture with its window.
        dialog.reset();
        platform::Seam<platform::PrintLibrary>::reset();
        MainWindowTest::TearDown();
    }
    void printers(const QStringList &names)
    {
        // The print library writes its output into out's folder.
        platform::Seam<platform::PrintLibrary>::install(platform::makePdfPrintLibrary(out.path(), names, 300));
    }
    frmOptions &open()
    {
        // The program is started only if no window exists yet. Each call replaces the previous
        // dialog, which destroys it.
        if (!window)
            start();
        dialog = std::make_unique<frmOptions>(window.get());
        dialog->show();
        return *dialog;
    }
    // Clicks a tab of the dialog, then a check box or option button on it, as a user does.
    static void clickOn(frmOptions &dlg, int tab, QAbstractButton *button)
    {
        QTabBar *bar = dlg.tbsOptions->tabBar();
        // The tab is clicked first so the button is on the visible page. The button is then
        // clicked 8 pixels from its left edge, at half its height.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // The keys of the options file with their values.
    QMap<QString, QString> keys() const
    {
        QMap<QString, QString> out;
        // Only lines with "=" after at least one character count. The value is everything after
        // the first "=", and a key given twice keeps its later value.
        for (const QString &line : dataLines("pelmora.dat"))
            if (const qsizetype eq = line.indexOf(u'='); eq > 0)
                out.insert(line.left(eq), line.mid(eq + 1));
        return out;
    }

    // Accept with the user's decimal sign, presets off and no printer chosen.
    void acceptWith(const QString &separator)
    {
        options("LANGUAGE=English.dll\r\nPRINTWITHDEFAULT=0\r\nPRINTERNAME=Nowhere\r\nPRINTBORDER=1\r\n");
        start();
        // The sign is set after start(), so it replaces what the program read at start for the
        // rest of the test.
        gStrDecimalSeparator = separator;
        frmOptions &dlg = open();
        EXPECT_EQ(dlg.lstPrinter->currentIndex(), -1);
        EXPECT_EQ(dlg.lstPrinter->currentText(), "Please choose a printer");
        // The spinner runs opposite to the width: its value is 200 − width × 100, so 0.25 gives
        // 175.
        dlg.txtBorderWidth->setText(QStringLiteral("0") + separator + QStringLiteral("25"));
        EXPECT_EQ(dlg.updBorderWidth->value(), 175);
        // The first colour is taken by the border button. The empty answer then cancels the margin
        // colour dialog.
        choosers->colors = {0x123456u, std::nullopt};
        dlg.cmdBorderColor_Click();
        dlg.cmdMarginColor_Click(); // cancelled: the colour stays
        dlg.optMargin[2]->click();
        // Accept stores the options but leaves the dialog open.
        dlg.cmdAccept_Click();
        EXPECT_FALSE(dlg.isUnloaded());

        const auto k = keys();
        // The file stores the width with a comma, whichever sign the user has.
        EXPECT_EQ(k.value("BORDERWIDTH"), "0,25");
        // No printer was chosen: the stored one stays, and no prompt text is stored.
        EXPECT_FALSE(k.contains("PRINTERID"));
        EXPECT_EQ(k.value("PRINTERNAME"), "Nowhere");
        EXPECT_EQ(k.value("LANGUAGE"), "English.dll");
        EXPECT_EQ(k.value("BORDERCOLOR"), QString::number(0x123456));
        EXPECT_EQ(k.value("MARGINCOLOR"), QString::number(gLngMarginColor));
        EXPECT_EQ(k.value("MARGINTYPE"), "2");
        EXPECT_EQ(k.value("PRINTWITHDEFAULT"), "0");
        for (const char *key : {"FOREGROUND", "SCANTOFILE", "SCANPATH", "STANDARDPATH", "MYMUSICPATH", "BORDERSTYLE",
                                "PRINTBORDER", "PRINTMARGIN", "PRINTERCOLOR", "PRINTERQUALITY"})
            EXPECT_TRUE(k.contains(key)) << key;
        EXPECT_DOUBLE_EQ(gDblBorderWidth, 0.25);
        EXPECT_EQ(gLngBorderColor, 0x123456);
    }

    QTemporaryDir out;
    std::unique_ptr<frmOptions> dialog;
};

// Each key has a value that differs from the fresh program's, so the checks after opening show
// that each one was read.
const QByteArray kFullOptions =
    "LANGUAGE=English.dll\r\nSHOWTIPS=1\r\nFOREGROUND=0\r\nSCANTOFILE=1\r\nSCANPATH=/scans\r\n"
    "STANDARDPATH=/pictures\r\nMYMUSICPATH=/music\r\nBORDERSTYLE=0\r\nBORDERWIDTH=0,5\r\n"
    "PRINTBORDER=1\r\nPRINTMARGIN=1\r\nBORDERCOLOR=255\r\nMARGINCOLOR=65280\r\nPRINTERCOLOR=1\r\n"
    "PRINTERQUALITY=2\r\nPRINTWITHDEFAULT=1\r\nPRINTERID=1\r\nPRINTERNAME=Photo\r\nMARGINTYPE=1\r\n";

} // namespace

TEST_F(Options, OpeningShowsTheOptionsAndCancelLeavesEveryKeyAsItWas)
{
    options(kFullOptions);
    QElapsedTimer clock;
    clock.start();
    frmOptions &dlg = open();
    // The dialog must open in under 3000 ms.
    EXPECT_LT(clock.elapsed(), 3000);
    const auto before = keys();

    EXPECT_EQ(dlg.tbsOptions->count(), 6);
    EXPECT_EQ(dlg.tbsOptions->tabText(1), "Border");
    EXPECT_EQ(dlg.windowTitle(), "Options");
    EXPECT_EQ(dlg.lstPrinter->currentText(), "Photo");
    EXPECT_EQ(dlg.lstPrinter->currentIndex(), 1);
    EXPECT_TRUE(dlg.optColor[1]->isChecked());
    EXPECT_TRUE(dlg.optQuality[2]->isChecked());
    EXPECT_TRUE(dlg.optMargin[1]->isChecked());
    // The stored "0,5" is shown with the user's "." sign, and the spinner shows 200 − 50 = 150.
    EXPECT_EQ(dlg.txtBorderWidth->text(), "0.5");
    EXPECT_EQ(dlg.updBorderWidth->value(), 150);
    EXPECT_EQ(dlg.shpBorderColor->color(), 255u);
    EXPECT_EQ(dlg.txtMyMusicPath->text(), "/music");
    EXPECT_TRUE(dlg.chkScanToFile->isChecked());
    EXPECT_TRUE(dlg.txtScanPath->isEnabled());
    EXPECT_EQ(dlg.lstLanguage->currentItem()->text(), "English");

    // Edits show on the main window at once and are gone after cancel.
    clickOn(dlg, 1, dlg.optBorder[1]);
    EXPECT_EQ(dlg.txtBorderWidth->text(), "1");
    EXPECT_EQ(window->shpBorder[0]->borderStyle(), ShapeControl::kDot);
    // Unticking the border hides it on the main window and disables the style buttons.
    clickOn(dlg, 1, dlg.chkDrawBorder);
    EXPECT_TRUE(window->shpBorder[0]->isHidden());
    EXPECT_FALSE(dlg.optBorder[0]->isEnabled());
    clickOn(dlg, 3, dlg.chkForeground);
    EXPECT_EQ(gByteForeground, 1);
    // Cancel writes nothing and restores the globals, the menu and the window's border.
    dlg.cmdCancel_Click();
    EXPECT_TRUE(dlg.isUnloaded());
    EXPECT_EQ(keys(), before);
    EXPECT_EQ(gBytePrintBorder, 1);
    EXPECT_EQ(gByteForeground, 0);
    EXPECT_FALSE(window->menuForeground->isChecked());
    EXPECT_FALSE(window->shpBorder[0]->isHidden());
    EXPECT_EQ(window->shpBorder[0]->borderStyle(), ShapeControl::kSolid);
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(Options, AcceptWritesEveryKeyWithTheWidthInCommas)
{
    acceptWith(QStringLiteral("."));
}

TEST_F(Options, AcceptWritesTheWidthInCommasInACommaLocale)
{
    acceptWith(QStringLiteral(","));
}

TEST_F(Options, AFreshProgramFolderPrintsWithTheSystemsDefaultPrinterAndOkKeepsIt)
{
    // The options as shipped name printer "0" and print with the presets.
    platform::Seam<platform::PrintLibrary>::install(
        platform::makePdfPrintLibrary(out.path(), {"Office", "Photo"}, 300, "Photo"));
    // No options() call here, so the program starts with its shipped options file.
    start();
    const auto shipped = keys();
    ASSERT_EQ(shipped.value("PRINTERNAME"), "0");
    frmOptions &dlg = open();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join("|").toStdString();
    EXPECT_TRUE(dlg.chkPrinter->isChecked());
    EXPECT_EQ(dlg.lstPrinter->currentIndex(), -1);
    // Nothing is chosen in the printer box, yet it names the system's default printer "Photo".
    EXPECT_EQ(dlg.lstPrinter->currentText(), "The system's default printer (Photo)");
    // An untouched OK closes and keeps following the system's default printer.
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(dlg.isUnloaded());
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join("|").toStdString();
    EXPECT_EQ(keys(), shipped);

    // Escape cancels, whatever the printer box holds.
    frmOptions &second = open();
    clickOn(second, 3, second.chkForeground);
    QTest::keyClick(&second, Qt::Key_Escape);
    EXPECT_TRUE(second.isUnloaded());
    EXPECT_EQ(gByteForeground, 0);

    // Without the presets the printer keys stay as they are: printing asks each time.
    frmOptions &third = open();
    // The click lands on the check box itself, 8 pixels from its left edge.
    QTest::mouseClick(third.chkPrinter, Qt::LeftButton, {}, QPoint(8, third.chkPrinter->height() / 2));
    EXPECT_FALSE(third.chkPrinter->isChecked());
    QTest::mouseClick(third.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(third.isUnloaded());
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join("|").toStdString();
    // OK stores the presets as off but leaves printer name and id at "0".
    EXPECT_EQ(keys().value("PRINTWITHDEFAULT"), "0");
    EXPECT_EQ(keys().value("PRINTERNAME"), "0");
    EXPECT_EQ(keys().value("PRINTERID"), "0");
}

TEST_F(Options, AnOptionsFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    options(kFullOptions);
    frmOptions &dlg = open();
    const QByteArray before = readFile("data/pelmora.dat");
    // With read permission only, saving fails. The dialog stays open, the tick stays, and the
    // file's bytes stay as they were.
    QFile::setPermissions(path("data/pelmora.dat"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    clickOn(dlg, 3, dlg.chkForeground);
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].contains("The data could not be saved.")) << prompts()[0].toStdString();
    EXPECT_FALSE(dlg.isUnloaded());
    EXPECT_TRUE(dlg.chkForeground->isChecked());
    EXPECT_EQ(readFile("data/pelmora.dat"), before);
    // Once the file can be written again, OK stores what is shown.
    QFile::setPermissions(path("data/pelmora.dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(dlg.isUnloaded());
    EXPECT_EQ(keys().value("FOREGROUND"), "1");
    // Still one message: the second OK showed nothing new.
    EXPECT_EQ(prompts().size(), 1);
}

TEST_F(Options, PrintingWithPresetsNeedsAChosenPrinter)
{
    // The stored printer is gone: opening says so once and chooses nothing.
    options("LANGUAGE=English.dll\r\nPRINTWITHDEFAULT=1\r\nPRINTERNAME=Gone\r\n");
    // "Gone" is not among the installed printers, so opening reports it once and leaves the box
    // with no choice.
    frmOptions &dlg = open();
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].contains("Gone"));
    EXPECT_EQ(dlg.lstPrinter->currentIndex(), -1);
    EXPECT_EQ(dlg.lstPrinter->currentText(), "Please choose a printer");
    const auto before = keys();

    // OK says so once and the dialog stays; the close box cancels all the same.
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    ASSERT_EQ(prompts().size(), 2);
    EXPECT_EQ(prompts()[1], "No printer selected as default.");
    EXPECT_FALSE(dlg.isUnloaded());
    // The close box cancels even though OK refused, so the file is left untouched.
    dlg.close();
    EXPECT_TRUE(dlg.isUnloaded());
    EXPECT_EQ(prompts().size(), 2);
    EXPECT_EQ(keys(), before);

    // Choosing a printer makes it the current one and lets OK through.
    frmOptions &again = open();
    // The dialog is made active so the key presses reach the printer box.
    testsupport::showActive(&again);
    again.lstPrinter->setFocus(Qt::TabFocusReason);
    // Each Down moves the choice one printer on, from none to "Office" and then "Photo". It sets
    // gStrPrinterName and the library's current printer at once, and "Photo" is index 1.
    QTest::keyClick(again.lstPrinter, Qt::Key_Down);
    EXPECT_EQ(gStrPrinterName, "Office");
    QTest::keyClick(again.lstPrinter, Qt::Key_Down);
    EXPECT_EQ(gStrPrinterName, "Photo");
    EXPECT_EQ(platform::PrintLibrary::get().currentPrinter(), 1);
    QTest::mouseClick(again.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(again.isUnloaded());
    EXPECT_EQ(keys().value("PRINTERNAME"), "Photo");
    EXPECT_EQ(keys().value("PRINTERID"), "1");
    // The message speaks the program's language.
    options("LANGUAGE=Deutsch.dll\r\nPRINTWITHDEFAULT=1\r\nPRINTERNAME=Gone\r\n");
    // Dialog and window are both reset, so open() starts the program again and it reads the German
    // options file.
    dialog.reset();
    window.reset();
    frmOptions &german = open();
    QTest::mouseClick(german.cmdOK, Qt::LeftButton);
    EXPECT_EQ(prompts().last(), QString::fromUtf8("Kein Drucker als Standard ausgewählt."));
    EXPECT_FALSE(german.isUnloaded());
}

TEST_F(Options, WithoutPrintersTheListSaysSoAndTheDialogStillCloses)
{
    printers({});
    options("LANGUAGE=English.dll\r\nPRINTWITHDEFAULT=0\r\n");
    frmOptions &dlg = open();
    // With no printers the box holds one placeholder line, has no current choice and is disabled.
    ASSERT_EQ(dlg.lstPrinter->count(), 1);
    EXPECT_EQ(dlg.lstPrinter->itemText(0), "No Printer available");
    EXPECT_EQ(dlg.lstPrinter->currentIndex(), -1);
    EXPECT_FALSE(dlg.fraPrinter->findChild<QComboBox *>()->isEnabled());
    // OK closes all the same and writes no PRINTERID.
    dlg.cmdOK_Click();
    EXPECT_TRUE(dlg.isUnloaded());
    EXPECT_FALSE(keys().contains("PRINTERID"));
}

TEST_F(Options, ATickedBorderLiesRoundThePreviewAndItsWidthStaysWithinTheSpinnersRange)
{
    options("LANGUAGE=English.dll\r\nPRINTBORDER=0\r\nBORDERCOLOR=255\r\nBORDERWIDTH=0,25\r\n");
    start();
    window->show();
    QApplication::processEvents();
    frmOptions &dlg = open();
    testsupport::showActive(&dlg);
    clickOn(dlg, 1, dlg.chkDrawBorder);
    ASSERT_EQ(dlg.tbsOptions->currentIndex(), 1);
    ASSERT_TRUE(dlg.chkDrawBorder->isChecked());
    // While the dialog is open the main window shows the red border round its left preview,
    // and nowhere else.
    QApplication::processEvents();
    const PictureBox *preview = window->picVisible[0];
    const QImage side = preview->parentWidget()->grab().toImage();
    // A band of 3 pixels on each side of the preview.
    const QRect around = preview->geometry().adjusted(-3, -3, 3, 3);
    int onTheEdge = 0, elsewhere = 0;
    for (int y = 0; y < side.height(); ++y)
        for (int x = 0; x < side.width(); ++x) {
            const QColor c = side.pixelColor(x, y);
            // A pixel counts as red when red ≥ 200 and green and blue ≤ 60. Pixels inside the
            // preview are skipped, so the picture itself never counts.
            if (c.red() < 200 || c.green() > 60 || c.blue() > 60 || preview->geometry().contains(x, y))
                continue;
            ++(around.contains(x, y) ? onTheEdge : elsewhere);
        }
    // There must be more red pixels in the band than the preview is wide, and none anywhere else
    // on the side.
    EXPECT_GT(onTheEdge, preview->width());
    EXPECT_EQ(elsewhere, 0);
    // Typed one key at a time, an empty box and a lone "-" stay as typed; leaving the box puts
    // it right (so does Enter, which is OK here).
    testsupport::typeInto(dlg.txtBorderWidth, "");
    EXPECT_EQ(dlg.txtBorderWidth->text(), "");
    QTest::keyClicks(dlg.txtBorderWidth, "-");
    EXPECT_EQ(dlg.txtBorderWidth->text(), "-");
    QTest::keyClicks(dlg.txtBorderWidth, "1");
    // The half-typed "-1" already moves the spinner to its top, 200. Leaving the box then turns
    // the text into "0.01" and the spinner into 199.
    EXPECT_EQ(dlg.updBorderWidth->value(), 200);
    testsupport::leaveByTab(dlg.txtBorderWidth);
    EXPECT_EQ(dlg.txtBorderWidth->text(), "0.01");
    EXPECT_EQ(dlg.updBorderWidth->value(), 199);
    const auto typed = [&](const char *text) {
        testsupport::typeInto(dlg.txtBorderWidth, QString::fromLatin1(text));
        testsupport::leaveByTab(dlg.txtBorderWidth);
        return dlg.txtBorderWidth->text();
    };
    // 5 is brought down to 2, the widest width, which gives a spinner value of 200 − 2 × 100 = 0.
    EXPECT_EQ(typed("5"), "2");
    EXPECT_EQ(dlg.updBorderWidth->value(), 0);
    EXPECT_EQ(typed("-1"), "0.01");
    EXPECT_EQ(dlg.updBorderWidth->value(), 199);
    EXPECT_EQ(typed("0"), "0");
    EXPECT_EQ(dlg.updBorderWidth->value(), 200);
    // A trailing decimal sign stays as typed.
    EXPECT_EQ(typed("0."), "0.");
    EXPECT_EQ(typed("1.5"), "1.5");
    // Text that is no number leaves the last value, 1.5.
    EXPECT_EQ(typed("abc"), "1.5");
    // Numbers are read as in every other box: another locale's decimal sign is no number, so
    // of "0,5" only the 0 typed before it is taken.
    EXPECT_EQ(typed("0,5"), "0");
    gStrDecimalSeparator = QStringLiteral(",");
    EXPECT_EQ(typed("0.5"), "0");
    EXPECT_EQ(typed("0,5"), "0,5");
    EXPECT_EQ(dlg.updBorderWidth->value(), 150);
    gStrDecimalSeparator = QStringLiteral(".");
    EXPECT_EQ(typed("1.5"), "1.5");
    // The spinner's up arrow widens.
    dlg.updBorderWidth->triggerAction(QScrollBar::SliderSingleStepSub);
    EXPECT_EQ(dlg.txtBorderWidth->text(), "1.51");
    clickOn(dlg, 1, dlg.optBorder[1]);
    EXPECT_EQ(dlg.txtBorderWidth->text(), "1");
    // None of the typing changed the stored width; gDblBorderWidth still holds the file's 0.25.
    EXPECT_DOUBLE_EQ(gDblBorderWidth, 0.25);
}

TEST_F(Options, FolderPicksAndResets)
{
    options(kFullOptions);
    frmOptions &dlg = open();
    // Cancelled, the same folder, a new one.
    choosers->folders = {QString(), QStringLiteral("/music"), QStringLiteral("/new music")};
    dlg.cmdMyMusicPath_Click();
    EXPECT_EQ(dlg.txtMyMusicPath->text(), "/music");
    EXPECT_EQ(gStrMyMusicPath, "/music");
    dlg.cmdMyMusicPath_Click();
    EXPECT_EQ(dlg.txtMyMusicPath->text(), "/music");
    dlg.cmdMyMusicPath_Click();
    EXPECT_EQ(dlg.txtMyMusicPath->text(), "/new music");
    EXPECT_EQ(gStrMyMusicPath, "/new music");

    dlg.cmdDeleteImagePath_Click();
    EXPECT_EQ(dlg.txtStandardPath->text(), "");
    EXPECT_EQ(gStrStandardPath, "");
    // Clearing the scan path empties only the box; gStrScanPath keeps "/scans" until the options
    // are accepted.
    dlg.cmdDeleteScanPath_Click();
    EXPECT_EQ(dlg.txtScanPath->text(), "");
    EXPECT_EQ(gStrScanPath, "/scans");
    // Cancel puts the standard and music paths back in the globals, and the file still has
    // "/music".
    dlg.cmdCancel_Click();
    EXPECT_EQ(gStrStandardPath, "/pictures");
    EXPECT_EQ(gStrMyMusicPath, "/music");
    EXPECT_EQ(keys().value("MYMUSICPATH"), "/music");
}

TEST_F(Options, LanguageSwitchRelocalisesAndKeepsTheListPositions)
{
    options("LANGUAGE=English.dll\r\nSHOWTIPS=1\r\n");
    QDir(home.path()).mkpath("help");
    writeFile("help/English.html", "<html></html>");
    start();
    EXPECT_TRUE(gStrHelpFile.endsWith("/help/English.html"));
    // Rows chosen before the switch, which must survive it.
    window->selectCoverEntry(0, 2);
    window->selectCoverEntry(1, 3);
    const QString firstEntry = window->lstCoverNames[0]->item(0)->text();
    frmOptions &dlg = open();
    // The system names no default printer: printing takes its first one, and the box says so.
    ASSERT_TRUE(platform::PrintLibrary::get().defaultPrinterName().isEmpty());
    EXPECT_EQ(dlg.lstPrinter->currentText(), "The first printer (Office), as the system has no default printer");
    const auto german = dlg.lstLanguage->findItems("Deutsch", Qt::MatchExactly);
    ASSERT_EQ(german.size(), 1);
    dlg.lstLanguage->setCurrentItem(german[0]);
    dlg.cmdChangeLanguage_Click();

    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Pelmora - Cover für Ihre Medien"));
    EXPECT_EQ(dlg.windowTitle(), "Optionen");
    EXPECT_EQ(dlg.tbsOptions->tabText(1), "Rahmen");
    // Every tab shows whole, without scroll arrows, and the printer box speaks German.
    QApplication::processEvents();
    const QTabBar *bar = dlg.tbsOptions->tabBar();
    // Each tab's rectangle must lie inside the bar, and the bar's scroll arrows must be hidden.
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
        EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(dlg.lstPrinter->currentText(), "Der erste Drucker (Office), da das System keinen Standarddrucker hat");
    // The cover names are translated, but the chosen rows stay the same.
    EXPECT_NE(window->lstCoverNames[0]->item(0)->text(), firstEntry);
    EXPECT_EQ(window->lstCoverNames[0]->currentRow(), 2);
    EXPECT_EQ(window->lstCoverNames[1]->currentRow(), 3);
    EXPECT_TRUE(window->mBoolInitialised);
    EXPECT_TRUE(gStrHelpFile.endsWith("/help/Deutsch.html"));
    EXPECT_EQ(gStrLanguage, "Deutsch.dll");
    // The choice reaches the file only on accept.
    EXPECT_EQ(keys().value("LANGUAGE"), "English.dll");
    // The presets are unticked so that accepting needs no chosen printer.
    dlg.chkPrinter->setChecked(false);
    dlg.cmdAccept_Click();
    EXPECT_EQ(keys().value("LANGUAGE"), "Deutsch.dll");
}

TEST_F(Options, OddStoredValuesAndAMissingLanguageAreSurvived)
{
    options("LANGUAGE=Klingon.dll\r\nBORDERSTYLE=7\r\nPRINTERQUALITY=-3\r\nBORDERWIDTH=abc\r\nMARGINTYPE=200\r\n"
            "PRINTWITHDEFAULT=0\r\nPRINTBORDER=1\r\n");
    frmOptions &dlg = open();
    // The stored language matches no entry, so nothing is selected in the list.
    EXPECT_TRUE(dlg.lstLanguage->selectedItems().isEmpty());
    // Without a chosen language the button does nothing and Accept keeps the stored one.
    const QString language = gStrLanguage;
    dlg.cmdChangeLanguage_Click();
    EXPECT_EQ(gStrLanguage, language);
    dlg.cmdOK_Click();
    EXPECT_TRUE(dlg.isUnloaded());
    // The unknown language name is written back as it was stored.
    EXPECT_EQ(keys().value("LANGUAGE"), "Klingon.dll");
}

TEST_F(Options, AWidthTypedWithAnotherLocalesDecimalSignIsToldAndNotTakenForAnother)
{
    options("LANGUAGE=English.dll\r\nPRINTBORDER=1\r\nBORDERWIDTH=1,5\r\n");
    start();
    frmOptions &dlg = open();
    testsupport::showActive(&dlg);
    clickOn(dlg, 1, dlg.optBorder[0]);
    const struct {
        const char *sign; // the user's decimal sign
        const char *typed;
        const char *shown; // once the box is left
        const char *told;  // the message, if any
    } cases[] = {
        {".", "0,5", "0", "0,5 is not a number here: the decimal sign is \".\"."},
        {",", "0.5", "0", "0.5 is not a number here: the decimal sign is \",\"."},
        {".", "1,500", "2", nullptr}, // a thousand and a half in digit groups, brought into the range
        {".", "0.5", "0.5", nullptr},
        {",", "0,5", "0,5", nullptr},
        {".", "abc", "1.5", nullptr},
    };
    // Each case first sets the box to 1.5 in the current sign and leaves it. It then clears the
    // messages, so each case starts from 1.5 and sees only its own message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        gStrDecimalSeparator = QString::fromLatin1(c.sign);
        // The starting width is written with the current sign, so the box accepts it.
        testsupport::typeInto(dlg.txtBorderWidth, QString::fromLatin1(c.sign) == "." ? "1.5" : "1,5");
        testsupport::leaveByTab(dlg.txtBorderWidth);
        prompter->shown.clear();
        testsupport::typeInto(dlg.txtBorderWidth, QString::fromLatin1(c.typed));
        testsupport::leaveByTab(dlg.txtBorderWidth);
        EXPECT_EQ(dlg.txtBorderWidth->text(), QString::fromLatin1(c.shown));
        if (c.told) {
            ASSERT_EQ(prompter->shown.size(), 1u);
            EXPECT_EQ(prompter->shown[0].prompt, QString::fromLatin1(c.told));
        } else {
            EXPECT_TRUE(prompter->shown.empty());
        }
    }
    // The global sign is set back to "." after the cases.
    gStrDecimalSeparator = QStringLiteral(".");
}
