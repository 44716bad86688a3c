// The bounds of a text's characters, found in one pass over them without shaping any.
#include "platform/imaging/TextDrawingParts.h"

#include <cmath>

namespace platform::imaging {

// The bounds of a text's shaping. Laying out an ordinary character costs about the same at any
// size and number of lines; characters of many scripts mixed, nearly every one a run of its own
// with a font looked up for it, cost some thirty times as much, and a run of combining marks
// costs the more a mark the longer it is, while none of it shows in the text's size. A run of
// one script therefore counts as kCharactersPerScriptRun characters more, and the bounds keep
// the costliest text within them to a few seconds of OK in the text editor
// (bench/bench_texteditor.cpp holds them to the times they stand for).
// Positions in a line are fixed-point numbers of 26.6 bits in the font's pixels: beyond
// 2^25 pixels they wrap around. The ink is measured at kMeasuredPixels, where the spacing of a
// small font is many times larger; a line whose spacing alone reaches half the range there is
// beyond the bounds.
TextBound textBoundMet(const TextStyle &style, const QString &text)
{
    if (text.size() > kMaxTextCharacters)
        return TextBound::Characters;
    // What the text costs to shape, in characters: each of them, and each change to another
    // script as kCharactersPerScriptRun more (blanks, digits and punctuation belong to any).
    qsizetype cost = text.size();
    QChar::Script runScript = QChar::Script_Unknown;
    const double pixels = style.pixelSize();
    const double measuredSpacing =
        std::abs(double(style.charSpacing)) * std::max(double(textdetail::kMeasuredPixels), pixels) / pixels;
    constexpr double kMaxPosition = 16777216.0; // 2^24 pixels
    qsizetype lineStart = 0;
    int marks = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
            if (double(i - lineStart) * measuredSpacing > kMaxPosition)
                return TextBound::Spacing;
            lineStart = i + 1;
            marks = 0;
            continue;
        }
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (const QChar::Script script = QChar::script(c);
            script > QChar::Script_Common && script != runScript) {
            if (runScript != QChar::Script_Unknown && (cost += kCharactersPerScriptRun) > kMaxTextCharacters)
                return TextBound::Characters;
            runScript = script;
        }
        if (!QChar::isMark(c))
            marks = 0;
        else if (++marks > kMaxCombiningMarks)
            return TextBound::Marks;
    }
    return TextBound::None;
}

bool beyondTextBounds(const TextStyle &style, const QString &text) { return textBoundMet(style, text) != TextBound::None; }

} // namespace platform::imaging
