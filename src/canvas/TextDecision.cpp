#include "canvas/TextDecision.h"

#include "platform/imaging/ImageCodecs.h"

namespace imaging = platform::imaging;

namespace {

std::optional<TextRefusal> characterRefusal(imaging::TextBound bound)
{
    switch (bound) {
    case imaging::TextBound::Characters: return TextRefusal::Characters;
    case imaging::TextBound::Marks: return TextRefusal::Marks;
    case imaging::TextBound::Spacing: return TextRefusal::Spacing;
    case imaging::TextBound::None: break;
    }
    return std::nullopt;
}

} // namespace

TextDecision decideText(const TextQuestion &q)
{
    TextDecision d;
    if ((d.refusal = characterRefusal(imaging::textBoundMet(q.style, q.text))))
        return d;
    // A text far too large is known from its lines, any other from its measured extent, which
    // holds all of the ink: it reaches past the layout box where italic, descenders or tight
    // spacing do.
    const int side = platform::kMaxImageSide;
    if (imaging::layoutExceeds(q.style, q.text, side, side)) {
        d.refusal = TextRefusal::Picture;
        return d;
    }
    d.extent = imaging::textExtent(q.style, q.text, q.alignment);
    if (!platform::withinPictureLimits(d.extent.size) || (q.picturesFit && !q.picturesFit(d.extent.size))) {
        d.refusal = TextRefusal::Picture;
        return d;
    }
    if (!q.placedAt)
        return d;
    const QRect box(q.placedAt(d.extent.size), d.extent.size);
    d.plan.emplace(q.style, q.text, box, q.alignment, d.extent);
    if (d.plan->tooCostly()) {
        d.plan.reset();
        d.refusal = TextRefusal::Work;
    }
    return d;
}
