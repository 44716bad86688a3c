/*
 * Shows a dialog that lists the picture files of one folder, previews the line clicked and hands
 * the chosen picture to one of the main window's two cover sides. The folder starts as the
 * standard path and changes through the browse button or a click on Frame1. Each activation
 * refreshes the list while keeping the chosen line and scroll position. Unloading runs once and
 * restores the main window's topmost state.
 */
#include "coverformats/frmBrowse.h"

#include "coverformats/PreviewPicture.h"
#include "core/AppError.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/libLanguage.h"
#include "core/mdlUtil.h"
#include "core/mdlUtilWindows.h"
#include "mainwindow/Globals.h"
#include "mainwindow/clsCover.h"
#include "mainwindow/frmPelmora.h"
#include "platform/Rounding.h"
#include "platform/imaging/ImgxImage.h"
#include "platform/imaging/PictureReader.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/PictureBox.h"
#include "mainwindow/DroppedImage.h"
#include "ui_frmBrowse.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {
// The run-time error of a file that holds no readable picture.
constexpr long kInvalidPicture = 481;

// A picture too large for the limits is reported as out of memory; every other failure as an
// invalid picture.
long errorNumberOf(const platform::CodecResult &read)
{
    return read.error == platform::CodecError::TooLarge ? ErrNo::OutOfMemory : kInvalidPicture;
}

QString text(const QString &key, const QString &def) { return gObjLanguageStore().getVar(key, def); }

// What the error report says of a picture that could not be read; one over the limits
// names its size.
QString messageOf(const platform::CodecResult &read) { return unreadablePictureText(read); }
}

frmBrowse::frmBrowse(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::frmBrowse>())
{
    ui->setupUi(this);
    picPreview = ui->picPreview;
    lblNoFile = ui->lblNoFile;
    Frame1 = ui->Frame1;
    cmdBrowse = ui->cmdBrowse;
    txtImageFolder = ui->txtImageFolder;
    lstFiles = ui->lstFiles;
    // The index passed to cmdOvertake_Click picks the element here and also the matching
    // lblLoadPic and loadCover side.
    cmdOvertake = {ui->cmdOvertake_0, ui->cmdOvertake_1};

    const platform::Screen &screen = platform::Screen::get();
    // The inner size is kept in twips and converted with the screen's twips per pixel, so the
    // pixel size follows the screen's scale.
    setFixedSize(roundToInt(kInnerWidth / screen.twipsPerPixelX()), roundToInt(kInnerHeight / screen.twipsPerPixelY()));
    cmdBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdBrowse->setIconSize(QSize(20, 20));
    cmdOvertake[0]->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    cmdOvertake[1]->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cmdOvertake[1]->setLayoutDirection(Qt::RightToLeft); // its arrow on the right
    picPreview->setHeightTwips(picPreview->height() * screen.twipsPerPixelY());
    picPreview->setWidthTwips(picPreview->width() * screen.twipsPerPixelX());
    lblNoFile->raise();

    connect(cmdBrowse, &QToolButton::clicked, this, &frmBrowse::cmdBrowse_Click);
    Frame1->installEventFilter(this);
    connect(lstFiles, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstFiles_Click();
    });
    for (int i = 0; i < 2; ++i)
        connect(cmdOvertake[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdOvertake_Click(i); });

    Form_Load();
}

frmBrowse::~frmBrowse() = default;

frmPelmora *frmBrowse::mainWindow() const
{
    if (auto *w = qobject_cast<frmPelmora *>(parentWidget()))
        return w;
    return frmPelmora::instance();
}

void frmBrowse::Form_Load()
{
    try {
        changeLanguage(this);
    } catch (...) {
    }
    if (gStrStandardPath.isEmpty())
        lblNoFile->setText(text(QStringLiteral("MESSAGES.MSG_NO_FOLDER"), QString()));
    cmdOvertake[0]->setCaptionAlignment(5);
    cmdOvertake[0]->setPictureAlignment(3);
    cmdOvertake[1]->setPictureAlignment(5);
    cmdOvertake[1]->setCaptionAlignment(3);
    if (gStrLanguage == QLatin1String("English.dll"))
        cmdOvertake[0]->setCaptionAlignment(4);
    centrePreview();
    // The first line chosen finds its reader ready.
    platform::prepareNextPictureReader();
    // A standard path that no longer exists leaves the list empty and the folder field blank.
    if (!gStrStandardPath.isEmpty() && directoryExists(gStrStandardPath)) {
        setListPath(gStrStandardPath);
        txtImageFolder->setText(gStrStandardPath);
    }
}

void frmBrowse::centrePreview()
{
    const platform::Screen &screen = platform::Screen::get();
    // For example, an inner width of 6000 twips and a 3000-twip preview give a left edge of 1500
    // twips, which is 100 pixels at 15 twips per pixel.
    mDblPreviewLeft = (kInnerWidth - picPreview->widthTwips()) / 2;
    picPreview->move(roundToInt(mDblPreviewLeft / screen.twipsPerPixelX()), roundToInt(kPreviewTop / screen.twipsPerPixelY()));
}

QString frmBrowse::fileName() const
{
    const QListWidgetItem *item = lstFiles->currentItem();
    // The current line counts only while it is selected; otherwise no file is chosen.
    return item && item->isSelected() ? item->text() : QString();
}

void frmBrowse::setListPath(const QString &folder)
{
    mStrListPath = folder;
    // Clearing mListed makes refreshFileList rebuild even for a folder with the same files, and
    // the blocked signals keep the emptied list from starting a preview.
    mListed.clear();
    const QSignalBlocker block(lstFiles);
    lstFiles->clear();
    refreshFileList();
}

void frmBrowse::refreshFileList()
{
    const QStringList files = imageFilesOf(mStrListPath);
    // Nothing changes while the folder holds exactly the listed files, so an activation with no
    // new files keeps the list as it is.
    if (files == mListed && lstFiles->count() == files.size())
        return;
    const QString current = fileName();
    const int scroll = lstFiles->verticalScrollBar()->value();
    const QSignalBlocker block(lstFiles);
    lstFiles->clear();
    lstFiles->addItems(files);
    mListed = files;
    // The chosen line is found again by name, and signals stay blocked so that restoring it does
    // not load its preview again.
    const int row = current.isEmpty() ? -1 : int(files.indexOf(current));
    if (row >= 0)
        lstFiles->setCurrentRow(row);
    lstFiles->verticalScrollBar()->setValue(scroll);
}

void frmBrowse::cmdBrowse_Click()
{
    // The label gets back its localised text in place of the no-folder message; a cancelled folder
    // choice keeps the old list.
    lblNoFile->setText(text(QStringLiteral("frmBrowse.lblNoFile"), QString()));
    const QString folder = BrowseForFolder(text(QStringLiteral("MESSAGES.MSG_SELECT_FOLDER"), QString()));
    if (folder.isEmpty())
        return;
    txtImageFolder->setText(folder);
    setListPath(folder);
}

void frmBrowse::lstFiles_Click()
{
    // Both stay hidden until the new picture is ready, so a failed read shows neither an old
    // preview nor the label.
    lblNoFile->hide();
    picPreview->hide();
    try {
        // The file of the line clicked: a mouse press makes it the current line before it
        // selects it.
        const QListWidgetItem *item = lstFiles->currentItem();
        const QString path = addBackslash(mStrListPath) + (item ? item->text() : QString());
        const platform::Screen &screen = platform::Screen::get();
        QSizeF twips;
        // The loader calls this with the picture's size. It records the preview size in twips for
        // later and returns the pixel target, never below 1×1.
        const auto targetFor = [&](QSize picture) {
            twips = previewSizeTwips(picture);
            return QSize(std::max(1, roundToInt(twips.width() / screen.twipsPerPixelX())),
                         std::max(1, roundToInt(twips.height() / screen.twipsPerPixelY())));
        };
        QImage picture;
        QSize original;
        const platform::CodecResult read = loadPreviewPicture(path, targetFor, picture, original);
        if (read.error == platform::CodecError::Busy)
            return; // the click comes while another picture is read: it is not read twice
        if (!read)
            throw AppError(errorNumberOf(read), messageOf(read));
        picPreview->setWidthTwips(twips.width());
        picPreview->setHeightTwips(twips.height());
        picPreview->setPicture(picture);
        picPreview->stretchPicture();
        centrePreview();
        picPreview->show();
    } catch (...) {
        reportError(QStringLiteral("ERR_SELECT_SOURCE"), QStringLiteral("frmBrowse.lstFiles_Click"));
    }
}

void frmBrowse::cmdOvertake_Click(int index)
{
    const QString name = fileName();
    if (name.isEmpty()) {
        // Without a chosen file nothing is loaded; the error texts fall back to empty and "Error".
        platform::Prompter::get().msgBox(text(QStringLiteral("ERRORS.ERR_PICTURE"), QString()), platform::MsgStyle::Critical,
                                         text(QStringLiteral("ERRORS.ERR"), QStringLiteral("Error")));
        return;
    }
    frmPelmora *main = mainWindow();
    if (!main)
        return;
    const QString path = addBackslash(mStrListPath) + name;
    const auto image = platform::ImgxImage::create();
    try {
        // The whole picture is read here, apart from the preview, and a read still under way ends
        // the click without a message.
        const platform::CodecResult read = loadWholePicture(path, *image);
        if (read.error == platform::CodecError::Busy)
            return;
        if (!read || image->isEmpty())
            throw AppError(errorNumberOf(read), messageOf(read));
    } catch (...) {
        reportError(QStringLiteral("ERR_SELECT_SOURCE"), QStringLiteral("frmBrowse.cmdOvertake_Click"));
        return;
    }
    // Each step goes on when one before it fails.
    try {
        gObjCover().chkType(name, std::int16_t(index));
    } catch (...) {
    }
    // The side's label is hidden and events are processed so that it disappears before the picture
    // loads.
    main->lblLoadPic[size_t(index)]->hide();
    QApplication::processEvents();
    main->loadCover(std::int16_t(index), *image);
}

bool frmBrowse::event(QEvent *e)
{
    // Files added or removed while the dialog was in the background show up when it is activated
    // again.
    if (e->type() == QEvent::WindowActivate)
        refreshFileList();
    return QDialog::event(e);
}

bool frmBrowse::eventFilter(QObject *watched, QEvent *e)
{
    // A left click released on Frame1 acts like the browse button, and the event still goes on to
    // the base filter.
    if (watched == Frame1 && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
        cmdBrowse_Click();
    return QDialog::eventFilter(watched, e);
}

void frmBrowse::Form_Unload()
{
    // QDialog's close handling can run both closeEvent and done, so the flag makes the topmost
    // state be restored only once.
    if (mBoolUnloaded)
        return;
    mBoolUnloaded = true;
    if (frmPelmora *main = mainWindow())
        restoreMainFormTopmost(main);
}

void frmBrowse::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    QDialog::closeEvent(e);
}

void frmBrowse::done(int r)
{
    Form_Unload();
    QDialog::done(r);
}
