#pragma once
// The picture formats the loader reads: one row each, naming the library that decodes it, the
// library's name for it and what the library reads besides the picture's bytes. The picture
// reader's helper prepares a decoder before it shuts itself in and calls it after: both take
// the row from here, so that what is prepared is what decodes.
#include <QString>

#include <span>

namespace platform::codecs {

enum class Format { Unknown, Jpeg, Png, Gif, Bmp, Tiff, Psd, Pcx, Tga, Wbmp, Wmf, Emf };

// The library that decodes a format.
enum class Decoder {
    None,     // no library reads it
    Qt,       // Qt's image readers
    Magick,   // ImageMagick (PSD, PCX, TGA, WMF), a module loaded on first use
    Metafile, // libemf2svg and QtSvg (EMF), which draw texts with a GUI application's fonts
};

// What a decoder reads besides the picture's bytes.
enum class Reads {
    Picture,      // nothing
    PictureFonts, // the system's fonts, for texts in the picture
};

struct PictureFormat {
    Format format = Format::Unknown;
    Decoder decoder = Decoder::None;
    const char *name = nullptr; // the decoder's name for the format
    Reads reads = Reads::Picture;
    const char *extensions = ""; // the file name endings, lower case, separated by spaces
    bool hasSignature = false;   // every file of the format begins with its signature
};

// Every format the loader reads, in the order of Format.
std::span<const PictureFormat> pictureFormats();
// The row of a format; the row of Unknown decodes nothing.
const PictureFormat &pictureFormat(Format format);

// The format of an extension, with or without a leading dot, in any case.
Format formatForExtension(QString ext);

} // namespace platform::codecs
