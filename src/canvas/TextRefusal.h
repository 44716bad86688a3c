#pragma once
// Why a text cannot be drawn, as the canvas model hands it back to the window that asked: the
// window tells the user, so that a command that draws a text many times over (a fit, a zoom of
// every text) is told once, and the model never stops at a message box.
#include <optional>

// The bound a text met: its pictures would be over the picture limits, its characters are
// beyond the bounds of their laying out (too many, too many accents on one letter, a spacing
// past the font's positions), or filling its glyphs would take too long.
enum class TextRefusal { Picture, Characters, Marks, Spacing, Work };

// What a rendering of a text came to: drawn, refused at a bound, or neither (a failure,
// reported where it happened).
struct TextRendering {
    bool drawn = false;
    std::optional<TextRefusal> refusal;

    static TextRendering done() { return {true, std::nullopt}; }
    static TextRendering refused(TextRefusal why) { return {false, why}; }
    static TextRendering failed() { return {}; }
    explicit operator bool() const { return drawn; }
};

// The refusal an operation that renders several times tells: the last bound it met.
inline void noteRefusal(std::optional<TextRefusal> &told, std::optional<TextRefusal> met)
{
    if (met)
        told = met;
}
