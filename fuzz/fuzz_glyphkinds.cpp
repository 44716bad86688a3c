// A font's colour table ("COLR") and which of a font's tables are there, as a font file may
// hold them: the reader of the tables stays inside the bytes, names only 16-bit glyphs, and a
// font's glyphs are each of the one kind its tables say.
#include "platform/imaging/GlyphKinds.h"

#include <cstddef>
#include <cstdint>

using platform::imaging::FontGlyphKinds;
using platform::imaging::GlyphKind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says which tables of outlines and colour bitmaps the font has; the rest is
    // its colour table.
    const uint8_t present = data[0];
    const QByteArray colr(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto glyphs = platform::imaging::colourLayerGlyphs(colr);
    for (const quint32 g : glyphs)
        if (g > 0xFFFF)
            __builtin_trap();
    // Each base glyph is read from a record of 6 bytes inside the table, of its layer records
    // or of its paints.
    if (glyphs.size() > 2 * (size_t(colr.size()) / 6))
        __builtin_trap();
    const char *const tags[] = {"CBLC", "sbix", "loca", "CFF ", "CFF2"};
    const FontGlyphKinds kinds = FontGlyphKinds::fromTables([&](const char *tag) {
        if (qstrcmp(tag, "COLR") == 0)
            return colr;
        for (int i = 0; i < 5; ++i)
            if (qstrcmp(tag, tags[i]) == 0 && (present & (1u << i)))
                return QByteArray("table");
        return QByteArray();
    });
    const bool bitmaps = (present & 3) != 0, outlines = !bitmaps && (present & 28) != 0;
    for (const quint32 g : {0u, 1u, 0xFFFFu, 0x10000u}) {
        const GlyphKind kind = kinds.of(g);
        const GlyphKind expected = bitmaps                        ? GlyphKind::ColourBitmap
                                   : outlines && !glyphs.contains(g) ? GlyphKind::Outline
                                                                     : GlyphKind::OtherByQt;
        if (kind != expected)
            __builtin_trap();
    }
    return 0;
}
