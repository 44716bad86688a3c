/*
 * Fits a picture to the aspect ratio of a side's preview box. fittedImageSize works out the target
 * shape, previewBoxPixels turns the side's box from twips into screen pixels, adaptImageSizeOnInit
 * resizes an image in place to that shape, and sidePictureWithObjects builds a fitted or smaller
 * copy and draws the side's moveable objects on it. The result depends on the main window's
 * current preview boxes, so the same picture fits differently once a new format has resized a box.
 * Object drawing reads the per-side globals gBoolPartHasObjects and gObjPartMoveableObjects at
 * indices 0 and 1.
 */
#include "mainwindow/ImageFit.h"

#include "canvas/clsMoveableObjects.h"
#include "core/Numbers.h"
#include "mainwindow/Globals.h"
#include "mainwindow/frmPelmora.h"
#include "platform/imaging/ImgxImage.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/PictureBox.h"
#include "mainwindow/TextRefusals.h"

#include <algorithm>

QSize fittedImageSize(QSize image, QSize box)
{
    // isEmpty is true for a zero or negative side, so the divisions below never divide by zero.
    if (image.isEmpty() || box.isEmpty())
        return image;
    const double iw = image.width(), ih = image.height();
    const double pw = box.width(), ph = box.height();
    // The new height ih·(iw/ih)/(pw/ph) reduces to iw·ph/pw: a 400 x 200 image for a 300 x 150 box
    // keeps 400 x 200, since the shapes already match.
    if (iw >= ih)
        return {image.width(), toInt32(ih * ((iw / ih) / (pw / ph)))};
    // The new width reduces to ih·pw/ph: a 100 x 300 image for a 200 x 300 box becomes 200 x 300.
    return {toInt32(iw * ((ih / iw) / (ph / pw))), image.height()};
}

QSize previewBoxPixels(int side)
{
    frmPelmora *w = frmPelmora::instance();
    // Only sides 0 and 1 have a preview box; picVisible is indexed without a further check.
    if (!w || side < 0 || side > 1)
        return {};
    const PictureBox *box = w->picVisible[size_t(side)];
    const auto &screen = platform::Screen::get();
    return {toInt32(box->widthTwips() / screen.twipsPerPixelX()), toInt32(box->heightTwips() / screen.twipsPerPixelY())};
}

void adaptImageSizeOnInit(platform::ImgxImage &image, int side)
{
    try {
        // With no main window, side 0 is asked for, but previewBoxPixels then returns an empty
        // size, fittedImageSize hands the image's own size back and nothing is resized.
        if (side == -1) {
            frmPelmora *w = frmPelmora::instance();
            side = w ? w->mIntActualSide : 0;
        }
        const QSize target = fittedImageSize(QSize(image.width(), image.height()), previewBoxPixels(side));
        // An image already at its target is left alone, so calling this again after a fit does
        // nothing.
        if (!target.isEmpty() && target != QSize(image.width(), image.height()))
            image.resize(target.width(), target.height(), 13, platform::kNoUndo);
    } catch (...) {
        // A size that does not fit a 32-bit number leaves the image as it was.
    }
}

std::shared_ptr<platform::ImgxImage> sidePictureWithObjects(const platform::ImgxImage &picture, int side, QSize needed,
                                                            std::optional<TextRefusal> *refused)
{
    auto copy = platform::ImgxImage::create();
    // Undo levels are set to zero before the import, so the copy never holds undo steps for the
    // picture.
    copy->setUndoLevels(0);
    copy->importImage(picture, platform::kNoUndo);
    const QSize fitted = fittedImageSize(QSize(picture.width(), picture.height()), previewBoxPixels(side));
    double scale = 1.0;
    // The scale is the larger of the two ratios, so both sides reach at least `needed`: fitted
    // 1000 x 500 with needed 300 x 200 gives max(0.3, 0.4) = 0.4, so the copy becomes 400 x 200.
    if (!copy->isEmpty() && !fitted.isEmpty() && !needed.isEmpty())
        scale = std::max(double(needed.width()) / fitted.width(), double(needed.height()) / fitted.height());
    // A scale of 1 or more means the fitted size is not larger than needed; the copy is then
    // fitted normally and the scale reset to 1, so objects are drawn at their own size.
    if (scale < 1.0) {
        const int w = std::max(1, roundToInt(fitted.width() * scale));
        const int h = std::max(1, roundToInt(fitted.height() * scale));
        copy->resize(w, h, 13, platform::kNoUndo);
    } else {
        scale = 1.0;
        adaptImageSizeOnInit(*copy, side);
    }
    const size_t k = size_t(side);
    // Objects are drawn only for sides 0 and 1, and only when that side is marked as holding
    // objects and has an object set.
    if (k < 2 && gBoolPartHasObjects[k] && gObjPartMoveableObjects[k]) {
        const std::optional<TextRefusal> why =
            gObjPartMoveableObjects[k]->drawObjects(*copy, gObjPartMoveableObjects[k]->dblZoomFactor, scale);
        if (refused)
            *refused = refused->has_value() ? *refused : why;
        else
            tellTextRefusal(why);
    }
    return copy;
}
