// A text laid out for drawing, each glyph given the path that draws it, and what drawing it
// takes, counted before any picture is made.
#include "platform/imaging/GlyphKinds.h"
#include "platform/imaging/TextDrawingParts.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace platform::imaging {

using textdetail::fontFor;
using textdetail::PlacedRun;
using textdetail::SizedFont;
using textdetail::stretch;

namespace {

// Qt draws a glyph from its glyph cache while its em square, as the painter scales it, is at
// most 64 pixels square, and larger ones as paths. It decides by the area: a glyph 3 pixels high
// and a thousand wide passes, FreeType fails to render it ("render glyph failed") and Qt copies
// from a bad buffer. Here each axis counts. Larger outlines are filled here (Qt's rasteriser gets
// slower with the square of a glyph's width, see OutlineFill.h); glyphs without an outline
// (colour bitmaps, colour layers, bitmap strikes) Qt draws at every size, scaled, and so they
// are left to it.
constexpr double kCachedGlyphPixels = 64;

bool inQtCache(double emPixels, double sx, double sy)
{
    return emPixels * std::abs(sx) <= kCachedGlyphPixels && emPixels * std::abs(sy) <= kCachedGlyphPixels;
}

// What a glyph Qt draws costs, in units of the outline fill's work, per pixel of the glyph's box
// (a colour glyph's bitmap is up to a quarter wider and higher than its em square): Qt makes its
// picture once (renders the outline, or scales the bitmap) and blends it wherever it stands. A
// colour bitmap is decoded for its picture and, since Qt does not keep its advance, again for
// every layout of the text, and a drawing lays the text out up to three times.
// bench/bench_texts.cpp holds them to the times they stand for.
constexpr double kQtGlyphBox = 1.25;
constexpr double kQtMadePixelWork = 1.0;
constexpr double kQtBlendedPixelWork = 0.2;
constexpr double kColourBitmapMadeWork = 33000;
constexpr double kColourBitmapLayoutWork = 3 * 7300;

double qtGlyphPixels(double emPixels, double sx, double sy)
{
    return (emPixels * std::abs(sx) * kQtGlyphBox + 2) * (emPixels * std::abs(sy) * kQtGlyphBox + 2);
}

GlyphOutlines outlinesFor(const TextStyle &style)
{
    const SizedFont sized = fontFor(style);
    return GlyphOutlines(stretch(style) * sized.scale, sized.scale, style.antiAlias == 0);
}

} // namespace

TextPlan::Data::Data(const TextStyle &style, const QString &text, const QRect &box, int alignment,
                     const TextExtent &extent)
    : style(style), text(text), box(box), alignment(alignment), extent(extent),
      outlines(outlinesFor(style))
{
    this->style.fillImage = QImage();
}

namespace {

// Where each line of the text starts, as the painter draws it: the transform that takes the
// line's glyphs, at the font's whole pixel size from the baseline's start, into the picture.
// Goes on while line() returns true.
template <class Line>
void forEachLine(const TextStyle &style, const SizedFont &sized, const QString &text, const QRect &box, int alignment,
                 const TextExtent &e, Line &&line)
{
    const QFontMetricsF fm(sized.font);
    const double k = sized.scale;
    const double sx = stretch(style);
    const std::vector<double> widths = TextMeasurement(style, text, alignment).lineWidths(style.widthPercent);
    // The layout box inside the area; a box wider or narrower than measured aligns the lines
    // in its own width less the ink's margins.
    const double left = box.left() + e.origin.x();
    const double width = box.width() - (e.size.width() - e.layoutWidth);
    double y = box.top() + e.origin.y() + fm.ascent() * k;
    const QStringList lines = textLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        const double lw = size_t(i) < widths.size() ? widths[size_t(i)] : 0.0;
        double x = left;
        if (alignment == 1)
            x += (width - lw) / 2.0;
        else if (alignment == 2)
            x += width - lw;
        // The glyphs are stretched, and brought to the exact size, by scaling the painter.
        QTransform t;
        t.translate(x, y);
        t.scale(sx * k, k);
        if (!line(l, t))
            return;
        y += fm.lineSpacing() * k;
    }
}

// Lays the text out and counts its work, line by line until the work passes kMaxOutlineWork.
void planGlyphs(TextPlan::Data &plan)
{
    const TextStyle &style = plan.style;
    const SizedFont sized = fontFor(style);
    GlyphKinds kinds;
    const bool decorated = sized.font.underline() || sized.font.strikeOut();
    const double sx = stretch(style) * sized.scale, sy = sized.scale;
    const bool aliased = style.antiAlias == 0;
    // The glyphs Qt draws make their pictures once a font.
    std::vector<std::pair<QRawFont, std::unordered_set<quint32>>> madeByQt;
    forEachLine(style, sized, plan.text, plan.box, plan.alignment, plan.extent, [&](const QString &l, const QTransform &t) {
        if (l.isEmpty())
            return true;
        QTextLayout layout(l, sized.font);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return true;
        if (decorated)
            plan.decorations.emplace_back(t, line.naturalTextWidth());
        // The glyph runs place the glyphs from the line's top.
        const QTransform at = QTransform::fromTranslate(0, -line.ascent()) * t;
        for (const QGlyphRun &run : line.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const bool cached = inQtCache(font.pixelSize(), sx, sy);
            auto made = std::find_if(madeByQt.begin(), madeByQt.end(), [&](const auto &m) { return m.first == font; });
            PlacedRun placed;
            placed.at = at;
            QList<quint32> qtIndexes;
            QList<QPointF> qtPositions;
            for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                const GlyphKind kind = kinds.of(font, indexes[i]);
                if (cached || kind != GlyphKind::Outline) {
                    qtIndexes.append(indexes[i]);
                    qtPositions.append(positions[i]);
                    const bool colour = kind == GlyphKind::ColourBitmap;
                    const double pixels = qtGlyphPixels(font.pixelSize(), sx, sy);
                    plan.work += pixels * kQtBlendedPixelWork + (colour ? kColourBitmapLayoutWork : 0);
                    if (made == madeByQt.end())
                        made = madeByQt.insert(madeByQt.end(), {font, {}});
                    if (made->second.insert(indexes[i]).second)
                        plan.work += pixels * kQtMadePixelWork + (colour ? kColourBitmapMadeWork : 0);
                    continue;
                }
                const FlatGlyph &g = plan.outlines.of(font, indexes[i], plan.work);
                if (g.outlines.empty())
                    continue;
                const QPointF origin = at.map(positions[i]);
                placed.glyphs.emplace_back(&g, origin);
                placed.bounds |= g.bounds.translated(origin);
                plan.work += g.work;
                if (aliased)
                    placed.path.addPath(g.path.translated(positions[i]));
            }
            if (!qtIndexes.isEmpty()) {
                placed.byQt.setRawFont(font);
                placed.byQt.setGlyphIndexes(qtIndexes);
                placed.byQt.setPositions(qtPositions);
            }
            if (placed.glyphs.empty() && qtIndexes.isEmpty())
                continue;
            plan.work += placed.bounds.width() * placed.bounds.height();
            plan.runs.push_back(std::move(placed));
        }
        return plan.work <= kMaxOutlineWork;
    });
}

} // namespace

TextPlan::TextPlan(const TextStyle &style, const QString &text, const QRect &box, int alignment,
                   const TextExtent &extent)
{
    auto plan = std::make_shared<Data>(style, text, box, alignment, extent);
    if (beyondTextBounds(style, text))
        plan->work = std::numeric_limits<double>::infinity();
    else
        planGlyphs(*plan);
    data_ = std::move(plan);
}

double TextPlan::work() const { return data_->work; }

double drawingWork(const TextStyle &style, const QString &text, int alignment)
{
    if (beyondTextBounds(style, text))
        return std::numeric_limits<double>::infinity();
    const TextExtent e = textExtent(style, text, alignment);
    return TextPlan(style, text, QRect(QPoint(0, 0), e.size), alignment, e).work();
}
} // namespace platform::imaging
