/*
 * Reads and writes numbers in the user's locale by translating them to and from the data format of
 * core/Numbers, where ',' is the decimal sign. parseUserNumber checks where the grouping sign
 * stands, drops it, turns the user's decimal sign into ',' and leaves the rest to parseDataNumber;
 * formatUserNumber goes the other way. decimalSign falls back to '.' when gStrDecimalSeparator is
 * empty, and userGroupSeparator never returns the same sign, so a character is never taken for
 * both.
 */
#include "mainwindow/LocaleNumbers.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/libInitialize.h"

#include <algorithm>

namespace {
QString decimalSign() { return gStrDecimalSeparator.isEmpty() ? QStringLiteral(".") : gStrDecimalSeparator; }
} // namespace

QString userGroupSeparator()
{
    // The locale's own grouping sign is used unless it is empty or equal to the decimal sign; then
    // the other of ',' and '.' is returned.
    const QString group = getUserLocaleInfo(15);
    if (!group.isEmpty() && group != decimalSign())
        return group;
    return decimalSign() == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
}

std::optional<double> parseUserNumber(const QString &text)
{
    const QString dec = decimalSign();
    const QString group = userGroupSeparator();
    // The grouping sign stands only where the locale writes it: in the whole part, before
    // each group of three digits, after one to three digits ("1,500", never "1,5" or ",500").
    bool inWholePart = true, grouped = false;
    int digitsInGroup = 0;
    // Ends the whole part; false when the number was grouped and its last group does not have
    // exactly three digits, so "1,50" with ',' as grouping sign is refused.
    const auto endOfWholePart = [&] {
        const bool ok = !grouped || digitsInGroup == 3;
        inWholePart = false;
        return ok;
    };
    QString t;
    t.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // The decimal sign is matched before the grouping sign; the two always differ, so the
        // order only matters for signs longer than one character.
        if (text.mid(i, dec.size()) == dec) {
            if (inWholePart && !endOfWholePart())
                return std::nullopt;
            // The data format's decimal sign, whatever the user typed.
            t += u',';
            i += dec.size();
        } else if (text.mid(i, group.size()) == group) {
            // "12,345": two digits, then the sign (allowed), then three digits, accepted.
            // "1234,567" fails at the sign with four digits, and "1,23,456" fails at the second
            // sign with two.
            if (!inWholePart || digitsInGroup == 0 || digitsInGroup > 3 || (grouped && digitsInGroup != 3))
                return std::nullopt;
            grouped = true;
            digitsInGroup = 0;
            i += group.size();
        } else if (text[i] == u',' || text[i] == u'.') {
            return std::nullopt; // a sign of another locale
        } else {
            // Only digits of the whole part are counted; digits after the decimal sign are free.
            if (text[i] >= u'0' && text[i] <= u'9') {
                if (inWholePart)
                    ++digitsInGroup;
            } else if (inWholePart && digitsInGroup > 0 && !endOfWholePart()) {
                return std::nullopt;
            }
            t += text[i++];
        }
    }
    // A text without a decimal sign has its last group checked here.
    if (inWholePart && !endOfWholePart())
        return std::nullopt;
    // Signs, blanks and exponent were copied unchanged, so parseDataNumber decides about them.
    return parseDataNumber(t);
}

bool isUserNumeric(const QString &text) { return parseUserNumber(text).has_value(); }

QString userDecimalSign() { return decimalSign(); }

bool hasOtherDecimalSign(const QString &text)
{
    const QString other = decimalSign() == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
    // A text that already parses, or holds no other sign, is not a case of the other locale.
    if (!text.contains(other) || parseUserNumber(text))
        return false;
    QString swapped = text;
    // Every occurrence is replaced: "1,25" where the decimal sign is '.' fails its group check,
    // becomes "1.25" and parses, giving true.
    swapped.replace(other, decimalSign());
    return parseUserNumber(swapped).has_value();
}

std::optional<double> leadingUserNumber(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    // Lengths are tried from the longest down, so the longest parsing prefix wins: with '.' as
    // decimal sign, "2.5x" fails whole, then "2.5" is read as 2.5. Each try parses anew, at most
    // 64 times.
    for (qsizetype n = std::min<qsizetype>(text.size() - start, 64); n > 0; --n)
        if (const std::optional<double> v = parseUserNumber(text.mid(start, n)))
            return v;
    return std::nullopt;
}

QString formatUserNumber(double value)
{
    QString s = formatDataNumber(value);
    // formatDataNumber writes ',' as its decimal sign and no grouping, so each ',' is the decimal
    // sign.
    s.replace(u',', decimalSign());
    return s;
}
