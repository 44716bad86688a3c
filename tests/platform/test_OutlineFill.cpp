// The program's own fill of glyph outlines: each pixel covered by the share of it inside the
// outlines, by the non-zero rule, with edges left of the area still counting.
#include "platform/imaging/OutlineFill.h"

#include <gtest/gtest.h>

#include <QPolygonF>

#include <algorithm>
#include <vector>

namespace {

QPolygonF rect(double x0, double y0, double x1, double y1, bool clockwise = true)
{
    QPolygonF p{QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)};
    if (!clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

} // namespace

TEST(OutlineFill, EachPixelIsCoveredByItsShareInsideTheOutlines)
{
    const struct {
        const char *what;
        QRect area;
        std::vector<QPolygonF> outlines;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"whole pixels", QRect(0, 0, 4, 1), {rect(1, 0, 3, 1)}, {0, 255, 255, 0}},
        {"half pixels at both ends", QRect(0, 0, 4, 1), {rect(0.5, 0, 2.5, 1)}, {128, 255, 128, 0}},
        {"a quarter of a pixel", QRect(0, 0, 2, 2), {rect(0.5, 0.5, 1, 1)}, {64, 0, 0, 0}},
        {"a triangle halving a pixel", QRect(0, 0, 1, 1), {QPolygonF{QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)}}, {128}},
        {"overlapping outlines add up to full", QRect(0, 0, 2, 1), {rect(0, 0, 2, 1), rect(0, 0, 1, 1)}, {255, 255}},
        {"an outline the other way round makes a hole", QRect(0, 0, 3, 1), {rect(0, 0, 3, 1), rect(1, 0, 2, 1, false)},
         {255, 0, 255}},
        {"an outline begun left of the area", QRect(10, 0, 3, 1), {rect(2, 0, 11.5, 1)}, {255, 128, 0}},
        {"an area moved down", QRect(0, 5, 2, 2), {rect(0, 6, 2, 8)}, {0, 0, 255, 255}},
    };
    for (const auto &c : cases) {
        platform::imaging::OutlineCoverage coverage(c.area);
        for (const QPolygonF &outline : c.outlines)
            coverage.addOutline(outline.constData(), outline.size(), QPointF(0, 0));
        EXPECT_EQ(coverage.coverage(), c.expected) << c.what;
    }
    // The offset moves the outline, as a glyph's origin does.
    platform::imaging::OutlineCoverage moved(QRect(0, 0, 3, 1));
    const QPolygonF square = rect(0, 0, 1, 1);
    moved.addOutline(square.constData(), square.size(), QPointF(2, 0));
    EXPECT_EQ(moved.coverage(), (std::vector<std::uint8_t>{0, 0, 255}));
}
