/*
 * Copies, clones, hit-tests and draws a picture object. Copying takes the key and deleted flag
 * first and stops there for a deleted source; otherwise it takes the flags, the angle and the
 * positions, and a new copy of each of the source's three images. Clone builds on copy. Drawing
 * resizes the object's own picture to the target's resolution, draws it, and puts the original
 * back from a saved copy, so the object keeps the picture the canvas shows.
 */
#include "canvas/clsPictureObject.h"

#include "core/AppError.h"
#include "core/ErrorReport.h"
#include "platform/Rounding.h"
#include "platform/imaging/ImgxCanvas.h"

#include <cmath>

using platform::kNoUndo;

namespace {
// Gives reportError the procedure name under this class, as "clsPictureObject.<proc>".
QString source(const char *proc) { return QStringLiteral("clsPictureObject.") + QLatin1String(proc); }
} // namespace

clsPictureObject::clsPictureObject() { mImgXPicture->setUndoLevels(15); }

void clsPictureObject::copy(const clsPictureObject &source)
{
    mstrIndex = source.mstrIndex;
    mBoolDeleted = source.mBoolDeleted;
    // A deleted source gives only its key and deleted flag; every other member of this object
    // stays as it was.
    if (mBoolDeleted)
        return;
    mBoolDragging = source.mBoolDragging;
    mBoolFocus = source.mBoolFocus;
    mBoolIsRotated = source.mBoolIsRotated;
    mDblAngle = source.mDblAngle;
    const std::pair<platform::ImgxImagePtr *, const platform::ImgxImagePtr *> images[] = {
        {&mImgXBackup, &source.mImgXBackup}, {&mImgXPicture, &source.mImgXPicture}, {&mImgXResize, &source.mImgXResize}};
    // Each image is taken with its undo history: an undo that reaches the copy later steps
    // back through the same pictures the source had, never to an empty one.
    for (const auto &[mine, theirs] : images) {
        // A null or empty source image is not copied, and this object's image in that slot is
        // kept.
        if (*theirs && !(*theirs)->isEmpty())
            *mine = std::make_shared<platform::ImgxImage>(**theirs);
    }
    mIntLayer = source.mIntLayer;
    mIntResizing = source.mIntResizing;
    mObjPointMouseOffset->copy(*source.mObjPointMouseOffset);
    mObjPointMousePos->copy(*source.mObjPointMousePos);
    mObjPointResizeStart = source.mObjPointResizeStart;
}

clsCanvasObjectPtr clsPictureObject::clone() const
{
    auto p = std::make_shared<clsPictureObject>();
    p->copy(*this);
    return p;
}

bool clsPictureObject::isInMousePosition(int x, int y) const
{
    if (mBoolDeleted)
        return false;
    // Strict comparisons with the 2-pixel margin: a picture at X 10 with W 20 is hit for x from 9
    // to 31.
    return X() - 2 < x && x < X() + W() + 2 && Y() - 2 < y && y < Y() + H() + 2;
}

std::optional<TextRefusal> clsPictureObject::DrawToImgX(platform::ImgxImage &target, double zoom, clsEffects *,
                                                        double scale)
{
    if (mBoolDeleted)
        return std::nullopt;
    auto temp = platform::ImgxImage::create();
    try {
        // A zero or non-finite zoom, or a scale that is not a positive finite number, is thrown
        // before the picture is touched and reported below.
        if (zoom == 0 || !std::isfinite(zoom) || !(scale > 0) || !std::isfinite(scale))
            throw AppError(ErrNo::DivisionByZero);
        temp->importImage(*mImgXPicture, QString());
        // Canvas coordinates times f give target coordinates: a picture 100 wide at zoom 0.5,
        // drawn at scale 1, gives f 2, a width of 200 and X doubled.
        const double f = scale / zoom;
        mImgXPicture->resize(roundToInt(f * W()), roundToInt(f * H()), platform::imaging::ResizeMode::Quality, kNoUndo);
        target.drawImage(*mImgXPicture, roundToInt(f * X()), roundToInt(f * Y()), QString());
        mImgXPicture->importImage(*temp, kNoUndo);
    } catch (...) {
        // temp is empty only if the failure came before the original was saved, and then the
        // picture was never resized.
        if (!temp->isEmpty())
            mImgXPicture->importImage(*temp, kNoUndo);
        reportError(QStringLiteral("ERR_SAVE_COVER"), source("DrawToImgXCtrl"));
    }
    // A picture meets no text bound, so nothing is ever refused here.
    return std::nullopt;
}
