// The text editor's preview: the text's first characters drawn as OK would draw them, on a
// background that contrasts with the text's colour, at most once a timer's interval while the
// user types with an effect on.
#include "texteditor/frmTextedit.h"

#include "canvas/Globals.h"
#include "canvas/TextDecision.h"
#include "canvas/clsTextObject.h"
#include "core/ErrorReport.h"
#include "platform/Rounding.h"
#include "platform/imaging/Colors.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/NumberBox.h"
#include "texteditor/Globals.h"
#include "texteditor/TextBox.h"

#include <QCheckBox>
#include <QComboBox>

using platform::kNoUndo;

namespace {

QString source(const char *procedure) { return QStringLiteral("frmTextedit.") + QLatin1String(procedure); }

// The first characters of a text, never half of a character.
QString leftCharacters(const QString &text, int count)
{
    if (text.size() <= count)
        return text;
    if (count > 0 && text[count - 1].isHighSurrogate())
        --count;
    return text.left(count);
}

// The width percent of a new text.
double freshWidthPercent()
{
    static const double w = clsTextObject().mSnglWidthInPercent;
    return w;
}

} // namespace

QSize frmTextedit::previewPixelSize() const
{
    const platform::Screen &s = platform::Screen::get();
    const int w = roundToInt(igxPreview->width() * s.twipsPerPixelX() / s.twipsPerPixelX());
    const int h = roundToInt(igxPreview->height() * s.twipsPerPixelY() / s.twipsPerPixelY());
    return QSize(std::max(1, w), std::max(1, h));
}

void frmTextedit::setContrastBackground(bool fromColorChange)
{
    const std::uint32_t back = txtText->textColor() == 0xFFFFFF ? 0 : 0xFFFFFF;
    txtText->setBackColor(back);
    igxPreview->setBackColor(platform::imaging::fromColorRef(back));
    const QSize px = previewPixelSize();
    if (fromColorChange) {
        auto shown = platform::ImgxImage::create();
        shown->blank(px.width(), px.height(), back, 255, 6, kNoUndo);
        igxPreview->setImage(shown);
    } else {
        if (!mImgXPreview)
            mImgXPreview = platform::ImgxImage::create();
        mImgXPreview->blank(px.width(), px.height(), back, 0, 6, kNoUndo);
    }
}

void frmTextedit::doPreview()
{
    if (!mBoolPreviewEnabled)
        return;
    namespace imaging = platform::imaging;
    try {
        if (!mImgXPreview) {
            const QSize px = previewPixelSize();
            mImgXPreview = platform::ImgxImage::create();
            mImgXPreview->blank(px.width(), px.height(), 0xFFFFFF, 0, 6, kNoUndo);
        }
        auto shown = platform::ImgxImage::create();
        shown->importImage(*mImgXPreview, kNoUndo);
        if (chkAutoPreview->isChecked() && !txtText->isBlank()) {
            const QString text = leftCharacters(txtText->leftText(kPreviewCharacters + 1), kPreviewCharacters);
            const double widthPercent =
                !mBoolNewText && gObjTextObjectBefore ? gObjTextObjectBefore->mSnglWidthInPercent : freshWidthPercent();
            const int position = cboAntiAlias->currentIndex();
            if (position >= 0 && position < 5)
                mDblPreviewAntiAlias = kAntiAlias[position];
            imaging::TextStyle st = clsTextObject::textStyle(
                txtText->font(), mDblFontSize, widthPercent, int(mCharSpace->value()),
                std::int32_t(txtText->textColor()), mDblPreviewAntiAlias);
            // Edit box alignment 0 left, 1 right, 2 centre; drawn 0 left, 1 centre, 2 right.
            const int align = txtText->alignment();
            const int drawAlign = align == 1 ? 2 : align == 2 ? 1 : 0;
            // A text that cannot be drawn at its size (its characters beyond the drawing's
            // bounds, its picture past the picture limits, its glyphs too much to fill) leaves the
            // preview empty, without a message at every key: OK tells it.
            const double pw = shown->width();
            const auto placedAt = [&](QSize m) {
                if (align == 2)
                    return QPoint(roundToInt((pw - 1.2 * m.width()) / 2.0), 1);
                if (align == 1)
                    return QPoint(roundToInt(pw - 1.2 * m.width()), 1);
                return QPoint(0, 1);
            };
            const TextDecision decided = decideText({st, text, drawAlign, {}, placedAt});
            if (!decided) {
                igxPreview->setImage(shown);
                return;
            }
            const QSize m = decided.extent.size;
            const bool gradient = gObjTextGradient()->mBoolIsActive;
            shown->drawText(*decided.plan, gradient ? clsTextObject::gradientFill(*gObjTextGradient(), m) : QImage(),
                            kNoUndo);
            const clsTextShadow &sh = *gObjTextShadow();
            if (sh.mBoolIsActive)
                shown->dropShadow(sh.mLngX, sh.mLngY, std::uint32_t(sh.mlngColor), sh.mByteOpacitiy, sh.mDblBlurLevel,
                                  kNoUndo);
        }
        igxPreview->setImage(shown);
    } catch (...) {
        reportError(QStringLiteral("ERR_TEXTEDIT_PREVIEW"), source("doPreview"));
    }
}

void frmTextedit::timerMaxPreview_Timer()
{
    if (mBoolPreviewPending) {
        doPreview();
        mBoolPreviewPending = false;
    }
}
