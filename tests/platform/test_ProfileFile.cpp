/*
 * Tests ProfileFile's reading and writing of INI-style text, in memory through fromBytes and on
 * disk through writeString and load. Reading folds section and key names, trims and unquotes
 * values, lets the first of equal keys or sections win, keeps each line's own end, and cuts values
 * and key-name lists to the given buffer sizes. Writing changes only the one line concerned,
 * appends new keys and sections, keeps the file's encoding where it can, and refuses input that
 * would break the file's structure. listedValues is checked against reading the same section key
 * by key.
 */
#include "platform/ini/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

using platform::ProfileFile;
using platform::TextEncoding;

namespace {

// Splits the NUL-separated name buffer and drops empty pieces, so the terminating NULs add no
// empty entry.
QStringList keyNames(const ProfileFile &pf, const QString &section, int buffer = 5000)
{
    QStringList out;
    const QString b = pf.keyNameBuffer(section, buffer);
    for (const QString &n : b.split(QChar(0)))
        if (!n.isEmpty())
            out << n;
    return out;
}

// Each test gets its own temporary folder. An ASSERT inside write returns only from write, not
// from the calling test.
class ProfileFileDisk : public testing::Test {
protected:
    QString file(const QString &name = QStringLiteral("test.ini")) const { return dir.path() + u'/' + name; }
    void write(const QByteArray &bytes, const QString &name = QStringLiteral("test.ini"))
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name = QStringLiteral("test.ini")) const
    {
        QFile f(file(name));
        // An absent file reads as "<missing>", so it never compares equal to expected empty
        // content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
};

} // namespace

TEST(ProfileFileRead, NamesIgnoreCaseValuesAreTrimmedAndUnquoted)
{
    // Q3's mismatched quotes stay verbatim, Q4's empty pair gives an empty value, and Eq splits at
    // its first "=" only.
    const auto pf = ProfileFile::fromBytes("[Options]\n  Language =  English.dll  \nQ1=\"quoted value\"\n"
                                           "Q2='single'\nQ3=\"unbalanced'\nQ4=\"\"\nEq=a=b\n");
    EXPECT_EQ(pf.value("OPTIONS", "language", 2000), "English.dll");
    EXPECT_EQ(pf.value("options", "Q1", 2000), "quoted value");
    EXPECT_EQ(pf.value("options", "Q2", 2000), "single");
    EXPECT_EQ(pf.value("options", "Q3", 2000), "\"unbalanced'");
    EXPECT_EQ(pf.value("options", "Q4", 2000), "");
    EXPECT_EQ(pf.value("options", "EQ", 2000), "a=b");
    EXPECT_EQ(pf.value("missing", "Q1", 2000), "");
    EXPECT_EQ(pf.value("options", "missing", 2000), "");
}

TEST(ProfileFileRead, FirstOfEqualKeysAndSectionsWinsCommentsAreSkipped)
{
    // The later "[a]" folds to the same name as "[A]". The line starting with ";" is skipped.
    const auto pf = ProfileFile::fromBytes("[A]\nk=first\n;k=comment\nK=second\nnoequals\n[B]\nk=b\n[a]\nk=third\nz=1\n");
    EXPECT_EQ(pf.value("A", "k", 2000), "first");
    EXPECT_EQ(keyNames(pf, "A"), (QStringList{"k", "K"})); // a line without "=" is no key
    // z lives only in the second, shadowed "[a]", so a later equal section's keys are not merged
    // in.
    EXPECT_EQ(pf.value("a", "z", 2000), "");
    EXPECT_EQ(pf.value("B", "K", 2000), "b");
}

TEST(ProfileFileRead, AllLineEndsAndNoFinalLineEnd)
{
    for (const QByteArray &eol : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        const auto pf = ProfileFile::fromBytes("[S]" + eol + "a=1" + eol + "b=2" + eol + "[T]" + eol + "c=3");
        // The hex of the line end identifies which loop pass failed.
        EXPECT_EQ(pf.value("S", "a", 2000), "1") << eol.toHex().constData();
        EXPECT_EQ(pf.value("S", "b", 2000), "2");
        EXPECT_EQ(pf.value("T", "c", 2000), "3");
    }
    const auto mixed = ProfileFile::fromBytes("[S]\r\na=1\rb=2\nc=3");
    EXPECT_EQ(keyNames(mixed, "S"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(mixed.toBytes(), "[S]\r\na=1\rb=2\nc=3"); // every line keeps its own end
}

TEST(ProfileFileRead, BufferLimitsCutAsTheClassicCallsDid)
{
    const QByteArray longValue(3000, 'x');
    const auto pf = ProfileFile::fromBytes("[S]\nv=" + longValue + "\n");
    // A buffer of 2000 yields at most 1999 characters, leaving room for the terminating NUL.
    EXPECT_EQ(pf.value("S", "v", 2000).size(), 1999);

    QByteArray many = "[S]\n";
    for (int i = 0; i < 1000; ++i)
        many += "key" + QByteArray::number(i).rightJustified(4, '0') + "=v\n"; // 7 chars + NUL each
    const auto big = ProfileFile::fromBytes(many);
    const QString buffer = big.keyNameBuffer("S", 5000);
    EXPECT_LE(buffer.size(), 4999);
    const QStringList names = keyNames(big, "S");
    // 624 names of 8 characters each fill 4992 places. "key062", its NUL and the final NUL take
    // the last 8 of the 5000.
    EXPECT_EQ(names.size(), 625); // 624 whole names and the cut 625th
    EXPECT_EQ(names[623], "key0623");
    EXPECT_EQ(names.last(), "key062"); // cut: "key0624" lost its last character

    // Lines without "=" take no room; a cut list ends with the cut name, its NUL and the
    // final NUL within the buffer.
    const auto notes = ProfileFile::fromBytes("[S]\nalpha=1\n" + QByteArray(6000, 'x') + "\nbeta=2\ngamma=3\n");
    EXPECT_EQ(keyNames(notes, "S"), (QStringList{"alpha", "beta", "gamma"}));
    const QString cut = notes.keyNameBuffer("S", 10);
    // "alpha" and its NUL take 6 places and "be" and its NUL take 3, so the final NUL is the 10th.
    EXPECT_EQ(cut, QString("alpha") + QChar(0) + "be" + QChar(0)); // the final NUL is the 10th
}

TEST(ProfileFileRead, EncodingsNulAndGarbage)
{
    // The literal is split so that the "e" is not read as part of the "\x9F" escape.
    const auto utf8 = ProfileFile::fromBytes("\xEF\xBB\xBF[S]\nname=Gr\xC3\xBC\xC3\x9F" "e\n");
    EXPECT_EQ(utf8.encoding(), TextEncoding::Utf8);
    EXPECT_EQ(utf8.value("S", "name", 2000), QString::fromUtf8("Grüße"));

    // Without a byte order mark, bytes that are not valid UTF-8 are read as Windows-1252, where
    // 0x80 is the euro sign.
    const auto cp1252 = ProfileFile::fromBytes("[S]\nname=Gr\xFC\xDF" "e \x80\n");
    EXPECT_EQ(cp1252.encoding(), TextEncoding::Windows1252);
    EXPECT_EQ(cp1252.value("S", "name", 2000), QString::fromUtf8("Grüße €"));

    // The explicit length keeps the embedded NUL. Reading stops at the NUL for that line and
    // resumes at the next line.
    const auto nul = ProfileFile::fromBytes(QByteArray("[S]\na=1\0junk\nb=2\n", 17));
    EXPECT_EQ(nul.value("S", "a", 2000), "1");
    EXPECT_EQ(nul.value("S", "b", 2000), "2");
    EXPECT_TRUE(nul.hasNul());
    EXPECT_FALSE(utf8.hasNul() || cp1252.hasNul());

    QByteArray garbage;
    // The bytes come from multiplying by 7919 modulo 256. The test only requires that parsing them
    // ends and finds no key.
    for (int i = 0; i < 100000; ++i)
        garbage += char((i * 7919) % 256);
    const auto g = ProfileFile::fromBytes(garbage);
    EXPECT_EQ(g.value("S", "a", 2000), "");
}

TEST(ProfileFileRead, HugeLineAndTenThousandKeys)
{
    // A 10 MiB value is still cut to 1999 characters, and the line after it is still read.
    QByteArray huge = "[S]\nv=" + QByteArray(10 * 1024 * 1024, 'y') + "\nafter=ok\n";
    const auto pf = ProfileFile::fromBytes(huge);
    EXPECT_EQ(pf.value("S", "v", 2000).size(), 1999);
    EXPECT_EQ(pf.value("S", "after", 2000), "ok");

    QByteArray many = "[S]\n";
    for (int i = 0; i < 10000; ++i)
        many += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    const auto m = ProfileFile::fromBytes(many);
    EXPECT_EQ(m.value("S", "k9999", 2000), "9999");
}

TEST_F(ProfileFileDisk, WriteChangesExactlyOneLine)
{
    // The key is matched regardless of case and spacing. The rewritten line keeps the file's
    // spelling of the name, drops the spaces around "=", and keeps CRLF, while [OTHER] stays
    // untouched.
    const QByteArray before = "; Pelmora options\r\n[OPTIONS]\r\nLANGUAGE=English.dll\r\n"
                              "LASTMEDIUM = 3\r\n; keep me\r\n\r\n[OTHER]\r\nLASTMEDIUM=9\r\n";
    write(before);
    ASSERT_TRUE(ProfileFile::writeString(file(), "OPTIONS", "lastmedium", "4"));
    const QByteArray expected = "; Pelmora options\r\n[OPTIONS]\r\nLANGUAGE=English.dll\r\n"
                                "LASTMEDIUM=4\r\n; keep me\r\n\r\n[OTHER]\r\nLASTMEDIUM=9\r\n";
    EXPECT_EQ(read(), expected);
}

TEST_F(ProfileFileDisk, NewKeyGoesToTheEndOfItsSectionNewSectionToTheEnd)
{
    // The new key goes after the section's last key, before the blank line. A final line with no
    // line end gets "\n" before the appended text.
    write("[A]\nx=1\n\n[B]\ny=2");
    ASSERT_TRUE(ProfileFile::writeString(file(), "a", "z", "3"));
    EXPECT_EQ(read(), "[A]\nx=1\nz=3\n\n[B]\ny=2");
    ASSERT_TRUE(ProfileFile::writeString(file(), "B", "w", "4"));
    EXPECT_EQ(read(), "[A]\nx=1\nz=3\n\n[B]\ny=2\nw=4\n");
    ASSERT_TRUE(ProfileFile::writeString(file(), "C", "v", "5"));
    EXPECT_EQ(read(), "[A]\nx=1\nz=3\n\n[B]\ny=2\nw=4\n[C]\nv=5\n");
}

TEST_F(ProfileFileDisk, CreatesTheFileAndKeepsItsEncoding)
{
    // A new file is written as UTF-8 without a byte order mark, with LF line ends.
    ASSERT_TRUE(ProfileFile::writeString(file("new.ini"), "OPTIONS", "NAME", QString::fromUtf8("Grüße")));
    EXPECT_EQ(read("new.ini"), "[OPTIONS]\nNAME=Gr\xC3\xBC\xC3\x9F" "e\n");

    write("[S]\r\nold=\xFC\r\n", "cp.ini");
    ASSERT_TRUE(ProfileFile::writeString(file("cp.ini"), "S", "new", QString::fromUtf8("ä€")));
    // The file stays in Windows-1252 with CRLF: ä becomes 0xE4 and € becomes 0x80.
    EXPECT_EQ(read("cp.ini"), "[S]\r\nold=\xFC\r\nnew=\xE4\x80\r\n");
    // A character the code page lacks moves the file to UTF-8 without losing a letter.
    ASSERT_TRUE(ProfileFile::writeString(file("cp.ini"), "S", "new", QString::fromUtf8("日本")));
    // After the switch to UTF-8, the earlier 0xFC byte still reads back as ü.
    const auto back = ProfileFile::load(file("cp.ini"));
    EXPECT_EQ(back.value("S", "old", 2000), QString::fromUtf8("ü"));
    EXPECT_EQ(back.value("S", "new", 2000), QString::fromUtf8("日本"));
}

TEST_F(ProfileFileDisk, RefusesWhatWouldBreakTheFileAndNeverReplacesAReadOnlyFile)
{
    write("[S]\na=1\n");
    // A line break in the value, "]" in a section name, "=" in a key, or an empty key is each
    // refused, and the file stays unchanged.
    EXPECT_FALSE(ProfileFile::writeString(file(), "S", "a", "two\nlines"));
    EXPECT_FALSE(ProfileFile::writeString(file(), "S]x", "a", "1"));
    EXPECT_FALSE(ProfileFile::writeString(file(), "S", "a=b", "1"));
    EXPECT_FALSE(ProfileFile::writeString(file(), "S", "", "1"));
    EXPECT_EQ(read(), "[S]\na=1\n");

    // Once the file is made read-only, writeString fails and the content stays the same.
    QFile::setPermissions(file(), QFileDevice::ReadOwner);
    EXPECT_FALSE(ProfileFile::writeString(file(), "S", "a", "2"));
    EXPECT_EQ(read(), "[S]\na=1\n");
}

TEST_F(ProfileFileDisk, WriteLeavesNoTemporaryFiles)
{
    write("[S]\na=1\n");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ProfileFile::writeString(file(), "S", "a", QString::number(i)));
    // Five rewrites in a row must leave only test.ini in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.ini"});
}

// Names are folded as Qt folds them, also past plain ASCII, whichever way is taken.
TEST(ProfileFileRead, NamesFoldAsQtFoldsThem)
{
    // The cases cover the empty string, the ASCII neighbours of the letter ranges, ß, Greek sigma,
    // and the Kelvin sign.
    for (const QString &name : {QString(), QStringLiteral("frmPelmora.cmdSave_0"), QStringLiteral("already lower 123"),
                                QStringLiteral("[@`{~ AZaz]"), QStringLiteral("GRÖSSE"), QStringLiteral("Straße"),
                                QStringLiteral("ΣΊΣΥΦΟΣ"), QString::fromUtf16(u"K\u212A")})
        EXPECT_EQ(platform::foldedName(name), name.toCaseFolded()) << name.toStdString();
    // A name with nothing to fold is the same string, not a copy.
    const QString lower = QStringLiteral("options.lastmedium");
    // isSharedWith shows that no copy was made.
    EXPECT_TRUE(platform::foldedName(lower).isSharedWith(lower));
}

// A section's listed names with their values are what reading it key by key gives: the
// names of the buffer, cut where it is too small, each with the value read for it.
TEST(ProfileFileRead, ListedValuesAreTheKeyByKeyReading)
{
    QByteArray many = "[Big]\n";
    for (int i = 0; i < 700; ++i)
        many += "key" + QByteArray::number(i).rightJustified(4, '0') + "=v" + QByteArray::number(i) + "\n";
    // "= nameless" has no name, so it is no key. "[s]" folds to the same name as "[S]", so its key
    // is never listed.
    const auto pf = ProfileFile::fromBytes(
        "[S]\n Alpha = 1 \nnote without sign\nBETA=\"two\"\nalpha=shadowed\nempty=\n gamma=3=3\n= nameless\nafter=nameless\n"
        "[s]\nlater=section\n" + many);
    const struct Case {
        const char *section;
        int keyBuffer, valueBuffer;
    } cases[] = {{"S", 5000, 2000}, {"s", 5000, 2000}, {"S", 10, 2000}, {"S", 7, 2000}, {"S", 5000, 2},
                 {"S", 1, 2000},    {"Big", 5000, 2000}, {"Big", 100000, 2000}, {"missing", 5000, 2000}};
    for (const Case &c : cases) {
        std::vector<std::pair<QString, QString>> byKey;
        const QString names = pf.keyNameBuffer(c.section, c.keyBuffer);
        for (const QString &name : names.split(QChar(0))) {
            // The first empty piece is the terminating NUL, so the listing stops there.
            if (name.isEmpty())
                break;
            byKey.emplace_back(name, pf.value(c.section, name, c.valueBuffer));
        }
        EXPECT_EQ(pf.listedValues(c.section, c.keyBuffer, c.valueBuffer), byKey)
            << c.section << " " << c.keyBuffer << " " << c.valueBuffer;
    }
    const auto s = pf.listedValues("S", 5000, 2000);
    // The six keys are Alpha, BETA, alpha, empty, gamma and after.
    ASSERT_EQ(s.size(), 6u) << "a line without a name is no key, and the list goes on after it";
    EXPECT_EQ(s[0], std::pair(QStringLiteral("Alpha"), QStringLiteral("1")));
    EXPECT_EQ(s[2], std::pair(QStringLiteral("alpha"), QStringLiteral("1"))) << "the first of equal keys wins";
}
