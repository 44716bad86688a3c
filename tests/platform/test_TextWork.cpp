// What drawing a text takes, as its plan counts it before any picture is made: more for a larger
// or a wider text, counted line by line only until it passes the bound, and each glyph counted
// by the way its font has it drawn (outlines filled by the program or Qt, colour bitmaps, bitmap
// strikes and colour layers by Qt).
#include "platform/imaging/GlyphKinds.h"
#include "platform/imaging/TextDrawing.h"

#include "support/TestSupport.h"

#include <QtEndian>

#include <map>
#include <string>

namespace imaging = platform::imaging;

namespace {

imaging::TextStyle styleOf(const char *font, double pixels, double widthPercent = 100)
{
    imaging::TextStyle st;
    st.fontName = QString::fromLatin1(font);
    st.size = imaging::TextLength::pixels(pixels).inPoints();
    st.antiAlias = 1;
    st.widthPercent = widthPercent;
    return st;
}

double workOf(const imaging::TextStyle &st, const QString &text) { return imaging::drawingWork(st, text); }

// A colour table (version 0) whose base glyph records name glyphs.
QByteArray colourTable(std::initializer_list<quint16> glyphs)
{
    QByteArray t(14 + 6 * qsizetype(glyphs.size()), '\0');
    qToBigEndian<quint16>(quint16(glyphs.size()), t.data() + 2);
    qToBigEndian<quint32>(14, t.data() + 4);
    qsizetype at = 14;
    for (const quint16 g : glyphs) {
        qToBigEndian<quint16>(g, t.data() + at);
        at += 6;
    }
    return t;
}

} // namespace

TEST(TextWork, GrowsWithSizeAndStretch)
{
    // Each row costs more than the one before it, by the same path of drawing: glyphs up to 64
    // pixels from Qt's cache, larger ones filled by the program.
    const struct {
        const char *what;
        std::vector<std::pair<double, double>> pixelsAndPercents;
    } rows[] = {
        {"from Qt's cache, larger", {{8, 100}, {16, 100}, {32, 100}, {64, 100}}},
        {"from Qt's cache, wider", {{16, 100}, {16, 150}, {16, 300}}},
        {"filled, larger", {{100, 100}, {200, 100}, {400, 100}, {800, 100}}},
        {"filled, wider", {{100, 100}, {100, 400}, {100, 1600}, {100, 6400}}},
    };
    for (const auto &row : rows) {
        double before = 0;
        for (const auto &[pixels, percent] : row.pixelsAndPercents) {
            const double work = workOf(styleOf("DejaVu Sans", pixels, percent), QStringLiteral("Wolf gjq"));
            EXPECT_GT(work, before) << row.what << ": " << pixels << " px at " << percent << " %";
            before = work;
        }
    }
}

TEST(TextWork, IsCountedLineByLineOnlyUntilItPassesTheBound)
{
    const imaging::TextStyle st = styleOf("DejaVu Sans", 200, 400);
    const QString line = QStringLiteral("Wolf Wolf Wolf");
    const double one = workOf(st, line);
    // A line more costs its fill and its box; its glyphs' outlines are made once a text.
    const double perLine = workOf(st, line + "\r\n" + line) - one;
    ASSERT_GT(perLine, 0);
    const auto lines = [&](int n) { return QStringList(n, line).join(QStringLiteral("\r\n")); };
    const int beyond = int(imaging::kMaxOutlineWork / perLine) + 1;
    ASSERT_LT(beyond * 16, imaging::kMaxTextCharacters);
    // Within the bound, every line counts; past it, counting stops at the line that passes it,
    // however many lines follow.
    EXPECT_NEAR(workOf(st, lines(beyond / 2)), one + (beyond / 2 - 1) * perLine, perLine * 0.01);
    for (const int n : {beyond + 2, 2 * beyond, 3 * beyond}) {
        const double counted = workOf(st, lines(n));
        EXPECT_GT(counted, imaging::kMaxOutlineWork) << n;
        EXPECT_LE(counted, imaging::kMaxOutlineWork + perLine) << n;
    }
    // Such a text is not drawn.
    const imaging::TextExtent e = imaging::textExtent(st, lines(beyond + 2));
    EXPECT_TRUE(imaging::TextPlan(st, lines(beyond + 2), QRect(QPoint(0, 0), e.size), 0, e).tooCostly());
}

TEST(TextWork, EachGlyphGoesTheWayItsFontDrawsIt)
{
    using imaging::GlyphKind;
    // A font's tables by tag; what is not named is not there.
    using Tables = std::map<std::string, QByteArray>;
    const QByteArray some("table");
    const struct {
        const char *what;
        Tables tables;
        quint32 glyph;
        GlyphKind kind;
    } cases[] = {
        {"TrueType outline", {{"loca", some}}, 5, GlyphKind::Outline},
        {"PostScript outline", {{"CFF ", some}}, 5, GlyphKind::Outline},
        {"PostScript outline, variable", {{"CFF2", some}}, 5, GlyphKind::Outline},
        {"colour bitmap", {{"CBLC", some}, {"loca", some}}, 5, GlyphKind::ColourBitmap},
        {"colour bitmap of Apple's table", {{"sbix", some}}, 5, GlyphKind::ColourBitmap},
        {"bitmap font", {{"EBLC", some}}, 5, GlyphKind::OtherByQt},
        {"colour layers", {{"loca", some}, {"COLR", colourTable({5, 9})}}, 5, GlyphKind::OtherByQt},
        {"an outline beside colour layers", {{"loca", some}, {"COLR", colourTable({5, 9})}}, 6, GlyphKind::Outline},
        {"a colour table cut short", {{"loca", some}, {"COLR", colourTable({5}).left(13)}}, 5, GlyphKind::Outline},
    };
    for (const auto &c : cases) {
        const auto kinds = imaging::FontGlyphKinds::fromTables([&](const char *tag) {
            const auto t = c.tables.find(tag);
            return t == c.tables.end() ? QByteArray() : t->second;
        });
        EXPECT_EQ(kinds.of(c.glyph), c.kind) << c.what;
    }

    // The fonts the tests draw with, as Qt loads them.
    imaging::GlyphKinds kinds;
    const QRawFont letters = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans")));
    const QRawFont emoji(QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"), 109);
    ASSERT_TRUE(letters.isValid());
    ASSERT_TRUE(emoji.isValid());
    EXPECT_EQ(kinds.of(letters, letters.glyphIndexesForString(QStringLiteral("W")).value(0)), GlyphKind::Outline);
    EXPECT_EQ(kinds.of(emoji, emoji.glyphIndexesForString(QString::fromUtf8("\U0001F3B8")).value(0)),
              GlyphKind::ColourBitmap);
    // A colour bitmap costs its decoding at any size, an outline of a few pixels next to nothing.
    EXPECT_GT(workOf(styleOf("DejaVu Sans", 10), QString::fromUtf8("\U0001F3B8")), 30000);
    EXPECT_LT(workOf(styleOf("DejaVu Sans", 10), QStringLiteral("W")), 1000);
}
