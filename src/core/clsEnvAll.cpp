/*
 * Keeps the program's variables, keyed "Section.Name", in a store filled from an ini file beside
 * the executable, and expands %name% references in their values. initializeAll first offers the
 * store read ahead and otherwise calls readSections, which replaces the store with the two
 * built-in App variables plus each non-empty value of the listed sections. getVar and
 * chkSubstitution each start one Expansion, which lookup and expand share as they call each other.
 * That shared state bounds depth, cycles, lookups and the length added. Line breaks are stored as
 * a token and come back as CR LF when read.
 */
#include "core/clsEnvAll.h"

#include "core/AppPath.h"
#include "core/StoreReadAhead.h"
#include "platform/ini/ProfileFile.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {
const QString kLineBreakToken = QStringLiteral("@vbcrlf@");
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// Turns each CR LF pair, lone CR or lone LF into one token, so "a\r\nb\nc" becomes
// "a@vbcrlf@b@vbcrlf@c". Reading back gives CR LF for each token, so a lone LF returns as CR LF.
QString encodeLineBreaks(const QString &value)
{
    if (!value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString out;
    out.reserve(value.size() + 16);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r') {
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out += kLineBreakToken;
        } else if (c == u'\n') {
            out += kLineBreakToken;
        } else {
            out += c;
        }
    }
    return out;
}

clsEnvAll::clsEnvAll()
    : initFileName_(appPath() + u'/' + appExeName() + QStringLiteral(".ini"))
{
}

clsEnvVars &clsEnvAll::envVars()
{
    if (!envVars_)
        envVars_ = std::make_shared<clsEnvVars>();
    return *envVars_;
}

// Removes items one at a time until Count reports zero. envVars() creates the store first if there
// is none.
void clsEnvAll::clearAllInternalStructure()
{
    clsEnvVars &v = envVars();
    while (v.Count() > 0)
        v.Remove(1);
}

// The read-ahead store is used only when its file and sections match. take ends the read-ahead
// either way, so any later call reads the file.
void clsEnvAll::initializeAll(const QString &sections)
{
    if (StoreReadAhead *ahead = StoreReadAhead::active()) {
        if (std::shared_ptr<clsEnvVars> read = ahead->take(initFileName_, sections)) {
            envVars_ = std::move(read);
            return;
        }
    }
    readSections(sections);
}

void clsEnvAll::readSections(const QString &sections)
{
    // Replaces rather than clears the store, so whoever still shares the old store keeps its
    // variables. A missing file leaves only the built-ins.
    envVars_ = std::make_shared<clsEnvVars>();
    addBuiltInVars();
    if (!QFileInfo::exists(initFileName_))
        return;
    const platform::ProfileFile file = platform::ProfileFile::load(initFileName_);
    // Empty pieces of the list are skipped, so "A;;B" loads A and B.
    for (const QString &section : sections.split(u';', Qt::SkipEmptyParts))
        loadSection(file, section);
}

void clsEnvAll::addBuiltInVars()
{
    envVars().Add(QStringLiteral("App.Path"), appPath(), 2);
    envVars().Add(QStringLiteral("App.EXEName"), appExeName(), 2);
}

void clsEnvAll::loadSection(const platform::ProfileFile &file, const QString &section)
{
    // As the names come in a buffer of kKeyListBuffer characters, each value in one of
    // kValueBuffer.
    for (const auto &[name, value] : file.listedValues(section, kKeyListBuffer, kValueBuffer))
        if (!value.isEmpty())
            envVars().Add(section + u'.' + name, value, 2);
}

// The value is kept encoded in memory as well. A key without a dot stays in memory only and
// reports success.
bool clsEnvAll::saveVar(const QString &key, const QString &value)
{
    const QString stored = encodeLineBreaks(value);
    envVars().Add(key, stored, 2);
    const qsizetype dot = key.indexOf(u'.');
    if (dot < 0)
        return true;
    return writeVar(initFileName_, key, stored);
}

// Splits at the first dot, so "A.B.C" writes the name "B.C" in section "A".
bool clsEnvAll::writeVar(const QString &file, const QString &key, const QString &value)
{
    const qsizetype dot = key.indexOf(u'.');
    // A failed write leaves the value in memory only; the caller decides whether to tell.
    return platform::ProfileFile::writeString(file, key.left(dot), key.mid(dot + 1), value);
}

// What one getVar or chkSubstitution has spent so far.
struct clsEnvAll::Expansion {
    // Used to spot cycles. With A=%B% and B=%A%, the inner lookup of A finds "a" already here and
    // gives empty.
    QStringList path; // the variables being expanded, outermost first, case-folded
    int lookupsLeft = kMaxExpansionLookups;
    qsizetype workLeft = kMaxExpansionWork;
};

QString clsEnvAll::getVar(const QString &key, const QString &defaultValue)
{
    Expansion state;
    return lookup(key, defaultValue, state);
}

// Gives empty past the depth cap or on a cycle. A known name returns its expanded value. An
// unknown name falls to the process environment and then to defaultValue; an empty key skips both
// straight to defaultValue.
QString clsEnvAll::lookup(const QString &key, const QString &defaultValue, Expansion &state)
{
    try {
        if (state.path.size() > kMaxExpansionDepth)
            return QString();
        const QString folded = key.isEmpty() ? QString() : platform::foldedName(key);
        if (const auto e = key.isEmpty() ? nullptr : envVars().itemFolded(folded)) {
            if (state.path.contains(folded))
                return QString();
            state.path.append(folded);
            QString v = expand(e->val, state);
            state.path.removeLast();
            // The token is only searched for when an '@' is present.
            if (v.contains(u'@'))
                v.replace(kLineBreakToken, kCrLf);
            return v;
        }
        QString env = key.isEmpty() ? QString() : qEnvironmentVariable(key.toLocal8Bit().constData());
        if (!env.isEmpty()) {
            env.replace(kLineBreakToken, kCrLf);
            return env;
        }
        return defaultValue;
    } catch (...) {
        return QString();
    }
}

QString clsEnvAll::chkSubstitution(const QString &text)
{
    Expansion state;
    return expand(text, state);
}

// "%%" gives nothing rather than a percent sign, and an unclosed % copies the rest as it stands.
// For example, "a%%b%X%c" with X="1" gives "ab1c".
QString clsEnvAll::expand(const QString &text, Expansion &state)
{
    if (!text.contains(u'%'))
        return text; // most texts name no variable
    QString out;
    qsizetype added = 0; // characters the references have added to out
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype p = text.indexOf(u'%', i);
        if (p < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, p - i);
        if (p + 1 < n && text[p + 1] == u'%') {
            i = p + 2; // "%%" gives nothing
            continue;
        }
        const qsizetype q = text.indexOf(u'%', p + 1);
        if (q < 0) {
            out += QStringView(text).mid(p);
            break;
        }
        i = q + 1;
        // Once any budget is spent, later references are consumed but add nothing.
        if (state.lookupsLeft <= 0 || state.workLeft <= 0 || added >= kMaxExpansionLength)
            continue; // a budget is spent: the reference gives nothing
        --state.lookupsLeft;
        const QString name = text.mid(p + 1, q - p - 1);
        QString v = lookup(name, QString(), state);
        // Retries the environment when lookup gave empty for a cycle or the depth cap, since
        // lookup skipped the environment in those cases.
        if (v.isEmpty() && !name.isEmpty())
            v = qEnvironmentVariable(name.toLocal8Bit().constData());
        // Each value is cut to what both limits allow: added counts this text only, while workLeft
        // spans the whole getVar.
        const qsizetype take = std::min({v.size(), kMaxExpansionLength - added, state.workLeft});
        out += QStringView(v).left(take);
        added += take;
        state.workLeft -= take;
    }
    return out;
}

// Matches only keys exactly two characters longer than prefix whose next character is '_'. Prefix
// "Ext" matches "Ext_1", but not "Ext_12" or "Ext1x".
void clsEnvAll::getVarList(const QString &prefix, std::vector<std::pair<QString, QString>> &target)
{
    for (const auto &e : envVars()) {
        const QString &k = e->Key;
        if (k.size() == prefix.size() + 2 && k.startsWith(prefix) && k[prefix.size()] == u'_')
            target.emplace_back(k, e->val);
    }
}

// Swallows any failure and returns an empty text either way.
QString clsEnvAll::addVar(const QString &key, const QString &value, qint32 valType)
{
    try {
        envVars().Add(key, value, valType);
    } catch (...) {
    }
    return QString();
}
