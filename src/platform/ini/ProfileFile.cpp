/*
 * Holds a profile file as its original byte lines beside their decoded text, plus an index of
 * sections and keys that parse rebuilds after every change. fromBytes strips a UTF-8 byte order
 * mark, detects the encoding, splits the lines keeping each line end, and decodes each line up to
 * its first NUL. Readers go through findSection and valueIn and shape their results like the
 * classic fixed-size buffers. setValue edits or inserts lines and then reparses, and toBytes joins
 * the lines so that untouched ones come back byte for byte.
 */
#include "platform/ini/ProfileFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/ini/TextLines.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

// Scans once: any code unit at or above 0x80 hands the whole name to Qt's full folding; otherwise
// only A to Z are shifted down, so "Lang" becomes "lang" while "lang" comes back as the same
// string with no copy made.
QString foldedName(const QString &name)
{
    const auto *p = reinterpret_cast<const char16_t *>(name.utf16());
    const qsizetype n = name.size();
    bool upper = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            return name.toCaseFolded();
        upper = upper || (p[i] >= u'A' && p[i] <= u'Z');
    }
    if (!upper)
        return name;
    QString folded(n, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < n; ++i)
        d[i] = p[i] >= u'A' && p[i] <= u'Z' ? char16_t(p[i] + (u'a' - u'A')) : p[i];
    return folded;
}

namespace {

QString fold(const QString &s) { return foldedName(s); }

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool isSpace(QChar c) { return isBlank(c) || c == u'\r' || c == u'\n'; }

// Trims spaces, tabs, CR and LF from both ends; an all-blank view gives an empty string.
QString trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

// The same for a whole string, which is handed back as it is when there is nothing to trim.
QString trimmed(const QString &s)
{
    if (s.isEmpty() || (!isSpace(s.front()) && !isSpace(s.back())))
        return s;
    return trimmed(QStringView(s));
}

// NUL counts as a break because fromBytes cuts a line's text at its first NUL, so a written NUL
// would hide the rest of the line on the next read.
bool hasLineBreak(const QString &s) { return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)); }

} // namespace

ProfileFile ProfileFile::load(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened leaves existed_ false, which writeString uses to tell a missing
    // file from an unreadable one.
    if (!f.open(QIODevice::ReadOnly))
        return ProfileFile();
    ProfileFile pf = fromBytes(f.readAll());
    pf.existed_ = true;
    return pf;
}

ProfileFile ProfileFile::fromBytes(const QByteArray &bytes)
{
    ProfileFile pf;
    // Set here as well, so a document built from bytes counts as read even when the bytes are
    // empty.
    pf.existed_ = true;
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) {
        pf.bom_ = true;
        body = body.sliced(3);
    }
    pf.encoding_ = TextCodec::detect(body);
    forEachLine(body, [&](QByteArrayView raw, QByteArrayView eol) {
        pf.lines_.push_back({raw.toByteArray(), eol.toByteArray(), QString()});
    });
    for (Line &l : pf.lines_) {
        // The raw bytes stay whole for writing back; only the decoded text stops at the NUL.
        const qsizetype nul = l.raw.indexOf('\0');
        pf.hasNul_ = pf.hasNul_ || nul >= 0;
        l.text = TextCodec::decode(nul < 0 ? QByteArrayView(l.raw) : QByteArrayView(l.raw).first(nul),
                                   pf.encoding_);
    }
    pf.parse();
    return pf;
}

void ProfileFile::parse()
{
    sections_.clear();
    firstSection_.clear();
    Section *cur = nullptr;
    for (int i = 0; i < int(lines_.size()); ++i) {
        const QString t = trimmed(lines_[i].text);
        if (t.isEmpty())
            continue;
        // A line opening with '[' is a header only when a ']' comes later; "[abc" falls through
        // and is read as a key line of the current section.
        if (t.startsWith(u'[')) {
            const qsizetype close = t.lastIndexOf(u']');
            if (close > 0) {
                Section s;
                // The name is what lies between '[' and the last ']', trimmed, so "[ Main ] x]"
                // names "Main ] x".
                s.name = trimmed(QStringView(t).mid(1, close - 1));
                s.headerLine = s.lastLine = i;
                sections_.push_back(std::move(s));
                cur = &sections_.back();
                continue;
            }
        }
        // Lines before the first header belong to no section and are skipped.
        if (!cur)
            continue;
        // Comments and key lines both extend the section, so a key added later is inserted after
        // them.
        cur->lastLine = i;
        if (t.startsWith(u';'))
            continue;
        const qsizetype eq = t.indexOf(u'=');
        // A line without '=' still becomes a key named by the whole line; the key lists skip it
        // and valueIn gives "" for it, and as the first of its name it is the one a lookup finds.
        const QString name = trimmed(eq < 0 ? QStringView(t) : QStringView(t).first(eq));
        if (name.isEmpty())
            continue;
        cur->keys.push_back({name, i});
        const QString f = fold(name);
        // Only the first key of each folded name is indexed, so "Name=a" followed by "name=b"
        // reads as "a".
        if (!cur->firstKey.contains(f))
            cur->firstKey.insert(f, int(cur->keys.size()) - 1);
    }
    // The first of two equal sections wins.
    firstSection_.clear();
    for (int i = 0; i < int(sections_.size()); ++i) {
        const QString f = fold(sections_[i].name);
        if (!firstSection_.contains(f))
            firstSection_.insert(f, i);
    }
}

const ProfileFile::Section *ProfileFile::findSection(const QString &name) const
{
    // The asked name is trimmed and folded the same way parse folded the stored names.
    const auto it = firstSection_.constFind(fold(trimmed(name)));
    return it == firstSection_.cend() ? nullptr : &sections_[*it];
}

// Names "ab" and "cd" make "ab\0cd\0", six characters: a buffer of 7 takes it whole with room for
// the closing NUL, while a buffer of 6 gives "ab\0c\0".
QString ProfileFile::keyNameBuffer(const QString &section, int bufferSize) const
{
    const Section *s = findSection(section);
    // Below 2 there is no room for even one empty name and the closing NUL.
    if (!s || bufferSize < 2)
        return QString();
    QString buf;
    for (const Key &k : s->keys) {
        // A line without "=" is no key: it is not listed and takes no room in the list.
        if (!lines_[k.line].text.contains(u'='))
            continue;
        buf += k.name;
        buf += QChar(0);
        if (buf.size() > bufferSize)
            break;
    }
    if (buf.size() + 1 <= bufferSize)
        return buf; // the closing NUL fits
    // Too small: the last name is cut and the list closed with a NUL.
    buf.truncate(bufferSize - 2);
    buf += QChar(0);
    return buf;
}

QString ProfileFile::value(const QString &section, const QString &key, int bufferSize) const
{
    const Section *s = findSection(section);
    return s ? valueIn(*s, key, bufferSize) : QString();
}

std::vector<std::pair<QString, QString>> ProfileFile::listedValues(const QString &section, int keyListBuffer,
                                                                   int valueBuffer) const
{
    std::vector<std::pair<QString, QString>> out;
    const Section *s = findSection(section);
    if (!s || keyListBuffer < 2)
        return out;
    // Adds up the length keyNameBuffer's list would have, each name plus its NUL, to learn whether
    // it is cut without building it.
    qsizetype listed = 0;
    for (const Key &k : s->keys)
        if (lines_[k.line].text.contains(u'='))
            listed += k.name.size() + 1;
    // The +1 is the closing NUL, the same test keyNameBuffer makes.
    if (listed + 1 > keyListBuffer) {
        // The list is cut: the names as the buffer holds them, up to the first empty one.
        const QString names = keyNameBuffer(section, keyListBuffer);
        for (const QString &name : names.split(QChar(0))) {
            // split leaves an empty piece after the list's last NUL and the loop stops there; a
            // cut last name is looked up as it stands.
            if (name.isEmpty())
                break;
            out.emplace_back(name, valueIn(*s, name, valueBuffer));
        }
        return out;
    }
    out.reserve(s->keys.size());
    // Each lookup goes through firstKey, so a repeated key is listed once for each of its lines,
    // every time with the first one's value.
    for (const Key &k : s->keys)
        if (lines_[k.line].text.contains(u'='))
            out.emplace_back(k.name, valueIn(*s, k.name, valueBuffer));
    return out;
}

QString ProfileFile::valueIn(const Section &s, const QString &key, int bufferSize) const
{
    // A buffer of n keeps at most n-1 characters, room being left for the NUL; a buffer of 1
    // therefore gives "".
    if (bufferSize < 1)
        return QString();
    const auto it = s.firstKey.constFind(fold(trimmed(key)));
    if (it == s.firstKey.cend())
        return QString();
    const QString &t = lines_[s.keys[*it].line].text;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return QString();
    QString v = trimmed(QStringView(t).mid(eq + 1));
    // Only one matching pair is removed: 'x' gives x, while "x' and a lone quote are kept as they
    // are.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    if (v.size() > bufferSize - 1)
        v.truncate(bufferSize - 1);
    return v;
}

QByteArray ProfileFile::newLineEnd() const
{
    // Picks the line end most lines use; ties go to CRLF first and then LF, and a file with no
    // line end at all gets LF.
    int crlf = 0, lf = 0, cr = 0;
    for (const Line &l : lines_) {
        if (l.eol == "\r\n") ++crlf;
        else if (l.eol == "\n") ++lf;
        else if (l.eol == "\r") ++cr;
    }
    if (crlf == 0 && lf == 0 && cr == 0)
        return "\n";
    if (crlf >= lf && crlf >= cr)
        return "\r\n";
    return lf >= cr ? "\n" : "\r";
}

void ProfileFile::reencodeAsUtf8()
{
    // Each line is decoded with the old encoding before encoding_ changes, which is why the
    // assignment comes after the loop.
    for (Line &l : lines_)
        l.raw = TextCodec::decode(l.raw, encoding_).toUtf8();
    encoding_ = TextEncoding::Utf8;
}

bool ProfileFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString sec = trimmed(section);
    const QString k = trimmed(key);
    // The checks keep the written lines readable as the same section and key: no ']' that would
    // move the header's end, no '=' inside the key, and no key that would read as a header or a
    // comment.
    if (sec.isEmpty() || k.isEmpty() || hasLineBreak(sec) || hasLineBreak(k) || hasLineBreak(value)
        || sec.contains(u']') || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';'))
        return false;

    auto encodeLine = [this](const QString &text) {
        bool ok = true;
        QByteArray b = TextCodec::encode(text, encoding_, &ok);
        if (!ok) {
            // Text the file's code page cannot hold: keep it by moving the file to UTF-8.
            reencodeAsUtf8();
            b = text.toUtf8();
        }
        return b;
    };

    // Taken before any line changes, so the new lines follow the file's prevailing line end.
    const QByteArray eol = newLineEnd();
    const Section *s = findSection(sec);
    if (s) {
        const auto it = s->firstKey.constFind(fold(k));
        if (it != s->firstKey.cend()) {
            const Key &found = s->keys[*it];
            // The stored key keeps its original spelling and case; the rest of the line is
            // replaced by the new value.
            const QString text = found.name + u'=' + value;
            const QByteArray raw = encodeLine(text);
            Line &l = lines_[found.line];
            l.raw = raw;
            l.text = text;
        } else {
            // The new line goes right after the section's last non-blank line, ahead of any blank
            // lines that follow it.
            const int after = s->lastLine;
            const QString text = k + u'=' + value;
            Line nl{encodeLine(text), QByteArray(), text};
            // A last line of the file without a line end gets one, so the new line starts on a
            // line of its own.
            if (lines_[after].eol.isEmpty())
                lines_[after].eol = eol;
            nl.eol = eol;
            lines_.insert(lines_.begin() + after + 1, std::move(nl));
        }
    } else {
        if (!lines_.empty() && lines_.back().eol.isEmpty())
            lines_.back().eol = eol;
        const QString header = u'[' + sec + u']';
        const QString text = k + u'=' + value;
        Line hl{encodeLine(header), eol, header};
        Line kl{encodeLine(text), eol, text};
        lines_.push_back(std::move(hl));
        lines_.push_back(std::move(kl));
    }
    // Line numbers have shifted and parse rebuilds sections_, so the index is renewed and s is not
    // used past this point.
    parse();
    return true;
}

QByteArray ProfileFile::toBytes() const
{
    QByteArray out;
    if (bom_)
        out += "\xEF\xBB\xBF";
    for (const Line &l : lines_) {
        out += l.raw;
        out += l.eol;
    }
    return out;
}

bool ProfileFile::save(const QString &path, QString *error) const
{
    // A file without write permission stays as it is, even where the rights of the running
    // user would let it be replaced.
    return writeFileAtomically(path, toBytes(), error);
}

bool ProfileFile::writeString(const QString &path, const QString &section, const QString &key,
                              const QString &value)
{
    // A missing file gives an empty document, so the write below creates the file with the one
    // section and key.
    ProfileFile pf = load(path);
    if (QFileInfo::exists(path) && !pf.existed())
        return false; // exists but unreadable: never replace what we could not read
    if (!pf.setValue(section, key, value))
        return false;
    return pf.save(path);
}

} // namespace platform
