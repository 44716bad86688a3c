/*
 * The graphics editor window for one side of the cover. Constructing it registers it as the single
 * open editor, installs canvas services bound to it, and loads the side's stored objects and image
 * into the shared moveable-objects model and the canvas. It then starts a periodic collector.
 * Picture, text, placement and deletion commands act on the model's focused object and record undo
 * steps. Closing runs Form_Unload once: Cancel restores the snapshots taken at load, and OK writes
 * the canvas image and objects back to the side; then the main window is shown again and the
 * services are reset.
 */
#include "editor/frmGrafik.h"

#include "canvas/CanvasServices.h"
#include "canvas/Globals.h"
#include "canvas/ZoomAdaptation.h"
#include "canvas/clsGarbageCollector.h"
#include "canvas/clsMoveableObjects.h"
#include "canvas/clsTextObject.h"
#include "canvas/clsUndos.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/libInitialize.h"
#include "core/libLanguage.h"
#include "core/mdlUtil.h"
#include "core/mdlUtilWindows.h"
#include "editor/EditorGlobals.h"
#include "editor/EditorWindows.h"
#include "editor/frmRotate.h"
#include "mainwindow/DroppedImage.h"
#include "mainwindow/Globals.h"
#include "mainwindow/ImageFit.h"
#include "mainwindow/clsCover.h"
#include "mainwindow/frmPelmora.h"
#include "platform/Rounding.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/imaging/PictureReader.h"
#include "platform/ui/Choosers.h"
#include "platform/ui/PopupMenus.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/ShapeControl.h"
#include "ui_frmGrafik.h"
#include "mainwindow/TextRefusals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// Holds the one open editor. QPointer turns null by itself when the window is deleted, so
// instance() and openGraphicsEditor see no editor once it has closed.
QPointer<frmGrafik> &openEditor()
{
    static QPointer<frmGrafik> editor;
    return editor;
}

// Window height in twips, turned into pixels in initAll. At 15 twips per pixel it gives 10600 / 15
// = 706.67, rounded to 707 pixels.
constexpr int kWindowHeightTwips = 10600;
// Milliseconds between runs of the garbage collector, that is 30 seconds.
constexpr int kCollectorInterval = 30000;

// Builds the "frmGrafik.<procedure>" source passed to reportError.
QString source(const char *procedure) { return QStringLiteral("frmGrafik.") + QLatin1String(procedure); }

// Text objects are recognised by their type name; callers check this before they
// static_pointer_cast to clsTextObject.
bool isText(const clsCanvasObject &o) { return o.typeName() == QLatin1String("clsTextObject"); }

// The canvas services while the editor is open: its canvas, its zoom fitting and the side's image.
class EditorCanvasServices final : public CanvasServices {
public:
    // side_ selects the gIgxBackup entry handed out as the edited image. The constructor installs
    // side 0 first, and initAll reinstalls the services with the real side.
    EditorCanvasServices(frmGrafik &editor, int side) : editor_(editor), side_(side) {}
    platform::ImgxCanvas &editorCanvas() override { return *editor_.igxMain; }
    std::optional<TextRefusal> adaptObjectSizeToZoom(const QString &key) override
    {
        return editor_.objectAtZoom(key);
    }
    platform::ImgxImagePtr editedSideImage() override { return gIgxBackup[size_t(side_)]; }

private:
    // A reference to the editor, so Form_Unload resets the services before the window goes away.
    frmGrafik &editor_;
    int side_;
};

} // namespace

// Null while no editor is open.
frmGrafik *frmGrafik::instance() { return openEditor().data(); }

frmGrafik::frmGrafik(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::frmGrafik>())
{
    ui->setupUi(this);
    // The window deletes itself on close; closeEvent has already run Form_Unload by then, so the
    // destructor skips it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The generated widgets are cached in members, so the rest of the editor does not go through
    // ui.
    igxMain = ui->igxMain;
    shpFocusIgxMain = ui->shpFocusIgxMain;
    cmdPicture = ui->cmdPicture;
    cmdText = ui->cmdText;
    cmdEditText = ui->cmdEditText;
    cmdBackColor = ui->cmdBackColor;
    cmdBlankSheet = ui->cmdBlankSheet;
    cmdRotate = ui->cmdRotate;
    cmdRotateLeft = ui->cmdRotateLeft;
    cmdRotateRight = ui->cmdRotateRight;
    cmdSharpen = ui->cmdSharpen;
    cmdSoften = ui->cmdSoften;
    cmdEffects = ui->cmdEffects;
    cmdSave = ui->cmdSave;
    cmdUndoOverview = ui->cmdUndoOverview;
    cmdOK = ui->cmdOK;
    cmdCancel = ui->cmdCancel;
    // Each entry belongs to its menu.
    for (QMenu *m : findChildren<QMenu *>())
        for (QAction *a : m->actions())
            if (!a->menu() && a->parent() == this)
                a->setParent(m);
    // Named actions are indexed for menuEntry; unnamed ones stay out of the map.
    for (QAction *a : findChildren<QAction *>())
        if (!a->objectName().isEmpty())
            mActions[a->objectName()] = a;
    // Each menu is indexed by its own name through its menuAction, so menuEntry can hide or
    // disable a whole submenu; a menu sharing a name with an action replaces it.
    for (QMenu *m : findChildren<QMenu *>())
        mActions[m->objectName()] = m->menuAction();
    // These two entries are shown as separator lines.
    for (const char *name : {"munLine_0", "mnuPopUpLine1"})
        menuEntry(QLatin1String(name))->setSeparator(true);
    // The popup tree is reached through its menu only, never from the menu bar.
    menuEntry(QStringLiteral("mnuPopUpMenu"))->setVisible(false);

    // Mouse tracking on the canvas, the window and the central widget delivers move events with no
    // button pressed.
    igxMain->setAutoZoom(true);
    igxMain->setMouseTracking(true);
    igxMain->setAcceptDrops(true);
    setMouseTracking(true);
    centralWidget()->setMouseTracking(true);
    // The focus frame stays beneath the canvas.
    shpFocusIgxMain->lower();

    // The timer is set up here but started only after Form_Load has built the model it collects
    // from.
    TimerMyTimer.setInterval(kCollectorInterval);
    connect(&TimerMyTimer, &QTimer::timeout, this, &frmGrafik::TimerMyTimer_Timer);
    wireCommands();

    // Registered before Form_Load, so instance() already returns this editor while it loads.
    openEditor() = this;
    CanvasServices::install(std::make_unique<EditorCanvasServices>(*this, 0));
    Form_Load();
    TimerMyTimer.start();
}

frmGrafik::~frmGrafik()
{
    // Form_Unload runs only once, whether from closeEvent or from here.
    if (!mBoolUnloaded)
        Form_Unload();
    // Cleared only if the pointer still names this window.
    if (openEditor() == this)
        openEditor() = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void frmGrafik::Form_Load()
{
    platform::setPointer(platform::Pointer::Hourglass);
    changeLanguage(this);
    // keepObjects false and firstLoad true: the first load builds a fresh model from the side's
    // stored objects.
    initAll(false, true);
    platform::setPointer(platform::Pointer::Default);
}

// Builds the editing state for the current side. On the first load it copies the side's objects
// into a new model and snapshots the side's image. With keepObjects it keeps the present objects
// and moves them from the old zoom to the new one. Any exception is reported as ERR_LOAD_EDITOR,
// and the rest of the setup is skipped.
void frmGrafik::initAll(bool keepObjects, bool firstLoad)
{
    try {
        const platform::Screen &screen = platform::Screen::get();
        cmdOK->setButtonStyle(4);
        cmdCancel->setButtonStyle(4);
        // Counts as cancelled until OK is pressed, so closing the window any other way discards
        // the changes.
        mBoolCancelled = true;
        loadSeparatorNames();
        loadMp3FieldNames();
        resize(width(), roundToInt(kWindowHeightTwips / screen.twipsPerPixelY()));

        frmPelmora *main = frmPelmora::instance();
        // The side indexes the per-side arrays, so it is clamped to 0 or 1; with no main window it
        // is 0.
        mIntSide = main ? std::clamp<int>(main->mIntActualSide, 0, 1) : 0;
        const auto s = size_t(mIntSide);
        CanvasServices::install(std::make_unique<EditorCanvasServices>(*this, mIntSide));

        auto &model = gObjMoveableObjects();
        // Only on the first load: the side's stored objects, if it has any, seed the new model;
        // otherwise the side gets an empty store.
        if (!keepObjects && firstLoad) {
            model = newMoveableObjects();
            if (gBoolPartHasObjects[s] && gObjPartMoveableObjects[s])
                model->copy(*gObjPartMoveableObjects[s]);
            else
                gObjPartMoveableObjects[s] = newMoveableObjects();
            // Nothing has the focus when the editor opens.
            model->mStrFocusedObjectIndex = clsMoveableObjects::kNoFocus;
        }
        // The start snapshot is retaken on every init; a cancelled close copies it back to the
        // side.
        gObjStartMoveableObjects = newMoveableObjects();
        if (gObjPartMoveableObjects[s])
            gObjStartMoveableObjects->copy(*gObjPartMoveableObjects[s]);
        // A side with no backup image gets an empty one, so the dereferences below always have an
        // image.
        if (!gIgxBackup[s])
            gIgxBackup[s] = platform::ImgxImage::create();
        if (!keepObjects && firstLoad) {
            // The side's picture is fitted to its box once, as a new format fits it: the canvas
            // then shares its pixels instead of holding a fitted copy beside it (the preview and
            // paper show the fitted picture either way).
            adaptImageSizeOnInit(*gIgxBackup[s], mIntSide);
            // The fitted image as it was at load; a cancelled close restores it.
            mImgXStartBackup = std::make_unique<platform::ImgxImage>(*gIgxBackup[s]);
            // The zoom stored with the side's objects; Form_Unload saves it there on OK.
            gDblOldZoomFactor = model->dblZoomFactor;
        }
        gDblZoomFactor = gDblOldZoomFactor;

        // Each init gives the model a new background bound to this canvas.
        model->mObjBackground = std::make_shared<clsBackground>();
        model->mObjBackground->mIgxCtrlRefToBackground = igxMain;
        gStrSeparators = {QStringLiteral(" - "), gStrSepTab, gStrSepSpace, QStringLiteral(" * "), QStringLiteral(" : ")};

        // The canvas and window sizes are recorded as they are before the layout below.
        mLngCanvasHeight = igxMain->height();
        mLngCanvasWidth = igxMain->width();
        mLngFormWidth = width();
        mLngFormHeight = height();
        model->mObjFocusBackgroundObject = shpFocusIgxMain;
        model->objEffects = std::make_shared<clsEffects>();

        showWorkingImage(*gIgxBackup[s]);

        layoutEditorWindow();
        // The layout is done a second time only when the recorded sizes were changed to fit the
        // screen.
        if (fitRecordedSizesToScreen())
            layoutEditorWindow();
        positionFocusFrame();
        // After layout, the canvas's own zoom becomes the current zoom.
        gDblZoomFactor = igxMain->zoom();
        if (keepObjects) {
            // The canvas shows the cover as large as before, at another zoom: the objects keep
            // their place and size on it.
            keepObjectsOnCover(*model, gDblOldZoomFactor, gDblZoomFactor);
            gDblOldZoomFactor = gDblZoomFactor;
        }
        // Every object is sized for the new zoom, and a text that refuses is reported.
        tellTextRefusal(adaptObjectSizesToZoom(nullptr));
        // Nothing is focused yet, so rotation starts disabled.
        cmdRotate->setEnabled(false);
        cmdRotateLeft->setEnabled(false);
        cmdRotateRight->setEnabled(false);
        // The fold ticks above the canvas, for the canvas as it is laid out now.
        gObjCover().SetBorderIgXWindow();
        igxMain->refresh();
    } catch (...) {
        reportError(QStringLiteral("ERR_LOAD_EDITOR"), source("initAll"));
    }
}

void frmGrafik::showWorkingImage(const platform::ImgxImage &sideImage)
{
    // The side's image fitted to its preview box; a side without an image starts on a white
    // sheet of the canvas's size.
    mImgXWorking = platform::ImgxImage::create();
    if (!sideImage.isEmpty())
        mImgXWorking->importImage(sideImage, QString());
    else
        mImgXWorking->blank(std::max(1, igxMain->width()), std::max(1, igxMain->height()), 0xFFFFFF, 255, 6, QString());
    adaptImageSizeOnInit(*mImgXWorking, -1);
    // The canvas gets its own copy with undo levels, so edits on it leave mImgXWorking unchanged.
    auto shown = platform::ImgxImage::create();
    shown->importImage(*mImgXWorking, QString());
    shown->setUndoLevels(platform::ImgxCanvas::kUndoLevels);
    igxMain->setImage(shown);
}

void frmGrafik::cmdOK_Click()
{
    // Cancel is cleared before close(), so Form_Unload keeps the changes.
    mBoolCancelled = false;
    close();
}

// Exit keeps the changes, the same as OK.
void frmGrafik::mnuExit_Click() { cmdOK_Click(); }

void frmGrafik::cmdCancel_Click()
{
    mBoolCancelled = true;
    close();
}

// Runs Form_Unload unless it already ran, and always accepts the close.
void frmGrafik::closeEvent(QCloseEvent *e)
{
    if (!mBoolUnloaded)
        Form_Unload();
    e->accept();
}

void frmGrafik::Form_Unload()
{
    // Set first, so the destructor and a repeated close skip a second unload.
    mBoolUnloaded = true;
    // Stopped so the collector cannot run while the side's state is being replaced.
    TimerMyTimer.stop();
    const auto s = size_t(mIntSide);
    frmPelmora *main = frmPelmora::instance();
    try {
        // Hiding and processing events makes the window vanish before the slower work below.
        hide();
        QApplication::processEvents();
        platform::setPointer(platform::Pointer::Hourglass);
        // Cancel: the side's objects become a copy of the start snapshot, and its image is
        // overwritten with the start backup.
        if (mBoolCancelled) {
            gObjPartMoveableObjects[s] = newMoveableObjects();
            if (gObjStartMoveableObjects)
                gObjPartMoveableObjects[s]->copy(*gObjStartMoveableObjects);
            if (mImgXStartBackup && gIgxBackup[s])
                *gIgxBackup[s] = *mImgXStartBackup;
        } else {
            mImgXStartBackup.reset();
            // One copy of the canvas image becomes the side's image and also the canvas's own
            // image.
            auto canvasImage = platform::ImgxImage::create();
            canvasImage->importImage(*igxMain->image(), QString());
            gObjMoveableObjects()->dblZoomFactor = gDblZoomFactor;
            if (!gObjPartMoveableObjects[s])
                gObjPartMoveableObjects[s] = newMoveableObjects();
            gObjPartMoveableObjects[s]->copy(*gObjMoveableObjects());
            // Marks the side, so the next opening copies these objects.
            gBoolPartHasObjects[s] = true;
            // The side takes the background as it is on the canvas; its undo history ends here.
            if (!gIgxBackup[s])
                gIgxBackup[s] = platform::ImgxImage::create();
            gIgxBackup[s]->importImage(*canvasImage, QString());
            gIgxBackup[s]->clearUndo();
            igxMain->setImage(canvasImage);
            // After the image swap, the objects are sized for the zoom again.
            tellTextRefusal(adaptObjectSizesToZoom(nullptr));
            if (main) {
                main->convertImageSizeToCover(std::int16_t(s));
                main->picVisible[s]->update();
                main->mBoolReady = true;
                // The side has its picture now (the main window is hidden, so ask the label
                // itself, not whether it is seen).
                if (!main->lblLoadPic[s]->isHidden())
                    main->lblLoadPic[s]->setVisible(false);
            }
        }
        // The steps of this session would undo unrelated objects in the next one.
        gObjUndos().reset();
    } catch (...) {
        reportError(QStringLiteral("ERR_CLOSE_EDITOR"), source("Form_Unload"));
    }
    // A separate try shows the main window again even when saving failed; its catch still shows it
    // once more.
    try {
        QApplication::processEvents();
        if (main) {
            main->mBoolReady = true;
            main->convertImageSizeToCover(std::int16_t(s));
            main->show();
            setFormTopmost(main, gByteForeground != 0, true);
        }
    } catch (...) {
        reportError(QStringLiteral("ERR_CLOSE_EDITOR"), source("Form_Unload"));
        if (main) {
            main->mBoolReady = true;
            main->show();
        }
    }
    // Images and services are released, so nothing calls back into this editor after it closes.
    mImgXWorking.reset();
    mImgXStartBackup.reset();
    CanvasServices::reset();
    platform::setPointer(platform::Pointer::Default);
}

// ---------------------------------------------------------------------------------------------
// The focused object

QString frmGrafik::focusedKey() const { return focusedObject() ? gObjMoveableObjects()->mStrFocusedObjectIndex : QString(); }

// Returns null for an empty key, kNoFocus, an unknown key or an object marked deleted, so callers
// can use it as their only guard.
std::shared_ptr<clsCanvasObject> frmGrafik::focusedObject() const
{
    const auto &model = gObjMoveableObjects();
    const QString &key = model->mStrFocusedObjectIndex;
    if (key.isEmpty() || key == clsMoveableObjects::kNoFocus)
        return nullptr;
    auto o = model->object(key);
    return o && !o->mBoolDeleted ? o : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Insertion and deletion

platform::ImgxImagePtr frmGrafik::loadPicture(const QString &path, platform::CodecResult *read)
{
    // Any exception leaves a new empty image, so callers test only isEmpty; read is filled only
    // when loadFile returns.
    auto image = platform::ImgxImage::create();
    try {
        const platform::CodecResult r = image->loadFile(path, QString());
        if (read)
            *read = r;
    } catch (...) {
        image = platform::ImgxImage::create();
    }
    return image;
}

void frmGrafik::showUnloadedPicture(const platform::CodecResult &read)
{
    // Busy shows no message. The listed codec errors use unreadablePictureText, and every other
    // failure gets the generic corrupt-file text.
    if (read.error == platform::CodecError::Busy)
        return; // another picture is being read: nothing was tried
    // A picture refused by the limits, or given up, says so, and so does a reader that cannot
    // read or was stopped; any other picture, that it cannot be read.
    const QString text = read.error == platform::CodecError::TooLarge || read.error == platform::CodecError::TooSlow ||
                                 read.error == platform::CodecError::Stopped || platform::isReaderFailure(read.error)
                             ? unreadablePictureText(read)
                             : getMessageText(QStringLiteral("MSG_FAILLOADIMAGE"),
                                              QStringLiteral("Selected image-file is corrupt oder image-type not supported"));
    platform::Prompter::get().msgBox(text, platform::MsgStyle::Information,
                                     getMessageText(QStringLiteral("MSG"), QStringLiteral("Message")));
}

// The model makes the added picture the focused object, so its key is read after the call to
// record the undo step and size it for the zoom.
void frmGrafik::addPicture(platform::ImgxImagePtr image)
{
    auto &model = *gObjMoveableObjects();
    model.AddClsPictureObject(std::move(image));
    // The canvas's focus frame is hidden, because the picture's frame is shown instead.
    shpFocusIgxMain->setVisible(false);
    const QString key = model.mStrFocusedObjectIndex;
    gObjUndos()->addOtherUndo(key, 1, QStringLiteral("AUTO"), QStringLiteral("NONE"));
    adaptObjectSizeToZoom(key);
    igxMain->refresh();
    // The new picture is the selected one: its frame, at the size the zoom gave it, instead of
    // the canvas's.
    model.showFocus(*igxMain);
}

void frmGrafik::igxMain_FilesDropped(const QStringList &paths)
{
    try {
        // Only the first dropped file is used; an empty list gives an empty path and returns.
        const QString file = paths.value(0);
        if (file.isEmpty())
            return;
        platform::setPointer(platform::Pointer::Hourglass);
        auto image = loadPicture(file);
        // An unreadable drop is ignored with no message, unlike cmdPicture_Click.
        if (image->isEmpty()) {
            platform::setPointer(platform::Pointer::Default);
            return;
        }
        addPicture(std::move(image));
        // Set only after a picture was actually added.
        mBoolDropPending = true;
        platform::setPointer(platform::Pointer::Default);
    } catch (...) {
        platform::setPointer(platform::Pointer::Default);
    }
}

void frmGrafik::cmdPicture_Click()
{
    try {
        platform::FileDialogRequest dialog;
        dialog.filter = gStrOpenImageFilter;
        localiseImgxDialog(dialog);
        // The reader is prepared before the dialog opens, so it gets ready while the user chooses.
        platform::prepareNextPictureReader(); // the reader gets ready while the user chooses
        const auto choice = platform::Choosers::get().chooseFile(dialog);
        if (choice && !choice->path.isEmpty()) {
            platform::setPointer(platform::Pointer::Hourglass);
            platform::CodecResult read;
            auto image = loadPicture(choice->path, &read);
            if (image->isEmpty()) {
                // The pointer is reset before the message box, because this path returns before
                // the reset at the end.
                platform::setPointer(platform::Pointer::Default);
                showUnloadedPicture(read);
                return;
            }
            addPicture(std::move(image));
        }
    } catch (...) {
        reportError(QStringLiteral("ERR_LOADPICTURE_EDITOR"), source("cmdPicture_Click"));
    }
    // Reached after success, a cancelled dialog or a reported error.
    platform::setPointer(platform::Pointer::Default);
    igxMain->setFocus();
}

void frmGrafik::cmdText_Click()
{
    // A new empty text object reaches the modal text editor through gObjTextObject; errors after
    // the dialog are ignored.
    gObjTextObject = std::make_shared<clsTextObject>();
    EditorWindows::get().showModal(QStringLiteral("frmTextedit"), this, true);
    try {
        QApplication::processEvents();
        gObjMoveableObjects()->showFocus(*igxMain);
        QApplication::processEvents();
        igxMain->setFocus();
    } catch (...) {
    }
}

void frmGrafik::editFocusedText()
{
    try {
        const auto o = focusedObject();
        if (!o || !isText(*o))
            return;
        // The focused object itself is handed over, not a copy, so the edits land on the object on
        // the canvas.
        gObjTextObject = std::static_pointer_cast<clsTextObject>(o);
        EditorWindows::get().showModal(QStringLiteral("frmTextedit"), this, false);
        igxMain->setFocus();
    } catch (...) {
    }
}

void frmGrafik::doDeleteSelectedItem()
{
    try {
        const auto o = focusedObject();
        if (!o)
            return;
        auto &model = *gObjMoveableObjects();
        // Deletion only marks the object, so the undo step can bring it back and focusedObject
        // skips it.
        o->mBoolDeleted = true;
        gObjUndos()->addOtherUndo(model.mStrFocusedObjectIndex, 0, QStringLiteral("AUTO"), QStringLiteral("NONE"));
        model.mStrFocusedObjectIndex.clear();
        cmdRotate->setEnabled(false);
        cmdRotateLeft->setEnabled(false);
        cmdRotateRight->setEnabled(false);
        // With the focus back on the canvas, brightness and effects become available, and the
        // canvas frame is shown.
        if (QAction *a = menuEntry(QStringLiteral("mnuBrightness")))
            a->setEnabled(true);
        cmdEffects->setEnabled(true);
        shpFocusIgxMain->setVisible(true);
        igxMain->refresh();
    } catch (...) {
        reportError(QStringLiteral("ERR_DELETE_OBJECT"), source("doDeleteSelectedItem"));
    }
}

// Every 30 seconds the collector runs over the model and the undo list.
void frmGrafik::TimerMyTimer_Timer() { gObjGarbageCollector().doGargageCollect(*gObjMoveableObjects(), *gObjUndos()); }

// ---------------------------------------------------------------------------------------------
// Placement

void frmGrafik::doCenterObject(int mode)
{
    try {
        if (const auto o = focusedObject()) {
            // Centres the object on the canvas: a canvas 800 wide and an object 200 wide give x =
            // 400 - 100 = 300.
            const double x = igxMain->width() / 2.0 - o->W() / 2.0;
            const double y = igxMain->height() / 2.0 - o->H() / 2.0;
            // Mode 0 sets both axes, 1 only x, 2 only y; any other value moves nothing, but the
            // canvas is still refreshed.
            if (mode == 1 || mode == 0)
                o->mObjPointMousePos->mLngX = roundToInt(x);
            if (mode == 2 || mode == 0)
                o->mObjPointMousePos->mLngY = roundToInt(y);
        }
        igxMain->refresh();
    } catch (...) {
        reportError(QStringLiteral("ERR_CENTER"), source("doCenterObject"));
    }
}

void frmGrafik::doMoveObject(int dx, int dy)
{
    try {
        const auto o = focusedObject();
        if (!o)
            return;
        // Moves by the given offsets, then lets checkPosition adjust the result.
        o->mObjPointMousePos->mLngX += dx;
        o->mObjPointMousePos->mLngY += dy;
        o->checkPosition();
        igxMain->refresh();
        gObjMoveableObjects()->showFocus(*igxMain);
    } catch (...) {
        reportError(QStringLiteral("ERR_DRAG"), source("doMoveObject"));
    }
}

void frmGrafik::convertTextToPicture()
{
    try {
        const auto o = focusedObject();
        if (!o || !isText(*o))
            return;
        auto &model = *gObjMoveableObjects();
        // The text is hidden by marking it deleted, and its rendered image is added as a new
        // picture, which becomes the focused object.
        o->mBoolDeleted = true;
        const int x = o->X(), y = o->Y();
        model.AddClsPictureObject(o->mImgXPicture);
        // The new picture takes the text's old top-left corner.
        if (const auto p = focusedObject()) {
            p->mObjPointMousePos->mLngX = x;
            p->mObjPointMousePos->mLngY = y;
        }
        igxMain->refresh();
        model.showFocus(*igxMain);
    } catch (...) {
        reportError(QStringLiteral("ERR_CONVERTTEXTTOPICTURE"), source("convertTextToPicture"));
    }
}

void frmGrafik::doStretch()
{
    try {
        const auto o = focusedObject();
        if (o && isText(*o)) {
            auto text = std::static_pointer_cast<clsTextObject>(o);
            auto &model = *gObjMoveableObjects();
            const auto &image = igxMain->image();
            // A stretch draws the text at the zoom itself, once; a text it cannot stretch is
            // fitted to the zoom here.
            switch (rotationClass(text->mDblAngle)) {
            case 1:
                // The width on the canvas at its zoom; the height full-scale (the text applies the zoom).
                tellTextRefusal(text->stretchToWidth(roundToInt(image->width() * gDblZoomFactor), model.objEffects.get()));
                break;
            case 2:
                tellTextRefusal(text->stretchToHeight(image->height(), model.objEffects.get()));
                break;
            default:
                adaptObjectSizeToZoom(model.mStrFocusedObjectIndex);
                break;
            }
        }
        igxMain->refresh();
    } catch (...) {
        reportError(QStringLiteral("ERR_CENTER"), source("doStretch"));
    }
}

void frmGrafik::moveToForeground()
{
    // Only with a focused object; the canvas is refreshed either way.
    if (focusedObject())
        gObjMoveableObjects()->moveFocusedObjectToForeground();
    igxMain->refresh();
}

void frmGrafik::moveToBackground()
{
    // Only with a focused object; the canvas is refreshed either way.
    if (focusedObject())
        gObjMoveableObjects()->moveFocusedObjectToBackground();
    igxMain->refresh();
}

bool openGraphicsEditor(QWidget *)
{
    // While an editor is open, no second one is made and false is returned; the parent argument is
    // not used.
    if (frmGrafik::instance())
        return false;
    // The editor is a top-level window that deletes itself when closed.
    auto *editor = new frmGrafik(nullptr);
    editor->show();
    return true;
}
