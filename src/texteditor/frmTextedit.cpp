/*
 * Implements the text editor dialog. showTextEditor sets mBoolNewText, calls Form_Load, then runs
 * the dialog modally. Form_Load fills the lists and, for an existing text, copies the shared
 * gObjTextObject into the controls. Edits reach doPreview unless the mBoolPreviewEnabled flag has
 * been turned off around a rewrite. On OK, TextToImgX builds a new text object from the controls
 * and draws it, at the canvas zoom too, and only then commits it to gObjTextObject, the canvas
 * model and the undo list. Closing by any path goes through done, which unloads once. Host exposes
 * the dialog to the importers and effect dialogs, and they share its effect settings through the
 * global shadow and gradient objects.
 */
#include "texteditor/frmTextedit.h"
#include "ui_frmTextedit.h"

#include "canvas/CanvasServices.h"
#include "canvas/Globals.h"
#include "canvas/clsMoveableObjects.h"
#include "canvas/clsTextObject.h"
#include "canvas/clsUndos.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/libLanguage.h"
#include "core/mdlUtil.h"
#include "mainwindow/LocaleNumbers.h"
#include "mainwindow/TextRefusals.h"
#include "platform/Rounding.h"
#include "platform/imaging/Colors.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImgxCanvas.h"
#include "platform/imaging/TextDrawing.h"
#include "platform/ui/Choosers.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/ButtonPlus.h"
#include "platform/widgets/NumberBox.h"
#include "texteditor/Globals.h"
#include "texteditor/TextBox.h"
#include "texteditor/TextLists.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using platform::kNoUndo;

namespace {

// Builds the procedure name reported with an error, such as "frmTextedit.Form_Load".
QString source(const char *procedure) { return QStringLiteral("frmTextedit.") + QLatin1String(procedure); }

// Runs one statement of a procedure that goes on with the next one after a failure.
template <class F>
void skipFailure(F &&f)
{
    // Any exception is swallowed unreported, so a failing statement does not stop the ones after
    // it.
    try {
        f();
    } catch (...) {
    }
}

// Fills a list without choosing an entry (a list chooses its first entry when it gets one).
template <class F>
void fill(QComboBox *list, F &&add)
{
    // Signals are blocked so that clearing and filling run none of the handlers connected in the
    // constructor.
    const QSignalBlocker quiet(list);
    list->clear();
    add();
    list->setCurrentIndex(-1);
}

int antiAliasPosition(double level)
{
    // Returns the position of the level in kAntiAlias by exact comparison, or -1, which leaves the
    // list's choice unchanged.
    for (int i = 0; i < 5; ++i)
        if (frmTextedit::kAntiAlias[i] == level)
            return i;
    return -1;
}

// A box of whole numbers low..high with its spinner, whose upper arrow raises the number: a
// number typed is taken rounded into the range; once the typing is done the box shows the
// number taken, and 0 for what is no number.
NumberBox *wholeNumberBox(QLineEdit *box, QScrollBar *spinner, int low, int high, std::function<void()> taken)
{
    NumberBox::Rules rules;
    // The number is clamped before rounding half to even: with 0..360, "370" gives 360 and "2.5"
    // gives 2; text that is no number gives nothing.
    rules.read = [=](const QString &text) -> std::optional<double> {
        if (const std::optional<double> v = parseUserNumber(text))
            return roundHalfEven(std::clamp(*v, double(low), double(high)));
        return std::nullopt;
    };
    // The box is left showing the number taken: "12.7" becomes "13", "abc" becomes "0".
    rules.finished = [read = rules.read](const QString &text) {
        const std::optional<double> v = read(text);
        return QString::number(v ? int(*v) : 0);
    };
    // Positions run against values so the upper arrow raises the number: in -10..10, the value 3
    // sits at position 7.
    rules.position = [high](double value) { return high - int(value); };
    rules.positionText = [high](int position) { return QString::number(high - position); };
    rules.taken = [taken = std::move(taken)](double) { taken(); };
    return new NumberBox(box, spinner, std::move(rules));
}

// A family without the foundry that the font database adds where two foundries offer one
// family ("Nimbus Sans [urw]" -> "Nimbus Sans").
QString withoutFoundry(const QString &family)
{
    // "Nimbus Sans [urw]" is cut before " [" to give "Nimbus Sans". A bracket at the very start
    // (open 0) leaves the name whole.
    if (family.endsWith(u']')) {
        const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
        if (open > 0)
            return family.left(open);
    }
    return family;
}

// The screen's font families in the database's order, each once.
QStringList screenFontNames()
{
    QStringList names;
    // Families offered by several foundries collapse to one name, which keeps its first position.
    for (const QString &family : QFontDatabase::families()) {
        const QString name = withoutFoundry(family);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

} // namespace

// The text editor as the importers and the effect dialogs see it.
class frmTextedit::Host final : public texteditor::TextEditorHost {
public:
    // The host holds a reference to the dialog and is owned by it through host_, so it lives no
    // longer than the dialog.
    explicit Host(frmTextedit &f) : f_(f) {}
    QWidget *window() override { return &f_; }
    QString text() const override { return f_.txtText->text(); }
    void setText(const QString &crlfText) override { f_.txtText->setText(crlfText); }
    void focusTextAtEnd() override { f_.txtText->focusAtEnd(); }
    bool previewEnabled() const override { return f_.mBoolPreviewEnabled; }
    void setPreviewEnabled(bool enabled) override { f_.mBoolPreviewEnabled = enabled; }
    bool autoPreview() const override { return f_.chkAutoPreview->isChecked(); }
    void doPreview() override { f_.doPreview(); }

private:
    frmTextedit &f_;
};

frmTextedit::frmTextedit(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmTextedit>()), host_(std::make_unique<Host>(*this))
{
    ui->setupUi(this);
    txtText = ui->txtText;
    cboFont = ui->cboFont;
    cboSize = ui->cboSize;
    cboAntiAlias = ui->cboAntiAlias;
    cboEffects = ui->cboEffects;
    cmdBold = ui->cmdBold;
    cmdItalic = ui->cmdItalic;
    cmdUnderline = ui->cmdUnderline;
    cmdStrikeThru = ui->cmdStrikeThru;
    cmdAlignLeft = ui->cmdAlignLeft;
    cmdAlignCenter = ui->cmdAlignCenter;
    cmdAlignRight = ui->cmdAlignRight;
    cmdColor = ui->cmdColor;
    cmdListe = ui->cmdListe;
    cmdCountList = ui->cmdCountList;
    cmdListMP3 = ui->cmdListMP3;
    cmdListM3U = ui->cmdListM3U;
    cmdListFiles = ui->cmdListFiles;
    cmdCDDB = ui->cmdCDDB;
    cmdOK = ui->cmdOK;
    cmdCancel = ui->cmdCancel;
    txtAngel = ui->txtAngel;
    txtCharSpace = ui->txtCharSpace;
    updAngle = ui->updAngle;
    updCharSpace = ui->updCharSpace;
    chkAutoPreview = ui->chkAutoPreview;
    lblPreview = ui->lblPreview;
    igxPreview = ui->igxPreview;
    // The timer starts at the end of Form_Load and is stopped first thing in Form_Unload.
    timerMaxPreview = new QTimer(this);
    timerMaxPreview->setInterval(kPreviewInterval);

    // Enter in the small boxes presses no button.
    for (ButtonPlus *b : findChildren<ButtonPlus *>())
        b->setAutoDefault(false);

    // The handler returns true for keys it has dealt with itself, such as Enter and Ctrl+A.
    txtText->onKeyDown = [this](QKeyEvent *e) { return txtText_KeyDown(e); };
    txtText->onFilesDropped = [this](const QStringList &files) { filesDropped(files); };
    connect(txtText, &QPlainTextEdit::textChanged, this, [this] { txtText_Change(); });
    connect(txtText, &TextBox::gotFocus, this, [this] { SetTextFormat(); });
    // Changing the font or the size reads both lists back into the text box and the font size,
    // then previews.
    for (QComboBox *c : {cboFont, cboSize})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            SetTextFormat();
            doPreview();
        });
    connect(cboAntiAlias, &QComboBox::currentIndexChanged, this, [this] { doPreview(); });
    // Choosing the entry already shown opens its dialog again.
    connect(cboEffects, &QComboBox::activated, this, [this](int i) { cboEffects_Click(i); });
    // The style codes 0..3 match the cases in toggleStyle; any other code toggles strike-through.
    connect(cmdBold, &QPushButton::clicked, this, [this] { toggleStyle(0); });
    connect(cmdItalic, &QPushButton::clicked, this, [this] { toggleStyle(1); });
    connect(cmdUnderline, &QPushButton::clicked, this, [this] { toggleStyle(2); });
    connect(cmdStrikeThru, &QPushButton::clicked, this, [this] { toggleStyle(3); });
    // The text box's alignment codes are 0 left, 1 right, 2 center. The text object uses 0 left, 1
    // center, 2 right, and loadTextData and TextToImgX translate between them.
    connect(cmdAlignLeft, &QPushButton::clicked, this, [this] { setTextAlignment(0); });
    connect(cmdAlignRight, &QPushButton::clicked, this, [this] { setTextAlignment(1); });
    connect(cmdAlignCenter, &QPushButton::clicked, this, [this] { setTextAlignment(2); });
    connect(cmdColor, &QPushButton::clicked, this, [this] { cmdColor_Click(); });
    // Angles run from 0 to 360 and character spacing from -10 to 10; each number taken redraws the
    // preview.
    mAngle = wholeNumberBox(txtAngel, updAngle, 0, 360, [this] { doPreview(); });
    mCharSpace = wholeNumberBox(txtCharSpace, updCharSpace, -10, 10, [this] { doPreview(); });
    connect(chkAutoPreview, &QCheckBox::toggled, this, [this] { chkAutoPreview_Click(); });
    connect(timerMaxPreview, &QTimer::timeout, this, [this] { timerMaxPreview_Timer(); });
    connect(cmdListe, &QPushButton::clicked, this, [this] { cmdListe_Click(); });
    connect(cmdCountList, &QPushButton::clicked, this, [this] { cmdCountList_Click(); });
    connect(cmdListMP3, &QPushButton::clicked, this, [this] { texteditor::TextImporters::get().listMp3(host()); });
    connect(cmdListM3U, &QPushButton::clicked, this, [this] { texteditor::TextImporters::get().listPlaylist(host()); });
    connect(cmdListFiles, &QPushButton::clicked, this, [this] { texteditor::TextImporters::get().listFiles(host()); });
    connect(cmdCDDB, &QPushButton::clicked, this, [this] { cmdCDDB_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmTextedit::~frmTextedit() = default;

texteditor::TextEditorHost &frmTextedit::host() { return *host_; }

void frmTextedit::Form_Load()
{
    // Cleared so that closing this showing of the dialog runs Form_Unload again.
    mBoolUnloaded = false;
    try {
        mBoolPreviewPending = false;
        // The font read before changeLanguage goes back on the three style buttons. Italic and
        // underline then get their own style so each button shows what it sets.
        const QFont buttons = cmdBold->font();
        changeLanguage(this);
        for (ButtonPlus *b : {cmdBold, cmdItalic, cmdUnderline})
            b->setFont(buttons);
        QFont f = cmdItalic->font();
        f.setItalic(true);
        f.setFamily(QStringLiteral("Arial"));
        cmdItalic->setFont(f);
        f = cmdUnderline->font();
        f.setUnderline(true);
        f.setFamily(QStringLiteral("Arial"));
        cmdUnderline->setFont(f);
        cmdOK->setButtonStyle(4);
        cmdCancel->setButtonStyle(4);
        // The lists are filled before SetTextFormat, which reads their choices into the text box
        // font and mDblFontSize.
        InitComboBoxes();
        mBoolListOn = false;
        mBoolNumbered = false;
        SetTextFormat();
        QApplication::processEvents();
        const QSize px = previewPixelSize();
        // The preview image starts as a white blank of the preview's pixel size.
        mImgXPreview = platform::ImgxImage::create();
        mImgXPreview->blank(px.width(), px.height(), 0xFFFFFF, 0, 6, kNoUndo);
        mStrListBullet = QStringLiteral("*");
        mStrListSeparator = QStringLiteral(" ");
        // Only an existing text is loaded. A new text keeps the list defaults: Arial, 14, no
        // anti-aliasing, angle and spacing 0.
        if (!mBoolNewText)
            loadTextData();
        setContrastBackground(false);
        // Previews are enabled only once the controls hold the loaded values; one is then drawn.
        mBoolPreviewEnabled = true;
        QApplication::processEvents();
        doPreview();
        platform::setPointer(platform::Pointer::Default);
        QFont shown = txtText->font();
        // The box shows its text at 14 points whatever the text's size; the size drawn comes from
        // cboSize through mDblFontSize.
        shown.setPointSizeF(14);
        txtText->setFont(shown);
        timerMaxPreview->start();
    } catch (...) {
        reportError(QStringLiteral("ERR_LOADTEXTEDITOR"), source("Form_Load"));
    }
}

void frmTextedit::InitComboBoxes()
{
    // Each list is set up in its own skipFailure, so one failing leaves the others filled.
    clsEnvAll &lang = gObjLanguageStore();
    skipFailure([&] {
        // The list is rebuilt, so no entry stands for an exact size until loadTextData adds one.
        mIntExactSizeEntry = -1;
        fill(cboSize, [&] {
            // The sizes 6 to 32 and then 36, 48 and 72 make 30 entries.
            for (int s = 6; s <= 32; ++s)
                cboSize->addItem(QString::number(s));
            for (int s : {36, 48, 72})
                cboSize->addItem(QString::number(s));
        });
        // This choice is made outside fill, so it does reach the handlers: SetTextFormat and
        // doPreview run.
        cboSize->setCurrentIndex(cboSize->findText(QStringLiteral("14"), Qt::MatchExactly | Qt::MatchCaseSensitive));
    });
    skipFailure([&] {
        fill(cboFont, [&] { cboFont->addItems(screenFontNames()); });
        // Reset before selectFont, which sets it again only when it finds the font; without a
        // match no entry stands for a named font.
        mIntNamedFontEntry = -1;
        selectFont(QStringLiteral("Arial"));
    });
    skipFailure([&] {
        fill(cboAntiAlias, [&] {
            // The five entries match the five levels of kAntiAlias by position.
            cboAntiAlias->addItem(lang.getVar(QStringLiteral("frmTextedit.OTHERTEXT_ANTIALIAS_NONE"), QStringLiteral("None")));
            cboAntiAlias->addItem(lang.getVar(QStringLiteral("frmTextedit.OTHERTEXT_ANTIALIAS_LITTLE"), QStringLiteral("Little")));
            cboAntiAlias->addItem(lang.getVar(QStringLiteral("frmTextedit.OTHERTEXT_ANTIALIAS_AVERAGE"), QStringLiteral("Some")));
            cboAntiAlias->addItem(lang.getVar(QStringLiteral("frmTextedit.OTHERTEXT_ANTIALIAS_MUCH"), QStringLiteral("Much")));
            cboAntiAlias->addItem(lang.getVar(QStringLiteral("frmTextedit.OTHERTEXT_ANTIALIAS_MORE"), QStringLiteral("More")));
        });
        cboAntiAlias->setCurrentIndex(0);
    });
    skipFailure([&] {
        // Padded to four names so the first two can be written. Only those two are listed, as
        // shadow at position 0 and gradient at 1, which is what cboEffects_Click expects.
        QStringList &names = gStrEffectNames();
        while (names.size() < 4)
            names << QString();
        names[0] = lang.getVar(QStringLiteral("frmTextedit.OTHERTEXT_EFFECTS_SHADOW"), QStringLiteral("Shadow"));
        names[1] = lang.getVar(QStringLiteral("frmTextedit.OTHERTEXT_EFFECTS_GRADIENT"), QStringLiteral("Gradient"));
        fill(cboEffects, [&] {
            cboEffects->addItem(names[0]);
            cboEffects->addItem(names[1]);
        });
    });
    skipFailure([&] { writeDefaultTextEffects(); });
    skipFailure([&] { mAngle->show(QStringLiteral("0")); });
    skipFailure([&] { mCharSpace->show(QStringLiteral("0")); });
}

void frmTextedit::SetTextFormat()
{
    skipFailure([&] {
        // On the entry chosen through selectFont, the box gets the name asked for rather than the
        // listed family it was matched to.
        if (cboFont->currentIndex() >= 0) {
            QFont f = txtText->font();
            f.setFamily(cboFont->currentIndex() == mIntNamedFontEntry ? mStrNamedFont : cboFont->currentText());
            txtText->setFont(f);
        }
    });
    skipFailure([&] {
        // The entry added for an exact size stands for mDblExactSize (shown "40.2", size 40.25).
        // Other entries are parsed, and one that is not a number leaves the size unchanged.
        if (cboSize->currentIndex() >= 0 && cboSize->currentIndex() == mIntExactSizeEntry)
            mDblFontSize = mDblExactSize;
        else if (cboSize->currentIndex() >= 0)
            if (const auto v = parseUserNumber(cboSize->currentText()))
                mDblFontSize = *v;
    });
}

void frmTextedit::selectFont(const QString &name)
{
    // An exact, case-sensitive match comes first; otherwise the family Qt resolves the name to,
    // without its foundry. When neither matches, the list keeps its choice.
    int entry = cboFont->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0)
        entry = cboFont->findText(withoutFoundry(QFontInfo(QFont(name)).family()), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0)
        return;
    mIntNamedFontEntry = entry;
    mStrNamedFont = name;
    cboFont->setCurrentIndex(entry);
}

void frmTextedit::loadTextData()
{
    try {
        // With no text object yet, an empty one is created and the controls load its defaults.
        if (!gObjTextObject)
            gObjTextObject = std::make_shared<clsTextObject>();
        const clsTextObject &o = *gObjTextObject;
        // Object alignment 1 (center) and 2 (right) become box codes 2 and 1; other values leave
        // the box's alignment.
        switch (o.mbyteAlignment) {
        case 0: txtText->setAlignment(0); break;
        case 2: txtText->setAlignment(1); break;
        case 1: txtText->setAlignment(2); break;
        default: break;
        }
        QFont f;
        copyFont(o.mfntFont, f);
        txtText->setFont(f);
        txtText->setTextColor(std::uint32_t(o.mlngColor));
        // Whole turns of the rounded angle are removed: 725.4 rounds to 725, which is 2 turns, so
        // 5.4 is shown.
        const double r = roundHalfEven(o.mDblAngle);
        const double turns = std::trunc(r / 360.0);
        mAngle->show(formatUserNumber(o.mDblAngle - 360.0 * turns));
        mCharSpace->show(QString::number(o.mLngCharSpace));
        // The text's effect settings go into the shared objects that the effect dialogs edit and
        // TextToImgX reads back.
        gObjTextShadow()->copy(*o.mObjTextShadow);
        gObjTextGradient()->copy(*o.mObjTextGradient);
        txtText->setText(o.mstrText);
        const int aa = antiAliasPosition(o.mdblAntiAlias);
        if (aa >= 0)
            cboAntiAlias->setCurrentIndex(aa);
        // The size as a currency value (four decimals), then to the nearest whole number.
        const double size = roundHalfEven(o.fontSize() * 10000.0) / 10000.0;
        // Whole sizes select their entry, and so does 13.4 (rounding to 13). Only 40.25, rounding
        // to 40 between 36 and 48, finds none.
        const double whole = roundHalfEven(size);
        int found = -1;
        for (int i = 0; i < cboSize->count() && found < 0; ++i) {
            const auto v = parseUserNumber(cboSize->itemText(i));
            if (v && *v == whole)
                found = i;
        }
        if (found < 0) {
            // A size no entry has (a fit to a handle leaves any fraction) is shown with one
            // decimal at most, and stands for the text's own size.
            cboSize->addItem(formatUserNumber(roundHalfEven(size * 10.0) / 10.0));
            found = cboSize->count() - 1;
            mIntExactSizeEntry = found;
            mDblExactSize = size;
        }
        // The change of entry runs SetTextFormat, which takes mDblExactSize for the added entry.
        cboSize->setCurrentIndex(found);
        // The font is chosen after the size, by the family of the object's own font.
        selectFont(o.mfntFont.family());
        // A copy of the text as loaded, kept for the undo that TextToImgX records after an edit;
        // it is released after that commit or on unload.
        gObjTextObjectBefore = std::make_shared<clsTextObject>();
        gObjTextObjectBefore->copy(o);
    } catch (...) {
        reportError(QStringLiteral("ERR_TEXTEDIT_LOADTEXT"), source("loadTextData"));
    }
}

bool frmTextedit::effectActive() const
{
    return gObjTextGradient()->mBoolIsActive || gObjTextShadow()->mBoolIsActive;
}

bool frmTextedit::TextToImgX()
{
    try {
        // The text is drawn on a copy first: a text too large to be drawn, or a failure, leaves
        // the canvas as it was and the editor open with the text as typed.
        auto drawn = std::make_shared<clsTextObject>();
        // An edited text starts from a copy of the current object, so fields this method does not
        // set keep their values.
        if (!mBoolNewText && gObjTextObject)
            drawn->copy(*gObjTextObject);
        clsTextObject &o = *drawn;
        o.mObjTextGradient->copy(*gObjTextGradient());
        o.mObjTextShadow->copy(*gObjTextShadow());
        // The box's codes 1 (right) and 2 (center) become object codes 2 and 1.
        switch (txtText->alignment()) {
        case 0: o.mbyteAlignment = 0; break;
        case 1: o.mbyteAlignment = 2; break;
        case 2: o.mbyteAlignment = 1; break;
        default: break;
        }
        o.mDblAngle = mAngle->value();
        const int aa = cboAntiAlias->currentIndex();
        // With no anti-alias entry chosen, the copied level stays.
        if (aa >= 0 && aa < 5)
            o.mdblAntiAlias = kAntiAlias[aa];
        o.mLngCharSpace = std::int32_t(mCharSpace->value());
        copyFont(txtText->font(), o.mfntFont);
        o.mlngColor = std::int32_t(txtText->textColor());
        o.mstrText = txtText->text();
        o.setFontSize(mDblFontSize);
        auto &model = *gObjMoveableObjects();
        // A refused drawing shows the reason and returns false with gObjTextObject and the model
        // untouched, since only the copy was drawn.
        if (const TextRendering drawn = o.TextToImgX(model.objEffects.get()); !drawn) {
            tellTextRefusal(drawn.refusal);
            return false;
        }
        // The width drawn at zoom 1, taken before any zoomed drawing, or 0 when no picture was
        // made.
        o.mLngOriginalWidth = o.mImgXPicture ? o.mImgXPicture->width() : 0;
        // The canvas shows the text at its zoom: the picture is drawn at it here, before the text
        // is committed, and kept; nothing is drawn again after the commit, so a drawing that fails
        // leaves the canvas as it was and the editor open.
        if (gDblZoomFactor != 1) {
            if (const TextRendering zoomed = o.renderAtZoom(gDblZoomFactor, model.objEffects.get()); !zoomed) {
                tellTextRefusal(zoomed.refusal);
                return false;
            }
        }
        // A new text, or one with no object, becomes the drawn copy itself. Otherwise the copy is
        // written into the existing object, so everything holding that object sees the change.
        if (mBoolNewText || !gObjTextObject)
            gObjTextObject = drawn;
        else
            gObjTextObject->copy(o);
        if (mBoolNewText) {
            // A new text is added to the model with undo kind 1 and "NONE"; an edit records kind 3
            // with the copy taken when loading, which is then released.
            model.AddClsTextObject(o);
            gObjUndos()->addOtherUndo(model.mStrFocusedObjectIndex, 1, QStringLiteral("AUTO"), QStringLiteral("NONE"));
        } else {
            gObjUndos()->addOtherUndo(model.mStrFocusedObjectIndex, 3, QStringLiteral("AUTO"),
                                      clsCanvasObjectPtr(gObjTextObjectBefore));
            gObjTextObjectBefore.reset();
        }
        CanvasServices::get().editorCanvas().refresh();
        return true;
    } catch (...) {
        reportError(QStringLiteral("ERR_TEXT_TO_EDITOR"), source("TextToImgX"));
        return false;
    }
}

void frmTextedit::cmdOK_Click()
{
    // OK on a blank text does nothing and the dialog stays open.
    if (txtText->isBlank())
        return;
    // An angle or spacing still being typed counts as it will show.
    mAngle->finish();
    mCharSpace->finish();
    try {
        // The box is locked while drawing; a refusal unlocks it and returns focus, with the dialog
        // still open.
        txtText->setEnabled(false);
        if (!TextToImgX()) {
            txtText->setEnabled(true);
            txtText->setFocus();
            return;
        }
        QApplication::processEvents();
        // accept goes through done, which unloads the dialog.
        accept();
    } catch (...) {
        reportError(QStringLiteral("ERR_TEXT_TO_EDITOR"), source("cmdOK_Click"));
    }
}

void frmTextedit::cmdCancel_Click()
{
    // reject also goes through done, so Cancel unloads the same way as OK.
    skipFailure([&] { reject(); });
}

void frmTextedit::done(int result)
{
    // Unloading runs before the dialog closes; mBoolUnloaded keeps a second done from repeating
    // it.
    Form_Unload();
    QDialog::done(result);
}

void frmTextedit::Form_Unload()
{
    if (mBoolUnloaded)
        return;
    mBoolUnloaded = true;
    // The timer stops before the preview image is released, so no tick runs after it.
    timerMaxPreview->stop();
    QApplication::processEvents();
    mImgXPreview.reset();
    gObjTextObjectBefore.reset();
    QApplication::processEvents();
}

void frmTextedit::toggleStyle(int which)
{
    QFont f = txtText->font();
    switch (which) {
    case 0: f.setBold(!f.bold()); break;
    case 1: f.setItalic(!f.italic()); break;
    case 2: f.setUnderline(!f.underline()); break;
    default: f.setStrikeOut(!f.strikeOut()); break;
    }
    txtText->setFont(f);
    doPreview();
}

void frmTextedit::setTextAlignment(int code)
{
    txtText->setAlignment(code);
    doPreview();
}

void frmTextedit::cmdColor_Click()
{
    skipFailure([&] {
        // Cancelling the color chooser keeps the color; the background contrast is set again
        // either way.
        if (const auto c = platform::Choosers::get().chooseColor(txtText->textColor()))
            txtText->setTextColor(*c);
    });
    skipFailure([&] { setContrastBackground(true); });
    doPreview();
}

void frmTextedit::cboEffects_Click(int position)
{
    // Positions as filled in InitComboBoxes: 0 shadow, 1 gradient.
    if (position == 0) {
        skipFailure([&] { texteditor::TextEffectDialogs::get().showShadow(host()); });
        QApplication::processEvents();
        txtText->setFocus();
    } else if (position == 1) {
        skipFailure([&] { texteditor::TextEffectDialogs::get().showGradient(host()); });
        QApplication::processEvents();
        // While a gradient is active the color button stays disabled and no preview is drawn here.
        if (gObjTextGradient()->mBoolIsActive) {
            cmdColor->setEnabled(false);
        } else {
            doPreview();
            QApplication::processEvents();
            cmdColor->setEnabled(true);
        }
        txtText->setFocus();
    }
}

void frmTextedit::chkAutoPreview_Click()
{
    skipFailure([&] {
        // Turning the preview on grows the dialog back by what was taken off and clears that
        // amount, so a second turn-on grows nothing.
        if (chkAutoPreview->isChecked()) {
            const QSize px = previewPixelSize();
            auto shown = platform::ImgxImage::create();
            shown->blank(px.width(), px.height(), txtText->backColor(), 255, 6, kNoUndo);
            igxPreview->setImage(shown);
            resize(width(), height() + mIntPreviewShrink);
            mIntPreviewShrink = 0;
            lblPreview->setVisible(true);
            doPreview();
        } else {
            // The preview's room goes, but never part of the OK and Cancel buttons above it.
            const int keep = std::max(cmdOK->geometry().bottom(), cmdCancel->geometry().bottom()) + 1 +
                             txtText->geometry().left();
            mIntPreviewShrink = std::clamp(height() - keep, 0, roundToInt(1.14 * igxPreview->height()));
            resize(width(), height() - mIntPreviewShrink);
            lblPreview->setVisible(false);
        }
    });
}

void frmTextedit::txtText_Change()
{
    // While an effect is active, changes are not previewed one by one; the key handler sets
    // mBoolPreviewPending instead.
    if (!effectActive())
        doPreview();
}

void frmTextedit::doList(bool numbers)
{
    try {
        // The bullet "*" and separator " " set in Form_Load; doRemoveList uses the same marks.
        const texteditor::ListMarks marks{mStrListBullet, mStrListSeparator};
        txtText->setText(texteditor::addList(txtText->text(), numbers, marks));
    } catch (...) {
        reportError(QStringLiteral("ERR_TEXTEDIT_LIST"), source("doList"));
    }
}

void frmTextedit::doRemoveList(bool numbers)
{
    try {
        const texteditor::ListMarks marks{mStrListBullet, mStrListSeparator};
        txtText->setText(texteditor::removeList(txtText->text(), numbers, marks));
    } catch (...) {
        reportError(QStringLiteral("ERR_TEXTEDIT_LIST"), source("doRemoveList"));
    }
}

void frmTextedit::cmdListe_Click() { toggleList(false); }

void frmTextedit::cmdCountList_Click() { toggleList(true); }

void frmTextedit::toggleList(bool numbers)
{
    // Each rewrite of the text would draw the preview; it is drawn once at the end.
    const bool previewEnabled = mBoolPreviewEnabled;
    mBoolPreviewEnabled = false;
    skipFailure([&] {
        // Switching between bulleted and numbered removes the old kind and adds the new one; the
        // list stays on.
        if (mBoolListOn && mBoolNumbered != numbers) {
            doRemoveList(mBoolNumbered);
            mBoolNumbered = numbers;
            doList(numbers);
        } else {
            mBoolNumbered = numbers;
            if (mBoolListOn) {
                doRemoveList(numbers);
                mBoolListOn = false;
            } else {
                doList(numbers);
                mBoolListOn = true;
            }
        }
    });
    // The caret goes to the end of the rewritten text.
    host().focusTextAtEnd();
    mBoolPreviewEnabled = previewEnabled;
    doPreview();
}

bool frmTextedit::txtText_KeyDown(QKeyEvent *e)
{
    const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
    const bool selectAll = ctrl && e->key() == Qt::Key_A;
    if (selectAll)
        txtText->selectAll();
    // Set on every key that reaches here, Ctrl+A included.
    mBoolPreviewPending = effectActive();
    if (selectAll)
        return true;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter) {
        // Enter is always handled here: inside a list enterInList continues it, else a plain line
        // break is typed. Previews are off while the text is rewritten.
        mBoolPreviewEnabled = false;
        skipFailure([&] {
            if (!enterInList())
                txtText->textCursor().insertText(QStringLiteral("\n"));
        });
        txtText->ensureCursorVisible();
        mBoolPreviewEnabled = true;
        return true;
    }
    // Backspace in a numbered list goes to the list helper, and the box's own Backspace runs when
    // the helper declines.
    if (e->key() == Qt::Key_Backspace && mBoolListOn && mBoolNumbered) {
        mBoolPreviewEnabled = false;
        bool done = false;
        skipFailure([&] { done = backspaceInNumberedList(); });
        mBoolPreviewEnabled = true;
        if (done)
            txtText_Change(); // the joined lines are drawn as a Backspace's change would be
        else
            txtText->defaultKeyPress(e);
        return true;
    }
    // false lets the text box handle the key itself.
    return false;
}

bool frmTextedit::enterInList()
{
    if (!mBoolListOn)
        return false;
    const texteditor::ListMarks marks{mStrListBullet, mStrListSeparator};
    // The list helpers take the text, caret and selection and return the new text with the caret
    // to set.
    const texteditor::TextAndCaret r =
        mBoolNumbered ? texteditor::enterInNumberedList(txtText->text(), txtText->selStart(), txtText->selLength(), marks)
                      : texteditor::enterInBulletedList(txtText->text(), txtText->selStart(), txtText->selLength(), marks);
    txtText->setText(r.text);
    txtText->setSelStart(r.caret);
    return true;
}

bool frmTextedit::backspaceInNumberedList()
{
    // With a selection, the box's own Backspace deletes it.
    if (txtText->selLength() > 0)
        return false;
    const texteditor::ListMarks marks{mStrListBullet, mStrListSeparator};
    const auto r = texteditor::backspaceInNumberedList(txtText->text(), txtText->selStart(), marks);
    if (!r)
        return false;
    txtText->setText(r->text);
    txtText->setSelStart(r->caret);
    return true;
}

void frmTextedit::cmdCDDB_Click()
{
    // Previews are off while the wizard may rewrite the text; one is drawn afterwards.
    host().setPreviewEnabled(false);
    skipFailure([&] { texteditor::CdTrackListWizard::get().showModal(host()); });
    host().focusTextAtEnd();
    host().setPreviewEnabled(true);
    doPreview();
}

void frmTextedit::filesDropped(const QStringList &files)
{
    // Of several files dropped, only the first is loaded.
    if (!files.isEmpty())
        skipFailure([&] { texteditor::TextImporters::get().loadTextFromFile(host(), files.first()); });
}

void showTextEditor(QWidget *owner, bool newText)
{
    // The dialog lives on the stack for one modal showing. mBoolNewText is set before Form_Load
    // because it decides whether the current text is loaded.
    frmTextedit dialog(owner);
    dialog.mBoolNewText = newText;
    dialog.Form_Load();
    dialog.exec();
}
