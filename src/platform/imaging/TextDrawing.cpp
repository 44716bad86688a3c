// A text drawn into a picture from its plan: the outlines the program fills, the glyphs Qt
// draws, the underline and strikeout, in a colour or filled with a picture.
#include "platform/imaging/Colors.h"
#include "platform/imaging/FiltersSupport.h"
#include "platform/imaging/OutlineFill.h"
#include "platform/imaging/TextDrawingParts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace platform::imaging {

using textdetail::fontFor;
using textdetail::PlacedRun;
using textdetail::SizedFont;

namespace {

std::atomic<long> sTextDrawings{0};

// The outlines of a run filled into img with one colour, smooth edged, composited as the
// painter's fill does, a band of rows at a time so that the coverage of a glyph stretched across
// a cover stays a few megabytes. Only anti-aliased texts are filled here: the outlines of a text
// without anti-aliasing go to Qt's painter (drawByQt), whose aliased fill is Qt's to the pixel.
void fillRun(QImage &img, const PlacedRun &run, QRgb color)
{
    if (run.glyphs.empty())
        return;
    const QRect area = run.bounds.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(img.rect());
    if (area.isEmpty())
        return;
    constexpr qint64 kBandCells = 4 << 20;
    const int bandRows = int(std::clamp<qint64>(kBandCells / area.width(), 1, area.height()));
    const QRgb premultiplied = qPremultiply(color);
    for (int top = area.top(); top <= area.bottom(); top += bandRows) {
        const QRect band(area.left(), top, area.width(), std::min(bandRows, area.bottom() + 1 - top));
        OutlineCoverage coverage(band);
        for (const auto &[glyph, origin] : run.glyphs) {
            const QRectF b = glyph->bounds.translated(origin);
            if (b.bottom() < band.top() - 1 || b.top() > band.bottom() + 1)
                continue;
            for (const QPolygonF &outline : glyph->outlines)
                coverage.addOutline(outline.constData(), outline.size(), origin);
        }
        const std::vector<std::uint8_t> cover = coverage.coverage();
        for (int y = 0; y < band.height(); ++y) {
            QRgb *d = reinterpret_cast<QRgb *>(img.scanLine(band.top() + y)) + band.left();
            const std::uint8_t *c = cover.data() + size_t(y) * size_t(band.width());
            for (int x = 0; x < band.width(); ++x) {
                if (c[x] == 0)
                    continue;
                const QRgb source = c[x] == 255 ? premultiplied : detail::byteMul(premultiplied, c[x]);
                d[x] = qAlpha(source) == 255 ? source : source + detail::byteMul(d[x], 255 - qAlpha(source));
            }
        }
    }
}

void setUpPainter(QPainter &p, const TextStyle &style, const SizedFont &sized, const QColor &color)
{
    p.setRenderHint(QPainter::Antialiasing, style.antiAlias != 0);
    p.setRenderHint(QPainter::TextAntialiasing, style.antiAlias != 0);
    p.setFont(sized.font);
    p.setPen(QPen(color, 1));
}

// The underline and strikeout of a line, as the painter draws them under the glyphs' path.
void drawDecorations(QImage &img, const SizedFont &sized, const TextPlan::Data &plan, const QColor &color)
{
    if (plan.decorations.empty())
        return;
    const QFontMetricsF fm(sized.font);
    QPainter p(&img);
    setUpPainter(p, plan.style, sized, color);
    QPen pen(color, fm.lineWidth(), Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const auto &[t, advance] : plan.decorations) {
        p.setTransform(t);
        const double x2 = std::floor(advance);
        if (sized.font.underline()) {
            const double offset = fm.underlinePos();
            double adjusted = std::ceil(offset) + 0.5;
            if (offset <= fm.descent())
                adjusted = std::min(adjusted, fm.descent() - 0.5);
            p.drawLine(QLineF(0, adjusted, x2, adjusted));
        }
        if (sized.font.strikeOut())
            p.drawLine(QLineF(0, -fm.ascent() / 3.0, x2, -fm.ascent() / 3.0));
    }
}

// The glyphs of a run that are not filled here, and the outlines of a text without anti-aliasing:
// drawn by Qt's painter, as Qt draws them (an aliased fill is Qt's, pixel for pixel).
void drawByQt(QImage &img, const SizedFont &sized, const TextPlan::Data &plan, const QColor &color)
{
    QPainter p(&img);
    setUpPainter(p, plan.style, sized, color);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const PlacedRun &run : plan.runs) {
        p.setTransform(run.at);
        if (!run.path.isEmpty()) {
            QPainterPath path = run.path;
            path.setFillRule(Qt::WindingFill);
            p.drawPath(path);
        }
        if (!run.byQt.glyphIndexes().isEmpty()) {
            p.setPen(QPen(color, 1));
            p.drawGlyphRun(QPointF(0, 0), run.byQt);
            p.setPen(Qt::NoPen);
        }
    }
}

// The lines of the text with one colour, at their places in the box.
void drawLines(QImage &img, const TextPlan::Data &plan, const QColor &color)
{
    ++sTextDrawings;
    const TextStyle &style = plan.style;
    const SizedFont sized = fontFor(style);
    if (style.antiAlias != 0)
        for (const PlacedRun &run : plan.runs)
            fillRun(img, run, color.rgba());
    drawByQt(img, sized, plan, color);
    drawDecorations(img, sized, plan, color);
}

} // namespace

long textDrawings() { return sTextDrawings; }

void drawText(QImage &img, const TextStyle &style, const QString &text, const QRect &box, int alignment)
{
    if (!img.isNull() && !beyondTextBounds(style, text))
        drawText(img, style, text, box, alignment, textExtent(style, text, alignment));
}

void drawText(QImage &img, const TextStyle &style, const QString &text, const QRect &box, int alignment,
              const TextExtent &extent)
{
    if (!img.isNull())
        drawText(img, TextPlan(style, text, box, alignment, extent), style.fillImage);
}

void drawText(QImage &img, const TextPlan &text, const QImage &fillImage)
{
    const TextPlan::Data &plan = *text.data_;
    if (img.isNull() || text.tooCostly())
        return;
    if (fillImage.isNull()) {
        drawLines(img, plan, fromColorRef(plan.style.penColor));
        return;
    }
    // Filled text: the glyphs' coverage first, on a layer of its own, then the fill image,
    // stretched over the text's box, kept where the glyphs are, and the layer laid onto the
    // picture. Two blends of the whole layer instead of a textured blend per glyph.
    QImage layer(img.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        throw std::bad_alloc();
    layer.fill(Qt::transparent);
    drawLines(layer, plan, Qt::white);
    {
        const QRect &box = plan.box;
        QPainter p(&layer);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const QSize boxSize = box.size().isValid() ? box.size() : plan.extent.size;
        p.drawImage(QRect(box.topLeft(), boxSize.expandedTo(QSize(1, 1))), fillImage);
        // Glyph parts outside the box keep the fill's nearest colours, as a stretched brush does.
        p.setClipRegion(QRegion(layer.rect()).subtracted(QRect(box.topLeft(), boxSize)));
        QBrush brush(fillImage);
        QTransform bt;
        bt.translate(box.left(), box.top());
        bt.scale(double(std::max(1, boxSize.width())) / fillImage.width(),
                 double(std::max(1, boxSize.height())) / fillImage.height());
        brush.setTransform(bt);
        p.fillRect(layer.rect(), brush);
    }
    QPainter p(&img);
    p.drawImage(0, 0, layer);
}

} // namespace platform::imaging
