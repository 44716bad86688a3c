/*
 * Renders a text object into pictures and draws it into a cover side's image. Before any drawing,
 * decisionAt and picturesFit decide from the style at a zoom whether the text and the buffers its
 * rendering takes fit the picture limits. TextToImgX then draws text, gradient fill and shadow
 * into a new picture, turns a copy when the angle asks, and gives the object the new pictures only
 * when all are made. renderAtZoom and decisionAt multiply the font size by a zoom around their
 * work and set it back. pictureSize, textOrigin and pictureWidth let the resize code measure a
 * text without drawing it.
 */
#include "canvas/clsTextObject.h"

#include "canvas/CanvasServices.h"
#include "canvas/Globals.h"
#include "canvas/clsEffects.h"
#include "canvas/clsMoveableObjects.h"
#include "core/AppError.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/mdlUtil.h"
#include "platform/Rounding.h"
#include "platform/imaging/Colors.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/ui/Screen.h"


#include <cmath>
#include <limits>

using platform::kNoUndo;

namespace {

QString source(const char *proc) { return QStringLiteral("clsTextObject.") + QLatin1String(proc); }
} // namespace

clsTextObject::clsTextObject() : mfntFont(QStringLiteral("Arial"))
{
    // A new text starts in Arial at 8 points.
    mfntFont.setPointSizeF(8);
    mImgXPicture->setUndoLevels(15);
}

void clsTextObject::setFontSize(double size)
{
    // A font has a size above 0; what the fits and zooms compute is kept as it comes.
    mfntFont.setPointSizeF(size > 0.01 ? size : 0.01);
}

void clsTextObject::copy(const clsTextObject &source)
{
    // The font is copied before the deleted check, so even a deleted source passes its font on.
    copyFont(source.mfntFont, mfntFont);
    mstrIndex = source.mstrIndex;
    mBoolDeleted = source.mBoolDeleted;
    if (mBoolDeleted)
        return;
    mbyteAlignment = source.mbyteAlignment;
    mlngColor = source.mlngColor;
    mdblAntiAlias = source.mdblAntiAlias;
    mstrText = source.mstrText;
    mObjTextShadow->copy(*source.mObjTextShadow);
    mObjTextGradient->copy(*source.mObjTextGradient);
    mIntLayer = source.mIntLayer;
    // Copied into this object's own images; one the collector freed is made anew.
    auto importInto = [](platform::ImgxImagePtr &mine, const platform::ImgxImagePtr &theirs) {
        if (!theirs || theirs->isEmpty())
            return;
        // An empty slot gets a new image before the source is imported into it.
        if (!mine)
            mine = platform::ImgxImage::create();
        mine->importImage(*theirs, QString());
    };
    importInto(mImgXPicture, source.mImgXPicture);
    importInto(mImgXBackup, source.mImgXBackup);
    mDblAngle = source.mDblAngle;
    mBoolFocus = source.mBoolFocus;
    mBoolDragging = source.mBoolDragging;
    mBoolIsRotated = source.mBoolIsRotated;
    mObjPointMouseOffset->copy(*source.mObjPointMouseOffset);
    mObjPointMousePos->copy(*source.mObjPointMousePos);
    mSnglWidthInPercent = source.mSnglWidthInPercent;
    mLngCharSpace = source.mLngCharSpace;
    mLngOriginalWidth = source.mLngOriginalWidth;
}

clsCanvasObjectPtr clsTextObject::clone() const
{
    auto t = std::make_shared<clsTextObject>();
    t->copy(*this);
    return t;
}

bool clsTextObject::isInMousePosition(int x, int y) const
{
    // No margin here, unlike a picture; an empty or missing picture is never hit.
    if (!mImgXPicture || mBoolDeleted || mImgXPicture->isEmpty())
        return false;
    return X() < x && x < X() + W() && Y() < y && y < Y() + H();
}

TextRendering clsTextObject::renderAtZoom(double zoom, clsEffects *effects)
{
    const double size = fontSize();
    // For example a 12-point text at zoom 0.5 is rendered at 6 points, and the font is then set
    // back to 12.
    setFontSize(size * zoom);
    const TextRendering rendered = TextToImgX(effects);
    setFontSize(size);
    return rendered;
}

std::optional<TextRefusal> clsTextObject::DrawToImgX(platform::ImgxImage &target, double zoom, clsEffects *effects,
                                                     double scale)
{
    if (mBoolDeleted)
        return std::nullopt;
    // The text is rendered anew from its full-scale settings, at the target's resolution,
    // not enlarged from the canvas picture; the canvas picture and its backup are kept.
    const platform::ImgxImagePtr picture = mImgXPicture;
    const platform::ImgxImagePtr backup = mImgXBackup;
    // Kept so that the canvas picture, its backup and the rotated flag come back after drawing,
    // whether the drawing worked or failed.
    const bool rotated = mBoolIsRotated;
    std::optional<TextRefusal> refusal;
    try {
        if (zoom == 0 || !std::isfinite(zoom) || !(scale > 0) || !std::isfinite(scale))
            throw AppError(ErrNo::DivisionByZero);
        mImgXBackup = platform::ImgxImage::create();
        // A text that cannot be drawn at the target's scale is left out; the rest is drawn.
        const TextRendering rendered = renderAtZoom(scale, effects);
        refusal = rendered.refusal;
        if (rendered) {
            // For example canvas zoom 0.5 and scale 1 give f 2: a text at X 40 on the canvas lands
            // at 80.
            const double f = scale / zoom;
            target.drawImage(*mImgXPicture, roundToInt(f * X()), roundToInt(f * Y()), QString());
        }
    } catch (...) {
        reportError(QStringLiteral("ERR_SAVE_COVER"), source("DrawToImgXCtrl"));
    }
    mImgXPicture = picture;
    mImgXBackup = backup;
    mBoolIsRotated = rotated;
    return refusal;
}

platform::imaging::TextStyle clsTextObject::textStyle(const QFont &font, double size, double widthPercent,
                                                     std::int32_t charSpace, std::int32_t color, double antiAlias)
{
    platform::imaging::TextStyle st;
    st.fontName = font.family();
    st.size = float(size);
    st.italic = font.italic();
    st.underline = font.underline();
    st.widthPercent = widthPercent;
    st.charSpacing = charSpace;
    st.weight = font.bold() ? 7 : 4;
    st.strikethrough = font.strikeOut();
    st.penColor = std::uint32_t(color);
    st.antiAlias = antiAlias;
    return st;
}

QImage clsTextObject::gradientFill(const clsTextGradient &g, QSize measured)
{
    namespace imaging = platform::imaging;
    const int w = measured.width();
    const int h = measured.height();
    const auto colors = g.mBoolRainbow
        ? imaging::GradientColors::rainbow()
        : imaging::GradientColors::twoColors(imaging::fromColorRef(std::uint32_t(g.mlngColor1), 255),
                                             imaging::fromColorRef(std::uint32_t(g.mlngColor2), 255));
    auto gradient = platform::ImgxImage::create();
    if (!g.mBoolCenter) {
        const clsPoint &s = *g.mObjPointStart;
        const clsPoint &e = *g.mObjPointEnd;
        // A point coordinate of 0 stays 0; any other is moved on by the measured side: a start x
        // of 10 with a width of 200 becomes 210.
        const QPointF start(s.mLngX != 0 ? s.mLngX + w : 0, s.mLngY != 0 ? s.mLngY + h : 0);
        const QPointF end(e.mLngX != 0 ? e.mLngX + w : 0, e.mLngY != 0 ? e.mLngY + h : 0);
        gradient->linearGradient(w + 255, h + 255, start, end, colors, platform::kNoUndo);
    } else {
        // The gradient picture is 255 larger each way: a width of 100 gives 355, a centre x of
        // 177.5 rounded half to even to 178, and a radius of 177.5.
        const QPointF centre(roundHalfEven((w + 255) / 2.0), roundHalfEven((h + 255) / 2.0));
        gradient->centredGradient(w + 255, h + 255, centre, (w + 255) / 2.0, colors, platform::kNoUndo);
    }
    return gradient->qimage();
}

platform::imaging::TextStyle clsTextObject::currentStyle()
{
    if (mSnglWidthInPercent < 1)
        mSnglWidthInPercent = 1;
    return textStyle(mfntFont, fontSize(), mSnglWidthInPercent, mLngCharSpace, mlngColor, mdblAntiAlias);
}

QSize clsTextObject::pictureSize(QSize measured) const
{
    const clsTextShadow &sh = *mObjTextShadow;
    if (!sh.mBoolIsActive)
        return measured;
    // Room for the shadow's offset and for the blur around text and shadow as well.
    const int reach = platform::imaging::shadowReach(sh.mDblBlurLevel);
    const auto grown = [reach](int side, std::int32_t offset) {
        // Each side grows by its offset, 5 pixels and twice the reach: a side of 100, offset -4
        // and reach 3 give 115; the sum is taken in 64 bits and capped at the int range.
        return int(std::min<qint64>(std::numeric_limits<int>::max(), qint64(side) + std::abs(qint64(offset)) + 5 + 2 * reach));
    };
    return {grown(measured.width(), sh.mLngX), grown(measured.height(), sh.mLngY)};
}

bool clsTextObject::turnsPicture() const
{
    const double angle = mDblAngle;
    // The angle over 360 is compared with the rounded angle's whole turns: 720 gives 2 against 2
    // and does not turn; 90 gives 0.25 against 0, and 360.4 gives about 1.001 against 1, so both
    // turn.
    return !(angle == 0 || angle / 360.0 == double(static_cast<long long>(roundHalfEven(angle)) / 360));
}

int clsTextObject::pictureWidth(clsEffects *effects, const platform::imaging::TextMeasurement &measured,
                                std::optional<TextRefusal> &told)
{
    // The width percent is already raised to at least 1 by currentStyle before the measurement is
    // looked up.
    const QSize drawn = pictureSize(measured.at(currentStyle().widthPercent).size);
    if (!turnsPicture())
        return drawn.width();
    // A quarter turn moves the pixels of the picture as drawn (at least one each way); any
    // other angle makes a picture of its own.
    const int turns = platform::imaging::quarterTurnsOf(float(mDblAngle));
    // A negative count means the angle is not a quarter turn: the text is rendered and the width
    // of its picture read.
    if (turns < 0) {
        noteRefusal(told, TextToImgX(effects).refusal);
        return W();
    }
    const QSize picture = drawn.expandedTo(QSize(1, 1));
    // An odd number of quarter turns swaps the sides: at 90 degrees the width is the height as
    // drawn.
    return turns % 2 == 0 ? picture.width() : picture.height();
}

TextDecision clsTextObject::decisionAt(double zoom, bool planned)
{
    const double size = fontSize();
    setFontSize(size * zoom);
    // The style is taken at the zoomed size, so the font can be set back before deciding.
    TextQuestion q{currentStyle(), mstrText, mbyteAlignment, [this](QSize m) { return picturesFit(m); }, {}};
    if (planned)
        q.placedAt = [this](QSize) { return textOrigin(); };
    setFontSize(size);
    return decideText(q);
}

QPoint clsTextObject::textOrigin() const
{
    const clsTextShadow &sh = *mObjTextShadow;
    if (!sh.mBoolIsActive)
        return {};
    const int reach = platform::imaging::shadowReach(sh.mDblBlurLevel);
    // For example a reach of 3 and a shadow offset of (-4, 2) put the text at (9, 5).
    return {2 + reach + std::max(0, -sh.mLngX), 2 + reach + std::max(0, -sh.mLngY)};
}

QSize clsTextObject::pictureSizeAtZoom(double zoom, std::optional<TextRefusal> &told)
{
    const TextDecision d = decisionAt(zoom, false);
    if (!d) {
        noteRefusal(told, d.refusal);
        return {};
    }
    // A text that can be drawn is given at least 1 by 1 pixels.
    return pictureSize(d.extent.size).expandedTo(QSize(1, 1));
}

std::optional<TextRefusal> clsTextObject::refusalAtFullScale() { return decisionAt(1, true).refusal; }

bool clsTextObject::picturesFit(QSize measured) const
{
    // In whole numbers of a wider range: a measured side may be near the int range's end.
    if (!platform::withinPictureLimits(measured))
        return false;
    const QSize picture = pictureSize(measured);
    if (!platform::withinPictureLimits(picture))
        return false;
    // What drawing takes beside the picture: the gradient and the layer the glyphs are filled
    // on, the shadow's two planes of 16 bits a pixel, the turned copy.
    const double pixels = double(picture.width()) * picture.height();
    // Four bytes a pixel for each buffer: a 1000 by 500 picture with a gradient measured 990 by
    // 490 takes 2,000,000 + 2,000,000 + 4 × 1245 × 745 = 7,710,100 bytes.
    double bytes = 4 * pixels;
    if (mObjTextGradient->mBoolIsActive) {
        const QSize gradient(measured.width() + 255, measured.height() + 255);
        if (!platform::withinPictureLimits(gradient))
            return false;
        bytes += 4 * pixels + 4.0 * gradient.width() * gradient.height();
    }
    if (mObjTextShadow->mBoolIsActive)
        bytes += 4 * pixels;
    if (turnsPicture()) {
        // At the angle the turn is made with.
        const QSize turned = platform::imaging::rotatedSize(picture, float(mDblAngle));
        if (!platform::withinPictureLimits(turned))
            return false;
        bytes += 4.0 * turned.width() * turned.height();
    }
    return bytes <= double(platform::kMaxDecodeBytes);
}

TextRendering clsTextObject::TextToImgX(clsEffects *effects)
{
    try {
        // Zoom 1 here: renderAtZoom has already scaled the font, so the text is decided at the
        // size the font has now.
        const TextDecision decided = decisionAt(1, true);
        if (!decided)
            return TextRendering::refused(*decided.refusal);
        const QSize m = decided.extent.size;
        const clsTextShadow &sh = *mObjTextShadow;
        const QImage fill = mObjTextGradient->mBoolIsActive ? gradientFill(*mObjTextGradient, m) : QImage();

        // The new pictures are made aside and become the object's when all of them are made:
        // a failure leaves the object as it was. A new picture has no steps to undo.
        auto picture = platform::ImgxImage::create();
        // The blank has room for the shadow; the plan, made with placedAt, draws the text from
        // textOrigin.
        const QSize size = pictureSize(m);
        picture->blank(size.width(), size.height(), 0, 0, 6, kNoUndo);
        picture->drawText(*decided.plan, fill, kNoUndo);
        if (sh.mBoolIsActive)
            picture->dropShadow(sh.mLngX, sh.mLngY, std::uint32_t(sh.mlngColor), sh.mByteOpacitiy, sh.mDblBlurLevel,
                                kNoUndo);
        picture->setImageType(platform::ImgxImage::kTypeInMemory);

        const bool rotated = turnsPicture();
        platform::ImgxImagePtr turned;
        if (rotated) {
            turned = platform::ImgxImage::create();
            turned->importImage(*picture, kNoUndo);
            // A default effects object turns the picture when none is given.
            clsEffects fallback;
            (effects ? *effects : fallback).rotate(*turned, float(mDblAngle), 0, false);
        }
        // Only now do the new pictures become the object's; the unturned picture is set first so
        // that doBackupImgX takes it before the turned copy replaces it.
        mImgXPicture = picture;
        mBoolIsRotated = rotated;
        if (rotated) {
            doBackupImgX();
            mImgXPicture = turned;
        }
        return TextRendering::done();
    } catch (const platform::PictureTooLarge &) {
        // A picture over the limits all the same (the turned one, say) is a text too large.
        return TextRendering::refused(TextRefusal::Picture);
    } catch (...) {
        const FailureInfo f = currentFailure();
        // The failure numbers in this set are reported as out of memory, all others as a failure
        // of the text rendering; either way the object keeps the pictures it had.
        const bool memory = f.number == 5 || f.number == 6 || f.number == 7 || f.number == 91
                            || f.number == long(0x8004028DL);
        reportError(memory ? QStringLiteral("ERR_OUTOFMEMORY") : QStringLiteral("ERR_TEXTTOIMGX"), source("TextToImgX"));
        return TextRendering::failed();
    }
}
