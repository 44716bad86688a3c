/*
 * Encodes and decodes the messages between the program and a picture reader helper, each one
 * QDataStream at one fixed version: the program's request and its preview target, and the helper's
 * ready, size and result answers. Every decoder refuses a message with bytes missing or left over,
 * a kind or answer type out of range, a size with negative sides other than -1 x -1, an error only
 * the program gives, or a detail that plainDetail would change. resultAnswer sends its detail
 * through plainDetail, so an honest helper's answer always passes that check.
 */
#include "platform/imaging/PictureReaderProtocol.h"

#include "platform/imaging/ImageCodecs.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <limits>

namespace platform::readerproto {

namespace {

// Both sides must set the same version, or sizes and strings would be read with another layout.
void prepare(QDataStream &s) { s.setVersion(QDataStream::Qt_6_0); }

// A size whose sides are numbers a picture can have, or the invalid size (-1 x -1).
bool plausible(QSize s)
{
    // For example 0 x 5 and -1 x -1 pass, while -1 x 4 fails.
    return (s.width() >= 0 && s.height() >= 0) || (s.width() == -1 && s.height() == -1);
}

// A short message leaves the status not Ok, and trailing bytes leave it not at its end; both are
// refused.
bool complete(const QDataStream &s) { return s.status() == QDataStream::Ok && s.atEnd(); }

// What a helper can say of a picture; the program's own answers (Busy, a reader that is
// missing or broken, too slow) it cannot give.
bool helperMayGive(qint32 error)
{
    return error == CodecError::None || error == CodecError::NotSupported || error == CodecError::CannotDecode ||
           error == CodecError::TooLarge || error == CodecError::Unsafe;
}

// A character a reader of the detail sees as what it is. Formatting characters (among them the
// direction overrides, which would show the rest of a line reversed) and line breaks are not.
bool printable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: return !QChar::isSpace(c);
    }
}

} // namespace

QString plainDetail(QStringView text)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), kMaxDetail));
    bool gap = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A high half at the end of the text, or a low half alone, falls to the branch below and
        // becomes 0, which opens a gap.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c))
            c = 0; // a lone half of a pair
        if (!printable(c)) {
            gap = true;
            continue;
        }
        const bool space = gap && !out.isEmpty();
        // The limit counts UTF-16 units, the space included, so a pair that would pass kMaxDetail
        // ends the text rather than being split in half.
        if (out.size() + (space ? 1 : 0) + (QChar::requiresSurrogates(c) ? 2 : 1) > kMaxDetail)
            break;
        if (space)
            out += u' ';
        gap = false;
        out += QStringView(QChar::fromUcs4(c));
    }
    return out;
}

// Plain means no unprintable characters, single spaces only between printable ones, and at most
// kMaxDetail units.
bool isPlainDetail(const QString &text) { return plainDetail(text) == text; }

QByteArray encode(const Request &r)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepare(s);
    s << quint8(r.kind) << r.name;
    return bytes;
}

std::optional<Request> decodeRequest(const QByteArray &bytes)
{
    QDataStream s(bytes);
    prepare(s);
    quint8 kind = 0;
    Request r;
    s >> kind >> r.name;
    // The kind is checked against the range File to Preview before it is cast to Kind.
    if (!complete(s) || kind < quint8(Kind::File) || kind > quint8(Kind::Preview))
        return std::nullopt;
    r.kind = Kind(kind);
    return r;
}

QByteArray readyAnswer()
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepare(s);
    s << quint8(Answer::Ready);
    return bytes;
}

QByteArray sizeAnswer(QSize original)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepare(s);
    s << quint8(Answer::Size) << original;
    return bytes;
}

QByteArray resultAnswer(const Result &r)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepare(s);
    s << quint8(Answer::Result) << r.error << plainDetail(r.detail) << r.refused << r.pixels << r.original;
    return bytes;
}

QByteArray targetReply(QSize target)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepare(s);
    s << target;
    return bytes;
}

std::optional<QSize> decodeTarget(const QByteArray &bytes)
{
    QDataStream s(bytes);
    prepare(s);
    QSize target;
    s >> target;
    if (!complete(s) || !plausible(target))
        return std::nullopt;
    return target;
}

std::optional<Answered> decodeAnswer(const QByteArray &bytes)
{
    QDataStream s(bytes);
    prepare(s);
    quint8 type = 0;
    s >> type;
    Answered a;
    if (type == quint8(Answer::Ready)) {
        a.type = Answer::Ready;
        if (!complete(s))
            return std::nullopt;
        return a;
    }
    if (type == quint8(Answer::Size)) {
        a.type = Answer::Size;
        s >> a.size;
        // A size answer must have no negative side, unlike a target, which may be -1 x -1.
        if (!complete(s) || !a.size.isValid())
            return std::nullopt;
        return a;
    }
    if (type != quint8(Answer::Result))
        return std::nullopt;
    Result &r = a.result;
    // Read in the order resultAnswer writes the fields.
    s >> r.error >> r.detail >> r.refused >> r.pixels >> r.original;
    if (!complete(s) || !helperMayGive(r.error) || !isPlainDetail(r.detail) ||
        !plausible(r.refused) || !plausible(r.pixels) || !plausible(r.original))
        return std::nullopt;
    return a;
}

} // namespace platform::readerproto
