#pragma once
// What kind each glyph of a font is, read from the font's own tables: an outline the program may
// fill, or a glyph Qt draws itself (a colour bitmap, colour layers, a bitmap strike).
//
// Read from the tables, never by asking Qt for a glyph's outline: for a font without outlines
// (colour emoji, bitmap strikes) that request leaves Qt's font engine at another size, and the
// font's texts measure narrower from then on, in the whole program.
#include <QByteArray>
#include <QRawFont>

#include <functional>
#include <list>
#include <unordered_set>
#include <utility>

namespace platform::imaging {

enum class GlyphKind {
    Outline,      // an outline that is the glyph's whole drawing
    ColourBitmap, // a glyph of a font with colour bitmaps
    OtherByQt,    // colour layers, a glyph of a font without outlines
};

// What one font's tables say of its glyphs.
struct FontGlyphKinds {
    bool outlines = false;
    bool colourBitmaps = false;
    std::unordered_set<quint32> coloured; // glyphs drawn in colour layers

    // From the font's tables, each asked for by its tag ("loca", "COLR", ...); a table the font
    // does not have is empty.
    static FontGlyphKinds fromTables(const std::function<QByteArray(const char *tag)> &table);
    GlyphKind of(quint32 glyph) const;
};

// The base glyphs of a colour table ("COLR"): of its layer records (version 0) and of its paints
// (version 1). Whatever the bytes, only what lies inside them is read.
std::unordered_set<quint32> colourLayerGlyphs(const QByteArray &colr);

// The kinds of the glyphs of the fonts a text is drawn with, each font's tables read once.
class GlyphKinds {
public:
    GlyphKind of(const QRawFont &font, quint32 glyph);

private:
    std::list<std::pair<QRawFont, FontGlyphKinds>> fonts_;
};

} // namespace platform::imaging
