/*
 * Helps tests check how outside text holding markup is shown. markupNaming builds markup that
 * names a picture, OpenWatch uses inotify to report whether that picture file was opened, lookAt
 * records a window's texts with their formats and its painted picture, and showsText and pixelsOf
 * query that record. RealBoxes installs the Qt prompter and polls every 10 ms for a modal window,
 * recording each one with lookAt, answering message boxes from answers and cancelling input boxes.
 */
#include "support/OutsideText.h"

#include "platform/ui/Prompter.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QAbstractButton>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport {

QString markupNaming(const QString &picture, bool asName)
{
    // Here tags stay unclosed, attributes are unquoted and the link target is just x, so no "/" or
    // quote appears; for example "p.png" gives <img src=p.png><h1>X<a href=x>y.
    if (asName)
        return QStringLiteral("<img src=%1><h1>X<a href=x>y").arg(picture);
    return QStringLiteral("<img src=\"%1\"><h1>X</h1><a href=\"http://x\">y</a>").arg(picture);
}

OpenWatch::OpenWatch(const QString &file)
{
    // Non-blocking, so that opened() can drain the pending events and stop when read finds none
    // instead of waiting.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || inotify_add_watch(fd_, QFile::encodeName(file).constData(), IN_OPEN) < 0)
        ADD_FAILURE() << "cannot watch " << file.toStdString();
}

OpenWatch::~OpenWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool OpenWatch::opened()
{
    // Aligned like inotify_event, so that the header at the start of the buffer can be read in
    // place.
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    // Reads until the queue is empty. opened_ keeps the answer across calls, so once an open has
    // been seen it stays true even after its events are consumed.
    while (fd_ >= 0 && (n = ::read(fd_, buffer, sizeof buffer)) > 0) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            if (event->mask & IN_OPEN)
                opened_ = true;
            // Events vary in length because each header is followed by len bytes of name, so the
            // cursor steps by the header size plus len.
            p += sizeof(inotify_event) + event->len;
        }
    }
    return opened_;
}

ShownWindow lookAt(QWidget &window)
{
    ShownWindow shown;
    // The class name lets a test tell which kind of window a record came from.
    shown.className = QString::fromLatin1(window.metaObject()->className());
    // Painting is where a label that took its text for markup fetches the pictures it names.
    shown.picture = window.grab().toImage();
    // Labels keep their own text format, so a test can tell markup shown as rich text from markup
    // shown as plain. Empty labels are skipped.
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            shown.texts.emplace_back(label->textFormat(), label->text());
    // Entries of lists, combos and line edits have no format of their own and are recorded as
    // PlainText.
    for (const QListWidget *list : window.findChildren<QListWidget *>())
        for (int i = 0; i < list->count(); ++i)
            shown.texts.emplace_back(Qt::PlainText, list->item(i)->text());
    for (const QComboBox *box : window.findChildren<QComboBox *>())
        for (int i = 0; i < box->count(); ++i)
            shown.texts.emplace_back(Qt::PlainText, box->itemText(i));
    for (const QLineEdit *line : window.findChildren<QLineEdit *>())
        shown.texts.emplace_back(Qt::PlainText, line->text());
    return shown;
}

bool showsText(const ShownWindow &window, Qt::TextFormat format, const QString &text, bool within)
{
    // The format must match exactly, so a label set to Qt::AutoText never matches a query for
    // Qt::PlainText.
    for (const auto &[f, t] : window.texts)
        if (f == format && (within ? t.contains(text) : t == text))
            return true;
    return false;
}

int pixelsOf(const QImage &picture, QColor color)
{
    // Converted to RGB32 so that pixels compare by colour alone. The match is exact, with no
    // tolerance.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += rgb.pixelColor(x, y) == color;
    return n;
}

RealBoxes::RealBoxes()
{
    // Replaces whatever prompter was installed before, such as the scripted one from
    // ProgramTest::SetUp.
    platform::Seam<platform::Prompter>::install(platform::makeQtPrompter());
    // A box waits for its answer in its own event loop. The timer still fires in that loop, so
    // look() can act while the program's code is blocked waiting.
    QObject::connect(&driver_, &QTimer::timeout, [this] { look(); });
    driver_.start(10);
}

RealBoxes::~RealBoxes()
{
    driver_.stop();
    // Scripted again, so that a box asked for afterwards fails the test instead of waiting.
    platform::Seam<platform::Prompter>::install(std::make_unique<ScriptedPrompter>());
}

void RealBoxes::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A modal window that is not yet visible is left for the next tick.
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        shown.push_back(lookAt(*box));
        // The front answer is taken only when the box has that button. Otherwise the answer stays
        // queued for a later box and the first button is clicked; for example, answers {Yes} on an
        // OK-only box clicks OK and keeps Yes.
        QAbstractButton *button = answers.empty() ? nullptr : box->button(answers.front());
        if (button)
            answers.pop_front();
        else if (!box->buttons().isEmpty())
            button = box->buttons().value(0);
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            box->done(QDialog::Rejected);
    } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
        shown.push_back(lookAt(*input));
        input->reject();
    } else if (modal != lastOther_) {
        lastOther_ = modal;
        shown.push_back(lookAt(*modal));
    }
}

} // namespace testsupport
