/*
 * Holds a canvas's objects keyed by a decimal counter, a second collection of the same keys in
 * drawing order, and the focused key. Mouse releases and moves go to every text and picture
 * object, each followed by a redraw of the focus. Adding an object gives it the next key, the top
 * layer and the focus; layer moves renumber the whole drawing order.
 */
#include "canvas/clsMoveableObjects.h"

#include "canvas/clsPictureObject.h"
#include "canvas/clsTextObject.h"
#include "core/AppError.h"
#include "core/ErrorReport.h"
#include "platform/imaging/ImgxCanvas.h"

#include <limits>

namespace {
QString source(const char *proc) { return QStringLiteral("clsMoveableObjects.") + QLatin1String(proc); }

// Only text and picture objects take part in focus, dragging and rendering; a null entry or any
// other type is skipped.
bool isCanvasObject(const clsCanvasObjectPtr &o)
{
    if (!o)
        return false;
    const QString t = o->typeName();
    return t == QLatin1String("clsTextObject") || t == QLatin1String("clsPictureObject");
}
} // namespace

template <class F>
void clsMoveableObjects::forEachObject(F f)
{
    // A copy of the list: an object's operation may change the model it is in.
    std::vector<clsCanvasObjectPtr> objects;
    for (const auto &[key, o] : colMoveableObjects)
        if (isCanvasObject(o))
            objects.push_back(o);
    for (const auto &o : objects)
        f(*o);
}

// A fresh model: new background and effects, no focus, and the counter at 0, so the first object
// added gets key 1.
void clsMoveableObjects::Class_intialize()
{
    mObjBackground = std::make_shared<clsBackground>();
    objEffects = std::make_shared<clsEffects>();
    mStrFocusedObjectIndex = kNoFocus;
    lngIndexNumber = 0;
    dblZoomFactor = 1.0;
}

// With an object focused, its frame is drawn and the focus widget is hidden; with none focused,
// the widget is shown.
void clsMoveableObjects::showFocus(platform::ImgxCanvas &igxCtrl)
{
    try {
        if (!mStrFocusedObjectIndex.isEmpty()) {
            if (auto o = object(mStrFocusedObjectIndex))
                o->setFocus(igxCtrl, true);
            if (mObjFocusBackgroundObject)
                mObjFocusBackgroundObject->setVisible(false);
        } else if (mObjFocusBackgroundObject) {
            mObjFocusBackgroundObject->setVisible(true);
        }
    } catch (...) {
    }
}

std::optional<TextRefusal> clsMoveableObjects::stopDragObjects(platform::ImgxCanvas &igxCtrl)
{
    std::optional<TextRefusal> refusal;
    try {
        forEachObject([&](clsCanvasObject &o) {
            o.mBoolDragging = false;
            // The flag is cleared before stopResize, and the canvas is refreshed after each resize
            // that ends; the last refused text's bound is kept.
            if (o.mIntResizing != 0) {
                o.mIntResizing = 0;
                noteRefusal(refusal, o.stopResize());
                igxCtrl.refresh();
            }
            showFocus(igxCtrl);
        });
    } catch (...) {
        reportError(QStringLiteral("ERR_DRAG"), source("stopDragObjects"));
    }
    return refusal;
}

void clsMoveableObjects::doDragObjects(platform::ImgxCanvas &igxCtrl, int x, int y)
{
    try {
        forEachObject([&](clsCanvasObject &o) {
            o.doDrag(x, y, igxCtrl);
            showFocus(igxCtrl);
        });
    } catch (...) {
        reportError(QStringLiteral("ERR_DRAG"), source("doDragObjects"));
    }
}

void clsMoveableObjects::startDragObjects(platform::ImgxCanvas &igxCtrl, int x, int y, QWidget *shpImgXCtrlFocus)
{
    try {
        bool any = false;
        for (const auto &[key, o] : colMoveableObjects)
            any = any || isCanvasObject(o);
        // Focus goes first to the object under the press; passing kNoFocus as the old key keeps
        // changeFocus from replacing the current key.
        if (any) {
            QString old = kNoFocus;
            changeFocus(igxCtrl, x, y, false, old, shpImgXCtrlFocus);
        }
        // Read after the focus change, so every object sees the key of the object now under the
        // press.
        const QString focused = mStrFocusedObjectIndex;
        forEachObject([&](clsCanvasObject &o) { o.startDrag(x, y, focused); });
    } catch (...) {
        reportError(QStringLiteral("ERR_DRAG"), source("startDragObjects"));
    }
}

void clsMoveableObjects::renderObjects(platform::imaging::DeviceContext &hdc)
{
    try {
        for (const auto &[key, value] : colObjectLayers) {
            const auto o = object(value);
            if (isCanvasObject(o))
                o->render(hdc);
        }
    } catch (...) {
        reportError(QStringLiteral("ERR_RENDER"), source("renderObjects"));
    }
}

std::optional<TextRefusal> clsMoveableObjects::drawObjects(platform::ImgxImage &target, double zoom, double scale)
{
    std::optional<TextRefusal> refusal;
    // No try block here: an exception from DrawToImgX reaches the caller. The refusal kept is the
    // last one met.
    for (const auto &[key, value] : colObjectLayers)
        if (const auto o = object(value))
            noteRefusal(refusal, o->DrawToImgX(target, zoom, objEffects.get(), scale));
    return refusal;
}

void clsMoveableObjects::changeFocus(platform::ImgxCanvas &igxCtrl, int x, int y, bool boolForce,
                                     QString &strOldIndex, QWidget *shpImgXCtrlFocus)
{
    try {
        const QString newKey = searchObjectToFocus(x, y);
        // A press that finds the key already focused changes nothing unless forced.
        if (newKey == mStrFocusedObjectIndex && !boolForce)
            return;
        if (!mStrFocusedObjectIndex.isEmpty()) {
            // A real old key given by the caller replaces the current one, so the frame removed is
            // that object's.
            if (strOldIndex != kNoFocus && !strOldIndex.isEmpty())
                mStrFocusedObjectIndex = strOldIndex;
            // A key that is no longer in the model has no frame to take away.
            if (auto o = object(mStrFocusedObjectIndex))
                o->setFocus(igxCtrl, false);
        }
        if (!newKey.isEmpty())
            if (auto o = object(newKey))
                o->setFocus(igxCtrl, true);
        if (shpImgXCtrlFocus)
            shpImgXCtrlFocus->setVisible(newKey.isEmpty());
        mStrFocusedObjectIndex = newKey;
    } catch (...) {
        reportError(QStringLiteral("ERR_FOCUS"), source("changeFocus"));
    }
}

QString clsMoveableObjects::searchObjectToFocus(int x, int y) const
{
    int bestLayer = -1;
    QString result;
    for (const auto &[key, o] : colMoveableObjects) {
        if (!isCanvasObject(o))
            continue;
        // The test is strictly greater, so among objects on one layer the first in
        // colMoveableObjects wins; starting at -1 lets layer 0 win too. No hit gives an empty key.
        if (o->isInMousePosition(x, y) && !o->mBoolDeleted && o->mIntLayer > bestLayer) {
            bestLayer = o->mIntLayer;
            result = o->mstrIndex;
        }
    }
    return result;
}

void clsMoveableObjects::AddClsPictureObject(platform::ImgxImagePtr igxImage)
{
    try {
        // Fails with Overflow, adding nothing, when the counter is at the 32-bit maximum or the
        // model holds 32767 entries.
        if (lngIndexNumber == std::numeric_limits<std::int32_t>::max()
            || colMoveableObjects.count() >= std::numeric_limits<std::int16_t>::max())
            throw AppError(ErrNo::Overflow);
        ++lngIndexNumber;
        auto p = std::make_shared<clsPictureObject>();
        p->mImgXPicture = igxImage ? std::move(igxImage) : platform::ImgxImage::create();
        colMoveableObjects.add(QString::number(lngIndexNumber), p);
        initNewObject();
    } catch (...) {
        reportError(QStringLiteral("ERR_ADDELEMENT"), source("AddClsPictureObject"));
    }
}

void clsMoveableObjects::AddClsTextObject(const clsTextObject &objTextObject)
{
    try {
        if (lngIndexNumber == std::numeric_limits<std::int32_t>::max()
            || colMoveableObjects.count() >= std::numeric_limits<std::int16_t>::max())
            throw AppError(ErrNo::Overflow);
        ++lngIndexNumber;
        auto t = std::make_shared<clsTextObject>();
        colMoveableObjects.add(QString::number(lngIndexNumber), t);
        t->copy(objTextObject);
        initNewObject();
    } catch (...) {
        reportError(QStringLiteral("ERR_ADDELEMENT"), source("AddClsTextObject"));
    }
}

void clsMoveableObjects::initNewObject()
{
    const QString key = QString::number(lngIndexNumber);
    const auto o = object(key);
    o->mImgXPicture->setImageType(platform::ImgxImage::kTypeInMemory);
    // The layer equals the number of entries after the add, so the new object is on top: the third
    // entry gets layer 3.
    o->mIntLayer = std::int16_t(colMoveableObjects.count());
    o->mstrIndex = key;
    mStrFocusedObjectIndex = key;
    colObjectLayers.add(key, key);
    o->mImgXPicture->setUndoLevels(15);
}

void clsMoveableObjects::copy(const clsMoveableObjects &other)
{
    dblZoomFactor = other.dblZoomFactor;
    lngIndexNumber = other.lngIndexNumber;
    mObjFocusBackgroundObject = other.mObjFocusBackgroundObject;
    mStrFocusedObjectIndex = other.mStrFocusedObjectIndex;
    // Effects start new rather than copied, the background is copied into a new one, and the focus
    // widget is shared with other.
    objEffects = std::make_shared<clsEffects>();
    mObjBackground = std::make_shared<clsBackground>();
    if (other.mObjBackground)
        mObjBackground->copy(*other.mObjBackground);
    colMoveableObjects.clear();
    // Each text or picture is cloned under its own mstrIndex and other entries are dropped, while
    // the drawing order is taken whole.
    for (const auto &[key, o] : other.colMoveableObjects)
        if (isCanvasObject(o))
            colMoveableObjects.add(o->mstrIndex, o->clone());
    colObjectLayers = other.colObjectLayers;
}

// 0 puts the focused object at the bottom of the drawing order and -1 on top;
// MoveFocusedObjectToLayer treats any non-zero value as top.
void clsMoveableObjects::moveFocusedObjectToBackground() { MoveFocusedObjectToLayer(0); }
void clsMoveableObjects::moveFocusedObjectToForeground() { MoveFocusedObjectToLayer(-1); }

void clsMoveableObjects::MoveFocusedObjectToLayer(int position)
{
    try {
        const QString focused = mStrFocusedObjectIndex;
        // With no focused object in the drawing order, an InvalidCall error is reported and
        // nothing moves.
        if (focused.isEmpty() || focused == kNoFocus || !colObjectLayers.contains(focused))
            throw AppError(ErrNo::InvalidCall, QStringLiteral("No object has the focus"));
        colObjectLayers.remove(focused);
        // The order is rebuilt with the focused key first or last, and layers are renumbered from
        // 1: with A, B, C and B focused, foreground gives A 1, C 2, B 3.
        KeyedCollection<QString> order;
        std::int16_t layer = 0;
        auto place = [&](const QString &key) {
            order.add(key, key);
            if (auto o = object(key))
                o->mIntLayer = ++layer;
        };
        if (position == 0)
            place(focused);
        for (const auto &[key, value] : colObjectLayers)
            place(value);
        if (position != 0)
            place(focused);
        colObjectLayers = order;
    } catch (...) {
        reportError(QStringLiteral("ERR_CHANGELAYER"), source("MoveFocusedObjectToLayer"));
    }
}

bool clsMoveableObjects::holdsVisibleObjects() const
{
    // Any non-deleted entry counts, whatever its type; an empty model gives false.
    for (const auto &[key, o] : colMoveableObjects)
        if (o && !o->mBoolDeleted)
            return true;
    return false;
}
