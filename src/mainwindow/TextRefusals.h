#pragma once
// Telling the user that a text cannot be drawn: the windows that run a command on a text (the
// main window, the graphics editor, the text editor) tell the bound the canvas model returned.
#include "canvas/TextRefusal.h"

#include <QString>

// The message that names the bound, its numbers the drawing's own, whatever the language file says.
QString textRefusalMessage(TextRefusal why);
// Shows it in a message box when there is a refusal; true when there was one.
bool tellTextRefusal(std::optional<TextRefusal> why);
