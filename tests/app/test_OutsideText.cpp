// Text from outside the program, of every kind, in the windows that show it: a file's or a
// folder's name, a server's answer, a tag of an MP3 file, the names of a drive, a printer and a
// format. Each holds markup that would draw a picture, were it taken for rich text; each window
// shows its characters, draws no picture and opens no file for it.
#include "core/Globals.h"
#include "core/libInitialize.h"
#include "core/libLanguage.h"
#include "dialogs/frmUpdateCheck.h"
#include "mainwindow/frmQuickLoad.h"
#include "platform/cddb/CdDrives.h"
#include "platform/cddb/CddbClient.h"
#include "platform/cddb/CddbError.h"
#include "platform/cddb/DiscToc.h"
#include "platform/imaging/ImgxImage.h"
#include "platform/print/PrintLibrary.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/PictureBox.h"
#include "tracklists/TrackListImporters.h"
#include "tracklists/frmCDDBAssist.h"
#include "tracklists/frmDirMp3.h"

#include "mainwindow/MainWindowTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/OutsideText.h"
#include "tracklists/TrackListTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

using mainwindowtest::MainWindowTest;
using testsupport::ShownWindow;

namespace {

// Drives as a test names them; a drive holds the disc of two tracks when it is given one.
class ScriptedDrives final : public platform::CdDrives {
public:
    QStringList drives() override { return list; }
    bool holdsDisc(const QString &drive) override { return withDisc.contains(drive); }
    platform::TableOfContents readTableOfContents(const QString &drive) override
    {
        if (!withDisc.contains(drive))
            throw platform::CddbError(platform::CddbErr::DiscUnreadable, QStringLiteral("no disc"));
        return disc();
    }
    static platform::TableOfContents disc()
    {
        platform::TableOfContents t;
        t.offsets = {150, 14025};
        t.leadout = 30000;
        return t;
    }

    QStringList list, withDisc;
};

// The request path of an address as a client sends it.
QString requestPath(const QString &address)
{
    return QString::fromLatin1(QUrl(address).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
}

// An MP3 file with an ID3v1 tag of the title and artist given (at most 30 bytes each).
QByteArray taggedMp3(const QByteArray &title, const QByteArray &artist)
{
    QFile f(QStringLiteral(PELMORA_SOURCE_DIR "/tests/tracklists/data/mono22.mp3"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    if (bytes.size() >= 128 && bytes.right(128).startsWith("TAG"))
        bytes.chop(128);
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, title.size(), title);
    tag.replace(33, artist.size(), artist);
    tag[127] = char(255);
    return bytes + tag;
}

class OutsideText : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A picture named without a folder is looked for in the current one, which holds it.
        previousFolder = QDir::currentPath();
        QDir::setCurrent(home.path());
        QImage magenta(48, 48, QImage::Format_RGB32);
        magenta.fill(Qt::magenta);
        // Without an extension, so that a name holding it has none either.
        ASSERT_TRUE(magenta.save(path("shown"), "PNG"));
        editor = std::make_unique<tracktest::ScriptedEditor>();
    }
    void TearDown() override
    {
        wizard.reset();
        editor.reset();
        platform::Seam<platform::CdDrives>::reset();
        platform::Seam<platform::PrintLibrary>::reset();
        platform::Seam<tracklists::ModalRunner>::reset();
        QDir::setCurrent(previousFolder);
        MainWindowTest::TearDown();
    }

    // Outside text that would draw the picture; as a name, without "/" and quotes.
    QString markup() const { return testsupport::markupNaming(path("shown")); }
    static QString nameMarkup() { return testsupport::markupNaming(QStringLiteral("shown"), true); }

    // The CDDB wizard on a local server, walked to its lookup with the drives given.
    void lookUpInWizard(const QStringList &drives, const QStringList &withDisc, testsupport::LocalHttpServer &server)
    {
        auto &scripted = platform::Seam<platform::CdDrives>::install(std::make_unique<ScriptedDrives>());
        scripted.list = drives;
        scripted.withDisc = withDisc;
        wizard = std::make_unique<frmCDDBAssist>(*editor);
        wizard->Form_Load();
        testsupport::showActive(wizard.get());
        testsupport::typeInto(wizard->txtCDDBServer, QStringLiteral("127.0.0.1"));
        testsupport::typeInto(wizard->txtCDDBPort, QString::number(server.port()));
        for (int step = 0; step < 2; ++step) // to the drive, then the lookup
            QTest::mouseClick(wizard->cmdQuery, Qt::LeftButton);
    }
    QString cddbQueryPath(quint16 port) const
    {
        const platform::CddbServer s{QStringLiteral("127.0.0.1"), port, 60};
        return requestPath(platform::CddbClient(s).requestUrl(platform::DiscId::fromToc(ScriptedDrives::disc()).queryCommand()));
    }
    // The MP3 list's dialog on a folder, worked by the script.
    void listMp3In(const QString &folder, std::function<void(frmDirMp3 &)> script)
    {
        setLanguage(path("language/English.dll"));
        loadSeparatorNames();
        loadMp3FieldNames();
        gStrSeparators = {QStringLiteral(" - "), gStrSepTab, gStrSepSpace, QStringLiteral(" * "), QStringLiteral(" : ")};
        gStrMyMusicPath = folder;
        auto &runner = platform::Seam<tracklists::ModalRunner>::install(std::make_unique<tracktest::ScriptedRunner>());
        runner.then<frmDirMp3>([script](frmDirMp3 &d) {
            testsupport::showActive(&d);
            script(d);
        });
        TrackListImporters().listMp3(*editor);
        EXPECT_TRUE(runner.scripts.empty()) << "the MP3 list was not shown";
    }

public:
    // Each puts its outside text where a user would get it from and shows it; adds the windows
    // it showed (beside the boxes) and returns the text. Public, for the table to name them.
    QString quickLoadQuestion(std::vector<ShownWindow> &)
    {
        start();
        auto side = platform::ImgxImage::create();
        side->setQImage(QImage::fromData(mainwindowtest::pngBytes(200, 200, Qt::yellow)), platform::kNoUndo);
        window->loadCover(1, *side);
        frmQuickLoad quick;
        writeFile(nameMarkup() + ".png", "keep me");
        choosers->files = {platform::FileDialogResult{path(nameMarkup()), 2}};
        QTest::mouseClick(quick.cmdSave[1], Qt::LeftButton);
        EXPECT_EQ(readFile(nameMarkup() + ".png"), "keep me") << "answered No";
        return nameMarkup();
    }

    QString refusedTrackList(std::vector<ShownWindow> &)
    {
        writeFile(nameMarkup() + ".txt", QByteArray("\x00\x01\xFF\xFE\r\x89PNG", 9));
        TrackListImporters().loadTextFromFile(*editor, path(nameMarkup() + ".txt"));
        EXPECT_TRUE(editor->mText.isEmpty());
        return nameMarkup();
    }

    QString newFolderQuestion(std::vector<ShownWindow> &seen)
    {
        writeFile(nameMarkup() + "/" + nameMarkup() + ".mp3", taggedMp3("Title", "Artist"));
        listMp3In(path(nameMarkup()), [&](frmDirMp3 &d) {
            QTest::mouseClick(d.Command3, Qt::LeftButton);
            seen.push_back(testsupport::lookAt(d));
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        return nameMarkup();
    }

    QString mp3Tag(std::vector<ShownWindow> &seen)
    {
        const QByteArray title = "<img src=shown><h1>X", artist = "<a href=x>y";
        writeFile("music/song.mp3", taggedMp3(title, artist));
        listMp3In(path("music"), [](frmDirMp3 &d) {
            QTest::mouseClick(d.cmdSelectAllFiles, Qt::LeftButton);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        // The text editor's box is plain text by its kind.
        seen.push_back({QStringLiteral("text editor"), {{Qt::PlainText, editor->mText}}, {}});
        EXPECT_TRUE(editor->mText.contains(QString::fromLatin1(artist))) << editor->mText.toStdString();
        return QString::fromLatin1(title);
    }

    QString cddbServerAnswer(std::vector<ShownWindow> &seen)
    {
        testsupport::LocalHttpServer server;
        server.serve(cddbQueryPath(server.port()), markup().toUtf8());
        lookUpInWizard({QStringLiteral("/dev/sr0")}, {QStringLiteral("/dev/sr0")}, server);
        seen.push_back(testsupport::lookAt(*wizard));
        return markup();
    }

    QString updateAnswer(std::vector<ShownWindow> &seen)
    {
        testsupport::LocalHttpServer server;
        start();
        gStrHomePageURL = server.url(QStringLiteral("/"));
        server.serve(QStringLiteral("/version.txt"), markup().toUtf8());
        frmUpdateCheck check(window.get());
        testsupport::showActive(&check);
        QTest::mouseClick(check.cmdRetry, Qt::LeftButton);
        seen.push_back(testsupport::lookAt(check));
        return markup();
    }

    QString cddbDriveName(std::vector<ShownWindow> &)
    {
        testsupport::LocalHttpServer server;
        lookUpInWizard({markup()}, {}, server);
        return markup();
    }

    QString droppedAddress(std::vector<ShownWindow> &)
    {
        testsupport::LocalHttpServer server;
        const QString address = server.url(QStringLiteral("/") + markup() + QStringLiteral(".png"));
        server.hang(requestPath(address));
        platform::Seam<platform::WaitWindows>::reset(); // the real wait window
        start();
        window->addressDownloadLimits.timeoutMs = 500;
        mainwindowtest::dropText(window->picVisible[0], address);
        return address;
    }

    QString missingPrinter(std::vector<ShownWindow> &)
    {
        platform::Seam<platform::PrintLibrary>::install(platform::makePdfPrintLibrary(home.path(), {"PDF"}, 300));
        options("PRINTERNAME=" + nameMarkup().toUtf8() + "\r\nPRINTERID=0\r\nPRINTWITHDEFAULT=1\r\n");
        QTest::mouseClick(start().cmdPrint[0], Qt::LeftButton);
        return nameMarkup();
    }

    QString formatName(std::vector<ShownWindow> &seen)
    {
        writeFile("data/mycover.dat", nameMarkup().toUtf8() + ";10;20;1;1;2;2;0;0;0;1;0;0;0;0\r\n");
        options("LASTMEDIUM=5\r\nLASTCOVERLEFT=0\r\nLASTCOVERRIGHT=0\r\n");
        testsupport::showActive(&start());
        seen.push_back(testsupport::lookAt(*window));
        return nameMarkup();
    }

protected:
    QString previousFolder;
    std::unique_ptr<tracktest::ScriptedEditor> editor;
    std::unique_ptr<frmCDDBAssist> wizard;
};

} // namespace

TEST_F(OutsideText, EveryKindShowsItsCharactersAndOpensNoFile)
{
    const struct {
        const char *kind;
        QString (OutsideText::*show)(std::vector<ShownWindow> &);
    } rows[] = {
        {"a file's name, in the quick-load window's question before it is replaced", &OutsideText::quickLoadQuestion},
        {"a file's name, in the refusal of a dropped file that is no track list", &OutsideText::refusedTrackList},
        {"a folder's name, in the MP3 list and its question for a new folder", &OutsideText::newFolderQuestion},
        {"an MP3 file's tag, in the track list it becomes", &OutsideText::mp3Tag},
        {"a server's answer, in the CDDB wizard's status", &OutsideText::cddbServerAnswer},
        {"a server's answer, in the update check's window", &OutsideText::updateAnswer},
        {"a drive's name, in the CDDB wizard's message that it holds no disc", &OutsideText::cddbDriveName},
        {"an address, in the wait window and the message of a dropped address", &OutsideText::droppedAddress},
        {"a printer's name, in the message that it is missing", &OutsideText::missingPrinter},
        {"a format's name, in the main window's list of formats", &OutsideText::formatName},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        testsupport::OpenWatch watch(path("shown"));
        std::vector<ShownWindow> seen;
        QString outside;
        {
            testsupport::RealBoxes boxes;
            boxes.answers = {QMessageBox::No}; // a question is not to replace
            outside = (this->*row.show)(seen);
            window.reset();
            wizard.reset();
            seen.insert(seen.end(), boxes.shown.begin(), boxes.shown.end());
        }
        bool shown = false;
        for (const ShownWindow &w : seen) {
            shown = shown || testsupport::showsText(w, Qt::PlainText, outside, true);
            for (const auto &[format, text] : w.texts)
                EXPECT_FALSE(format != Qt::PlainText && text.contains(QStringLiteral("<img")))
                    << w.className.toStdString() << " takes this for markup: " << text.toStdString();
            EXPECT_EQ(testsupport::pixelsOf(w.picture, Qt::magenta), 0) << w.className.toStdString() << " drew the picture";
        }
        EXPECT_TRUE(shown) << "no window showed the characters of " << outside.toStdString();
        EXPECT_FALSE(watch.opened()) << "the picture was opened";
        editor->mText.clear();
    }
}
