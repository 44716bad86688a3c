/*
 * Keeps one constant row per picture format and answers three lookups from it: the rows a caller
 * may decode, the row of a given Format, and the Format an extension names. Rows sit at the index
 * of their enum value, which a compile-time check enforces, so a lookup by format is a plain array
 * access. The extension map is built once from the same rows, so it always agrees with the table.
 */
#include "platform/imaging/codecs/PictureFormat.h"

#include <QHash>

#include <array>

namespace platform::codecs {

namespace {

// One row a format, in the order of Format. Text in a WMF or an EMF is drawn with the system's
// fonts; PCX, TGA, WBMP and the metafiles may be named by their extension alone.
constexpr std::array kFormats{
    PictureFormat{Format::Unknown, Decoder::None, nullptr, Reads::Picture, "", false},
    PictureFormat{Format::Jpeg, Decoder::Qt, "jpeg", Reads::Picture, "jpg jpeg", true},
    PictureFormat{Format::Png, Decoder::Qt, "png", Reads::Picture, "png", true},
    PictureFormat{Format::Gif, Decoder::Qt, "gif", Reads::Picture, "gif", true},
    PictureFormat{Format::Bmp, Decoder::Qt, "bmp", Reads::Picture, "bmp", true},
    PictureFormat{Format::Tiff, Decoder::Qt, "tiff", Reads::Picture, "tif tiff", true},
    PictureFormat{Format::Psd, Decoder::Magick, "PSD", Reads::Picture, "psd", true},
    PictureFormat{Format::Pcx, Decoder::Magick, "PCX", Reads::Picture, "pcx", false},
    PictureFormat{Format::Tga, Decoder::Magick, "TGA", Reads::Picture, "tga", false},
    PictureFormat{Format::Wbmp, Decoder::Qt, "wbmp", Reads::Picture, "wbmp", false},
    PictureFormat{Format::Wmf, Decoder::Magick, "WMF", Reads::PictureFonts, "wmf", false},
    PictureFormat{Format::Emf, Decoder::Metafile, "EMF", Reads::PictureFonts, "emf", false},
};

// Walks every row and checks that row i holds the format whose enum value is i; pictureFormat
// indexes the table on that rule instead of searching it.
constexpr bool inFormatOrder()
{
    for (size_t i = 0; i < kFormats.size(); ++i)
        if (size_t(kFormats[i].format) != i)
            return false;
    return true;
}
static_assert(inFormatOrder(), "a format's row is found by its number");

} // namespace

// Row 0 is the Unknown row with no decoder, so it is left out of the list callers iterate.
std::span<const PictureFormat> pictureFormats() { return std::span(kFormats).subspan(1); }

const PictureFormat &pictureFormat(Format format)
{
    const auto i = size_t(format);
    // A value outside the table, such as a Format cast from 40, gets the Unknown row instead of a
    // read past the end.
    return i < kFormats.size() ? kFormats[i] : kFormats[0];
}

Format formatForExtension(QString ext)
{
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    ext = ext.toLower();
    // Built on first use as a function-local static, which C++ initialises once even across
    // threads; "tif tiff" splits into two entries that both map to Tiff, and an extension found
    // nowhere gives Unknown.
    static const QHash<QString, Format> known = [] {
        QHash<QString, Format> byExtension;
        for (const PictureFormat &f : pictureFormats())
            for (const QString &e : QString::fromLatin1(f.extensions).split(u' ', Qt::SkipEmptyParts))
                byExtension.insert(e, f.format);
        return byExtension;
    }();
    return known.value(ext, Format::Unknown);
}

} // namespace platform::codecs
