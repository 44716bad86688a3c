// Where a text's ink lies, measured once for every width percent, and the texts measured last.
#include "platform/imaging/TextDrawingParts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <mutex>

namespace platform::imaging {

using textdetail::fontFor;
using textdetail::kMeasuredPixels;
using textdetail::SizedFont;

namespace {

// Where the glyphs of a line reach, from its baseline's start, in pixels of the font's size. The
// font's bounding boxes come in whole pixels of the size they are measured at, which would not
// scale with the text: they are measured at a large size and scaled down.
class InkMeter {
public:
    explicit InkMeter(const QFont &font) : down_(double(font.pixelSize()) / kMeasuredPixels), large_(largeOf(font)) {}

    QRectF inkOf(const QString &line) const
    {
        const QRectF ink = large_.tightBoundingRect(line);
        return {ink.left() * down_, ink.top() * down_, ink.width() * down_, ink.height() * down_};
    }

private:
    QFont largeOf(const QFont &font) const
    {
        QFont large(font);
        large.setPixelSize(kMeasuredPixels);
        if (font.letterSpacing() != 0)
            large.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() / down_);
        return large;
    }

    double down_;
    QFontMetricsF large_;
};



// The texts measured last, with their fonts: a command measures the text it works on several
// times over (a stretch, its check of the full scale, its drawing), and Qt takes as long for
// each (the advance of a colour emoji is read from its bitmap, decoded anew every time:
// 5000 emoji take 1.3 s to measure).
class MeasuredTexts {
public:
    std::shared_ptr<const TextMeasurement::Measured> of(const QFont &font, const QString &text)
    {
        const QString key = font.toString();
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = texts_.begin(); it != texts_.end(); ++it)
            if (it->font == key && it->text == text) {
                texts_.splice(texts_.begin(), texts_, it);
                return texts_.front().measured;
            }
        auto measured = std::make_shared<TextMeasurement::Measured>(measure(font, text));
        texts_.push_front({key, text, measured});
        if (texts_.size() > kKept)
            texts_.pop_back();
        return measured;
    }

private:
    static TextMeasurement::Measured measure(const QFont &font, const QString &text)
    {
        TextMeasurement::Measured m;
        const QFontMetricsF fm(font);
        m.ascent = fm.ascent();
        m.lineSpacing = fm.lineSpacing();
        m.height = fm.height();
        m.underlinePos = fm.underlinePos();
        m.lineWidth = fm.lineWidth();
        const InkMeter meter(font);
        for (const QString &t : textLines(text)) {
            TextMeasurement::Line line;
            line.empty = t.isEmpty();
            if (!line.empty) {
                line.advance = fm.horizontalAdvance(t);
                line.ink = meter.inkOf(t);
            }
            m.lines.push_back(line);
        }
        return m;
    }

    // The texts of a command and of the canvas zoom it draws at, and of a preview beside them.
    static constexpr size_t kKept = 4;
    struct Entry {
        QString font, text;
        std::shared_ptr<const TextMeasurement::Measured> measured;
    };
    std::list<Entry> texts_;
    std::mutex mutex_;
};

MeasuredTexts &measuredTexts()
{
    static MeasuredTexts texts;
    return texts;
}

} // namespace

TextMeasurement::TextMeasurement(const TextStyle &style, const QString &text, int alignment)
    : alignment_(alignment)
{
    if ((beyond_ = beyondTextBounds(style, text)))
        return;
    const SizedFont sized = fontFor(style);
    k_ = sized.scale;
    spacing_ = style.charSpacing;
    underlined_ = sized.font.underline();
    measured_ = measuredTexts().of(sized.font, text);
}

std::vector<double> TextMeasurement::lineWidths(double widthPercent) const
{
    // The spacing goes between letters, not after the last one.
    const double s = std::max(1.0, widthPercent) / 100.0;
    std::vector<double> widths;
    if (beyond_)
        return widths;
    for (const Line &line : measured_->lines)
        widths.push_back(line.empty ? 0.0 : (line.advance * k_ - spacing_) * s);
    return widths;
}

TextExtent TextMeasurement::at(double widthPercent) const
{
    if (beyond_) {
        TextExtent beyond;
        beyond.size = QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
        return beyond;
    }
    const Measured &m = *measured_;
    const double sx = std::max(1.0, widthPercent) / 100.0 * k_;
    // Each line's width, aligned in the widest line's.
    const std::vector<double> widths = lineWidths(widthPercent);
    const double width = widths.empty() ? 0.0 : *std::max_element(widths.begin(), widths.end());
    const double lineSpacing = m.lineSpacing * k_;
    const double height = m.height * k_ + double(m.lines.size() - 1) * lineSpacing;
    // The layout box and the ink of every line, as the glyphs' outlines reach. Half a pixel
    // more around the ink for the edge pixels of glyphs placed between two pixels.
    QRectF area(0, 0, width, height);
    double baseline = m.ascent * k_;
    for (size_t i = 0; i < m.lines.size(); ++i) {
        const Line &line = m.lines[i];
        const double x = alignment_ == 1 ? (width - widths[i]) / 2.0 : alignment_ == 2 ? width - widths[i] : 0.0;
        if (!line.empty) {
            const QRectF &ink = line.ink;
            if (!ink.isEmpty())
                area |= QRectF(x + ink.left() * sx, baseline + ink.top() * k_, ink.width() * sx, ink.height() * k_)
                            .adjusted(-0.5, -0.5, 0.5, 0.5);
            if (underlined_)
                area |= QRectF(x, baseline + m.underlinePos * k_, widths[i], m.lineWidth * k_);
        }
        baseline += lineSpacing;
    }
    // The picture's size is the area's rounded up once, and the area starts at its top-left
    // corner: a text drawn at another zoom gets a picture of that zoom's size, to a pixel.
    TextExtent e;
    // A size past the int range (a text no picture could hold) stays at the range's end.
    const auto side = [](double v) { return int(std::clamp(std::ceil(v - 1e-9), 0.0, 2147483647.0)); };
    e.size = QSize(side(area.width()), side(area.height()));
    e.origin = QPointF(-area.left(), -area.top());
    e.layoutWidth = width;
    return e;
}

TextExtent textExtent(const TextStyle &style, const QString &text, int alignment)
{
    return TextMeasurement(style, text, alignment).at(style.widthPercent);
}

QSize measureText(const TextStyle &style, const QString &text, int alignment)
{
    return textExtent(style, text, alignment).size;
}
} // namespace platform::imaging
