// The mouse and the keys on the graphics editor's canvas: dragging, the context menu, moving
// the focused object with the arrow keys, and the controls that follow the focus.
#include "canvas/Globals.h"
#include "canvas/clsCanvasObject.h"
#include "canvas/clsMoveableObjects.h"
#include "core/mdlUtil.h"
#include "editor/frmGrafik.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/ShapeControl.h"
#include "mainwindow/TextRefusals.h"

#include <QAction>
#include <QMouseEvent>

namespace {

// A text object is recognised by comparing its type name with the text class's name, not by a
// cast.
bool isText(const clsCanvasObject &o) { return o.typeName() == QLatin1String("clsTextObject"); }

} // namespace

void frmGrafik::mouseMoveEvent(QMouseEvent *e)
{
    // The base handler runs first. The pointer goes back to the default only while a focused
    // object exists and is not being resized (mIntResizing is 0), so a resize cursor stays for the
    // whole resize.
    QMainWindow::mouseMoveEvent(e);
    const auto o = focusedObject();
    // Checking the current pointer first skips the call when it is already the default.
    if (o && o->mIntResizing == 0 && platform::Screen::get().mousePointer() != platform::Pointer::Default)
        platform::setPointer(platform::Pointer::Default);
}

void frmGrafik::igxMain_MouseDown(Qt::MouseButton button, int x, int y)
{
    auto &model = *gObjMoveableObjects();
    if (button == Qt::LeftButton) {
        // The left button starts dragging at the pressed point, with the focus frame shape passed
        // along so that the drag can move it.
        model.startDragObjects(*igxMain, x, y, shpFocusIgxMain);
    } else if (button == Qt::RightButton) {
        // The drag is started before the menu so that the object under the pointer gets the focus
        // the menu then acts on.
        model.startDragObjects(*igxMain, x, y, shpFocusIgxMain);
        doPopUpMenu(x, y, 0);
        // The drag is stopped once doPopUpMenu returns, and any text refusal from stopping it is
        // shown.
        tellTextRefusal(gObjMoveableObjects()->stopDragObjects(*igxMain));
    }
}

void frmGrafik::igxMain_MouseMove(int x, int y)
{
    gObjMoveableObjects()->doDragObjects(*igxMain, x, y);
    // A drag can change which object has the focus, so the controls are updated after each move.
    enableForFocus();
}

// Ending the drag can refuse a text, and that refusal is shown to the user.
void frmGrafik::igxMain_MouseUp() { tellTextRefusal(gObjMoveableObjects()->stopDragObjects(*igxMain)); }

void frmGrafik::igxMain_KeyDown(int key)
{
    // Delete removes the selected item, and each arrow key moves the focused object one unit in
    // its direction. Any other key does nothing.
    switch (key) {
    case Qt::Key_Delete:
        doDeleteSelectedItem();
        break;
    case Qt::Key_Left:
        doMoveObject(-1, 0);
        break;
    case Qt::Key_Up:
        doMoveObject(0, -1);
        break;
    case Qt::Key_Right:
        doMoveObject(1, 0);
        break;
    case Qt::Key_Down:
        doMoveObject(0, 1);
        break;
    default:
        break;
    }
}

void frmGrafik::enableForFocus()
{
    const auto o = focusedObject();
    // This is false when nothing has the focus, so with no focus the effect buttons and menus are
    // enabled and the text-only entries are disabled.
    const bool text = o && isText(*o);
    cmdEditText->setEnabled(text);
    enableEditEntriesForFocus();
    for (ButtonPlus *b : {cmdSharpen, cmdSoften, cmdEffects})
        b->setEnabled(!text);
    for (const char *name : {"mnuBrightness", "mnuEffects"})
        if (QAction *a = menuEntry(QLatin1String(name)))
            a->setEnabled(!text);
    // Rotating needs a focused object of any kind.
    for (ButtonPlus *b : {cmdRotate, cmdRotateLeft, cmdRotateRight})
        b->setEnabled(o != nullptr);
    // With nothing focused, no resize pointer can apply, so the pointer is reset.
    if (!o)
        platform::setPointer(platform::Pointer::Default);
}

void frmGrafik::enableEditEntriesForFocus()
{
    const auto o = focusedObject();
    const bool text = o && isText(*o);
    const auto set = [this](const char *name, bool on) {
        // A menu entry that is not found is skipped without error.
        if (QAction *a = menuEntry(QLatin1String(name)))
            a->setEnabled(on);
    };
    set("mnuEditText", text);
    set("mnuConvertTextToPicture", text);
    set("mnuStretchText", text && rotationClass(o->mDblAngle) > 0);
    set("mnuCopy", o != nullptr);
}
