// A message that names a limit names the one the code checks, written as the chosen language
// writes numbers, whatever the C library's locale says.
#include "TrackListTestSupport.h"

#include "core/libLanguage.h"
#include "mainwindow/DroppedImage.h"
#include "mainwindow/TextRefusals.h"
#include "platform/imaging/ImageCodecs.h"
#include "tracklists/TextLineReader.h"
#include "tracklists/TrackListImporters.h"

#include <clocale>

namespace {

class LimitMessages : public tracktest::TrackListTest {
protected:
    void SetUp() override
    {
        TrackListTest::SetUp();
        // The pointer setlocale returns can be overwritten by the next setlocale call, so it is
        // copied into a std::string before the locale is switched to "C".
        savedLocale = std::setlocale(LC_ALL, nullptr);
        // The environment variable is set as well as the C library locale, so code that reads the
        // locale from the environment also sees "C" and cannot take its digit grouping from there.
        qputenv("LC_ALL", "C");
        std::setlocale(LC_ALL, "C");
    }
    void TearDown() override
    {
        qunsetenv("LC_ALL");
        std::setlocale(LC_ALL, savedLocale.c_str());
        TrackListTest::TearDown();
    }
    // The message the user reads when a text file of these bytes is read into the text editor.
    QString refusalOf(const QString &name, const QByteArray &bytes)
    {
        writeFile(name, bytes);
        // Old prompts are cleared so that back() can only be a prompt shown by this load; if
        // nothing was shown, a null QString is returned.
        prompter->shown.clear();
        TrackListImporters().loadTextFromFile(editor, path(name));
        return prompter->shown.empty() ? QString() : prompter->shown.back().prompt;
    }
    std::string savedLocale;
};

} // namespace

TEST_F(LimitMessages, EachLimitIsTheCheckedConstantInTheLanguagesDigitGroups)
{
    // These asserts tie the expected texts below to the constants, so a changed limit stops the
    // build instead of failing on text; 134,217,728 is 16384 x 8192.
    static_assert(platform::kMaxImagePixels == 134'217'728 && platform::kMaxImageSide == 16384);
    static_assert(TextLineReader::kMaxLineBytes == 64 * 1024 && TextLineReader::kMaxFileBytes == 16 * 1024 * 1024);
    QByteArray large;
    // The loop runs while size <= limit, so it stops on the first line that takes the file past
    // kMaxFileBytes.
    while (large.size() <= TextLineReader::kMaxFileBytes)
        large += "gone/" + QByteArray::number(large.size()) + ".mp3\n";
    // The first line, "a", is short; the second has 65,537 bytes, one over kMaxLineBytes.
    const QByteArray longLine = "a\n" + QByteArray(TextLineReader::kMaxLineBytes + 1, 'b') + "\n";
    // 20000 x 300 is 6,000,000 pixels, under the pixel limit, but 20000 is over the 16384 side
    // limit.
    const platform::CodecResult huge{false, platform::CodecError::TooLarge, {}, QSize(20000, 300)};

    const struct {
        const char *language;
        const char *pixels; // kMaxImagePixels in the language's digit groups
        const char *picture;
        const char *line;
        const char *file;
    } languages[] = {
        {"English.dll", "134,217,728",
         "The picture is too large (20000 x 300 pixels). Pictures can have at most 16384 pixels a side and "
         "134,217,728 pixels in all (16384 x 8192).",
         "long.txt has a line longer than 64 KB", "large.txt is larger than 16 MB"},
        {"Deutsch.dll", "134.217.728",
         "Das Bild ist zu groß (20000 x 300 Pixel). Bilder dürfen höchstens 16384 Pixel je Seite und "
         "134.217.728 Pixel insgesamt (16384 x 8192) haben.",
         "long.txt enthält eine Zeile von mehr als 64 KB", "large.txt ist größer als 16 MB"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        setLanguage(QStringLiteral(PELMORA_SOURCE_DIR "/resources/language/") + QLatin1String(l.language));
        EXPECT_EQ(languageNumber(platform::kMaxImagePixels), QString::fromUtf8(l.pixels));
        EXPECT_EQ(tooLargePictureText(huge), QString::fromUtf8(l.picture));
        const QString text = textRefusalMessage(TextRefusal::Picture);
        EXPECT_TRUE(text.contains(QString::fromUtf8(l.pixels))) << text.toStdString();
        const QString line = refusalOf("long.txt", longLine), file = refusalOf("large.txt", large);
        // startsWith is used because only the opening words of these refusals are pinned here.
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(l.line))) << line.toStdString();
        EXPECT_TRUE(file.startsWith(QString::fromUtf8(l.file))) << file.toStdString();
    }
}
