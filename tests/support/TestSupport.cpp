/*
 * Test scaffolding shared by program tests. Reset callbacks registered by tests run, together with
 * the core and seam resets, after each test. Scripted fakes for prompts, popup menus, the scan
 * source, file, folder and colour choosers and wait windows record each request and answer from
 * queues the test fills; a request nothing was queued for fails the test. ProgramTest::SetUp makes
 * a temporary home and installs those fakes into the seams, and resetProgramState removes them.
 * The remaining helpers drive widgets like a user, count the picture reader processes and compare
 * images.
 */
#include "support/TestSupport.h"
#include "support/SaneTestDevice.h"

#include "core/AppPath.h"
#include "core/Globals.h"
#include "platform/net/Download.h"
#include "platform/scan/ScanSourceChooser.h"
#include "platform/scan/Scanner.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <unistd.h>

namespace testsupport {

namespace {
std::vector<std::function<void()>> &resets()
{
    // A function-local static is built on first use, so registrations made from other files'
    // static initialisers work whatever the initialisation order.
    static std::vector<std::function<void()>> r;
    return r;
}
} // namespace

// Resets are never removed, so every registered reset runs after every test, and one registered
// twice runs twice.
void addStateReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void resetProgramState()
{
    core::resetForTests();
    // Registered resets run after the core reset but before the seams are reset, so they still see
    // the test's installed fakes.
    for (auto &r : resets())
        r();
    platform::Seam<platform::Prompter>::reset();
    platform::Seam<platform::Screen>::reset();
    platform::Seam<platform::Choosers>::reset();
    platform::Seam<platform::UrlOpener>::reset();
    platform::Seam<platform::PopupMenus>::reset();
    platform::Seam<platform::Downloader>::reset();
    platform::Seam<platform::Scanner>::reset();
    platform::Seam<platform::ScanSourceChooser>::reset();
    platform::Seam<platform::WaitWindows>::reset();
    // An empty path clears the test's home as the program's folder.
    setAppPathForTests(QString());
}

int ScriptedPrompter::msgBox(const QString &prompt, int style, const QString &title)
{
    // Every box is recorded before it is answered, including the ones that have a scripted answer.
    shown.push_back({prompt, style, title});
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // Unscripted: a box whose low three style bits equal OkOnly has only one possible answer, so
    // Ok is returned without failing. Any other question fails the test and gets Cancel.
    if ((style & 0x7) == platform::MsgStyle::OkOnly)
        return platform::MsgAnswer::Ok;
    ADD_FAILURE() << "unscripted question: " << prompt.toStdString();
    return platform::MsgAnswer::Cancel;
}

bool ScriptedPrompter::inputBox(const QString &prompt, const QString &title, const QString &,
                                QString &result)
{
    // A style of -1 marks an input box among the recorded message boxes.
    shown.push_back({prompt, -1, title});
    if (inputs.empty()) {
        ADD_FAILURE() << "unscripted input box: " << prompt.toStdString();
        return false;
    }
    // Each queued input is optional. A value is returned as if typed and accepted; nullopt acts as
    // cancel, leaving result untouched and returning false.
    const auto a = inputs.front();
    inputs.pop_front();
    if (a)
        result = *a;
    return a.has_value();
}

namespace {
// The menus from the popup down to the entry, when the entry can be reached by the user: every
// step on the way visible and enabled.
bool pathTo(QMenu &menu, const QAction *entry, std::vector<QMenu *> &path)
{
    // Depth-first search: each menu is pushed before its entries are searched and popped on a dead
    // end. On success, path runs from the popup to the menu that directly holds the entry.
    path.push_back(&menu);
    for (QAction *a : menu.actions()) {
        // Submenu actions are skipped the same way, so an entry under a hidden or disabled submenu
        // counts as unreachable.
        if (!a->isVisible() || !a->isEnabled() || a->isSeparator())
            continue;
        if (a == entry)
            return true;
        if (QMenu *sub = a->menu(); sub && pathTo(*sub, entry, path))
            return true;
    }
    path.pop_back();
    return false;
}
} // namespace

QAction *ScriptedPopupMenus::popup(QMenu &menu, const QPoint &globalPos)
{
    positions.push_back(globalPos);
    // The position is recorded and aboutToShow is emitted even when nothing is chosen, so code
    // that fills the menu on show runs as it would for a real popup.
    emit menu.aboutToShow();
    if (choices.empty())
        return nullptr;
    const QString name = choices.front();
    choices.pop_front();
    QAction *chosen = nullptr;
    // Searches every descendant action by objectName. When several actions share the name, the
    // last one found wins.
    for (QAction *a : menu.findChildren<QAction *>())
        if (a->objectName() == name)
            chosen = a;
    if (!chosen) {
        ADD_FAILURE() << "no menu entry " << name.toStdString() << " in " << menu.objectName().toStdString();
        return nullptr;
    }
    std::vector<QMenu *> path;
    if (!pathTo(menu, chosen, path)) {
        ADD_FAILURE() << "menu entry is disabled or hidden: " << name.toStdString();
        return nullptr;
    }
    // As QMenu::exec does on a click: the entry fires, then each menu from the entry's own out
    // to the popup says which entry was triggered, before the chosen entry is returned.
    chosen->activate(QAction::Trigger);
    // The path is stored popup first, so reverse order starts at the menu that holds the entry.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        emit (*it)->triggered(chosen);
    return chosen;
}

std::optional<platform::ScanSourceChoice> ScriptedSourceChooser::choose(QWidget *, const platform::ScanSourceRequest &request)
{
    requests.push_back(request);
    // The hook runs after the request is recorded and before an answer is taken, so a test can act
    // while the chooser counts as open.
    if (onChoose)
        onChoose(request);
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted scanner choice";
        return std::nullopt;
    }
    std::optional<platform::ScanSourceChoice> a;
    // Swapping moves the queued optional out without copying it; the emptied front is then popped.
    a.swap(answers.front());
    answers.pop_front();
    return a;
}

std::optional<platform::FileDialogResult> ScriptedChoosers::chooseFile(const platform::FileDialogRequest &r)
{
    fileRequests.push_back(r);
    if (files.empty()) {
        ADD_FAILURE() << "unscripted file chooser: " << r.title.toStdString();
        return std::nullopt;
    }
    // Same move-out pattern as the scan source chooser: a queued nullopt acts as a cancelled
    // dialog, and an empty queue fails the test.
    std::optional<platform::FileDialogResult> a;
    a.swap(files.front());
    files.pop_front();
    return a;
}

QString ScriptedChoosers::chooseFolder(const QString &title, const QString &)
{
    if (folders.empty()) {
        ADD_FAILURE() << "unscripted folder chooser: " << title.toStdString();
        // An empty queue fails the test and returns an empty path. A queued empty string is
        // returned as it is, without failing.
        return QString();
    }
    const QString a = folders.front();
    folders.pop_front();
    return a;
}

std::optional<std::uint32_t> ScriptedChoosers::chooseColor(std::uint32_t)
{
    if (colors.empty()) {
        ADD_FAILURE() << "unscripted colour chooser";
        return std::nullopt;
    }
    const auto a = colors.front();
    colors.pop_front();
    return a;
}

namespace {
class ScriptedWaitWindow final : public platform::WaitWindow {
public:
    ScriptedWaitWindow(ScriptedWaitWindows &owner, std::function<void()> onCancel)
        : owner_(owner), onCancel_(std::move(onCancel))
    {
        // open counts the wait windows alive now. check(0, 0) lets cancelWhen cancel a window
        // before any progress is reported.
        ++owner_.open;
        check(0, 0);
    }
    ~ScriptedWaitWindow() override
    {
        --owner_.open;
        *alive_ = false;
    }
    void setProgress(qint64 done, qint64 total) override
    {
        owner_.lastDone = done;
        check(done, total);
    }

private:
    void check(qint64 done, qint64 total)
    {
        // A window is cancelled at most once. For example, with cancelWhen returning done >= 50,
        // setProgress(50, 100) cancels, and every later call returns here.
        if (cancelled_ || !owner_.cancelWhen || !owner_.cancelWhen(done, total))
            return;
        cancelled_ = true;
        // The button is pressed from the event loop the waiting code keeps running.
        QTimer::singleShot(0, [alive = alive_, cancel = onCancel_] {
            if (*alive && cancel)
                cancel();
        });
    }

    ScriptedWaitWindows &owner_;
    std::function<void()> onCancel_;
    bool cancelled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
} // namespace

std::unique_ptr<platform::WaitWindow> ScriptedWaitWindows::show(QWidget *, const platform::WaitTexts &texts,
                                                                std::function<void()> onCancel)
{
    shown.push_back(texts);
    return std::make_unique<ScriptedWaitWindow>(*this, std::move(onCancel));
}

void ProgramTest::SetUp()
{
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("data"));
    QDir(home.path()).mkpath(QStringLiteral("language"));
    QDir(home.path()).mkpath(QStringLiteral("help"));
    // Points the program's folder at the temporary home, which now holds its data, language and
    // help folders.
    setAppPathForTests(home.path());
    // Each seam takes ownership of its fake. The returned pointers are kept so the test can fill
    // the queues and read what was recorded.
    prompter = &platform::Seam<platform::Prompter>::install(std::make_unique<ScriptedPrompter>());
    screen = &platform::Seam<platform::Screen>::install(std::make_unique<FakeScreen>());
    choosers = &platform::Seam<platform::Choosers>::install(std::make_unique<ScriptedChoosers>());
    urls = &platform::Seam<platform::UrlOpener>::install(std::make_unique<RecordingUrlOpener>());
    popups = &platform::Seam<platform::PopupMenus>::install(std::make_unique<ScriptedPopupMenus>());
    scanSources = &platform::Seam<platform::ScanSourceChooser>::install(std::make_unique<ScriptedSourceChooser>());
    waits = &platform::Seam<platform::WaitWindows>::install(std::make_unique<ScriptedWaitWindows>());
    // No scanner unless a test sets up SANE's test device.
    writeSaneDllConf("# no backends\n");
}

void ProgramTest::TearDown() { resetProgramState(); }

void ProgramTest::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString p = path(relative);
    // Parent folders are created first so that nested relative paths work; a failed open stops the
    // helper through ASSERT.
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
    f.write(bytes);
}

QByteArray ProgramTest::readFile(const QString &relative) const
{
    QFile f(path(relative));
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus(Qt::TabFocusReason);
    // Select-all then Backspace clears the old text through keys, so the box sees the whole change
    // as typing.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

void clickListItem(QListWidget *list, QListWidgetItem *item)
{
    // Scrolled first so that the item's rectangle lies inside the viewport before its centre is
    // clicked.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void leaveByTab(QLineEdit *box)
{
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Tab);
    // Several rounds of events, so that the focus change and the work it posts have run before the
    // caller goes on.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << window->objectName().toStdString();
    // The window system may count the window active while a popup of it that has just closed
    // still is the application's active window; shortcuts go by the latter. Ask again until no
    // other window holds it.
    EXPECT_TRUE(QTest::qWaitFor(
        [window] {
            const QWidget *active = QApplication::activeWindow();
            if (!active || active == window->window())
                return true;
            // Activates again on each failed check; qWaitFor keeps polling until the check holds
            // or 5000 ms pass.
            window->activateWindow();
            return false;
        },
        5000))
        << window->objectName().toStdString() << " stays behind another window";
}

std::vector<pid_t> runningPictureReaders()
{
    std::vector<pid_t> readers;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Non-numeric entries in /proc have no stat file and are skipped when the open fails.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name in parentheses may contain spaces, so fields are split after the last
        // ')'. Field 0 is the state and field 1 the parent's id; for example "123 (a b) S 456 …"
        // gives "S" and "456".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Counts only this process's children in state R, S or D whose command name starts with
        // the literal shown, so finished, not-yet-reaped children are not counted.
        if (fields.size() > 1 && QByteArrayView("RSD").contains(fields[0].at(0)) && fields[1].toInt() == getpid() &&
            line.contains("(pelmora-decode"))
            readers.push_back(entry.toInt());
    }
    return readers;
}

void expectEachMakesOneReaderReady(const Beginnings &beginnings)
{
    for (const auto &[name, begin] : beginnings) {
        SCOPED_TRACE(name);
        // Each beginning starts with no reader running. It must then start one at once, and
        // exactly one must remain within 3 s.
        platform::endPictureReaders();
        ASSERT_TRUE(runningPictureReaders().empty());
        begin();
        EXPECT_FALSE(runningPictureReaders().empty()) << "a reader is on its way";
        EXPECT_TRUE(QTest::qWaitFor([] { return runningPictureReaders().size() == 1; }, 3000))
            << "one reader waits for the picture";
    }
}

// The current limits are saved before they are replaced; the destructor restores them and unsets
// the helper variable for the next test.
MisbehavingPictureReader::MisbehavingPictureReader(qint64 memoryBytes) : before_(platform::pictureReaderLimits())
{
    platform::setPictureReaderLimits({1, memoryBytes, 3000});
    qputenv("PELMORA_DECODER_HELPER",
            QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/pelmora-decoder-misbehaving")));
}

MisbehavingPictureReader::~MisbehavingPictureReader()
{
    qunsetenv("PELMORA_DECODER_HELPER");
    platform::setPictureReaderLimits(before_);
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The largest absolute difference over all four channels of any pixel; for example,
            // (10,20,30,255) against (12,20,25,255) gives 5.
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

qint64 inkOf(const QImage &img)
{
    qint64 sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += qAlpha(img.pixel(x, y));
    return sum;
}

QImage drawnByQt(const platform::imaging::TextStyle &st, const QString &text, bool asPath)
{
    namespace imaging = platform::imaging;
    const imaging::TextExtent e = imaging::textExtent(st, text);
    QImage img(e.size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const double pixels = imaging::TextLength::points(st.size).inPixels();
    const int whole = int(std::lround(pixels));
    // The font takes a whole pixel size, and k scales the remainder back in; for example, 13.33 px
    // gives 13 and k ≈ 1.0256. sx stretches the text horizontally only.
    const double k = pixels / whole, sx = st.widthPercent / 100.0;
    QFont f(st.fontName);
    f.setPixelSize(whole);
    f.setKerning(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(st.antiAlias == 0 ? QFont::NoAntialias : QFont::PreferAntialias);
    const QFontMetricsF fm(f);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, st.antiAlias != 0);
    p.setRenderHint(QPainter::TextAntialiasing, st.antiAlias != 0);
    p.setFont(f);
    p.setPen(Qt::black);
    // The first baseline lies the scaled ascent below the origin, and each later line moves down
    // by the scaled line spacing.
    double y = e.origin.y() + fm.ascent() * k;
    for (const QString &line : imaging::textLines(text)) {
        QTransform t;
        // Each line gets a transform that moves to its baseline and then scales, so text drawn at
        // (0, 0) lands there at the scaled size.
        t.translate(e.origin.x(), y);
        t.scale(sx * k, k);
        p.setTransform(t);
        // asPath fills the glyph outlines instead of calling drawText, so a test can compare both
        // ways of drawing.
        if (asPath) {
            QPainterPath path;
            path.addText(0, 0, f, line);
            p.fillPath(path, Qt::black);
        } else {
            p.drawText(QPointF(0, 0), line);
        }
        y += fm.lineSpacing() * k;
    }
    return img;
}

} // namespace testsupport
