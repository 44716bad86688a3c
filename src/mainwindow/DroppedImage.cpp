/*
 * Turns a drop onto a cover side into a loaded picture, and a failure into messages in the
 * program's language. droppedImageOf picks a file or an address from the drop. loadDroppedFile
 * reads a file, and loadDroppedAddress first downloads the address into a temporary folder under a
 * wait window. A failed read goes through refuseUnreadable, which throws a RefusedPicture carrying
 * a headline plus the longer text from unreadablePictureText, while a failed download throws
 * AppError with downloadCauseText. dropFailureText, called inside the catch block, picks the
 * headline from the exception being handled.
 */
#include "mainwindow/DroppedImage.h"

#include "core/AppError.h"
#include "core/Globals.h"
#include "core/clsEnvAll.h"
#include "core/ErrorReport.h"
#include "core/libLanguage.h"
#include "platform/files/TemporaryFiles.h"
#include "platform/imaging/PictureReaderProtocol.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WaitWindow.h"

#include <QFileInfo>
#include <QMimeData>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// These are the endings hasImageAddressEnding looks for, separated by semicolons.
const QString kAddressEndings = QStringLiteral("jpg;gif;bmp;png;psd;tif;pcx;tga;wbmp;wmf;emf;tla");

// The program's sentence with the few words the reader or the system added (outside text),
// made plain, below it in parentheses. Nothing in it is markup, and it never stands on the
// first line, from which a box that guesses whether its text is markup would guess.
QString withDetail(const QString &sentence, const QString &detail)
{
    const QString plain = platform::readerproto::plainDetail(detail);
    // For example, sentence "S" with detail "D" gives "S", a line break, then "(D)". A detail that
    // is empty after plainDetail leaves the sentence alone.
    return plain.isEmpty() ? sentence : sentence + QStringLiteral("\r\n(") + plain + u')';
}
} // namespace

DroppedImage droppedImageOf(const QMimeData &data)
{
    DroppedImage d;
    // Only the first local file and the first other address are kept, in the order the URLs are
    // listed.
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile()) {
            if (d.file.isEmpty())
                d.file = url.toLocalFile();
        } else if (d.address.isEmpty()) {
            d.address = url.toString();
        }
    }
    // A file wins over any address. For example, a drop of a web link and a local file gives only
    // the file.
    if (!d.file.isEmpty())
        d.address.clear();
    else if (d.address.isEmpty() && data.hasText())
        d.address = data.text().trimmed();
    return d;
}

QString tooLargePictureText(const platform::CodecResult &read)
{
    // This answers only a too-large failure whose reader reported a valid size. Without a size,
    // unreadablePictureText uses its memory message instead.
    if (read.error != platform::CodecError::TooLarge || !read.size.isValid())
        return {};
    // The limits are the decoder's own, whatever the language file says. Sides are written as
    // a picture's size is, the pixels in all in the language's digit groups.
    const QString side = QString::number(platform::kMaxImageSide);
    // The size is written as width by height, for example "3000 x 2000".
    const QString size = QStringLiteral("%1 x %2").arg(read.size.width()).arg(read.size.height());
    return getMessageText(QStringLiteral("MSG_IMAGE_TOO_LARGE"),
                          QStringLiteral("The picture is too large (@size@ pixels). Pictures can have at most @side@ "
                                         "pixels a side and @pixels@ pixels in all (@side@ x @otherside@)."))
        .replace(QLatin1String("@size@"), size)
        .replace(QLatin1String("%1"), size) // (a language file of earlier versions)
        .replace(QLatin1String("@side@"), side)
        .replace(QLatin1String("@pixels@"), languageNumber(platform::kMaxImagePixels))
        .replace(QLatin1String("@otherside@"), QString::number(platform::kMaxImagePixels / platform::kMaxImageSide));
}

QString unreadablePictureText(const platform::CodecResult &read)
{
    // A too-large picture with a known size gets the message that names its size. Without a size,
    // it falls through to the memory message.
    const QString tooLarge = tooLargePictureText(read);
    if (!tooLarge.isEmpty())
        return tooLarge;
    if (read.error == platform::CodecError::TooLarge)
        return getMessageText(QStringLiteral("MSG_IMAGE_TOO_LARGE_MEMORY"),
                              QStringLiteral("The picture is too large: reading it needs more memory than a picture may take."));
    if (read.error == platform::CodecError::TooSlow)
        return getMessageText(QStringLiteral("MSG_IMAGE_TOO_SLOW"),
                              QStringLiteral("The picture takes too long to read and was given up. The file may be "
                                             "damaged, or hold more than a picture needs."));
    // The picture reader itself: missing, broken, or not to be shut in on this system.
    if (read.error == platform::CodecError::ReaderMissing)
        return getMessageText(QStringLiteral("MSG_READER_MISSING"),
                              QStringLiteral("The picture reader of Pelmora (pelmora-decoder) is missing or is not a "
                                             "program that can be run, so no picture can be read. Install Pelmora again."));
    // A broken or unsafe reader adds what the system reported below the sentence. The other
    // messages stand alone.
    if (read.error == platform::CodecError::ReaderBroken)
        return withDetail(getMessageText(QStringLiteral("MSG_READER_BROKEN"),
                                         QStringLiteral("The picture reader of Pelmora (pelmora-decoder) cannot be "
                                                        "started, so no picture can be read. Install Pelmora again.")),
                          read.message);
    if (read.error == platform::CodecError::Unsafe)
        return withDetail(getMessageText(QStringLiteral("MSG_READER_UNSAFE"),
                                         QStringLiteral("Pictures cannot be read safely on this system, so this one "
                                                        "was not read: the system does not let Pelmora shut its "
                                                        "picture reader in.")),
                          read.message);
    if (read.error == platform::CodecError::Stopped)
        return getMessageText(QStringLiteral("MSG_READER_STOPPED"),
                              QStringLiteral("The picture reader of Pelmora was stopped from outside (by the system or "
                                             "another program, perhaps for want of memory) before it had read the "
                                             "picture. The picture itself may be fine: try again."));
    // Any other failure, including a damaged file or an unsupported type, gets the generic
    // message.
    return getMessageText(QStringLiteral("MSG_INVALID_IMAGE"), QStringLiteral("The image you selected is corrupt or not supported."));
}

namespace {

// A picture that was read but cannot be used, with the headline of its report.
class RefusedPicture : public AppError {
public:
    // The error number is always InvalidCall. The headline goes to the report's title and the
    // description to its body, which dropFailureText and the caller read apart.
    RefusedPicture(QString headline, const QString &description)
        : AppError(ErrNo::InvalidCall, description), headline_(std::move(headline))
    {
    }
    const QString &headline() const { return headline_; }

private:
    QString headline_;
};

// The headline follows the same failure classes as unreadablePictureText, but more briefly. Reader
// failures that isReaderFailure recognises share one headline.
[[noreturn]] void refuseUnreadable(const platform::CodecResult &read)
{
    QString headline;
    if (read.error == platform::CodecError::TooLarge)
        headline = getMessageText(QStringLiteral("MSG_DROP_TOO_LARGE"), QStringLiteral("The picture is too large for Pelmora."));
    else if (read.error == platform::CodecError::TooSlow)
        headline = getMessageText(QStringLiteral("MSG_DROP_TOO_SLOW"), QStringLiteral("Reading the picture took too long."));
    else if (platform::isReaderFailure(read.error))
        headline = getMessageText(QStringLiteral("MSG_DROP_NO_READER"), QStringLiteral("Pelmora cannot read pictures here."));
    else if (read.error == platform::CodecError::Stopped)
        headline = getMessageText(QStringLiteral("MSG_DROP_READER_STOPPED"), QStringLiteral("The picture reader was stopped."));
    else
        headline = getMessageText(QStringLiteral("MSG_WRONG_FORMAT"), QString());
    // A wrong format gets an empty default headline, so its text comes from the language file
    // alone.
    throw RefusedPicture(headline, unreadablePictureText(read));
}

// The cause of a failed download in the program's language.
QString downloadCauseText(const platform::DownloadResult &got, const QString &address)
{
    const QUrl url(address);
    // A message naming the host falls back to the whole address when the URL has no host.
    const QString host = url.host().isEmpty() ? address : url.host();
    const auto message = [](const char *key, const char *def, const QString &arg) {
        return getMessageText(QString::fromLatin1(key), QString::fromLatin1(def)).arg(arg);
    };
    const long n = got.errorNumber;
    if (n == platform::networkError(QNetworkReply::HostNotFoundError))
        return message("MSG_DOWNLOAD_HOST", "The host %1 was not found.", host);
    if (n == platform::networkError(QNetworkReply::ConnectionRefusedError))
        return message("MSG_DOWNLOAD_REFUSED", "The server %1 refused the connection.", host);
    // Both the downloader's own timeout and the network layer's timeout give the same message.
    if (n == platform::DownloadErr::Timeout || n == platform::networkError(QNetworkReply::TimeoutError))
        return message("MSG_DOWNLOAD_TIMEOUT", "The download of %1 timed out.", address);
    if (n == platform::DownloadErr::TooLarge)
        return message("MSG_DOWNLOAD_TOO_LARGE", "%1 is too large to be downloaded.", address);
    if (n == platform::DownloadErr::BadReply)
        return message("MSG_DOWNLOAD_BAD_REPLY", "The server's answer for %1 is broken.", address);
    // Numbers above HttpBase and below HttpBase plus 1000 carry an HTTP status. For example,
    // HttpBase + 404 reports status 404.
    if (n > platform::DownloadErr::HttpBase && n < platform::DownloadErr::HttpBase + 1000)
        return message("MSG_DOWNLOAD_HTTP", "The server answered with the status %1.",
                       QString::number(n - platform::DownloadErr::HttpBase));
    return message("MSG_DOWNLOAD_FAILED", "The picture could not be loaded from %1.", address);
}

} // namespace

bool hasImageAddressEnding(const QString &address)
{
    // The last three characters are looked up in the ending list, ignoring case, so "photo.PNG"
    // matches.
    return kAddressEndings.contains(address.right(3), Qt::CaseInsensitive);
}

platform::ImgxImagePtr loadDroppedAddress(const QString &address, const platform::DownloadLimits &limits,
                                          QWidget *owner)
{
    // The temporary folder, and the downloaded file in it, are removed when dir goes out of scope
    // at the end of this function.
    QTemporaryDir dir(platform::scratchFolderTemplate(platform::ScratchKind::Download));
    if (!dir.isValid())
        throw AppError(ErrNo::PathFileAccess, getMessageText(QStringLiteral("MSG_DOWNLOAD_NO_FOLDER"),
                                                             QStringLiteral("No temporary folder for the download could be made.")));
    // Only the address's extension is kept, which tells the reader the picture's type; the
    // address's own name may be longer than a file name can be.
    QString name = QStringLiteral("download");
    // QUrl's fileName leaves out the query. For example, ".../photo.JPEG?s=1" gives suffix "JPEG"
    // and the file "download.JPEG", while a suffix with other characters or more than 8 gives just
    // "download".
    const QString suffix = QFileInfo(QUrl(address).fileName()).suffix();
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (plainSuffix.match(suffix).hasMatch())
        name += u'.' + suffix;
    const QString local = dir.filePath(name);

    clsEnvAll &lang = gObjLanguageStore();
    platform::WaitTexts texts;
    texts.title = lang.getVar(QStringLiteral("frmPelmora.DownloadTitle"), QStringLiteral("Download"));
    texts.label = lang.getVar(QStringLiteral("frmPelmora.DownloadLabel"), QStringLiteral("Loading the picture from")) + u'\n' + address;
    texts.cancel = lang.getVar(QStringLiteral("frmPelmora.DownloadCancel"), QStringLiteral("Cancel"));

    platform::Downloader &downloader = platform::Downloader::get();
    // The downloader's usual limits are saved so that the drop's own limits apply to this download
    // only.
    const platform::DownloadLimits usual = downloader.limits();
    bool cancelled = false;
    platform::DownloadResult got;
    {
        // Cancel marks the download cancelled and aborts it, so download returns early.
        auto window = platform::WaitWindows::get().show(owner, texts, [&] {
            cancelled = true;
            downloader.abort();
        });
        // The guard runs when the block ends, even if download throws. It removes the progress
        // handler, which captures the window, restores the limits and resets the pointer.
        const auto restore = qScopeGuard([&] {
            downloader.setProgressHandler({});
            downloader.setLimits(usual);
            platform::Screen::get().setMousePointer(platform::Pointer::Default);
        });
        downloader.setLimits(limits);
        downloader.setProgressHandler([&window](qint64 done, qint64 total) { window->setProgress(done, total); });
        platform::Screen::get().setMousePointer(platform::Pointer::Hourglass);
        got = downloader.download(address, local);
    }
    // The cancellation is checked before the result, so an aborted download returns no image
    // instead of reporting an error.
    if (cancelled)
        return nullptr;
    if (!got)
        throw AppError(got.errorNumber, downloadCauseText(got, address));
    auto image = platform::ImgxImage::create();
    const platform::CodecResult read = image->loadFile(local, QString());
    // Busy means another read is under way. The drop is dropped without a message.
    if (read.error == platform::CodecError::Busy)
        return nullptr; // another picture is being read: this one is not taken
    // A read that reports success but leaves an empty image is refused like any failed read.
    if (!read || image->isEmpty())
        refuseUnreadable(read);
    return image;
}

platform::ImgxImagePtr loadDroppedFile(const QString &file)
{
    // A drop without a file reaches this check, for instance one that brought only an address, and
    // gets a message of its own.
    if (file.isEmpty())
        throw AppError(ErrNo::InvalidCall, getMessageText(QStringLiteral("MSG_DROP_NO_PICTURE"),
                                                          QStringLiteral("The dropped data holds neither a file nor an address.")));
    auto image = platform::ImgxImage::create();
    const platform::CodecResult read = image->loadFile(file, QString());
    if (read.error == platform::CodecError::Busy)
        return nullptr; // another picture is being read: this one is not taken
    if (!read || image->isEmpty())
        refuseUnreadable(read);
    return image;
}

QString dropFailureText()
{
    try {
        // Rethrowing the exception being handled is how its type is found, which is why this must
        // be called inside a catch block. With no exception being handled, the throw calls
        // std::terminate.
        throw;
    } catch (const RefusedPicture &refused) {
        return refused.headline();
    } catch (const AppError &e) {
        // Error numbers from NetworkBase through BadReply are download failures. Any other
        // AppError falls through to the wrong-format headline.
        if (e.number() >= platform::DownloadErr::NetworkBase && e.number() <= platform::DownloadErr::BadReply)
            return getMessageText(QStringLiteral("MSG_DROP_DOWNLOAD"), QStringLiteral("The picture could not be downloaded."));
    } catch (...) {
    }
    return getMessageText(QStringLiteral("MSG_WRONG_FORMAT"), QString());
}
