/*
 * Tests that load a language file and check where its texts land: form captions and tool tips
 * through changeLanguage, the link globals, the list of language files, the file dialog captions
 * and Qt's own button texts. Each test writes an INI-style body under language/ and loads it with
 * setLanguage. FixtureForm supplies the widgets that changeLanguage walks. Failures are read from
 * the prompter's list of shown messages, which stays empty when every key could be applied.
 */
#include "core/Globals.h"
#include "core/libLanguage.h"
#include "platform/widgets/ButtonPlus.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Fixture whose language() replaces whatever language was loaded before with the given body.
class Language : public testsupport::ProgramTest {
protected:
    void language(const QByteArray &body)
    {
        // Written before setLanguage reads it; a missing file would only fall back to the default
        // texts, as LinkSetFollowsTheExactShortcut shows.
        writeFile("language/Test.dll", body);
        setLanguage(path("language/Test.dll"));
    }
};

// A form with what the program's forms have: a control array, a tab widget, menus, a
// picture button and controls without a key.
struct FixtureForm {
    // Object names are the keys looked up in the [frmOptions] section. The radio buttons are named
    // optBorder_<i> and carry an index property, so a key can target one member or the whole
    // array.
    FixtureForm()
    {
        form.setObjectName("frmOptions");
        form.setWindowTitle("design");
        auto *central = new QWidget(&form);
        form.setCentralWidget(central);
        for (int i = 0; i < 3; ++i) {
            opt[i] = new QRadioButton("opt design", central);
            opt[i]->setObjectName(QString("optBorder_%1").arg(i));
            opt[i]->setProperty("index", i);
        }
        tabs = new QTabWidget(central);
        tabs->setObjectName("tabOptions");
        tabs->addTab(new QWidget, "t1");
        tabs->addTab(new QWidget, "t2");
        tabs->addTab(new QWidget, "t3");
        label = new QLabel("label design", central);
        label->setObjectName("lblInfo");
        edit = new QLineEdit(central);
        edit->setObjectName("txtValue");
        button = new ButtonPlus(central);
        button->setObjectName("cmdAccept");
        // A non-null icon gives the button a picture, one of the two conditions for the blanks
        // before its caption.
        button->setIcon(QIcon(QPixmap(16, 16)));
        menu = form.menuBar()->addMenu("menu design");
        menu->setObjectName("mnuFile");
        action = menu->addAction("action design");
        action->setObjectName("mnuExit");
    }
    // Held by value; every widget below is parented into it, so the raw pointers live exactly as
    // long as the fixture.
    QMainWindow form;
    QRadioButton *opt[3];
    QTabWidget *tabs;
    QLabel *label;
    QLineEdit *edit;
    ButtonPlus *button;
    QMenu *menu;
    QAction *action;
};

} // namespace

TEST_F(Language, FormIsLocalisedByNames)
{
    // The blanks around Options are trimmed away, optBorder_1 has no key and keeps its design
    // text, tab keys count from 1 (tabOptions_3 is tab index 2), and <name>ToolTipText sets a tool
    // tip.
    language("[frmOptions]\nfrmOptions=  Options  \noptBorder_0=None\noptBorder_2=Dotted\n"
             "optBorderToolTipText_2=A dotted line\ntabOptions_1=Print\ntabOptions_3=Paths\n"
             "cmdAccept=Accept\ncmdAcceptToolTipText=Takes the options\nmnuFile=&File\nmnuExit=E&xit\n"
             "lblInfoToolTipText=Information\n");
    FixtureForm f;
    f.button->resize(200, 20);
    changeLanguage(&f.form);
    EXPECT_EQ(f.form.windowTitle(), "Options");
    EXPECT_EQ(f.opt[0]->text(), "None");
    EXPECT_EQ(f.opt[1]->text(), "opt design");
    EXPECT_EQ(f.opt[2]->text(), "Dotted");
    EXPECT_EQ(f.opt[2]->toolTip(), "A dotted line");
    EXPECT_EQ(f.tabs->tabText(0), "Print");
    EXPECT_EQ(f.tabs->tabText(1), "");  // a tab without a key is emptied
    EXPECT_EQ(f.tabs->tabText(2), "Paths");
    EXPECT_EQ(f.label->text(), "label design");
    EXPECT_EQ(f.label->toolTip(), "Information");
    EXPECT_EQ(f.menu->title(), "&File");
    EXPECT_EQ(f.action->text(), "E&xit");
    // A wide picture button gets five blanks before the translated caption, caption alignment 4,
    // picture alignment 3 and point size 8.
    EXPECT_EQ(f.button->caption(), "     Accept");
    EXPECT_EQ(f.button->toolTip(), "Takes the options");
    EXPECT_EQ(f.button->captionAlignment(), 4);
    EXPECT_EQ(f.button->pictureAlignment(), 3);
    EXPECT_EQ(f.button->font().pointSize(), 8);
    // The family changes to Arial even though lblInfo's text has no key.
    EXPECT_EQ(f.label->font().family(), "Arial");
    EXPECT_TRUE(prompter->shown.empty());

    // Localising again does not add the blanks a second time.
    changeLanguage(&f.form);
    EXPECT_EQ(f.button->caption(), "     Accept");
}

TEST_F(Language, ArrayKeyOfTheWholeArrayWinsBlankCaptions)
{
    // The quotes keep the blanks in the value: the title trims them to nothing, the label keeps
    // all three, and the whole-array key optBorder beats optBorder_1.
    language("[frmOptions]\nfrmOptions=\"   \"\noptBorder=All of them\noptBorder_1=One\nlblInfo=\"   \"\n");
    FixtureForm f;
    changeLanguage(&f.form);
    EXPECT_EQ(f.form.windowTitle(), "");  // a caption of blanks trims to nothing
    EXPECT_EQ(f.opt[1]->text(), "All of them");
    EXPECT_EQ(f.label->text(), "   ");
}

TEST_F(Language, PictureButtonGetsBlanksOnlyWhenWideAndWithPicture)
{
    // With one twip a pixel the width in twips equals the width in pixels, so 400 and 401 sit on
    // either side of the limit.
    screen->twipsX = 1.0;
    FixtureForm f;
    f.button->setText("Go");
    f.button->resize(400, 20);
    changeLanguage(&f.form);
    EXPECT_EQ(f.button->caption(), "Go");
    f.button->resize(401, 20);
    changeLanguage(&f.form);
    EXPECT_EQ(f.button->caption(), "     Go");
    // No icon: no blanks, however wide.
    ButtonPlus plain(&f.form);
    plain.setObjectName("cmdPlain");
    plain.setText("Plain");
    plain.resize(800, 20);
    changeLanguage(&f.form);
    EXPECT_EQ(plain.caption(), "Plain");
}

TEST_F(Language, AKeyThatCannotBeAppliedIsReportedOnceAndTheRestIsLocalised)
{
    // txtValue is a line edit and tabOptions names the tab widget without a tab number, so neither
    // key can be applied; together they raise a single message, and the keys after them still
    // apply.
    language("[frmOptions]\ntxtValue=no caption here\ntabOptions=nor here\nlblInfo=Info\nmnuExit=Quit\n");
    FixtureForm f;
    changeLanguage(&f.form);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].prompt.contains("changeLanguage"));
    EXPECT_EQ(f.label->text(), "Info");
    EXPECT_EQ(f.action->text(), "Quit");
}

TEST_F(Language, LinkSetFollowsTheExactShortcut)
{
    // DE and de give different link sets, so the shortcut is matched with case.
    language("[GENERAL]\nLANGUAGE_SHORTCUT=DE\n");
    const QString german = gStrHomePageURL;
    EXPECT_FALSE(german.isEmpty());
    language("[GENERAL]\nLANGUAGE_SHORTCUT=de\n");
    EXPECT_NE(gStrHomePageURL, german);
    EXPECT_TRUE(gStrSupportMailto.startsWith("mailto:"));
    EXPECT_FALSE(gStrSearchURL.isEmpty());
    EXPECT_FALSE(gStrFaqURL.isEmpty());
    EXPECT_FALSE(gStrSupportAddress.isEmpty());
    // A missing file is no failure: every text falls back to its default.
    setLanguage(path("language/None.dll"));
    EXPECT_EQ(gObjLanguageStore().envVars().Count(), 2);
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_F(Language, LanguageFilesAreListedOnceIgnoringCase)
{
    // Two names differing only in case count once and readme.txt is not listed, leaving two
    // entries.
    writeFile("language/English.dll", "x");
    writeFile("language/ENGLISH.DLL", "x");
    writeFile("language/Deutsch.dll", "x");
    writeFile("language/readme.txt", "x");
    getLanguageFiles();
    EXPECT_EQ(gColLanguageFiles.size(), 2);
    EXPECT_FALSE(findLanguageFile("deutsch.DLL").isEmpty());
    // An exact name returns the spelling that was listed; an unknown name returns an empty string.
    EXPECT_EQ(findLanguageFile("Deutsch.dll"), "Deutsch.dll");
    EXPECT_EQ(findLanguageFile("Francais.dll"), "");
}

TEST_F(Language, FileDialogCaptions)
{
    // Only one caption is given; the other twelve take built-in English texts.
    language("[DIALOG]\nOpenButtonCaption=Laden\n");
    platform::FileDialogRequest r;
    localiseImgxDialog(r);
    EXPECT_EQ(r.captions.size(), 13);
    EXPECT_EQ(r.captions.value("OpenButtonCaption"), "Laden");
    EXPECT_EQ(r.captions.value("FILETYPELABEL"), "File of type");
}

TEST_F(Language, QtsOwnTextsFollowTheLanguageFile)
{
    // A fresh box on each call, so the texts follow the language loaded at that moment; the &
    // mnemonic markers are stripped before comparing.
    auto yesNoCancel = [] {
        QMessageBox box;
        QStringList texts;
        for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            texts << box.addButton(b)->text().remove(u'&');
        return texts;
    };
    setLanguage(QStringLiteral(PELMORA_SOURCE_DIR "/resources/language/Deutsch.dll"));
    EXPECT_EQ(yesNoCancel(), (QStringList{"Ja", "Nein", "Abbrechen"}));
    // Every switch of the language switches them too.
    language("[GENERAL]\r\nLANGUAGE_SHORTCUT=EN\r\n");
    EXPECT_EQ(yesNoCancel(), (QStringList{"Yes", "No", "Cancel"}));
    language("[GENERAL]\r\nLANGUAGE_SHORTCUT=DE\r\n");
    EXPECT_EQ(yesNoCancel(), (QStringList{"Ja", "Nein", "Abbrechen"}));
    // A GENERAL section without a shortcut falls back to English.
    language("[GENERAL]\r\n");
    EXPECT_EQ(yesNoCancel(), (QStringList{"Yes", "No", "Cancel"}));
}


TEST_F(Language, EveryControlShowsArialKeepingItsSizeAndWeightAndMenusKeepTheirs)
{
    FixtureForm f;
    // The central widget is unnamed: its controls are changed one by one.
    QFont own(QStringLiteral("Courier"), 13);
    // The label gets a family, size and weight of its own; only the family is expected to change.
    own.setBold(true);
    f.label->setFont(own);
    // Taken before localising, to show that menus are left out of the family change.
    const QString menuFamily = f.menu->font().family();
    changeLanguage(&f.form);
    for (QWidget *w : {static_cast<QWidget *>(f.label), static_cast<QWidget *>(f.edit), static_cast<QWidget *>(f.opt[2]),
                       static_cast<QWidget *>(f.tabs)})
        EXPECT_EQ(w->font().family(), "Arial") << w->objectName().toStdString();
    EXPECT_EQ(f.label->font().pointSize(), 13);
    EXPECT_TRUE(f.label->font().bold());
    EXPECT_EQ(f.menu->font().family(), menuFamily);

    // A form given the family before its controls are made ends the same, the controls made
    // after it included.
    QMainWindow preset;
    preset.setObjectName("frmOptions");
    // Called while the form is still empty; late and its nested child inner are made afterwards.
    presetControlFont(&preset);
    auto *late = new QLabel("late", &preset);
    late->setObjectName("lblLate");
    auto *inner = new QLineEdit(late);
    inner->setObjectName("txtInner");
    changeLanguage(&preset);
    EXPECT_EQ(late->font().family(), "Arial");
    EXPECT_EQ(inner->font().family(), "Arial");
}
