#pragma once
// Whether a text can be drawn at a size, decided in one place for all that draw one: the
// canvas's text objects, their check at full scale, and the text editor's preview. The
// bounds are checked from the cheapest on: the characters (one pass, no shaping), the lines
// (read once, only until they pass the picture's side), the measured extent against the
// pictures the caller makes of it, and last the glyphs' work, counted before any picture is
// made, so that a text too costly to draw costs no picture.
#include "canvas/TextRefusal.h"
#include "platform/imaging/TextDrawing.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// What to draw, or the bound the text met.
struct TextDecision {
    platform::imaging::TextExtent extent;            // measured unless refused before
    std::optional<platform::imaging::TextPlan> plan; // what to draw, when it was asked for
    std::optional<TextRefusal> refusal;              // the bound met; then no plan
    explicit operator bool() const { return !refusal; }
};

// A text, its settings, and what the caller makes of it.
struct TextQuestion {
    platform::imaging::TextStyle style;
    QString text;
    int alignment = 0;
    // Whether the pictures a text of the measured extent needs are within the picture limits.
    std::function<bool(QSize)> picturesFit;
    // Where the text's box starts in the picture it is drawn into, for the measured extent; none
    // when only the size is asked (a fit that measures many sizes): then no plan is made.
    std::function<QPoint(QSize)> placedAt;
};

TextDecision decideText(const TextQuestion &question);
