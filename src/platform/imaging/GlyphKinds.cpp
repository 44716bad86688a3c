/*
 * Sorts glyphs into kinds from a font's raw tables. colourLayerGlyphs reads the base glyph ids out
 * of a COLR table using big-endian reads that check bounds, and FontGlyphKinds::fromTables decides
 * once per font whether its glyphs are colour bitmaps or outlines. GlyphKinds keeps one
 * FontGlyphKinds per QRawFont, found by a linear search on equality, and answers each glyph from
 * it.
 */
#include "platform/imaging/GlyphKinds.h"

#include <QtEndian>

#include <algorithm>

namespace platform::imaging {
namespace {

// Gives 0 when the two bytes would run past the end, so a cut-off table reads as zeros and never
// out of range.
quint32 at16(const QByteArray &t, qsizetype offset)
{
    return offset + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + offset) : 0;
}

quint32 at32(const QByteArray &t, qsizetype offset)
{
    return offset + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + offset) : 0;
}

} // namespace

std::unordered_set<quint32> colourLayerGlyphs(const QByteArray &colr)
{
    std::unordered_set<quint32> glyphs;
    // Shorter than the 14-byte version-0 header, the table gives no glyphs.
    if (colr.size() < 14)
        return glyphs;
    // Base glyph count at offset 2 and the offset of its 6-byte records at 4, each record starting
    // with its glyph id. The loop stops at the count or at the first record that would end past
    // the table, e.g. records = 14 needs 20 bytes for record 0.
    const quint32 bases = at16(colr, 2), records = at32(colr, 4);
    for (quint32 i = 0; i < bases && records + 6 * qsizetype(i) + 6 <= colr.size(); ++i)
        glyphs.insert(at16(colr, records + 6 * qsizetype(i)));
    // Version 1 adds an offset at 14 to a list that holds a 4-byte count and then 6-byte records;
    // an offset of 0 means there is no list.
    if (at16(colr, 0) >= 1 && colr.size() >= 18) {
        const qsizetype list = at32(colr, 14);
        const quint32 paints = list != 0 ? at32(colr, list) : 0;
        for (quint32 i = 0; i < paints && list + 4 + 6 * qsizetype(i) + 6 <= colr.size(); ++i)
            glyphs.insert(at16(colr, list + 4 + 6 * qsizetype(i)));
    }
    return glyphs;
}

FontGlyphKinds FontGlyphKinds::fromTables(const std::function<QByteArray(const char *tag)> &table)
{
    FontGlyphKinds f;
    // TrueType outlines come with their index, PostScript ones in a table of their own. A font
    // with colour bitmaps is drawn by Qt whole, as Qt's engine loads such a font's glyphs in colour.
    f.colourBitmaps = !table("CBLC").isEmpty() || !table("sbix").isEmpty();
    f.outlines = !f.colourBitmaps && (!table("loca").isEmpty() || !table("CFF ").isEmpty() || !table("CFF2").isEmpty());
    // COLR is read only for fonts with outlines, since of never looks at coloured otherwise.
    if (f.outlines)
        f.coloured = colourLayerGlyphs(table("COLR"));
    return f;
}

GlyphKind FontGlyphKinds::of(quint32 glyph) const
{
    if (colourBitmaps)
        return GlyphKind::ColourBitmap;
    return outlines && !coloured.contains(glyph) ? GlyphKind::Outline : GlyphKind::OtherByQt;
}

GlyphKind GlyphKinds::of(const QRawFont &font, quint32 glyph)
{
    auto known = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto &f) { return f.first == font; });
    if (known == fonts_.end()) {
        // A font's tables are read only the first time it is seen.
        fonts_.emplace_back(font, FontGlyphKinds::fromTables([&](const char *tag) { return font.fontTable(tag); }));
        known = std::prev(fonts_.end());
    }
    return known->second.of(glyph);
}

} // namespace platform::imaging
