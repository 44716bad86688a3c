// Undoing the newest entry of the undo stack.
#include "canvas/CanvasServices.h"
#include "canvas/clsMoveableObjects.h"
#include "canvas/clsPictureObject.h"
#include "canvas/clsTextObject.h"
#include "canvas/clsUndos.h"
#include "core/ErrorReport.h"
#include "core/mdlUtilImaging.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/ui/Prompter.h"

namespace {

// The answer to an entry that cannot apply: fixed texts, not language texts.
void neverAppears(const char *text)
{
    // Shows a critical message box titled "Error" with the fixed text; the caller carries on once
    // it returns.
    platform::Prompter::get().msgBox(QString::fromLatin1(text), platform::MsgStyle::Critical, QStringLiteral("Error"));
}

// Reads the saved angle whether it was kept as a number or as text. Text that does not parse, such
// as "NONE", and an empty or snapshot parameter all give 0.
double angleOf(const UndoParameter &p)
{
    if (const double *d = std::get_if<double>(&p))
        return *d;
    if (const QString *s = std::get_if<QString>(&p))
        return s->toDouble();
    return 0;
}

} // namespace

// Undoes the entry at mintUndoIndex, then removes it and lowers the index. The returned refusal is
// set only when the undone entry names a text object and fitting that object to the zoom refuses.
std::optional<TextRefusal> clsUndos::doLastUndo(clsMoveableObjects &model, platform::ImgxCanvas &igxCtrl)
{
    std::optional<TextRefusal> refusal;
    try {
        // With an empty stack only the message appears: nothing is undone and the result stays
        // empty.
        if (mintUndoIndex < 1) {
            neverAppears("This Error Message should never appear");
            return refusal;
        }
        // Entries are keyed by their position as text, so index 3 looks up "3".
        const QString key = QString::number(mintUndoIndex);
        const clsUndoEntryPtr entry = colUndos.value(key);
        // A key with no entry gives a null pointer. It is skipped, but the key is still removed
        // and the index still lowered, so the stack shrinks past the gap.
        if (entry) {
            entry->doUndo(model, igxCtrl);
            const QString objectKey = entry->mstrMoveableObjectIndex;
            if (!objectKey.isEmpty()) {
                const auto o = model.object(objectKey);
                if (o && o->typeName() == QLatin1String("clsTextObject"))
                    refusal = CanvasServices::get().adaptObjectSizeToZoom(objectKey);
            }
        }
        // Removal comes after the undo and the zoom fit. An exception thrown before this point is
        // caught below and leaves both the entry and mintUndoIndex as they were.
        colUndos.remove(key);
        --mintUndoIndex;
        igxCtrl.refresh();
    } catch (...) {
        reportError(QStringLiteral("ERR_DOLASTUNDO"), QStringLiteral("clsUndos.doLastUndo"));
    }
    return refusal;
}

// Restores the model according to mIntUndoType. mstrMoveableObjectIndex is the object's key, with
// empty meaning the background, and mVarParameter is the saved angle or snapshot. Any other kind
// does nothing.
void clsOtherUndo::doUndo(clsMoveableObjects &model, platform::ImgxCanvas &igxCtrl)
{
    try {
        const QString key = mstrMoveableObjectIndex;
        // Looked up once for every kind; an empty key never queries the model.
        const clsCanvasObjectPtr o = key.isEmpty() ? nullptr : model.object(key);
        switch (mIntUndoType) {
        // Deletion only set a flag, so clearing it brings the object back as it was. A key no
        // longer in the model is ignored without a message.
        case Delete:
            if (key.isEmpty()) {
                neverAppears("This Errormessage should never appear");
            } else if (o) {
                o->mBoolDeleted = false;
                igxCtrl.refresh();
            }
            break;
        // Removes the object from both the object and layer collections and clears the focus, so
        // no focus index is left pointing at the removed key. The picture pointer is reset first.
        case Insert:
            if (key.isEmpty()) {
                neverAppears("This Errormessage should never appear");
            } else {
                if (o)
                    o->mImgXPicture.reset();
                model.colMoveableObjects.remove(key);
                model.colObjectLayers.remove(key);
                model.mStrFocusedObjectIndex.clear();
                model.showFocus(igxCtrl);
                igxCtrl.refresh();
            }
            break;
        // The image is restored from its backup and turned afresh by the saved angle, rather than
        // turned back. Angles therefore never add up: a backup at 0 with a saved angle of 30 ends
        // turned 30.
        case Rotate: {
            const double angle = angleOf(mVarParameter);
            clsEffects fallback;
            // Without model effects, a local clsEffects does the rotation.
            clsEffects &fx = model.objEffects ? *model.objEffects : fallback;
            if (key.isEmpty()) {
                if (model.mObjBackground) {
                    model.mObjBackground->doRestoreFromBackup(igxCtrl);
                    fx.rotate(*igxCtrl.image(), float(angle), 0, false);
                    model.mObjBackground->mDblAngle = angle;
                }
            } else if (o) {
                o->doRestoreFromBackup();
                o->mDblAngle = angle;
                fx.rotate(*o->mImgXPicture, float(angle), 0, false);
            }
            igxCtrl.refresh();
            break;
        }
        // Each check must pass, or the message shows and nothing changes. The snapshot is the text
        // object as it was before the edit.
        case EditText: {
            const auto *snapshot = std::get_if<clsCanvasObjectPtr>(&mVarParameter);
            if (key.isEmpty() || !o || o->typeName() != QLatin1String("clsTextObject") || !snapshot || !*snapshot
                || (*snapshot)->typeName() != QLatin1String("clsTextObject")) {
                neverAppears("This Error Message should never ever appear");
                break;
            }
            auto &t = static_cast<clsTextObject &>(*o);
            t.copy(static_cast<const clsTextObject &>(**snapshot));
            // Drawn as the snapshot was when it was taken; doLastUndo draws it at the zoom and
            // returns what that came to.
            t.TextToImgX(model.objEffects.get());
            break;
        }
        // Unlike EditText, any mismatch here is skipped without a message.
        case Resize: {
            const auto *snapshot = std::get_if<clsCanvasObjectPtr>(&mVarParameter);
            if (o && o->typeName() == QLatin1String("clsPictureObject") && snapshot && *snapshot
                && (*snapshot)->typeName() == QLatin1String("clsPictureObject")) {
                static_cast<clsPictureObject &>(*o).copy(static_cast<const clsPictureObject &>(**snapshot));
                igxCtrl.refresh();
            }
            break;
        }
        default:
            break;
        }
    } catch (...) {
        reportError(QStringLiteral("ERR_DOLASTUNDO"), QStringLiteral("clsOtherUndo.doUndo"));
    }
}

// Steps back image buffers. For the background, it steps the rotation backup when the background
// is rotated, then the edited side image if there is one, then the canvas's own buffer. For an
// object, it steps its backup when rotated, then its picture.
void clsImgxUndo::doUndo(clsMoveableObjects &model, platform::ImgxCanvas &igxCtrl)
{
    try {
        if (mstrMoveableObjectIndex.isEmpty()) {
            if (model.mObjBackground && model.mObjBackground->mBoolIsRotated)
                undoImgxStepsByObject(*model.mObjBackground->mImgXBackup, igxCtrl);
            if (const auto side = CanvasServices::get().editedSideImage())
                side->undo();
            undoImgxSteps(igxCtrl, 0);
        } else if (const auto o = model.object(mstrMoveableObjectIndex)) {
            if (o->mBoolIsRotated && o->mImgXBackup)
                undoImgxStepsByObject(*o->mImgXBackup, igxCtrl);
            if (o->mImgXPicture)
                undoImgxStepsByObject(*o->mImgXPicture, igxCtrl);
        }
    } catch (...) {
        reportError(QStringLiteral("ERR_DOLASTUNDO"), QStringLiteral("clsImgxUndo.doUndo"));
    }
}
