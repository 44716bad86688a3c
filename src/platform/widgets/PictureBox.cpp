/*
 * Shows one picture in a widget and carries out a stretch lazily: stretchPicture only records the
 * target size in stretchTo_, and makeStretch scales picture_ the next time picture() is read.
 * paintEvent reads it that way, so the stretch is made before drawing. Painting fills the
 * background, draws the picture at the top-left, emits paint for the owner, then replays the
 * overlay recorded on hdc(). Any overlay change asks for a repaint. Twips are converted through
 * the screen's twips-per-pixel scale, and a twips size that was set explicitly is returned as set
 * rather than from the rounded pixels. Drag and drop events choose their action through
 * preferredAction.
 */
#include "platform/widgets/PictureBox.h"

#include "platform/Rounding.h"
#include "platform/ui/Screen.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Drawing on hdc() outside a paint event only records into the overlay; this makes each change
    // show on the next repaint.
    overlay_.changed = [this] { update(); };
}

const QImage &PictureBox::picture() const
{
    // Reading the picture makes any owed stretch first, which is why picture_ and stretchTo_ are
    // mutable.
    makeStretch();
    return picture_;
}

void PictureBox::setPicture(const QImage &picture)
{
    picture_ = picture;
    // A new picture cancels an owed stretch, so the replaced picture is never scaled.
    stretchTo_ = QSize();
    update();
}

void PictureBox::stretchPicture()
{
    // A null picture or an empty box has nothing to stretch or nothing to stretch onto; the
    // request is dropped.
    if (picture_.isNull() || width() < 1 || height() < 1)
        return;
    // A stretch to another size owed meanwhile is made first, as it would have been.
    if (stretchTo_ != size())
        makeStretch();
    // A picture already the box's size owes no stretch; a 200x100 picture in a 200x100 box leaves
    // stretchTo_ empty.
    if (picture_.size() != size())
        stretchTo_ = size();
    update();
}

void PictureBox::makeStretch() const
{
    if (stretchTo_.isEmpty())
        return;
    // The aspect ratio is ignored, so a 100x50 picture stretched to 300x300 is distorted to fill
    // the box.
    picture_ = picture_.scaled(stretchTo_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    stretchTo_ = QSize();
}

double PictureBox::widthTwips() const
{
    // A negative value means no twips size was set; 100 pixels at 15 twips per pixel give 1500.
    return widthTwips_ >= 0 ? widthTwips_ : width() * platform::Screen::get().twipsPerPixelX();
}

double PictureBox::heightTwips() const
{
    return heightTwips_ >= 0 ? heightTwips_ : height() * platform::Screen::get().twipsPerPixelY();
}

void PictureBox::setWidthTwips(double twips)
{
    // Negative sizes become 0. The pixel size is rounded: 1510 twips at 15 per pixel gives 101
    // pixels, while widthTwips() still returns 1510.
    widthTwips_ = std::max(0.0, twips);
    resize(roundToInt(widthTwips_ / platform::Screen::get().twipsPerPixelX()), height());
}

void PictureBox::setHeightTwips(double twips)
{
    heightTwips_ = std::max(0.0, twips);
    resize(width(), roundToInt(heightTwips_ / platform::Screen::get().twipsPerPixelY()));
}

double PictureBox::leftTwips() const { return x() * platform::Screen::get().twipsPerPixelX(); }
double PictureBox::topTwips() const { return y() * platform::Screen::get().twipsPerPixelY(); }

void PictureBox::refresh()
{
    overlay_.clear();
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // picture() rather than picture_ so that an owed stretch is made before the picture is drawn.
    if (!picture().isNull())
        p.drawImage(0, 0, picture_);
    platform::imaging::PainterContext dc(p);
    emit paint(dc);
    overlay_.replay(dc);
}

void PictureBox::mousePressEvent(QMouseEvent *e)
{
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent *e)
{
    // A click needs a left press on the box and a left release inside it; dragging out before
    // releasing gives no click.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    e->accept();
    if (click)
        emit clicked();
}

Qt::DropAction PictureBox::preferredAction(const QMimeData *data, Qt::DropActions offered)
{
    // Files are taken as copies; an address or a text is taken as a link to it, as a web
    // browser offers it.
    bool onlyFiles = data->hasUrls();
    // onlyFiles starts false when there are no URLs, and stays true only if every URL is a local
    // file; plain text therefore asks for a link.
    for (const QUrl &u : data->urls())
        onlyFiles = onlyFiles && u.isLocalFile();
    const Qt::DropAction wanted = onlyFiles ? Qt::CopyAction : Qt::LinkAction;
    if (offered & wanted)
        return wanted;
    // When the wanted action is not offered, the first offered of copy, link and move is taken.
    for (Qt::DropAction a : {Qt::CopyAction, Qt::LinkAction, Qt::MoveAction})
        if (offered & a)
            return a;
    return Qt::IgnoreAction;
}

void PictureBox::dragEnterEvent(QDragEnterEvent *e)
{
    // A drag carrying no formats is not accepted, so it gets no move or drop events.
    if (!e->mimeData()->formats().isEmpty()) {
        e->setDropAction(preferredAction(e->mimeData(), e->possibleActions()));
        e->accept();
        emit dragEntered();
    }
}

void PictureBox::dragMoveEvent(QDragMoveEvent *e)
{
    e->setDropAction(preferredAction(e->mimeData(), e->possibleActions()));
    e->accept();
}

void PictureBox::dropEvent(QDropEvent *e)
{
    const Qt::DropAction action = preferredAction(e->mimeData(), e->possibleActions());
    e->setDropAction(action);
    e->accept();
    // The owner learns the action chosen here, the same one the source was told.
    emit dropped(*e->mimeData(), action);
}
