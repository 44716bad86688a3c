/*
 * Tests of the program's start: reading options into globals, building image filters and separator
 * names, Main with its language lookup and error path, and the StoreReadAhead that reads the
 * language file before Main asks for it. options() writes data/pelmora.dat under an [OPTIONS]
 * header. load() points the options store at that file, initializes its OPTIONS section and calls
 * readOptions, in that order. hooks() gives Main a cover callback that only counts its calls and a
 * window factory that returns a bare named QWidget, so Main runs without the real forms.
 */
#include "core/Globals.h"
#include "core/StoreReadAhead.h"
#include "core/libLanguage.h"
#include "core/libInitialize.h"
#include "core/mdlUtilWindows.h"

#include "support/TestSupport.h"

#include <QWidget>

namespace {

class Startup : public testsupport::ProgramTest {
protected:
    // The header is prefixed here, so tests pass only the key lines, ended by CRLF.
    void options(const QByteArray &body) { writeFile("data/pelmora.dat", "[OPTIONS]\r\n" + body); }
    void load()
    {
        gObjOptionsStore().setInitFileName(optionsFilePath());
        gObjOptionsStore().initializeAll("OPTIONS");
        readOptions();
    }
    // The smallest English file: one form caption that proves it was loaded, plus the EN shortcut.
    void englishLanguage() { writeFile("language/English.dll", "[frmPelmora]\nfrmPelmora=Localised\n[GENERAL]\nLANGUAGE_SHORTCUT=EN\n"); }
    StartupHooks hooks()
    {
        StartupHooks h;
        h.createCover = [this] { ++coversCreated; };
        // Main returns this widget, and the tests take ownership of it in a unique_ptr.
        h.createMainWindow = [] {
            auto *w = new QWidget;
            w->setObjectName("frmTest");
            return w;
        };
        return h;
    }
    int coversCreated = 0;
};

} // namespace

TEST_F(Startup, NoOptionsFileGivesTheDefaults)
{
    // Odd values first, so the test shows load() overwriting them with the defaults.
    gIntLastCoverRight = 77;
    gDblBorderWidth = 9;
    load();
    EXPECT_EQ(gIntLastCoverLeft, 0);
    EXPECT_EQ(gIntLastCoverRight, 2);
    EXPECT_EQ(gIntLastMedium, 0);
    EXPECT_EQ(gStrLanguage, "English.dll");
    EXPECT_DOUBLE_EQ(gDblBorderWidth, 0.25);
    EXPECT_EQ(gBytePrintMargin, 1);
    EXPECT_EQ(gBytePrintWithDefault, 1);
    EXPECT_EQ(gStrPrinterName, "0");
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_F(Startup, LastIndexesNegativeMeansZero)
{
    // The negative last indexes become 0 while PRINTERID keeps -1; 16711680 is 0xFF0000.
    options("LASTCOVERRIGHT=-1\r\nLASTCOVERLEFT=5\r\nLASTMEDIUM=-3\r\nPRINTERID=-1\r\nBORDERCOLOR=16711680\r\n");
    load();
    EXPECT_EQ(gIntLastCoverRight, 0);
    EXPECT_EQ(gIntLastCoverLeft, 5);
    EXPECT_EQ(gIntLastMedium, 0);
    EXPECT_EQ(gIntPrinterId, -1);
    EXPECT_EQ(gLngBorderColor, 0xFF0000);
}

TEST_F(Startup, BorderWidthReadsUnderBothDecimalSigns)
{
    // The file holds a comma; each pass sets one decimal separator and reloads, and 0,5 must read
    // as 0.5 under both.
    options("BORDERWIDTH=0,5\r\n");
    for (const char *sign : {".", ","}) {
        gStrDecimalSeparator = sign;
        load();
        EXPECT_DOUBLE_EQ(gDblBorderWidth, 0.5) << sign;
    }
}

TEST_F(Startup, BadValuesAreReportedOnceAndKeepTheirDefaults)
{
    // 300 and abc are bad values and 1e400 overflows a double. Each falls back to its default
    // (gByteForeground goes from 9 to 0), and all of them together give one message naming
    // libInitialize.readOptions.
    options("FOREGROUND=300\r\nSHOWTIPS=abc\r\nPRINTMARGIN=0\r\nBORDERWIDTH=1e400\r\nLANGUAGE=Deutsch.dll\r\n");
    gByteForeground = 9;
    load();
    EXPECT_EQ(gByteForeground, 0);
    EXPECT_EQ(gByteShowTips, 0);
    EXPECT_DOUBLE_EQ(gDblBorderWidth, 0.25);
    EXPECT_EQ(gBytePrintMargin, 0);  // read after the bad keys
    EXPECT_EQ(gStrLanguage, "Deutsch.dll");
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].prompt.contains("libInitialize.readOptions"));
}

TEST_F(Startup, FiltersAndSeparatorNames)
{
    buildImageFilters();
    EXPECT_TRUE(gStrOpenImageFilter.startsWith("All images|*.jpg;*.gif;*.bmp;*.png;*.psd;*.tif;*.pcx;*.tga;*.wbmp;*.wmf;*.emf;*.tla|"));
    EXPECT_TRUE(gStrOpenImageFilter.endsWith("Windows Meta File WMF|*.wmf|Windows Enhanced Meta File EMF|*.emf|"));
    // The open filter ends every entry with a bar, so 24 bars make 12 name and pattern pairs.
    EXPECT_EQ(gStrOpenImageFilter.count('|'), 24);
    const QStringList save = gStrSaveImageFilter.split('|');
    // The save filter has no trailing bar: 20 parts make ten pairs, with names at even indexes and
    // patterns at odd ones.
    ASSERT_EQ(save.size(), 20);
    EXPECT_EQ(save[0], "Joint Photographic Experts Group JPG");
    EXPECT_EQ(save[15], "*.bmp");
    EXPECT_EQ(save[18], "Windows Enhanced Metafile EMF");
    EXPECT_EQ(save[19], "*.emf");
    loadSeparatorNames();
    EXPECT_EQ(gStrSepSpace, "Space");
    EXPECT_EQ(gStrSepTab, "Tab");
    EXPECT_EQ(getUserLocaleInfo(14).size(), 1);
}

TEST_F(Startup, MainFindsTheLanguageIgnoringCaseAndShowsTheWindow)
{
    englishLanguage();
    // The options say english.DLL while the file on disk is English.dll.
    options("LANGUAGE=english.DLL\r\nFOREGROUND=1\r\n");
    // Main returns nullptr when the start fails, as MissingLanguageFileEndsStartUpWithBuiltInTexts
    // shows.
    std::unique_ptr<QWidget> w(Main(hooks()));
    ASSERT_TRUE(w);
    EXPECT_EQ(coversCreated, 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(isFormTopmost(w.get()));
    EXPECT_EQ(gObjLanguageStore().getVar("frmPelmora.frmPelmora"), "Localised");
    EXPECT_EQ(gIntPrintPrinterIndex, -1);
    EXPECT_FALSE(gStrOpenImageFilter.isEmpty());
    EXPECT_TRUE(gVarCoverTypes[0].isEmpty());
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_F(Startup, MissingLanguageFileEndsStartUpWithBuiltInTexts)
{
    // Only Other.dll exists; its translated errors are not used, because no language was loaded
    // when the failure was reported.
    writeFile("language/Other.dll", "[ERRORS]\nERR=Translated\nERR_INSTALL=Translated install\n");
    options("LANGUAGE=English.dll\r\n");
    EXPECT_EQ(Main(hooks()), nullptr);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].title, "Fehler / Error");
    // Six CRLF-separated lines: the second is ERROR and the fifth names libInitialize.Main after a
    // leading blank.
    const QStringList lines = prompter->shown[0].prompt.split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], "ERROR");
    EXPECT_EQ(lines[4], " libInitialize.Main");
}

// The language file read ahead, as main() has it read beside the application object's making.
TEST_F(Startup, TheLanguageReadAheadIsTakenOnlyWhileItsFileIsAsItWasRead)
{
    englishLanguage();
    options("LANGUAGE=english.DLL\r\n");
    // The language's sections joined by semicolons, the form that take() compares against.
    const QString sections = languageSections().join(u';');
    const QString file = path("language/English.dll");
    {
        StoreReadAhead ahead(&languageFileToReadAhead, sections);
        ahead.read();
        // Asked for other sections (the options), it waits for the language's request.
        EXPECT_EQ(ahead.take(optionsFilePath(), "OPTIONS"), nullptr);
        // The unmatched request did not use it up: it is still the active read-ahead.
        ASSERT_EQ(StoreReadAhead::active(), &ahead);
        const std::shared_ptr<clsEnvVars> vars = ahead.take(file, sections);
        ASSERT_TRUE(vars);
        ASSERT_TRUE(vars->Item("frmPelmora.frmPelmora"));
        EXPECT_EQ(vars->Item("frmPelmora.frmPelmora")->val, "Localised");
        // Once only: from then on the file is read as always.
        EXPECT_EQ(StoreReadAhead::active(), nullptr);
        EXPECT_EQ(ahead.take(file, sections), nullptr);
    }
    {
        StoreReadAhead ahead(&languageFileToReadAhead, sections);
        ahead.read();
        // A request for a different file gets nothing and also ends the read-ahead.
        EXPECT_EQ(ahead.take(path("language/Other.dll"), sections), nullptr);
        EXPECT_EQ(StoreReadAhead::active(), nullptr);
    }
    {
        // Changed after it was read ahead: the start reads what the file says now.
        StoreReadAhead ahead(&languageFileToReadAhead, sections);
        ahead.read();
        writeFile("language/English.dll", "[frmPelmora]\nfrmPelmora=Changed text\n[GENERAL]\nLANGUAGE_SHORTCUT=EN\n");
        std::unique_ptr<QWidget> w(Main(hooks()));
        ASSERT_TRUE(w);
        // Main's request found the file changed since it was read ahead, so it read it again and
        // got the new text.
        EXPECT_EQ(gObjLanguageStore().getVar("frmPelmora.frmPelmora"), "Changed text");
        EXPECT_EQ(StoreReadAhead::active(), nullptr);
    }
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_F(Startup, TheReadAheadGuessesTheLanguageAsTheStartChoosesIt)
{
    englishLanguage();
    writeFile("language/Deutsch.dll", "[frmPelmora]\nfrmPelmora=Deutsch\n");
    options("LANGUAGE=deutsch.DLL\r\n");
    // The guess ignores case as Main does, and with no LANGUAGE key it falls back to English.dll.
    EXPECT_EQ(languageFileToReadAhead(), path("language/Deutsch.dll"));
    options("");
    EXPECT_EQ(languageFileToReadAhead(), path("language/English.dll"));
    // Named through a variable, or not there: nothing is guessed, and the start finds it itself.
    options("LANGUAGE=%LANGUAGE_FILE%\r\n");
    EXPECT_EQ(languageFileToReadAhead(), QString());
    options("LANGUAGE=Missing.dll\r\n");
    EXPECT_EQ(languageFileToReadAhead(), QString());

    // A guess that is wrong leaves the start as it would be without it.
    options("LANGUAGE=English.dll\r\n");
    // Forced to guess the wrong file: Main's request for English.dll does not match, so English is
    // loaded normally.
    StoreReadAhead ahead([this] { return path("language/Deutsch.dll"); }, languageSections().join(u';'));
    ahead.read();
    std::unique_ptr<QWidget> w(Main(hooks()));
    ASSERT_TRUE(w);
    EXPECT_EQ(gObjLanguageStore().getVar("frmPelmora.frmPelmora"), "Localised");
}
