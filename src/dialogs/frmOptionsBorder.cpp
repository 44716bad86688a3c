// The border page of the options: the cut border and the fold margin that printing draws, which
// the main window's previews show at once.
#include "dialogs/frmOptions.h"

#include "core/Globals.h"
#include "core/clsEnvAll.h"
#include "core/mdlUtilWindows.h"
#include "dialogs/ClickableLabel.h"
#include "dialogs/OptionsControls.h"
#include "mainwindow/Globals.h"
#include "mainwindow/LocaleNumbers.h"
#include "mainwindow/clsCover.h"
#include "mainwindow/frmPelmora.h"
#include "platform/Rounding.h"
#include "platform/ui/Choosers.h"
#include "platform/ui/Prompter.h"
#include "platform/widgets/NumberBox.h"
#include "platform/widgets/ShapeControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using optionspages::named;

namespace {
constexpr int kWidthSteps = 200; // the spinner's maximum: 2.00 mm in steps of 0.01

// A width typed with another locale's decimal sign is no number here, as in every number box
// of the program; the box keeps the width read before it, and the user learns why.
void tellDecimalSign(const QString &typed)
{
    // The language text gets the locale's decimal sign and the typed text filled in.
    clsEnvAll &lang = gObjLanguageStore();
    QString text = lang.getVar(QStringLiteral("ERRORS.ERR_DECIMAL_SIGN"),
                               QStringLiteral("@text@ is not a number here: the decimal sign is \"@sign@\"."));
    text.replace(QLatin1String("@sign@"), userDecimalSign()).replace(QLatin1String("@text@"), typed);
    platform::Prompter::get().msgBox(text, platform::MsgStyle::Exclamation | platform::MsgStyle::OkOnly,
                                     lang.getVar(QStringLiteral("ERRORS.ERR"), QStringLiteral("Error")));
}
} // namespace

// Only builds the widgets. connectBorderPage wires them and creates borderWidth_, so it must run
// before loadBorderPage, whose handlers use that box.
void frmOptions::buildBorderPage()
{
    auto *page = new QVBoxLayout(picOptions[1]);
    chkDrawBorder = named(new QCheckBox(QString::fromUtf8("Rahmen um das Cover zeichen?")), QStringLiteral("chkDrawBorder"));
    page->addWidget(chkDrawBorder);
    picBorder = named(new QWidget, QStringLiteral("picBorder"));
    auto *bl = new QGridLayout(picBorder);
    bl->setContentsMargins(20, 0, 0, 0);
    const char *styles[] = {"Durchgezogen", "Gepunktet"};
    for (int i = 0; i < 2; ++i)
        bl->addWidget(optBorder[size_t(i)] = named(new QRadioButton(QString::fromUtf8(styles[i])), QStringLiteral("optBorder"), i), i, 0);
    bl->addWidget(named(new QLabel(QStringLiteral("Breite (mm)")), QStringLiteral("lblBorderWidth")), 0, 1);
    auto *widthRow = new QHBoxLayout;
    txtBorderWidth = named(new QLineEdit, QStringLiteral("txtBorderWidth"));
    txtBorderWidth->setFixedWidth(60);
    updBorderWidth = named(new QScrollBar(Qt::Vertical), QStringLiteral("updBorderWidth"));
    // The bar runs 0 to 200 in single steps. Its position is the inverse of the width, as the
    // position rules below show.
    updBorderWidth->setRange(0, kWidthSteps);
    updBorderWidth->setSingleStep(1);
    updBorderWidth->setPageStep(1);
    updBorderWidth->setValue(1);
    // Matches the height of the line edit, so the bar sits beside it as a spinner.
    updBorderWidth->setFixedHeight(txtBorderWidth->sizeHint().height());
    widthRow->addWidget(txtBorderWidth);
    widthRow->addWidget(updBorderWidth);
    widthRow->setSpacing(0);
    widthRow->addStretch();
    bl->addLayout(widthRow, 1, 1);
    cmdBorderColor = named(new QPushButton(QString::fromUtf8("Farbe wählen")), QStringLiteral("cmdBorderColor"));
    shpBorderColor = named(new ClickableLabel, QStringLiteral("shpBorderColor"));
    shpBorderColor->setFixedSize(40, 20);
    bl->addWidget(cmdBorderColor, 0, 2);
    bl->addWidget(shpBorderColor, 1, 2);
    page->addWidget(picBorder);

    chkMargin = named(new QCheckBox(QStringLiteral("Falzrand drucken?")), QStringLiteral("chkMargin"));
    page->addWidget(chkMargin);
    picMargin = named(new QWidget, QStringLiteral("picMargin"));
    auto *ml = new QGridLayout(picMargin);
    ml->setContentsMargins(20, 0, 0, 0);
    const char *margins[] = {"Falzrand in voller Länge des Covers drucken", "Falzrand nur andeuten",
                             "Falzrand nach außen zeichnen"};
    for (int i = 0; i < 3; ++i)
        ml->addWidget(optMargin[size_t(i)] = named(new QRadioButton(QString::fromUtf8(margins[i])), QStringLiteral("optMargin"), i), i, 0);
    cmdMarginColor = named(new QPushButton(QString::fromUtf8("Farbe wählen")), QStringLiteral("cmdMarginColor"));
    shpMarginColor = named(new ClickableLabel, QStringLiteral("shpMarginColor"));
    shpMarginColor->setFixedSize(40, 20);
    ml->addWidget(cmdMarginColor, 0, 1);
    ml->addWidget(shpMarginColor, 1, 1);
    page->addWidget(picMargin);
    page->addStretch();
}

void frmOptions::connectBorderPage()
{
    // toggled fires on both check and uncheck; the handler reads the state itself.
    connect(chkDrawBorder, &QCheckBox::toggled, this, [this] { chkDrawBorder_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(optBorder[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optBorder_Click(i);
        });
    NumberBox::Rules width;
    const int lowest = updBorderWidth->minimum(), highest = updBorderWidth->maximum();
    // Parses and clamps to the bar's range in mm. Example: 3.5 reads as 2.00, and -1 reads as 0.
    width.read = [=](const QString &text) -> std::optional<double> {
        if (const std::optional<double> n = parseUserNumber(text))
            return std::clamp(*n, lowest / 100.0, highest / 100.0);
        return std::nullopt;
    };
    // Decides the text the box shows once editing finishes. Unparsable text shows the width of the
    // bar's current position. Over the maximum shows 2.00. Under the minimum shows 0.01, one step
    // above 0. Anything else stays as typed.
    width.finished = [=, this](const QString &text) {
        const std::optional<double> n = parseUserNumber(text);
        if (!n && hasOtherDecimalSign(text))
            tellDecimalSign(text);
        if (!n)
            return formatUserNumber((kWidthSteps - updBorderWidth->value()) / 100.0);
        if (*n > highest / 100.0)
            return formatUserNumber(highest / 100.0);
        if (*n < lowest / 100.0)
            return formatUserNumber((lowest + 1) / 100.0);
        return text;
    };
    // Example: a width of 0.5 mm gives position 150, and position 150 shows 0.50.
    width.position = [](double w) { return int(roundHalfEven(kWidthSteps - 100.0 * w)); };
    width.positionText = [](int position) { return formatUserNumber((kWidthSteps - position) / 100.0); };
    borderWidth_ = new NumberBox(txtBorderWidth, updBorderWidth, std::move(width));
    connect(cmdBorderColor, &QPushButton::clicked, this, [this] { cmdBorderColor_Click(); });
    connect(shpBorderColor, &ClickableLabel::clicked, this, [this] { cmdBorderColor_Click(); });
    connect(chkMargin, &QCheckBox::toggled, this, [this] { chkMargin_Click(); });
    for (int i = 0; i < 3; ++i)
        connect(optMargin[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optMargin_Click(i);
        });
    connect(cmdMarginColor, &QPushButton::clicked, this, [this] { cmdMarginColor_Click(); });
    connect(shpMarginColor, &ClickableLabel::clicked, this, [this] { cmdMarginColor_Click(); });
}

void frmOptions::loadBorderPage()
{
    // 10. Border.
    try {
        {
            // The blocker keeps setChecked from firing toggled; the handler is then called once,
            // directly.
            const QSignalBlocker quiet(chkDrawBorder);
            chkDrawBorder->setChecked(gBytePrintBorder == 1);
        }
        chkDrawBorder_Click();
        // With the border off, the swatch still shows the stored color.
        if (gBytePrintBorder != 1)
            shpBorderColor->setColor(std::uint32_t(gLngBorderColor));
    } catch (...) {
    }
    // 11. Margin.
    try {
        {
            const QSignalBlocker quiet(chkMargin);
            chkMargin->setChecked(gBytePrintMargin == 1);
        }
        chkMargin_Click();
        if (gBytePrintMargin != 1)
            shpMarginColor->setColor(std::uint32_t(gLngMarginColor));
    } catch (...) {
    }
}

void frmOptions::chkDrawBorder_Click()
{
    try {
        gBytePrintBorder = chkDrawBorder->isChecked() ? 1 : 0;
        frmPelmora *main = frmPelmora::instance();
        // Turning the border off hides the border and both circle shapes on both sides of the main
        // window's preview.
        if (!chkDrawBorder->isChecked()) {
            enableFrameControlsExcept(picBorder, QString());
            if (main)
                for (size_t s = 0; s < 2; ++s) {
                    main->shpBorder[s]->hide();
                    main->shpCircle[s]->hide();
                    main->shpInnerCircle[s]->hide();
                }
            return;
        }
        enableFrameControls(picBorder);
        // A stored style outside the button range selects nothing.
        if (gByteBorderStyle < optBorder.size())
            selectOption(optBorder[gByteBorderStyle]);
        borderWidth_->show(formatUserNumber(gDblBorderWidth));
        shpBorderColor->setColor(std::uint32_t(gLngBorderColor));
        if (main)
            for (size_t s = 0; s < 2; ++s) {
                // Turning the border on shows only the border shapes. The circles get the margin
                // color, but their visibility is left unchanged.
                main->shpBorder[s]->setBorderColor(std::uint32_t(gLngBorderColor));
                main->shpBorder[s]->show();
                main->shpCircle[s]->setBorderColor(std::uint32_t(gLngMarginColor));
                main->shpInnerCircle[s]->setBorderColor(std::uint32_t(gLngMarginColor));
            }
    } catch (...) {
    }
}

void frmOptions::optBorder_Click(int index)
{
    try {
        gByteBorderStyle = std::uint8_t(index);
        // Choosing style 1 puts "1" into the width box.
        if (index == 1)
            borderWidth_->show(QStringLiteral("1"));
        if (frmPelmora *main = frmPelmora::instance()) {
            for (ShapeControl *shape : main->shpBorder) {
                // Every border shape is set to width 1, whatever the width box shows.
                shape->setBorderStyle(index == 0 ? ShapeControl::kSolid : ShapeControl::kDot);
                shape->setBorderWidth(1);
            }
        }
        gObjCover().setBorder(0);
    } catch (...) {
    }
}

void frmOptions::pickColor(ClickableLabel *swatch, bool border)
{
    try {
        const std::uint32_t start = swatch->color();
        // A cancelled chooser returns no value, which keeps the starting color.
        const std::uint32_t chosen = platform::Choosers::get().chooseColor(start).value_or(start);
        swatch->setColor(chosen);
        frmPelmora *main = frmPelmora::instance();
        if (border) {
            gLngBorderColor = std::int32_t(chosen);
            // The main window's shapes are recolored only while the border is printed; the color
            // is stored either way.
            if (gBytePrintBorder == 1 && main)
                for (size_t s = 0; s < 2; ++s)
                    for (ShapeControl *shape : {main->shpBorder[s], main->shpInnerCircle[s], main->shpCircle[s]}) {
                        shape->setBorderColor(chosen);
                        shape->update();
                    }
        } else {
            gLngMarginColor = std::int32_t(chosen);
            gObjCover().setBorder(0);
        }
    } catch (...) {
    }
}

void frmOptions::cmdBorderColor_Click() { pickColor(shpBorderColor, true); }

void frmOptions::cmdMarginColor_Click() { pickColor(shpMarginColor, false); }

// The checked state goes into gBytePrintMargin before the controls are updated, for both states.
void frmOptions::chkMargin_Click()
{
    try {
        gBytePrintMargin = chkMargin->isChecked() ? 1 : 0;
        if (chkMargin->isChecked()) {
            enableFrameControls(picMargin);
            shpMarginColor->setColor(std::uint32_t(gLngMarginColor));
            // A stored margin type outside the button range selects nothing.
            if (gByteMarginType < optMargin.size())
                selectOption(optMargin[gByteMarginType]);
        } else {
            enableFrameControlsExcept(picMargin, QString());
        }
    } catch (...) {
    }
}

void frmOptions::optMargin_Click(int index)
{
    try {
        gByteMarginType = std::uint8_t(index);
        // Every circle shape becomes dotted, whichever margin type was chosen.
        if (frmPelmora *main = frmPelmora::instance())
            for (ShapeControl *shape : main->shpCircle)
                shape->setBorderStyle(ShapeControl::kDot);
        // setBorder is called with 0 and then with 1, in that order, after the margin type
        // changes.
        gObjCover().setBorder(0);
        gObjCover().setBorder(1);
    } catch (...) {
    }
}
