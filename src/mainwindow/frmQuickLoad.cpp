// The quick-load window: drop, print and save a side without the main window.
#include "mainwindow/frmQuickLoad.h"

#include "ui_frmQuickLoad.h"

#include "core/AppError.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/libLanguage.h"
#include "core/mdlUtil.h"
#include "core/mdlUtilWindows.h"
#include "core/modURLDownload.h"
#include "mainwindow/DroppedImage.h"
#include "mainwindow/ControlArray.h"
#include "mainwindow/Globals.h"
#include "mainwindow/ImageFit.h"
#include "canvas/clsMoveableObjects.h"
#include "mainwindow/SaveTarget.h"
#include "mainwindow/frmPelmora.h"
#include "platform/net/Download.h"
#include "platform/imaging/PictureReader.h"
#include "platform/ui/Choosers.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/PictureBox.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

using platform::setPointer;

namespace {

// Saved JPEG files get this quality.
constexpr int kSaveQuality = 95;

// The display codes of the window's buttons: caption left of centre, picture on the left.
constexpr int kButtonCaptionAlignment = 4;
constexpr int kButtonPictureAlignment = 3;

} // namespace

// Takes the main window from frmPelmora::instance(), which may be null, gathers the controls,
// wires the drops and the buttons, then runs Form_Load. Form_Load copies the main window's
// previews only when there is a main window.
frmQuickLoad::frmQuickLoad(QWidget *parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::frmQuickLoad>()), mMain(frmPelmora::instance())
{
    ui->setupUi(this);
    controlArray(this, "picVisible", picVisible);
    controlArray(this, "cmdPrint", cmdPrint);
    controlArray(this, "cmdSave", cmdSave);
    lblLoadPic = ui->lblLoadPic;
    lblDescription = ui->lblDescription;

    for (int s = 0; s < 2; ++s) {
        // What is dragged over a side may be a picture: the reader gets ready while it is carried.
        connect(picVisible[size_t(s)], &PictureBox::dragEntered, this, [] { platform::prepareNextPictureReader(); });
        connect(picVisible[size_t(s)], &PictureBox::dropped, this, [this, s](const QMimeData &data, Qt::DropAction action) {
            // The drag source waits until the drop returns: the loading, perhaps a download,
            // runs afterwards on a copy of what was dropped.
            auto copy = std::make_shared<QMimeData>();
            for (const QString &format : data.formats())
                copy->setData(format, data.data(format));
            // The call is posted to the event loop, so it runs only after the drop handler has
            // returned. The lambda's shared pointer keeps the copied data alive until that call
            // has run.
            QTimer::singleShot(0, this, [this, s, copy, action] { picVisible_OLEDragDrop(s, *copy, action); });
        });
    }
    // Print and save have three buttons each: 0 the left side, 1 the right side, 2 both.
    for (int i = 0; i < 3; ++i) {
        connect(cmdPrint[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdPrint_Click(i); });
        connect(cmdSave[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdSave_Click(i); });
    }
    // open() runs this again when it is handed a main window other than the one found here.
    Form_Load();
}

frmQuickLoad::~frmQuickLoad() = default;

// Hides the main window and shows this one in its place. The window deletes itself on close, and
// Form_Unload shows the main window again.
frmQuickLoad *frmQuickLoad::open(frmPelmora &main)
{
    main.hide();
    auto *window = new frmQuickLoad();
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The constructor took frmPelmora::instance(). When that differs from the window passed in,
    // the previews are copied again from the one passed in.
    if (window->mMain != &main) {
        window->mMain = &main;
        window->Form_Load();
    }
    // The window stands in for the main window and goes with it.
    connect(&main, &QObject::destroyed, window, &QObject::deleteLater);
    setFormTopmost(window, true, false);
    window->show();
    setFormTopmost(window, true, true);
    return window;
}

// Can run twice through open(). A second run sets the same fonts and alignments again and copies
// the main window's previews anew.
void frmQuickLoad::Form_Load()
{
    changeLanguage(this);
    for (size_t i = 0; i < 3; ++i) {
        for (ButtonPlus *b : {cmdPrint[i], cmdSave[i]}) {
            QFont f = b->font();
            f.setFamily(QStringLiteral("MS Sans Serif"));
            f.setStyleHint(QFont::SansSerif); // where the face is missing, a sans face stands in
            b->setFont(f);
            b->setCaptionAlignment(kButtonCaptionAlignment);
            b->setPictureAlignment(kButtonPictureAlignment);
        }
    }
    // Without a main window both boxes stay empty.
    if (mMain)
        for (int s = 0; s < 2; ++s)
            showOnBox(s, mMain->picVisible[size_t(s)]->picture());
}

// Each call stretches the picture to the box and repaints the box at once, so a new drop shows
// without waiting for a paint event.
void frmQuickLoad::showOnBox(int side, const QImage &picture)
{
    PictureBox *box = picVisible[size_t(side)];
    box->setPicture(picture);
    box->stretchPicture();
    box->refresh();
}

// The name comes from a dropped address. It is empty after a dropped file, before any drop, and
// for a side outside 0 and 1.
QString frmQuickLoad::rememberedFileName(int side) const
{
    return side >= 0 && side <= 1 ? mStrFileName[size_t(side)] : QString();
}

// Maps the text after the last dot, in upper case, to a 1-based index of the save filter. For
// example, "cover.tif" gives "TIF" and so 4. "photo.jpeg" gives "JPEG", which is not in the table,
// so it falls back to 1, as does a name with no dot.
int frmQuickLoad::saveFilterIndexFor(const QString &fileName)
{
    static const std::pair<const char *, int> table[] = {
        {"JPG", 1}, {"PNG", 2}, {"PSD", 3}, {"TIF", 4}, {"PCX", 5},
        {"TGA", 6}, {"WBMP", 7}, {"BMP", 8}, {"WMF", 9}};
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return 1;
    const QString extension = fileName.mid(dot + 1).toUpper();
    for (const auto &[name, index] : table)
        if (extension == QLatin1String(name))
            return index;
    return 1;
}

QString frmQuickLoad::fileNameFromAddress(const QString &address)
{
    const QUrl url(address.trimmed());
    QString path;
    // The path of a valid URL leaves out the query and the fragment. FullyEncoded keeps "%2F"
    // encoded, so it is not taken for a separator when the last part is cut out.
    if (url.isValid()) {
        path = url.path(QUrl::FullyEncoded);
    } else {
        // An address QUrl rejects is cut by hand at its first '#', then at its first '?'.
        path = address.trimmed();
        for (QChar end : {u'#', u'?'})
            if (const qsizetype at = path.indexOf(end); at >= 0)
                path.truncate(at);
    }
    // The last part of the path; its percent codes may hide further separators.
    QString name = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(u'/') + 1).toUtf8());
    QString clean;
    // Example: a path ending in "a%2Fb.png" decodes to "a/b.png", and the loop makes it "a_b.png".
    // Control characters are dropped.
    for (QChar c : name) {
        if (c == u'/' || c == u'\\')
            clean += u'_';
        else if (c.category() != QChar::Other_Control)
            clean += c;
    }
    clean = clean.trimmed();
    if (clean.count(u'.') == clean.size())
        return QString(); // "", "." or ".." names no file
    return clean;
}

// The picture is kept and shown here before the main window gets it. With no main window, the box
// still shows the picture and an error is then reported.
void frmQuickLoad::picVisible_OLEDragDrop(int side, const QMimeData &data, Qt::DropAction)
{
    try {
        if (side < 0 || side > 1)
            throw AppError(ErrNo::SubscriptOutOfRange);
        const size_t k = size_t(side);
        const DroppedImage dropped = droppedImageOf(data);
        platform::ImgxImagePtr image;
        QString name;
        if (dropped.file.isEmpty() && !dropped.address.isEmpty()) {
            // An address, as a web browser drops an image or a link.
            if (!isURL(dropped.address))
                return;
            if (!hasImageAddressEnding(dropped.address)) {
                platform::Prompter::get().msgBox(
                    gObjLanguageStore().getVar(QStringLiteral("MESSAGES.MSG_WRONG_FORMAT"), QStringLiteral("Wrong image type")),
                    platform::MsgStyle::Information, QString());
                return;
            }
            // Without a main window, the downloader's own limits apply.
            image = loadDroppedAddress(dropped.address,
                                       mMain ? mMain->addressDownloadLimits : platform::Downloader::get().limits(), this);
            if (!image)
                return; // cancelled: the side stays as it was
            name = fileNameFromAddress(dropped.address);
        } else {
            // Files: the first one is taken.
            image = loadDroppedFile(dropped.file);
            if (!image)
                return; // another picture is being read
        }
        // The dropped picture is kept at full size for saving, apart from the main window's side
        // image. A dropped file leaves the name empty, so saving proposes no name.
        mIgxDropped[k] = image;
        mStrFileName[k] = name;
        showOnBox(side, image->qimage());
        if (!mMain)
            throw AppError(ErrNo::ObjectNotSet, QStringLiteral("There is no main window to take the picture."));
        mMain->loadCover(std::int16_t(side), *image);
    } catch (...) {
        const FailureInfo f = currentFailure();
        setPointer(platform::Pointer::Default);
        showError(dropFailureText(), platform::MsgStyle::Critical,
                  QStringLiteral("frmQuickLoad.picVisible_OLEDragDrop"), f.description, f.number);
    }
}

// Printing is done entirely by the main window with the same index: 0 left, 1 right, 2 both.
void frmQuickLoad::cmdPrint_Click(int index)
{
    try {
        if (!mMain)
            throw AppError(ErrNo::ObjectNotSet, QStringLiteral("There is no main window to print from."));
        mMain->printSides(index);
    } catch (...) {
        reportError(QStringLiteral("ERR_PRINT"), QStringLiteral("frmQuickLoad.cmdPrint_Click"));
    }
}

void frmQuickLoad::cmdSave_Click(int index)
{
    try {
        if (index < 0 || index > 2)
            throw AppError(ErrNo::InvalidCall);
        // Each side gets its own dialog. A failure while saving the left side throws out of this
        // function before the right side is offered.
        if (index == 2) {
            saveSide(0);
            saveSide(1);
        } else {
            saveSide(index);
        }
    } catch (...) {
        setPointer(platform::Pointer::Default);
        reportError(QStringLiteral("ERR_SAVE_COVER"), QStringLiteral("frmQuickLoad.cmdSave_Click"));
    }
}

// A cancelled dialog, or a name for which imageSaveTarget yields nothing, returns without writing.
// A failed write throws, and cmdSave_Click reports it.
void frmQuickLoad::saveSide(int side)
{
    const size_t k = size_t(side);
    platform::FileDialogRequest request;
    request.save = true;
    request.confirmOverwrite = true;
    request.filter = gStrSaveImageFilter;
    // With no remembered name, this gives filter 1.
    request.filterIndex = saveFilterIndexFor(mStrFileName[k]);
    int saveType = 0;
    // Only the returned extension is used here. The type that is written comes from the save
    // target.
    const QString proposedExtension = getImageFormat(request.filterIndex, saveType);
    // The remembered name is proposed with the extension of the proposed format.
    if (!mStrFileName[k].isEmpty())
        request.fileName = stripExtension(mStrFileName[k]) + u'.' + proposedExtension;
    // A name typed without an extension gets the proposed one.
    request.defaultSuffix = proposedExtension;
    if (!gStrStandardPath.isEmpty() && fileExistsByAssociation(gStrStandardPath))
        request.initialDir = gStrStandardPath;
    localiseImgxDialog(request);

    const auto chosen = platform::Choosers::get().chooseFile(request);
    if (!chosen || chosen->path.isEmpty())
        return;
    const std::optional<ImageSaveTarget> target = imageSaveTarget(chosen->path, chosen->filterIndex);
    if (!target)
        return;

    // This can throw when the side has no picture, which happens only after the user has chosen a
    // file.
    const platform::ImgxImagePtr source = sidePicture(side);
    // If saveFile throws, the pointer stays an hourglass until the catch in cmdSave_Click resets
    // it.
    setPointer(platform::Pointer::Hourglass);
    const platform::CodecResult written = source->saveFile(target->path, target->saveType, kSaveQuality);
    setPointer(platform::Pointer::Default);
    if (!written)
        throw AppError(ErrNo::PathFileAccess, written.message);
}

// When the side holds objects and has a picture, the side's picture is returned with the objects
// drawn on. Otherwise the picture dropped here is returned, else the side's own. It throws when
// there is neither.
platform::ImgxImagePtr frmQuickLoad::sidePicture(int side) const
{
    const size_t k = size_t(side);
    const auto &model = gObjPartMoveableObjects[k];
    if (gBoolPartHasObjects[k] && model && igxBackup[k] && !igxBackup[k]->isEmpty()) {
        // The side's texts and pictures belong to the cover: the side's picture with them
        // drawn on, as it is printed.
        return sidePictureWithObjects(*igxBackup[k], side, QSize());
    }
    // The picture at the size it has, not the preview: the one dropped here, else the side's.
    const platform::ImgxImagePtr source = mIgxDropped[k] ? mIgxDropped[k] : igxBackup[k];
    if (!source || source->isEmpty())
        throw AppError(ErrNo::ObjectNotSet, QStringLiteral("The side has no picture."));
    return source;
}

void frmQuickLoad::Form_Unload()
{
    // Guards against a second run, so a repeated close does not show and re-style the main window
    // again.
    if (mBoolUnloaded)
        return;
    mBoolUnloaded = true;
    setFormTopmost(this, false, true);
    if (mMain) {
        // The main window's topmost state follows gByteForeground and is set before the window
        // shows.
        setMainFormTopmost(mMain, gByteForeground != 0, false);
        mMain->show();
        restoreMainFormTopmost(mMain);
    }
}

void frmQuickLoad::closeEvent(QCloseEvent *e)
{
    // The main window is restored first; the base handler then accepts the close, and
    // WA_DeleteOnClose deletes the window.
    Form_Unload();
    QWidget::closeEvent(e);
}
