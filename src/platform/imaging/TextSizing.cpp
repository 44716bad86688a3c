// The size a text is drawn at: points at 96 dpi to pixels, the font at its whole pixel size
// scaled to the exact one, and the lines a text breaks into.
#include "platform/imaging/TextDrawingParts.h"

#include <algorithm>
#include <cmath>

namespace platform::imaging {

namespace textdetail {

SizedFont fontFor(const TextStyle &s)
{
    SizedFont sized;
    QFont &f = sized.font;
    f.setFamily(s.fontName);
    const double pixels = s.pixelSize();
    const int whole = std::max(1, int(std::lround(pixels)));
    f.setPixelSize(whole);
    sized.scale = pixels / whole;
    f.setWeight(s.weight >= 7 ? QFont::Bold : QFont::Normal);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setStrikeOut(s.strikethrough);
    // The spacing is in pixels of the exact size.
    if (s.charSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, s.charSpacing / sized.scale);
    f.setKerning(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(s.antiAlias == 0 ? QFont::NoAntialias : QFont::PreferAntialias);
    return sized;
}

double stretch(const TextStyle &s) { return std::max(1.0, s.widthPercent) / 100.0; }

} // namespace textdetail

double TextStyle::pixelSize() const { return std::max(1.0, TextLength::points(size).inPixels()); }

QStringList textLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

} // namespace platform::imaging
