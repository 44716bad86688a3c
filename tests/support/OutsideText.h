#pragma once
// Outside text that holds markup, and what the program's windows make of it: the real message
// and input boxes, looked at as the user sees them, and whether a file named in the markup was
// opened (which only a window that took the text for rich text does).
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <vector>

class QWidget;

namespace testsupport {

// Markup that would draw the picture, a heading and a link, were it taken for rich text. With
// asName it holds no "/" and no quotes, so that it can be a file's name or a value in a
// settings file; the picture is then named relative to the current folder.
QString markupNaming(const QString &picture, bool asName = false);

// Whether a file has been opened since it began to be watched (inotify's IN_OPEN).
class OpenWatch {
public:
    explicit OpenWatch(const QString &file);
    ~OpenWatch();
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;
    bool opened();

private:
    int fd_ = -1;
    bool opened_ = false;
};

// What a window showed: the texts of its labels, each with its format, and of its list, combo
// and line boxes (plain by their kind), and its picture.
struct ShownWindow {
    QString className;
    std::vector<std::pair<Qt::TextFormat, QString>> texts;
    QImage picture;
};
ShownWindow lookAt(QWidget &window);
// Whether a window shows a text in a format, whole or (within) as part of a longer one.
bool showsText(const ShownWindow &window, Qt::TextFormat format, const QString &text, bool within = false);
// How many pixels of a picture have a colour.
int pixelsOf(const QImage &picture, QColor color);

// While one lives, the program's message and input boxes are the real ones (then scripted ones
// that answer nothing, as a test's own prompter would). Every box or
// other modal window that shows is painted as the user would see it and recorded; a message
// box is then answered with the next of answers when it has that button, else with its first
// button; an input box is cancelled, and another window is left to close by itself.
class RealBoxes {
public:
    RealBoxes();
    ~RealBoxes();
    RealBoxes(const RealBoxes &) = delete;
    RealBoxes &operator=(const RealBoxes &) = delete;

    std::deque<QMessageBox::StandardButton> answers;
    std::vector<ShownWindow> shown;

private:
    void look();
    QTimer driver_;
    QPointer<QWidget> lastOther_;
};

} // namespace testsupport
