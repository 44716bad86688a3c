// Whether a text's layout box is certainly larger than a picture can be, found from its lines
// without laying it out whole.
#include "platform/imaging/TextDrawingParts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace platform::imaging {

using textdetail::fontFor;
using textdetail::SizedFont;
using textdetail::stretch;

bool layoutExceeds(const TextStyle &style, const QString &text, double maxWidth, double maxHeight)
{
    if (beyondTextBounds(style, text))
        return true;
    const SizedFont sized = fontFor(style);
    const QFontMetricsF fm(sized.font);
    const double k = sized.scale;
    // Lines break at CR LF, a lone CR or a lone LF, as textLines() splits them.
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++lines;
    }
    if (fm.height() * k + double(lines - 1) * fm.lineSpacing() * k > maxHeight)
        return true;
    // A line's advance is the sum of its pieces' within a few pixels a piece (kerning and
    // shaping across the cuts); only a sum past that margin counts.
    constexpr qsizetype kPiece = 512;
    const double sx = stretch(style) * k;
    const double margin = (style.pixelSize() + std::abs(style.charSpacing)) * stretch(style);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        double advance = 0, allowance = 0;
        for (qsizetype at = start; end - start > kPiece && at < end;) {
            qsizetype to = std::min(end, at + kPiece);
            if (to < end && text[to - 1].isHighSurrogate())
                ++to;
            advance += fm.horizontalAdvance(text.mid(at, to - at)) * sx;
            allowance += margin;
            if (advance - allowance > maxWidth)
                return true;
            at = to;
        }
        start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
    return false;
}

} // namespace platform::imaging
