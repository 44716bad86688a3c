/*
 * A widget that shows an ImgxImage over a background colour, either at a set zoom or fitted to its
 * own size, and passes mouse, key and drop input on as signals. Painting fills the background,
 * draws the picture, emits paint so that listeners draw through a PainterContext, then replays the
 * overlay on top. refresh clears the overlay and repaints only while redraw is on; setImage,
 * setZoom, setAutoZoom and undoStep all go through it. renderToImage runs the same painting into a
 * picture of the widget's size.
 */
#include "platform/imaging/ImgxCanvas.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace platform {

ImgxCanvas::ImgxCanvas(QWidget *parent) : QWidget(parent), image_(ImgxImage::create())
{
    image_->setUndoLevels(kUndoLevels);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Overlay changes repaint only while redraw is on; setRedraw(true) catches up with one update.
    overlay_.changed = [this] {
        if (redraw_)
            update();
    };
}

void ImgxCanvas::setImage(ImgxImagePtr image)
{
    // A null image is replaced by an empty one, so image_ is never null and the other methods use
    // it unchecked.
    image_ = image ? std::move(image) : ImgxImage::create();
    refresh();
}

double ImgxCanvas::zoom() const
{
    if (!autoZoom_ || image_->isEmpty() || width() < 1 || height() < 1)
        return zoom_;
    // The smaller ratio fits the whole picture and keeps its aspect: 400x200 in an 800x800 widget
    // gives min(2, 4) = 2.
    return std::min(double(width()) / image_->width(), double(height()) / image_->height());
}

void ImgxCanvas::setZoom(double zoom)
{
    // A zoom of zero or less is ignored and the old one kept, but the canvas still refreshes.
    if (zoom > 0)
        zoom_ = zoom;
    refresh();
}

void ImgxCanvas::setAutoZoom(bool on)
{
    autoZoom_ = on;
    refresh();
}

void ImgxCanvas::setRedraw(bool on)
{
    redraw_ = on;
    if (on)
        update();
}

void ImgxCanvas::refresh()
{
    overlay_.clear();
    if (redraw_)
        update();
}

void ImgxCanvas::undoStep()
{
    image_->undo();
    refresh();
}

void ImgxCanvas::setBackColor(const QColor &color)
{
    backColor_ = color;
    update();
}

void ImgxCanvas::paintInto(QPainter &p)
{
    p.fillRect(rect(), backColor_);
    if (!image_->isEmpty()) {
        const double z = zoom();
        const QImage &source = image_->qimage();
        if (z == 1.0) {
            p.drawImage(QPointF(0, 0), source);
        } else {
            // The zoomed picture is kept until the image or the zoom changes, so that a repaint
            // while dragging only copies it.
            const QSize target(std::max(1, int(std::lround(source.width() * z))),
                               std::max(1, int(std::lround(source.height() * z))));
            // A target side below one pixel is raised to one (3 px at zoom 0.1 gives 0, then 1);
            // the cache is rebuilt when the picture's cacheKey changes or the target size does.
            if (zoomedKey_ != source.cacheKey() || zoomed_.size() != target) {
                zoomed_ = source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                zoomedKey_ = source.cacheKey();
            }
            p.drawImage(QPointF(0, 0), zoomed_);
        }
    }
    imaging::PainterContext dc(p);
    emit paint(dc);
    // Replayed last, so the overlay lies above whatever the paint listeners drew.
    overlay_.replay(dc);
}

void ImgxCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintInto(p);
}

QImage ImgxCanvas::renderToImage()
{
    QImage out(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    paintInto(p);
    return out;
}

void ImgxCanvas::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    emit mouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
}

void ImgxCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    emit mouseMove(e->buttons(), e->modifiers(), pos.x(), pos.y());
}

void ImgxCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    emit mouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
}

void ImgxCanvas::mouseDoubleClickEvent(QMouseEvent *) { emit doubleClicked(); }

void ImgxCanvas::keyPressEvent(QKeyEvent *e) { emit keyDown(e->key(), e->modifiers()); }

void ImgxCanvas::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) {
        e->acceptProposedAction();
        emit dragEntered();
    }
}

void ImgxCanvas::dropEvent(QDropEvent *e)
{
    const QMimeData *m = e->mimeData();
    QStringList files;
    for (const QUrl &u : m->urls())
        if (u.isLocalFile())
            files << u.toLocalFile();
    // Local files come first; otherwise the first address as text, otherwise plain text.
    if (!files.isEmpty())
        emit filesDropped(files, e->position().toPoint().x(), e->position().toPoint().y());
    else if (m->hasUrls())
        emit textDropped(m->urls().constFirst().toString());
    else if (m->hasText())
        emit textDropped(m->text());
    e->acceptProposedAction();
}

} // namespace platform
