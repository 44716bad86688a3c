// The windows tell the bound a text met in a message box of its own words, with the numbers
// the drawing checks; nothing is shown where nothing was refused.
#include "mainwindow/TextRefusals.h"

#include "support/TestSupport.h"

#include <QRegularExpression>

namespace {

class TextRefusals : public testsupport::ProgramTest {};

TEST_F(TextRefusals, EachBoundIsToldInItsOwnWords)
{
    const struct {
        TextRefusal why;
        const char *begins;
    } cases[] = {
        {TextRefusal::Picture, "The text is too large to be drawn: its picture would have more"},
        {TextRefusal::Characters, "The text is too long to be drawn: it has more than 50000 characters"},
        {TextRefusal::Marks, "The text cannot be drawn: a letter of it carries more than 64 accents"},
        {TextRefusal::Spacing, "The text cannot be drawn: its letter spacing takes a line further"},
        {TextRefusal::Work, "The text is too much to fill at this size: drawing its letters would take more than "
                            "about 3 seconds"},
    };
    for (const auto &c : cases) {
        prompter->shown.clear();
        EXPECT_TRUE(tellTextRefusal(c.why));
        ASSERT_EQ(prompter->shown.size(), 1u);
        EXPECT_TRUE(prompter->shown[0].prompt.startsWith(QLatin1String(c.begins))) << prompter->shown[0].prompt.toStdString();
    }
    // The bounds as a user can check them, the pixels in all to the pixel.
    EXPECT_TRUE(textRefusalMessage(TextRefusal::Picture)
                    .contains(QRegularExpression(QStringLiteral("more than 16384 pixels a side or 134\\D?217\\D?728 pixels in all\\."))));
    prompter->shown.clear();
    EXPECT_FALSE(tellTextRefusal(std::nullopt));
    EXPECT_TRUE(prompter->shown.empty());
}

} // namespace
