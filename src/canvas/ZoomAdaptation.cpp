/*
 * Brings one object of a model to the editor's zoom. It also rescales the model's texts when the
 * picture under them changes size, so that they keep their place and size on the cover.
 */
#include "canvas/ZoomAdaptation.h"

#include "canvas/Globals.h"
#include "canvas/clsMoveableObjects.h"
#include "canvas/clsTextObject.h"
#include "core/ErrorReport.h"
#include "platform/Rounding.h"

#include <cmath>

std::optional<TextRefusal> adaptObjectSizeToZoom(clsMoveableObjects &model, const QString &key)
{
    // Any exception is reported here, and the call then answers with no refusal.
    try {
        const auto o = model.object(key);
        if (!o)
            return std::nullopt;
        if (o->typeName() == QLatin1String("clsTextObject")) {
            return static_cast<clsTextObject &>(*o).renderAtZoom(gDblZoomFactor, model.objEffects.get()).refusal;
        } else if (o->typeName() == QLatin1String("clsPictureObject")) {
            o->mImgXPicture->resizeToWidth(roundToInt(o->W() * gDblZoomFactor), 13, platform::kNoUndo);
        }
    } catch (...) {
        reportError(QStringLiteral("ERR_ADAPT_OBJECTSIZE_TO_ZOOM"), QStringLiteral("frmGrafik.adaptObjectSizeToZoom"));
    }
    return std::nullopt;
}

void keepObjectsOnCover(clsMoveableObjects &model, double zoomBefore, double zoomAfter)
{
    if (!(zoomBefore > 0))
        zoomBefore = 1;
    if (!(zoomAfter > 0) || !std::isfinite(zoomBefore) || !std::isfinite(zoomAfter))
        return;
    // Deleted texts too: an undo brings them back as large as the others.
    const double scale = zoomBefore / zoomAfter;
    // Example: zoomBefore 0.5 and zoomAfter 0.25 give scale 2, so a 12-point text becomes 24 and
    // renders as large as before at half the zoom.
    for (const auto &[key, o] : model.colMoveableObjects)
        if (o && o->typeName() == QLatin1String("clsTextObject")) {
            auto &text = static_cast<clsTextObject &>(*o);
            text.setFontSize(text.fontSize() * scale);
        }
    model.dblZoomFactor = zoomAfter;
}
