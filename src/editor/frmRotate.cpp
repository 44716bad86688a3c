/*
 * Rotates the focused object by an angle typed into a number box or set with its spin control, or
 * rotates the background picture when no live object has the focus. The constructor gives the box
 * its rules for reading and clamping the angle and for mapping it to a spin position, then
 * Form_Load shows 90. Enter in the box and both buttons go through doRotate, the left button with
 * the angle negated. doRotate turns a copy of the backup by the accumulated angle, swaps it into
 * the object or the canvas, records an undo holding the previous angle, and redraws the canvas and
 * the focus frame.
 */
#include "editor/frmRotate.h"

#include "canvas/CanvasServices.h"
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
#include "mainwindow/LocaleNumbers.h"
#include "platform/Rounding.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/NumberBox.h"
#include "ui_frmRotate.h"
#include "mainwindow/TextRefusals.h"

#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kFullTurn = 360;

// A copy of the image turned by the angle; the image itself stays as it is.
platform::ImgxImagePtr turned(const platform::ImgxImage &source, double angle, clsEffects &effects)
{
    // An empty source is refused with an AppError before any copy is made.
    if (source.isEmpty())
        throw AppError(ErrNo::InvalidCall, QStringLiteral("There is no picture to rotate"));
    auto image = platform::ImgxImage::create();
    // The picture is imported into a fresh image so that the rotation works on the copy and the
    // source is not changed.
    image->importImage(source, platform::kNoUndo);
    effects.rotate(*image, float(angle), 0, false);
    return image;
}

} // namespace

frmRotate::frmRotate(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmRotate>())
{
    ui->setupUi(this);
    txtAngle = ui->txtAngle;
    lblAngle = ui->lblAngle;
    updAngle = ui->updAngle;
    cmdRotateLeft = ui->cmdRotateLeft;
    cmdRotateRight = ui->cmdRotateRight;
    // The dialog keeps the size its form was built with.
    setFixedSize(size());
    NumberBox::Rules rules;
    rules.read = [](const QString &text) { return parseUserNumber(text); };
    rules.finished = [](const QString &text) {
        // The leading number ("45abc" gives 45) within 0..360, tested as a whole number; the
        // box keeps its fraction (22.7 stays 22.7).
        const std::optional<double> n = readLeadingNumber(text);
        if (!n)
            return QStringLiteral("90");
        // The range test uses the value rounded half to even. For example, 360.4 rounds to 360 and
        // stays 360.4, while 360.6 rounds to 361 and becomes "360". No number at all gives "90".
        const double whole = roundHalfEven(*n);
        return whole > kFullTurn ? QStringLiteral("360") : whole < 0 ? QStringLiteral("0") : formatUserNumber(*n);
    };
    // The spin position runs opposite to the angle. An angle of 90 gives position 270, and 400 is
    // clamped to 360, giving position 0.
    rules.position = [](double angle) { return int(kFullTurn - std::clamp(roundHalfEven(angle), 0.0, kFullTurn)); };
    // This is the inverse of position, so position 270 shows "90".
    rules.positionText = [](int position) { return QString::number(int(kFullTurn) - position); };
    // The box gets the rules by move, so the rules object is not used after this line.
    mAngle = new NumberBox(txtAngle, updAngle, std::move(rules));
    connect(cmdRotateLeft, &QPushButton::clicked, this, &frmRotate::cmdRotateLeft_Click);
    connect(cmdRotateRight, &QPushButton::clicked, this, &frmRotate::cmdRotateRight_Click);
    // The filter catches focus and Enter on the text box. See eventFilter.
    txtAngle->installEventFilter(this);
    Form_Load();
}

frmRotate::~frmRotate() = default;

void frmRotate::Form_Load()
{
    changeLanguage(this);
    // The dialog opens at 90 degrees.
    mAngle->show(QStringLiteral("90"));
}

bool frmRotate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtAngle) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Selected after the click that gave the focus has placed the caret.
            QTimer::singleShot(0, txtAngle, [box = txtAngle] { box->selectAll(); });
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                doRotate(mAngle->finish());
                // Returning true consumes Enter, so the dialog's default button does not also
                // react to it.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The left button turns by the negated angle, so 45 in the box turns by -45.
void frmRotate::cmdRotateLeft_Click() { doRotate(-mAngle->finish()); }

void frmRotate::cmdRotateRight_Click() { doRotate(mAngle->finish()); }

std::optional<double> frmRotate::readLeadingNumber(const QString &text)
{
    // An empty global separator falls back to ".".
    const QString dec = gStrDecimalSeparator.isEmpty() ? QStringLiteral(".") : gStrDecimalSeparator;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Leading white space is skipped. The sign, if any, belongs to the number.
    while (i < n && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        // Only ASCII digits count, so digits from other scripts end the number.
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        return i > from;
    };
    bool any = digits();
    qsizetype end = i;
    // A separator counts as part of the number only if digits stand before or after it. "5." and
    // ".5" are numbers, while "." alone is none.
    if (text.mid(i, dec.size()) == dec) {
        i += dec.size();
        if (digits() || any) {
            any = true;
            end = i;
        }
    }
    if (!any)
        return std::nullopt;
    i = end;
    // An exponent counts only if digits follow it. "-12.5e3x" reads "-12.5e3", but "12e" reads
    // "12".
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype from = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        if (j > from)
            end = j;
    }
    // A number too large for a double ("1e400") is no number either.
    return parseUserNumber(text.mid(start, end - start));
}

void frmRotate::doRotate(double angle)
{
    // A zero angle, such as an empty or zero entry, changes nothing and records no undo.
    if (angle == 0)
        return;
    // The hourglass from the turn to the canvas shown anew.
    platform::BusyPointer busy;
    try {
        auto &model = *gObjMoveableObjects();
        platform::ImgxCanvas &canvas = CanvasServices::get().editorCanvas();
        clsEffects fallback;
        // Without model effects, a local clsEffects is used for this one turn.
        clsEffects &effects = model.objEffects ? *model.objEffects : fallback;
        const QString a = formatUserNumber(angle);
        const QString key = model.mStrFocusedObjectIndex;
        // An empty key and kNoFocus both mean no focused object, which sends the turn to the
        // background.
        const auto o = key.isEmpty() || key == clsMoveableObjects::kNoFocus ? nullptr : model.object(key);
        if (o && !o->mBoolDeleted) {
            const double before = o->mDblAngle;
            // After the first turn, the picture is rebuilt from the backup by the summed angle
            // instead of being turned again. For example, 30 degrees already applied plus 15 turns
            // the backup by 45.
            const bool fromBackup = before != 0 && o->mBoolIsRotated;
            const double total = fromBackup ? before + angle : angle;
            // Turned first, so that a failure leaves the object, its backup and the stack alone. A
            // text whose turned picture would be over the picture limits says so in its own words.
            platform::ImgxImagePtr image;
            try {
                image = turned(fromBackup ? *o->mImgXBackup : *o->mImgXPicture, total, effects);
            } catch (const platform::PictureTooLarge &) {
                if (o->typeName() != QLatin1String("clsTextObject"))
                    throw;
                // The busy pointer is released before the refusal is shown, so the user does not
                // see an hourglass over the message.
                busy.release();
                tellTextRefusal(TextRefusal::Picture);
                return;
            }
            if (!fromBackup) {
                // The first turn saves the unturned picture as the backup that later turns start
                // from.
                o->doBackupImgX();
                o->mBoolIsRotated = true;
            }
            o->mDblAngle = total;
            o->mImgXPicture->importImage(*image, platform::kNoUndo);
            // A text turned back to a multiple of 360, such as 360 or -720, counts as unturned
            // again, so its next turn starts from the current picture.
            if (o->typeName() == QLatin1String("clsTextObject") && std::fmod(total, kFullTurn) == 0)
                o->mBoolIsRotated = false;
            // The undo keeps the angle from before the turn, together with the object's key.
            gObjUndos()->addOtherUndo(key, clsOtherUndo::Rotate, QStringLiteral("Drehen ") + a + QStringLiteral("°"),
                                      before);
        } else if (const auto &b = model.mObjBackground) {
            const double before = b->mDblAngle;
            const bool fromBackup = b->mBoolIsRotated;
            const double total = fromBackup ? before + angle : angle;
            if (!canvas.image())
                throw AppError(ErrNo::ObjectNotSet, QStringLiteral("The canvas has no picture"));
            const auto image = turned(fromBackup ? *b->mImgXBackup : *canvas.image(), total, effects);
            if (!fromBackup) {
                b->doBackupImgX(canvas);
                b->mBoolIsRotated = true;
            }
            b->mDblAngle = total;
            canvas.image()->importImage(*image, platform::kNoUndo);
            gObjUndos()->addOtherUndo(
                QString(), clsOtherUndo::Rotate,
                gObjLanguageStore().getVar(QStringLiteral("OTHERCONSTANTS.UNDOROTATE"), QStringLiteral("Rotate")) + a +
                    QStringLiteral("°"),
                before);
        }
        // Object sizes are fitted to the zoom only when the canvas zoom differs from the global
        // factor.
        if (canvas.zoom() != gDblZoomFactor)
            tellTextRefusal(adaptObjectSizesToZoom(nullptr));
        canvas.refresh();
        canvas.repaint();
        // The turned object keeps the frame that shows it selected.
        model.showFocus(canvas);
    } catch (...) {
        // The pointer is released before the error report appears.
        busy.release();
        reportError(QStringLiteral("ERR_ROTATE"), QStringLiteral("frmRotate.doRotate"));
    }
}
