/*
 * Turns glyph paths into polygons. flattenCubic halves cubic curves on an explicit stack until
 * they are flat enough. flattenedOutline walks a path's elements into one polygon per subpath and
 * scales the result by sx, sy. GlyphOutlines caches the flattened glyph per font and glyph, and on
 * a miss it adds an estimate of the flattening work to the caller's counter.
 */
#include "platform/imaging/GlyphOutlines.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform::imaging {
namespace {

// A cubic curve from p[0] to p[3] as straight edges, appended to out without its start: halved
// until the control points lie within tolerance of the chord (relative to the chord's length
// over one unit, absolute below), at most nine times, as the painter flattens the curves of a
// path before it fills it.
void flattenCubic(const QPointF (&p)[4], double tolerance, QPolygonF &out)
{
    struct Piece {
        QPointF c[4];
        int levels;
    };
    // Each split swaps one piece for two that are one level lower, so with nine levels top reaches
    // at most 9 and ten slots suffice.
    Piece stack[10];
    stack[0] = {{p[0], p[1], p[2], p[3]}, 9};
    int top = 0;
    while (top >= 0) {
        Piece &b = stack[top];
        const double dx = b.c[3].x() - b.c[0].x(), dy = b.c[3].y() - b.c[0].y();
        double l = std::abs(dx) + std::abs(dy), d;
        if (l > 1.0) {
            // Each cross product is a control point's distance from the chord's line times the
            // chord's length, so comparing against tolerance times the Manhattan length l is
            // roughly a test on distance.
            d = std::abs(dx * (b.c[0].y() - b.c[1].y()) - dy * (b.c[0].x() - b.c[1].x()))
                + std::abs(dx * (b.c[0].y() - b.c[2].y()) - dy * (b.c[0].x() - b.c[2].x()));
        } else {
            d = std::abs(b.c[0].x() - b.c[1].x()) + std::abs(b.c[0].y() - b.c[1].y()) + std::abs(b.c[0].x() - b.c[2].x())
                + std::abs(b.c[0].y() - b.c[2].y());
            l = 1.0;
        }
        // Only the end point is appended, since the start is already in out; a piece at level 0 is
        // appended however bent it still is.
        if (d < tolerance * l || b.levels == 0) {
            out.append(b.c[3]);
            --top;
            continue;
        }
        // The second half goes below the first on the stack.
        const QPointF m01 = (b.c[0] + b.c[1]) / 2, m12 = (b.c[1] + b.c[2]) / 2, m23 = (b.c[2] + b.c[3]) / 2;
        const QPointF m012 = (m01 + m12) / 2, m123 = (m12 + m23) / 2, mid = (m012 + m123) / 2;
        const int levels = b.levels - 1;
        const Piece first{{b.c[0], m01, m012, mid}, levels};
        const Piece second{{mid, m123, m23, b.c[3]}, levels};
        // The second half goes below the first so that the first is popped next and the points
        // come out in order along the curve.
        stack[top] = second;
        stack[top + 1] = first;
        ++top;
    }
}

} // namespace

std::vector<QPolygonF> flattenedOutline(const QPainterPath &path, double sx, double sy)
{
    std::vector<QPolygonF> outlines;
    // Tolerance in path units: a quarter of an output unit divided by the larger scale, e.g. sx =
    // 2 gives 0.125; the 1e-9 floor keeps a zero scale from dividing by zero.
    const double tolerance = 0.25 / std::max({std::abs(sx), std::abs(sy), 1e-9});
    QPolygonF current;
    const auto close = [&] {
        // A subpath of a lone point is dropped; current is cleared because a moved-from polygon
        // has no set contents.
        if (current.size() > 1)
            outlines.push_back(std::move(current));
        current.clear();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            close();
            current.append(QPointF(e.x, e.y));
        } else if (e.isLineTo()) {
            current.append(QPointF(e.x, e.y));
        } else if (e.isCurveTo() && i + 2 < path.elementCount() && !current.isEmpty()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            const QPointF points[4] = {current.last(), QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y)};
            flattenCubic(points, tolerance, current);
            i += 2;
        }
    }
    close();
    // Scaling comes after flattening, because the tolerance was already divided by the scale.
    for (QPolygonF &outline : outlines)
        for (QPointF &p : outline)
            p = QPointF(p.x() * sx, p.y() * sy);
    return outlines;
}

const FlatGlyph &GlyphOutlines::of(const QRawFont &font, quint32 glyph, double &work)
{
    auto it = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto &f) { return f.first == font; });
    if (it == fonts_.end()) {
        fonts_.emplace_back(font, std::unordered_map<quint32, FlatGlyph>());
        it = std::prev(fonts_.end());
    }
    auto &glyphs = it->second;
    if (const auto g = glyphs.find(glyph); g != glyphs.end())
        return g->second;
    FlatGlyph flat;
    const QPainterPath path = font.pathForGlyph(glyph);
    flat.outlines = flattenedOutline(path, sx_, sy_);
    if (keepPaths_)
        flat.path = path;
    for (const QPolygonF &outline : flat.outlines) {
        flat.bounds |= outline.boundingRect();
        // A glyph's work is the Manhattan length of each edge plus one per edge; e.g. (0,0) to
        // (3,4) adds 8.
        for (qsizetype i = 1; i < outline.size(); ++i)
            flat.work += std::abs(outline[i].x() - outline[i - 1].x()) + std::abs(outline[i].y() - outline[i - 1].y()) + 1;
        // The caller's work grows only on a miss, by kFlattenedPointWork for each output point and
        // for each path element.
        work += outline.size() * kFlattenedPointWork;
    }
    work += path.elementCount() * kFlattenedPointWork;
    return glyphs.emplace(glyph, std::move(flat)).first->second;
}

} // namespace platform::imaging
