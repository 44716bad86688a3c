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
// asName it holds no "/", so that it can be a file's name; the picture is then named relative
// to the current folder.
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

// What a window showed: the format and text of each of its labels, and its picture.
struct ShownWindow {
    QString className;
    std::vector<std::pair<Qt::TextFormat, QString>> labels;
    QImage picture;
};
ShownWindow lookAt(QWidget &window);
// The labels of a window that show a text, and how many of its pixels have a colour.
bool showsLabel(const ShownWindow &window, Qt::TextFormat format, const QString &text);
int pixelsOf(const QImage &picture, QColor color);

// While one lives, the program's message and input boxes are the real ones. Every box or
// other modal window that shows is painted as the user would see it and recorded; a message
// box is then answered with the next of answers (its first button when none is left), an
// input box is cancelled, and another window is left to close by itself.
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
