/*
 * Re-renders every live text of a model at the current zoom and rescales its pictures from the
 * previous zoom, keeping the last text refusal.
 */
#include "canvas/CanvasServices.h"
#include "canvas/Globals.h"
#include "canvas/ZoomAdaptation.h"
#include "canvas/clsMoveableObjects.h"
#include "canvas/clsTextObject.h"
#include "core/AppError.h"
#include "core/ErrorReport.h"
#include "platform/Rounding.h"
#include "platform/imaging/ImgxCanvas.h"

std::optional<TextRefusal> adaptObjectSizesToZoom(std::shared_ptr<clsMoveableObjects> *model)
{
    std::optional<TextRefusal> refusal;
    try {
        // A given model is used with gDblZoomFactor as it stands; only without one is the editor's
        // model taken and the zoom read from its canvas.
        std::shared_ptr<clsMoveableObjects> m = model ? *model : nullptr;
        if (!m) {
            m = gObjMoveableObjects();
            if (model)
                *model = m;
            gDblZoomFactor = CanvasServices::get().editorCanvas().zoom();
        }
        if (gDblZoomFactor <= 0)
            throw AppError(ErrNo::InvalidCall, QStringLiteral("The zoom must be above 0"));
        if (gDblOldZoomFactor == 0)
            gDblOldZoomFactor = 1.0;
        const bool zoomChanged = gDblOldZoomFactor != gDblZoomFactor;
        // Texts that cannot be drawn at this zoom keep their pictures; the last bound met is returned.
        for (const auto &[key, o] : m->colMoveableObjects) {
            if (!o || o->mBoolDeleted)
                continue;
            if (o->typeName() == QLatin1String("clsPictureObject")) {
                if (zoomChanged && o->mImgXPicture && !o->mImgXPicture->isEmpty()) {
                    // Back to the full-scale width first, then to the new zoom: a picture 200 wide
                    // at zoom 0.5 becomes 400, then 100 at zoom 0.25.
                    o->mImgXPicture->resizeToWidth(roundToInt(o->W() * (1.0 / gDblOldZoomFactor)), 13, platform::kNoUndo);
                    o->mImgXPicture->resizeToWidth(roundToInt(o->W() * gDblZoomFactor), 13, platform::kNoUndo);
                }
            } else if (o->typeName() == QLatin1String("clsTextObject")) {
                noteRefusal(refusal, static_cast<clsTextObject &>(*o).renderAtZoom(gDblZoomFactor, m->objEffects.get()).refusal);
            }
        }
        // Reached only without an exception; after a failure the old zoom stays, and the next call
        // rescales from it again.
        gDblOldZoomFactor = gDblZoomFactor;
    } catch (...) {
        reportError(QStringLiteral("ERR_ADAPT_OBJECTSIZE_TO_ZOOM"), QStringLiteral("mdlUtil.adaptObjectSizesToZoom"));
    }
    return refusal;
}
