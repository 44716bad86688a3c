#pragma once
// The outlines of a font's glyphs as the program fills them: flattened into polygons at the
// drawing's scale, each glyph made once a text and kept with what making it cost.
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QRectF>

#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::imaging {

// What making a glyph's outlines costs, in units of the outline fill's work, for each element of
// its path and each point of its polygons (the path from the font, its curves halved, the points
// kept): a text of thousands of different glyphs stretched wide (ideographs, say) is made of
// millions of points before one is filled. bench/bench_texts.cpp holds it to the time it stands for.
inline constexpr double kFlattenedPointWork = 3;

// The outlines of a glyph at the drawing's scale.
struct FlatGlyph {
    std::vector<QPolygonF> outlines;
    QPainterPath path;    // in the font's pixels, for a fill without anti-aliasing
    QRectF bounds;        // of the outlines, from the glyph's origin
    double work = 0;      // the cells its edges cross, and its points
};

class GlyphOutlines {
public:
    // sx and sy scale the font's pixels to the picture's; keepPaths keeps each glyph's path for
    // a fill without anti-aliasing, which Qt's painter makes.
    GlyphOutlines(double sx, double sy, bool keepPaths) : sx_(sx), sy_(sy), keepPaths_(keepPaths) {}

    // The glyph's outlines, made the first time it is asked for: then what making them costs
    // is added to work.
    const FlatGlyph &of(const QRawFont &font, quint32 glyph, double &work);

private:
    double sx_, sy_;
    bool keepPaths_;
    std::list<std::pair<QRawFont, std::unordered_map<quint32, FlatGlyph>>> fonts_;
};

// A glyph's outline as closed polygons in the picture's pixels: flattened where the painter
// flattens it, in the font's pixels with a tolerance of a quarter pixel of the larger scale,
// then scaled.
std::vector<QPolygonF> flattenedOutline(const QPainterPath &path, double sx, double sy);

} // namespace platform::imaging
