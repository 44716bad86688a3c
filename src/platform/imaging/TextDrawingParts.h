#pragma once
// What the files of text drawing share and nothing else includes: the font a style is drawn
// with, and the plan of a text laid out for drawing (see TextPlan.cpp).
#include "platform/imaging/GlyphOutlines.h"
#include "platform/imaging/TextDrawing.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainterPath>
#include <QTransform>

#include <utility>
#include <vector>

namespace platform::imaging::textdetail {

// A font comes in whole pixel sizes. The text is laid out and drawn with the font at the
// nearest whole size, scaled to the exact size, and without hinting: a text keeps its shape
// and its proportions at every size and zoom.
struct SizedFont {
    QFont font;
    double scale = 1; // the exact size over the font's whole pixel size
};
SizedFont fontFor(const TextStyle &s);
// The horizontal stretch of the glyphs, 1 for 100 %.
double stretch(const TextStyle &s);

// The size the ink is measured at (see TextMeasurement.cpp): a font's bounding boxes come in
// whole pixels of the size they are measured at, which would not scale with the text.
inline constexpr int kMeasuredPixels = 2048;

// A run of glyphs of one font of a line, placed in the picture: its outlines to be filled at
// once (where they overlap their coverage adds up, as in one path of the painter), and the
// glyphs Qt draws.
struct PlacedRun {
    std::vector<std::pair<const FlatGlyph *, QPointF>> glyphs;
    QRectF bounds;
    QPainterPath path;   // the outlines from the line's top, for a fill without anti-aliasing
    QGlyphRun byQt;      // the glyphs Qt draws, from the line's top
    QTransform at;       // from the line's top into the picture
};

} // namespace platform::imaging::textdetail

namespace platform::imaging {

// The text and where it goes, what is to be drawn: each line's runs, and the lines whose
// underline or strikeout the painter draws, and what drawing it costs, in cells its edges cross
// and pixels its runs cover.
struct TextPlan::Data {
    Data(const TextStyle &style, const QString &text, const QRect &box, int alignment, const TextExtent &extent);

    TextStyle style; // without its fill image
    QString text;
    QRect box;
    int alignment;
    TextExtent extent;
    GlyphOutlines outlines;
    std::vector<textdetail::PlacedRun> runs;
    std::vector<std::pair<QTransform, double>> decorations; // a line's transform and advance
    double work = 0;
};

} // namespace platform::imaging
