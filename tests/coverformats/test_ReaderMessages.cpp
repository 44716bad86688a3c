// What each window that reads a picture says of a picture reader that cannot read it, side by
// side: the main window (a picture opened, one dropped), the graphics editor (a background, a
// picture put in) and the image browser (its preview, a picture taken over). The sentence is
// the program's; what a reader or the system adds is outside text, shown as its characters:
// nothing in it is taken for markup, and no file it names is opened.
#include "EditorTestSupport.h"

#include "core/Globals.h"
#include "coverformats/frmBrowse.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/PictureBox.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextDocument>

#include <sys/inotify.h>
#include <unistd.h>

using namespace editortest;

namespace {

// Whether a file was opened or read since the watch began, by any process.
class OpenWatch {
public:
    explicit OpenWatch(const QString &file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(fd_, QFile::encodeName(file).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;
    bool touched() const
    {
        alignas(inotify_event) char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// A text shown as a message box shows it: a label that guesses whether it is markup, drawn.
void render(const QString &text)
{
    QLabel label;
    label.setTextFormat(Qt::AutoText);
    label.setText(text);
    label.adjustSize();
    label.grab();
}

class ReaderMessages : public EditorTest {
protected:
    QString folder() const { return path(QStringLiteral("pics")); }
    // The markup the stand-in answers with, and a broken reader writes before it ends: it
    // names a picture, which a window that takes it for markup opens.
    static QString markupNaming(const QString &picture)
    {
        return QStringLiteral("<img src=\"%1\"><h1>LOCKED</h1><a href=\"https://example.org/\">pay</a>").arg(picture);
    }
    void choose(frmBrowse &b, const QString &name) const
    {
        const QList<QListWidgetItem *> items = b.lstFiles->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        testsupport::clickListItem(b.lstFiles, items[0]);
    }
};

// Each reader that cannot read a picture: its file in the test's folder (none for the stand-in
// that misbehaves by the picture's name), what the window says and the detail shown below the
// sentence, where MARKUP stands for the markup the readers answer with.
const struct ReaderCase {
    const char *reader, *file;
    const char *helper;
    const char *says;
    const char *detail;
} kReaders[] = {
    {"missing", "fine.jpg", "no-reader", "reader of Pelmora (pelmora-decoder) is missing", ""},
    {"broken", "fine-too.jpg", "broken-reader", "cannot be started", "exit code 3: MARKUP"},
    {"refusing", "nofilter.jpg", nullptr, "cannot be read safely", "seccomp"},
    {"refusing in markup", "markup.jpg", nullptr, "cannot be read safely", "MARKUP"},
    {"killed", "killed.jpg", nullptr, "stopped from outside", ""},
    {"terminated", "terminated.jpg", nullptr, "stopped from outside", ""},
    {"crashing", "crash.jpg", nullptr, "corrupt", ""},
    {"damaged in markup", "markup-damaged.jpg", nullptr, "corrupt", ""},
};

} // namespace

TEST_F(ReaderMessages, TheWatchSeesThePictureOpenedWhereAWindowTakesTheMarkupForMarkup)
{
    QDir().mkpath(folder());
    const QString watched = pngFile(QStringLiteral("pics/watched.png"), 8, 8, Qt::yellow);
    const OpenWatch control(watched);
    ASSERT_TRUE(control.valid());
    render(markupNaming(watched));
    ASSERT_TRUE(control.touched()) << "the watch would see the file opened";
}

TEST_F(ReaderMessages, EveryWindowTellsWhatBecameOfTheReaderInItsOwnWordsAndShowsTheReadersAsCharacters)
{
    const testsupport::MisbehavingPictureReader misbehaving;
    const QByteArray standIn = qgetenv("PELMORA_DECODER_HELPER");
    QDir().mkpath(folder());
    const QString watched = pngFile(QStringLiteral("pics/watched.png"), 8, 8, Qt::yellow);
    const QString markup = markupNaming(watched);
    const QString broken = path(QStringLiteral("broken-reader"));
    writeFile(QStringLiteral("broken-reader"), "#!/bin/sh\nprintf '%s\\n' '" + markup.toUtf8() + "' >&2\nexit 3\n");
    QFile(broken).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    // Named as the browser lists them; the content decides how a picture is read.
    for (const auto &r : kReaders)
        pngFile(QStringLiteral("pics/") + QLatin1String(r.file), 30, 30, Qt::red);
    gStrStandardPath = folder();
    frmGrafik &ed = open();
    frmBrowse browser(window.get());
    browser.show();

    const auto fromChooser = [this](const QString &file, const std::function<void()> &act) {
        choosers->files.push_back(platform::FileDialogResult{file, 1});
        act();
    };
    const struct {
        const char *window;
        std::function<void(const QString &file)> load;
    } windows[] = {
        {"main window, opened", [&](const QString &f) { fromChooser(f, [&] { QTest::mouseClick(window->picVisible[0], Qt::LeftButton); }); }},
        {"main window, dropped", [&](const QString &f) { mainwindowtest::dropFiles(window->picVisible[0], {f}); }},
        {"editor, background", [&](const QString &f) { fromChooser(f, [&] { ed.mnuLoad_Click(); }); }},
        {"editor, picture put in", [&](const QString &f) { fromChooser(f, [&] { QTest::mouseClick(ed.cmdPicture, Qt::LeftButton); }); }},
        // (each reader's file another than the last, so that the click reads it)
        {"browser, preview", [&](const QString &f) { choose(browser, QFileInfo(f).fileName()); }},
        {"browser, taken over", [&](const QString &) { QTest::mouseClick(browser.cmdOvertake[0], Qt::LeftButton); }},
    };
    for (const auto &r : kReaders) {
        qputenv("PELMORA_DECODER_HELPER", r.helper ? QFile::encodeName(path(QLatin1String(r.helper))) : standIn);
        const QString detail = QString::fromLatin1(r.detail).replace(QLatin1String("MARKUP"), markup);
        for (const auto &w : windows) {
            SCOPED_TRACE(std::string(r.reader) + " reader, " + w.window);
            prompter->shown.clear();
            const OpenWatch watch(watched);
            w.load(folder() + u'/' + QLatin1String(r.file));
            ASSERT_EQ(prompter->shown.size(), 1u);
            const QString said = prompter->shown[0].prompt;
            EXPECT_TRUE(said.contains(QLatin1String(r.says))) << said.toStdString();
            if (qstrcmp(r.says, "corrupt") != 0) {
                EXPECT_FALSE(said.contains(QLatin1String("corrupt"))) << said.toStdString();
            }
            // The detail as its characters, on a line of its own below the program's sentence;
            // none where there is nothing to add, nor for a picture that cannot be read.
            static const QRegularExpression inParentheses(QStringLiteral("^\\(.*\\)$"));
            const QStringList details = said.split(QStringLiteral("\r\n")).filter(inParentheses);
            if (detail.isEmpty()) {
                EXPECT_TRUE(details.isEmpty()) << said.toStdString();
                EXPECT_FALSE(said.contains(QLatin1String("LOCKED"))) << said.toStdString();
            } else {
                EXPECT_EQ(details.size(), 1) << said.toStdString();
                EXPECT_TRUE(details.value(0).contains(detail)) << said.toStdString();
            }
            EXPECT_FALSE(Qt::mightBeRichText(said)) << said.toStdString();
            render(said);
            EXPECT_FALSE(watch.touched()) << "the picture the reader named was opened";
        }
    }
    qputenv("PELMORA_DECODER_HELPER", standIn);
}
