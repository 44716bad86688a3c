/*
 * Turns a TextRefusal into a message for the user and shows it in a box. The text comes from the
 * language file by key, with an English default, and its placeholders are then filled with the
 * limits the imaging code itself uses. A translation thus states the bounds the drawing actually
 * enforces, whatever numbers it wrote itself. tellTextRefusal is what the windows call, and it
 * does nothing for an empty refusal.
 */
#include "mainwindow/TextRefusals.h"

#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/libLanguage.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/TextDrawing.h"
#include "platform/ui/Prompter.h"


QString textRefusalMessage(TextRefusal why)
{
    struct Message {
        const char *key;
        const char *text;
    };
    // In the order of TextRefusal.
    static const Message messages[] = {
        {"MSG_TEXT_TOO_LARGE", "The text is too large to be drawn: its picture would have more than @side@ pixels a "
                               "side or @pixels@ pixels in all. Make the text shorter or its font smaller."},
        {"MSG_TEXT_TOO_LONG", "The text is too long to be drawn: it has more than @characters@ characters (fewer "
                              "where scripts are mixed). Make the text shorter."},
        {"MSG_TEXT_TOO_MANY_ACCENTS", "The text cannot be drawn: a letter of it carries more than @marks@ accents. "
                                      "Remove some of them."},
        {"MSG_TEXT_TOO_WIDELY_SPACED", "The text cannot be drawn: its letter spacing takes a line further than "
                                       "letters can be placed. Make the spacing smaller or the line shorter."},
        {"MSG_TEXT_TOO_COSTLY", "The text is too much to fill at this size: drawing its letters would take more than "
                                "about @seconds@ seconds. Make the text shorter, its font smaller or its stretch "
                                "narrower."},
    };
    const Message &m = messages[int(why)];
    // getMessageText looks the key up in the language file, with the built-in English text as its
    // default.
    QString text = getMessageText(QLatin1String(m.key), QString::fromUtf8(m.text));
    // Replacing a placeholder a text does not contain changes nothing, so every text runs through
    // the whole chain.
    text.replace(QStringLiteral("@side@"), QString::number(platform::kMaxImageSide))
        .replace(QStringLiteral("@pixels@"), languageNumber(platform::kMaxImagePixels)) // in the language's digit groups
        // (a language file of earlier versions names the megapixels)
        .replace(QStringLiteral("@megapixels@"), QString::number(platform::kMaxImagePixels / (1024 * 1024)))
        .replace(QStringLiteral("@characters@"), QString::number(platform::imaging::kMaxTextCharacters))
        .replace(QStringLiteral("@marks@"), QString::number(platform::imaging::kMaxCombiningMarks))
        .replace(QStringLiteral("@seconds@"), QString::number(platform::imaging::kMaxDrawingSeconds));
    return text;
}

bool tellTextRefusal(std::optional<TextRefusal> why)
{
    // No refusal, no box; the false lets a caller tell whether anything was shown.
    if (!why)
        return false;
    // The title is the language file's ERRORS.ERR entry, "Error" by default.
    platform::Prompter::get().msgBox(textRefusalMessage(*why), platform::MsgStyle::Exclamation,
                                     gObjLanguageStore().getVar(QStringLiteral("ERRORS.ERR"), QStringLiteral("Error")));
    return true;
}
