// Resizing a picture object by its eight handles, and the position check.
#include "canvas/CanvasServices.h"
#include "canvas/Globals.h"
#include "canvas/clsMoveableObjects.h"
#include "canvas/clsPictureObject.h"
#include "canvas/clsUndos.h"
#include "core/ErrorReport.h"
#include "core/mdlUtil.h"
#include "platform/Rounding.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/ui/Screen.h"

using platform::kNoUndo;
using platform::Screen;
namespace Pointer = platform::Pointer;

namespace {
QString source(const char *proc) { return QStringLiteral("clsPictureObject.") + QLatin1String(proc); }
const QString kResize = QStringLiteral("ERR_RESIZE");
} // namespace

std::int16_t clsPictureObject::isInResizePosition(int relX, int relY)
{
    // Only the focused, undeleted object has handles; handleAt turns a point relative to the
    // top-left corner into a handle number, 0 for none.
    if (mstrIndex != gObjMoveableObjects()->mStrFocusedObjectIndex || mBoolDeleted)
        return 0;
    return handleAt(relX, relY);
}

void clsPictureObject::startResize(int x, int y)
{
    try {
        // The position at the start is kept for the Resize undo entry that stopResize adds.
        mObjPointResizeStart.copy(*mObjPointMousePos);
        // The real picture waits in mImgXResize for the whole drag; mImgXPicture becomes the blank
        // that follows the mouse.
        mImgXResize->importImage(*mImgXPicture, kNoUndo);
        mImgXResize->setImageType(platform::ImgxImage::kTypeInMemory);
        // While the mouse moves only a transparent blank of the picture's size is resized.
        mImgXPicture->blank(mImgXResize->width(), mImgXResize->height(), 0, 0, 6, kNoUndo);
        mIntResizing = isInResizePosition(x - X(), y - Y());
    } catch (...) {
        reportError(kResize, source("startResize"));
    }
}

void clsPictureObject::doResize(int x, int y)
{
    try {
        setFocus(CanvasServices::get().editorCanvas(), false);
        const int X0 = X(), Y0 = Y(), w = W(), h = H();
        // A zero width would divide by zero in the corner's height below.
        if (w == 0)
            return;
        int newW = w, newH = h;
        double d = 0;
        // d is how far the pointer has passed the dragged side outward, so a positive d grows the
        // picture: handles 1, 2 and 5 measure from the left side, 3, 4 and 7 from the right, 6
        // from the top and 8 from the bottom.
        switch (mIntResizing) {
        case 1: case 2: d = X0 - x; break;
        case 3: case 4: d = x - (X0 + w); break;
        case 5: d = X0 - x; break;
        case 6: d = Y0 - y; break;
        case 7: d = x - (X0 + w); break;
        case 8: d = y - (Y0 + h); break;
        default: return;
        }
        if (mIntResizing <= 4) {
            // Corners follow the horizontal movement and keep the aspect ratio.
            newW = roundToInt(w + d);
            // For example w 100, h 50 and the pointer 20 left of the left side on handle 1 give d
            // 20, newW 120 and newH 60.
            newH = roundToInt(h + h * d / w);
            if (!(w + d > 6 && newH > 6))
                return;
        } else {
            // Side handles grow their side by half the movement: handle 7 dragged 20 past the
            // right side gives newW w + 10.
            if (!(w + d / 2 > 6 && h + d / 2 > 6))
                return;
            if (mIntResizing == 5 || mIntResizing == 7)
                newW = roundToInt(w + d / 2);
            else
                newH = roundToInt(h + d / 2);
        }
        // A size past the picture limits is not followed: the picture stays at the last one.
        if (!platform::withinPictureLimits(QSize(newW, newH)))
            return;
        mImgXPicture->resize(newW, newH, platform::imaging::ResizeMode::Fast, kNoUndo);
        // dw and dh are negative when the blank grew; moving X by dw keeps the right side where it
        // was: a width of 100 grown to 120 moves X 20 to the left.
        const int dw = w - W(), dh = h - H();
        if (mIntResizing == 1 || mIntResizing == 2 || mIntResizing == 5)
            mObjPointMousePos->mLngX = X0 + dw;
        if (mIntResizing == 1 || mIntResizing == 3 || mIntResizing == 6)
            mObjPointMousePos->mLngY = Y0 + dh;
    } catch (...) {
        reportError(kResize, source("doResize"));
    }
}

std::optional<TextRefusal> clsPictureObject::stopResize()
{
    try {
        const int w = W(), h = H();
        // w and h were read from the blank before this, so they hold the size reached while the
        // real picture comes back.
        mImgXPicture->importImage(*mImgXResize, kNoUndo);
        // The undo entry keeps the picture as it was before the resize, where it stood then.
        auto snapshot = std::make_shared<clsPictureObject>();
        const auto mine = gObjMoveableObjects()->object(mstrIndex);
        // The snapshot is copied from the collection's object under this key when that is a
        // picture, otherwise from this one; the picture is still at its old size at this point.
        snapshot->copy(mine && mine->typeName() == typeName() ? static_cast<clsPictureObject &>(*mine) : *this);
        snapshot->mObjPointMousePos->copy(mObjPointResizeStart);
        gObjUndos()->addOtherUndo(mstrIndex, clsOtherUndo::Resize, QStringLiteral("AUTO"), clsCanvasObjectPtr(snapshot));
        // The real picture is resized to the size reached only once, in quality mode.
        mImgXPicture->resize(w, h, platform::imaging::ResizeMode::Quality, kNoUndo);
        if (mBoolIsRotated) {
            doBackupImgX();
            mDblAngle = 0;
        }
        checkPosition();
        Screen::get().setMousePointer(Pointer::Default);
    } catch (...) {
        reportError(kResize, source("stopResize"));
    }
    return std::nullopt;
}

// Keeps the picture within the editor canvas through clampToCanvas.
void clsPictureObject::checkPosition() { clampToCanvas(CanvasServices::get().editorCanvas()); }
