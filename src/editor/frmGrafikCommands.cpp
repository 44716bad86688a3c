// The graphics editor's File, Edit and Effects commands, its rotate and undo windows.
#include "canvas/Globals.h"
#include "canvas/ZoomAdaptation.h"
#include "canvas/clsEffects.h"
#include "canvas/clsMoveableObjects.h"
#include "canvas/clsTextObject.h"
#include "canvas/clsUndos.h"
#include "core/AppError.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/clsEnvAll.h"
#include "core/libLanguage.h"
#include "core/mdlUtil.h"
#include "editor/EditorDialogRunner.h"
#include "editor/frmGrafik.h"
#include "editor/frmRotate.h"
#include "editor/frmUndoOverview.h"
#include "mainwindow/Globals.h"
#include "mainwindow/ImageFit.h"
#include "mainwindow/SaveTarget.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/imaging/PictureReader.h"
#include "platform/ui/Choosers.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/ButtonPlus.h"
#include "mainwindow/TextRefusals.h"

#include <QAction>
#include <QMenu>

#include <optional>

namespace {

// Builds the procedure name that reportError is given, for example "frmGrafik.mnuLoad_Click" from
// "mnuLoad_Click".
QString source(const char *procedure) { return QStringLiteral("frmGrafik.") + QLatin1String(procedure); }

// Looks the key up in the language store and passes the default text along with it, so each caller
// names both the key and the English wording.
QString langText(const char *key, const char *defaultText)
{
    return gObjLanguageStore().getVar(QLatin1String(key), QString::fromUtf8(defaultText));
}

// An entry name that menuEntry does not know is skipped, so a form without that entry is left
// unchanged.
void enableEntry(const frmGrafik &editor, const char *name, bool on)
{
    if (QAction *a = editor.menuEntry(QLatin1String(name)))
        a->setEnabled(on);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// File

void frmGrafik::mnuLoad_Click()
{
    // Any exception from the dialog, the load, the layout or the zoom fitting ends in the single
    // ERR_LOADPICTURE_EDITOR report.
    try {
        platform::FileDialogRequest dialog;
        dialog.filter = gStrOpenImageFilter;
        localiseImgxDialog(dialog);
        platform::prepareNextPictureReader(); // the reader gets ready while the user chooses
        const auto choice = platform::Choosers::get().chooseFile(dialog);
        // A cancelled dialog or an empty path leaves the background, the objects and the undo
        // steps as they were.
        if (!choice || choice->path.isEmpty())
            return;
        platform::setPointer(platform::Pointer::Hourglass);
        platform::CodecResult read;
        // An empty image is the sign of a failed read; read then holds the reason that
        // showUnloadedPicture puts into words.
        auto image = loadPicture(choice->path, &read);
        if (image->isEmpty()) {
            // The pointer goes back to normal before the message, so the user does not see the
            // hourglass while reading it.
            platform::setPointer(platform::Pointer::Default);
            showUnloadedPicture(read);
            return;
        }
        // Fitted to the side's preview box as at opening, so that the objects keep their
        // places on the preview and on paper.
        adaptImageSizeOnInit(*image, mIntSide);
        // mImgXWorking holds the new background, and the canvas is given a separate image imported
        // from it, with the canvas's own number of undo levels.
        mImgXWorking = image;
        auto shown = platform::ImgxImage::create();
        shown->importImage(*mImgXWorking, platform::kNoUndo);
        shown->setUndoLevels(platform::ImgxCanvas::kUndoLevels);
        igxMain->setImage(shown);
        auto &model = *gObjMoveableObjects();
        // A fresh background object tied to igxMain replaces the old one, so effects on the
        // background reach the new picture.
        model.mObjBackground = std::make_shared<clsBackground>();
        model.mObjBackground->mIgxCtrlRefToBackground = igxMain;
        // The old background's undo steps are dropped here because they belong to a picture that
        // is no longer shown.
        dropBackgroundUndos();
        // The window is laid out for the new picture before the canvas zoom is read below.
        layoutEditorWindow();
        positionFocusFrame();
        // The canvas shows the cover as large as before, at the new picture's zoom: the
        // objects keep their place and size on it.
        gDblZoomFactor = igxMain->zoom();
        // Objects are moved from the old zoom to the new one, and the old zoom then takes the new
        // value, so the next change of zoom starts from this one.
        keepObjectsOnCover(model, gDblOldZoomFactor, gDblZoomFactor);
        gDblOldZoomFactor = gDblZoomFactor;
        // Every object is rendered again at the new zoom, and any refused text is told to the user
        // once.
        tellTextRefusal(adaptObjectSizesToZoom(nullptr));
        igxMain->refresh();
        platform::setPointer(platform::Pointer::Default);
    } catch (...) {
        reportError(QStringLiteral("ERR_LOADPICTURE_EDITOR"), source("mnuLoad_Click"));
    }
}

// Keeps only the entries that name an object (runEffect records background steps with an empty
// index) and numbers them again from 1 in order. Null entries are dropped too. Example: four
// entries with object indexes on the 1st, 3rd and 4th become "1", "2" and "3", and the undo index
// becomes 3.
void frmGrafik::dropBackgroundUndos()
{
    clsUndos &undos = *gObjUndos();
    KeyedCollection<clsUndoEntryPtr> kept;
    for (const auto &[key, e] : undos.colUndos) {
        if (!e || e->mstrMoveableObjectIndex.isEmpty())
            continue;
        e->mstrUndoIndex = QString::number(kept.count() + 1);
        kept.add(e->mstrUndoIndex, e);
    }
    undos.colUndos = kept;
    // The undo index points at the last kept step, or is 0 when none was kept.
    undos.mintUndoIndex = std::int16_t(kept.count());
}

void frmGrafik::flattenAndSave()
{
    const platform::ImgxImagePtr &canvasImage = igxMain->image();
    // The thrown AppError reaches the caller's catch and is reported there as ERR_SAVE_COVER.
    if (!canvasImage || canvasImage->isEmpty())
        throw AppError(ErrNo::ObjectNotSet, QStringLiteral("The canvas has no picture"));
    auto &model = *gObjMoveableObjects();
    auto flat = platform::ImgxImage::create();
    // The objects are drawn onto a separate image, so the canvas keeps its own picture and the
    // objects stay movable.
    flat->importImage(*canvasImage, platform::kNoUndo);
    // A picture made to be written out keeps no undo steps.
    flat->setUndoLevels(0);
    // The objects are drawn at the current zoom; a text that cannot be drawn there is told to the
    // user, and the save goes on.
    tellTextRefusal(model.drawObjects(*flat, gDblZoomFactor));
    platform::setPointer(platform::Pointer::Hourglass);
    // The file name and type come from the last Save As.
    const platform::CodecResult saved = flat->saveFile(mStrSaveFileName, mLngSaveImageType);
    platform::setPointer(platform::Pointer::Default);
    // A failed write throws with the codec's message and never reaches the refresh.
    if (!saved)
        throw AppError(ErrNo::PathFileAccess, saved.message);
    igxMain->refresh();
}

void frmGrafik::mnuSave_Click()
{
    // With no name yet, Save As asks for one and does the save itself.
    if (mStrSaveFileName.isEmpty()) {
        mnuSaveAs_Click();
        return;
    }
    try {
        flattenAndSave();
    } catch (...) {
        reportError(QStringLiteral("ERR_SAVE_COVER"), source("mnuSave_Click"));
    }
}

void frmGrafik::mnuSaveAs_Click()
{
    try {
        platform::FileDialogRequest dialog;
        dialog.save = true;
        dialog.confirmOverwrite = true;
        dialog.filter = gStrSaveImageFilter;
        // The row of the canvas image's own type, if the save formats have it.
        const int type = igxMain->image() ? igxMain->image()->imageType() : 0;
        // Rows 1 to 10 are checked. The last row whose format code matches the canvas image's type
        // wins; when none matches, the dialog's own filter index stays.
        for (int row = 1; row <= 10; ++row) {
            int code = 0;
            getImageFormat(row, code);
            if (code == type)
                dialog.filterIndex = row;
        }
        int code = 0;
        // The default suffix is the format of whichever row ended up selected.
        dialog.defaultSuffix = getImageFormat(dialog.filterIndex, code);
        localiseImgxDialog(dialog);
        const auto chosen = platform::Choosers::get().chooseFile(dialog);
        if (!chosen || chosen->path.isEmpty())
            return;
        // The chosen path and filter row give the path and save type. No target means nothing is
        // saved and the earlier name and type stay.
        const std::optional<ImageSaveTarget> target = imageSaveTarget(chosen->path, chosen->filterIndex);
        if (!target)
            return;
        // Name and type are set before the write, so they remain set even when the write throws.
        mStrSaveFileName = target->path;
        mLngSaveImageType = target->saveType;
        flattenAndSave();
        // Save is enabled only once a write has succeeded, because flattenAndSave throws on
        // failure.
        enableEntry(*this, "mnuSave", true);
    } catch (...) {
        // The pointer goes back to normal whichever step threw.
        platform::setPointer(platform::Pointer::Default);
        reportError(QStringLiteral("ERR_SAVE_COVER"), source("mnuSaveAs_Click"));
    }
}

// ---------------------------------------------------------------------------------------------
// Edit

void frmGrafik::mnuEdit_Click()
{
    // The entries of the selected object follow the selection as it is now: a text inserted or
    // pasted is selected without the mouse crossing the canvas, and a text too small to hit at
    // this zoom is still fitted from here.
    try {
        // A failure here is swallowed, so the menu still opens with Undo and Delete set below.
        enableEditEntriesForFocus();
    } catch (...) {
    }
    const QString last = gObjUndos()->getLastUndoText();
    if (QAction *undo = menuEntry(QStringLiteral("mnuUndo"))) {
        // The Undo entry reads "Undo" followed by the last step's text, and is disabled when there
        // is no such text.
        undo->setText(langText("OTHERCONSTANTS.UNDO", "Undo") + u' ' + last);
        undo->setEnabled(!last.isEmpty());
    }
    // Delete is enabled only while a focused key is set.
    enableEntry(*this, "mnuDelete", !focusedKey().isEmpty());
}

void frmGrafik::mnuUndo_Click()
{
    try {
        // doLastUndo returns any text refusal it met. When the undo left the canvas at a zoom
        // other than gDblZoomFactor, the objects are fitted again and that refit's refusal is
        // noted into the same value, so one tellTextRefusal covers both.
        std::optional<TextRefusal> refusal = gObjUndos()->doLastUndo(*gObjMoveableObjects(), *igxMain);
        if (igxMain->zoom() != gDblZoomFactor) {
            noteRefusal(refusal, adaptObjectSizesToZoom(nullptr));
            igxMain->refresh();
        }
        tellTextRefusal(refusal);
    } catch (...) {
    }
    // An undo may take the focused object away or bring one back: the entries follow the
    // canvas as it is now, not as the mouse last found it.
    try {
        enableForFocus();
    } catch (...) {
    }
}

void frmGrafik::mnuCopy_Click()
{
    try {
        // With nothing focused nothing is copied, and the clipboard and the paste entries stay as
        // they were.
        const auto o = focusedObject();
        if (!o)
            return;
        // A text is copied as a clsTextObject of its own settings; any other object is copied only
        // as its picture's image.
        if (o->typeName() == QLatin1String("clsTextObject")) {
            auto copy = std::make_shared<clsTextObject>();
            copy->copy(static_cast<const clsTextObject &>(*o));
            mObjClipboard = copy;
        } else {
            // The picture as shown, turned as it is; neither its backup nor its place.
            auto image = platform::ImgxImage::create();
            image->importImage(*o->mImgXPicture, QString());
            mObjClipboard = image;
        }
        // The new clipboard content replaces whatever was there before, of either kind, and both
        // paste entries turn on.
        enableEntry(*this, "mnuPaste", true);
        enableEntry(*this, "mnuPopUpPaste", true);
    } catch (...) {
        reportError(QStringLiteral("ERR_COPYPICTURE_CLIPBOARD"), source("mnuCopy_Click"));
    }
}

void frmGrafik::mnuPaste_Click()
{
    try {
        auto &model = *gObjMoveableObjects();
        bool added = false;
        // An empty pointer in the clipboard counts the same as nothing; then nothing is added and
        // no undo step is recorded.
        if (const auto *t = std::get_if<std::shared_ptr<clsTextObject>>(&mObjClipboard); t && *t) {
            model.AddClsTextObject(**t);
            added = true;
        } else if (const auto *i = std::get_if<platform::ImgxImagePtr>(&mObjClipboard); i && *i) {
            // Each pasted picture has an image of its own, so that an effect on one leaves
            // the others alone.
            auto image = platform::ImgxImage::create();
            image->importImage(**i, QString());
            model.AddClsPictureObject(image);
            added = true;
        }
        // The insert step is keyed by the focused index as it stands after the add.
        if (added)
            gObjUndos()->addOtherUndo(model.mStrFocusedObjectIndex, clsOtherUndo::Insert, QStringLiteral("AUTO"),
                                      QStringLiteral("NONE"));
        igxMain->refresh();
    } catch (...) {
        reportError(QStringLiteral("ERR_PASTEPICTURE_CLIPBOARD"), source("mnuPaste_Click"));
    }
}

void frmGrafik::mnuDeleteAll_Click()
{
    try {
        auto &model = *gObjMoveableObjects();
        // With no objects there is nothing to ask about, and the canvas is only refreshed.
        if (model.colMoveableObjects.count() >= 1) {
            const int answer = platform::Prompter::get().msgBox(
                getMessageText(QStringLiteral("MSG_DELETEALL"),
                               QStringLiteral("Do you really want to delete all objects (and Undo's) ?")),
                platform::MsgStyle::YesNo, getMessageText(QStringLiteral("MSG"), QStringLiteral("Message")));
            if (answer == platform::MsgAnswer::Yes) {
                // Objects, layers and all undo steps, including the background's, are cleared
                // together, with focus and undo index reset to match the empty lists.
                model.colMoveableObjects.clear();
                model.colObjectLayers.clear();
                gObjUndos()->colUndos.clear();
                model.mStrFocusedObjectIndex.clear();
                gObjUndos()->mintUndoIndex = 0;
                // The focus frame is shown for the now empty focus, which takes it off the old
                // object.
                model.showFocus(*igxMain);
            }
        }
        igxMain->refresh();
    } catch (...) {
        reportError(QStringLiteral("ERR_DELETE_ALLOBJECTS"), source("mnuDeleteAll_Click"));
    }
}

// ---------------------------------------------------------------------------------------------
// Effects

template <class Apply>
void frmGrafik::runEffect(const char *undoKey, const char *undoDefault, const char *errorKey, const char *procedure,
                          Apply apply)
{
    // The hourglass from the first picture filtered until the canvas is shown anew.
    std::optional<platform::BusyPointer> busy;
    // busy is set only once an effect really runs, so a focused text returns without the
    // hourglass; the catch resets it so the pointer is normal before the error report.
    try {
        auto &model = *gObjMoveableObjects();
        // The effects object is created on first use and then kept in the model.
        if (!model.objEffects)
            model.objEffects = std::make_shared<clsEffects>();
        clsEffects &effects = *model.objEffects;
        if (const auto o = focusedObject()) {
            // A text's image is rendered from its settings; an effect on it would not last.
            if (o->typeName() == QLatin1String("clsTextObject"))
                return;
            busy.emplace();
            apply(effects, *o);
            // A picture's step is keyed by the focused object's index, so undoing it touches that
            // object only.
            gObjUndos()->addImgxUndo(model.mStrFocusedObjectIndex, langText(undoKey, undoDefault));
        } else {
            // With no background object there is nothing to filter, and the throw ends in the
            // command's error report.
            if (!model.mObjBackground)
                throw AppError(ErrNo::ObjectNotSet, QStringLiteral("The canvas has no background"));
            busy.emplace();
            const platform::ImgxImagePtr canvasImage = igxMain->image();
            // The canvas pixels before the effect are kept so that sideFollowsCanvas can tell
            // whether the side held the same picture.
            const QImage before = canvasImage ? canvasImage->qimage() : QImage();
            // The effect is run on the canvas first and then on the side's image, so both end up
            // with the same change.
            apply(effects, *model.mObjBackground);
            sideFollowsCanvas(before, [&](const platform::ImgxImagePtr &side) {
                ImgxElement element(side);
                apply(effects, element);
            });
            // An empty index marks a background step; dropBackgroundUndos removes exactly these.
            gObjUndos()->addImgxUndo(QString(), langText(undoKey, undoDefault));
        }
        igxMain->refresh();
        igxMain->repaint();
    } catch (...) {
        busy.reset();
        reportError(QLatin1String(errorKey), source(procedure));
    }
}

void frmGrafik::sideFollowsCanvas(const QImage &canvasBefore,
                                  const std::function<void(const platform::ImgxImagePtr &)> &change)
{
    // The side's image is taken from gIgxBackup at mIntSide; without one there is nothing to
    // follow.
    const auto &side = gIgxBackup[size_t(mIntSide)];
    if (!side || side->isEmpty())
        return;
    const platform::ImgxImagePtr &canvasImage = igxMain->image();
    // Two conditions are checked. First, the canvas image must differ from the snapshot (QImage
    // cache keys differ once the pixels change). Second, the side must equal the snapshot pixel
    // for pixel. When both hold, the side copies the canvas result. Otherwise the change runs on
    // the side itself, for example when the side held a different picture.
    if (canvasImage && canvasImage->qimage().cacheKey() != canvasBefore.cacheKey() && side->qimage() == canvasBefore)
        side->setQImage(canvasImage->qimage(), platform::kDefaultUndoText, side->imageType());
    else
        change(side);
}

void frmGrafik::doSharpen(long percent)
{
    runEffect("OTHERCONSTANTS.UNDOSHARPEN", "Sharpen", "ERR_SHARPEN", "doSharpen",
              [percent](clsEffects &fx, clsElement &target) { fx.sharpen(target, percent, 3, false); });
}

void frmGrafik::doSoften(long percent)
{
    runEffect("OTHERCONSTANTS.UNDOSOFTEN", "Soften", "ERR_SOFTEN", "doSoften",
              [percent](clsEffects &fx, clsElement &target) { fx.soften(target, percent); });
}

void frmGrafik::doNegativ()
{
    runEffect("OTHERCONSTANTS.UNDONEGATIVE", "Negative", "ERR_NEGATIV", "doNegativ",
              [](clsEffects &fx, clsElement &target) { fx.negative(target); });
}

void frmGrafik::doGrayscale()
{
    runEffect("OTHERCONSTANTS.UNDOGRAYSCALE", "Grayscale", "ERR_GRAYSCALE", "doGrayscale",
              [](clsEffects &fx, clsElement &target) { fx.grayscale(target); });
}

void frmGrafik::doAutoBrightness()
{
    runEffect("OTHERCONSTANTS.UNDOAUTOBRIGHTNESS", "Auto-Brightness", "ERR_BRIGHTER", "doAutoBrightness",
              [](clsEffects &fx, clsElement &target) { fx.autoBrightness(target); });
}

void frmGrafik::doFlip(std::uint8_t direction)
{
    runEffect("OTHERCONSTANTS.UNDOFLIP", "Flip", "ERR_FLIP", "doFlip",
              [direction](clsEffects &fx, clsElement &target) { fx.flip(target, direction); });
}

// ---------------------------------------------------------------------------------------------
// Rotation and the undo overview

void frmGrafik::cmdRotate_Click()
{
    {
        // The dialog lives in its own block, so it is destroyed before focus goes back to the
        // canvas.
        frmRotate dialog(this);
        EditorDialogRunner::get().run(dialog);
    }
    igxMain->setFocus();
}

void frmGrafik::cmdUndoOverview_Click() { frmUndoOverview::showOverview(); }
