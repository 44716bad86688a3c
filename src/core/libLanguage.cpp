/*
 * Finds the language files in the program's language folder and loads one into the language store.
 * From the file's language shortcut it chooses the link set, Qt's translator and the number
 * locale. changeLanguage then localises a form by walking its named widgets and actions and
 * looking up keys built from the form name, the control name and, for control arrays, the index. A
 * control whose key is missing or empty is left as it was, and other texts come through getVar
 * with English defaults.
 */
#include "core/libLanguage.h"

#include "core/AppError.h"
#include "core/AppPath.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "platform/ui/Screen.h"
#include "platform/widgets/ButtonPlus.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>

namespace {

// The program's web links by language. The addresses are placeholders until the project
// has its own domain.
struct LinkSet {
    const char *mailto, *address, *home, *search, *faq;
};
constexpr LinkSet kLinksGerman = {
    "mailto:support@pelmora.example?subject=Pelmora", "support@pelmora.example",
    "https://www.pelmora.example/de/", "https://www.pelmora.example/de/suche?q=",
    "https://www.pelmora.example/de/faq.html"};
constexpr LinkSet kLinksEnglish = {
    "mailto:support@pelmora.example?subject=Pelmora", "support@pelmora.example",
    "https://www.pelmora.example/en/", "https://www.pelmora.example/en/search?q=",
    "https://www.pelmora.example/en/faq.html"};

// Overwrites all five link globals at once, so switching language never leaves links from two
// sets.
void applyLinks(const LinkSet &l)
{
    gStrSupportMailto = QString::fromLatin1(l.mailto);
    gStrSupportAddress = QString::fromLatin1(l.address);
    gStrHomePageURL = QString::fromLatin1(l.home);
    gStrSearchURL = QString::fromLatin1(l.search);
    gStrFaqURL = QString::fromLatin1(l.faq);
}

// Gives an empty text when the key is missing.
QString text(const QString &key) { return gObjLanguageStore().getVar(key); }

// The caption of a control; raises AppError 438 for a control that has none.
void setCaption(QObject *c, const QString &t)
{
    // The kinds are tried in turn; any other object, such as an edit box, raises the error, which
    // changeLanguage reports once per form.
    if (auto *b = qobject_cast<QAbstractButton *>(c)) b->setText(t);
    else if (auto *l = qobject_cast<QLabel *>(c)) l->setText(t);
    else if (auto *g = qobject_cast<QGroupBox *>(c)) g->setTitle(t);
    else if (auto *m = qobject_cast<QMenu *>(c)) m->setTitle(t);
    else if (auto *a = qobject_cast<QAction *>(c)) a->setText(t);
    else throw AppError(ErrNo::NoSuchProperty);
}

void setToolTip(QObject *c, const QString &t)
{
    if (auto *w = qobject_cast<QWidget *>(c)) w->setToolTip(t);
    else if (auto *a = qobject_cast<QAction *>(c)) a->setToolTip(t);
    else throw AppError(ErrNo::NoSuchProperty);
}

// The controls of a form in creation order: named widgets, menus and actions.
QList<QObject *> controlsOf(QWidget *form)
{
    QList<QObject *> out;
    // findChildren searches recursively, so controls inside group boxes and tab pages are
    // included; unnamed objects and Qt's internal "qt_" children are left out.
    for (QObject *o : form->findChildren<QObject *>()) {
        const QString n = o->objectName();
        if (n.isEmpty() || n.startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<QWidget *>(o) || qobject_cast<QAction *>(o))
            out << o;
    }
    return out;
}

// Control arrays: an element named "C_I" carries the property index = I.
bool arrayElement(const QObject *c, QString &base, int &index)
{
    // Example: a button named "cmdOvertake_1" with index 1 gives the base "cmdOvertake". A name
    // without the "_1" ending stays whole. A missing, non-numeric or negative index means the
    // control is not an array element.
    const QVariant v = c->property("index");
    if (!v.isValid())
        return false;
    bool ok = false;
    index = v.toInt(&ok);
    if (!ok || index < 0)
        return false;
    base = c->objectName();
    const QString suffix = u'_' + QString::number(index);
    if (base.endsWith(suffix))
        base.chop(suffix.size());
    return true;
}

} // namespace

const QStringList &languageSections()
{
    static const QStringList s = {
        "DIALOG", "GENERAL", "BUTTONS", "COVER", "frmPelmora", "frmFavorites", "frmBrowse",
        "frmEditCover", "frmOptions", "frmPreview", "frmPrinterOptions", "frmProgressBar",
        "frmQuickLoad", "frmSearch", "frmTip", "TIP", "ERRORS", "MESSAGES", "frmAbout", "frmGrafik",
        "frmUndoOverview", "frmSharpSoft", "frmCDDBAssist", "frmChangeDirForm", "frmDirMp3", "frmM3UParameters",
        "frmRotate", "frmTextShadow", "frmTextGradient", "frmTextedit", "frmBrightness",
        "OTHERCONSTANTS", "frmUpdateCheck", "frmNewCover"};
    return s;
}

QStringList languageFilesInFolder()
{
    // Unsorted, so the list keeps the folder's own order; only files matching "*.dll" count.
    return QDir(appPath() + QStringLiteral("/language")).entryList({QStringLiteral("*.dll")}, QDir::Files, QDir::Unsorted);
}

QString matchingLanguageFile(const QStringList &files, const QString &name)
{
    for (const QString &f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

void getLanguageFiles()
{
    try {
        // A file is added only if no name differing just in letter case is listed already, so
        // calling this again adds nothing twice.
        for (const QString &f : languageFilesInFolder())
            if (findLanguageFile(f).isEmpty())
                gColLanguageFiles << f;
    } catch (...) {
        reportError(QStringLiteral("ERR_LANGUAGE_FILES"), QStringLiteral("getLanguageFiles"), false);
    }
}

QString findLanguageFile(const QString &name) { return matchingLanguageFile(gColLanguageFiles, name); }

void applyQtTranslations(const QString &shortcut)
{
    // QPointer becomes null if the translator is destroyed elsewhere, so a stale pointer is never
    // removed or deleted.
    static QPointer<QTranslator> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The previous translator goes first, so an empty or unknown shortcut returns Qt to its
    // English texts rather than keeping the last language.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString language = shortcut.trimmed().toLower();
    if (language.isEmpty())
        return;
    auto *translator = new QTranslator(app);
    // For example, "DE" loads "qtbase_de" from Qt's translations folder. If loading or installing
    // fails, the new translator is deleted and none stays installed.
    if (translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator))
        installed = translator;
    else
        delete translator; // Qt's English texts stay
}

void setLanguage(const QString &path)
{
    try {
        clsEnvAll &lang = gObjLanguageStore();
        lang.setInitFileName(path);
        // All sections are loaded in one call from the ";"-joined list; the shortcut is then read
        // from the freshly loaded GENERAL section.
        lang.initializeAll(languageSections().join(u';'));
        const QString shortcut = lang.getVar(QStringLiteral("GENERAL.LANGUAGE_SHORTCUT"));
        // Any shortcut other than exactly "DE", a missing one included, selects the English link
        // set.
        applyLinks(shortcut == QLatin1String("DE") ? kLinksGerman : kLinksEnglish);
        applyQtTranslations(shortcut);
    } catch (...) {
        reportError(QStringLiteral("ERR_LANGUAGE_FILES"), QStringLiteral("libInitialize.setLanguage"), false);
    }
}

QLocale languageLocale()
{
    const QString shortcut = gObjLanguageStore().getVar(QStringLiteral("GENERAL.LANGUAGE_SHORTCUT")).trimmed().toLower();
    // For example, "DE" becomes "de", a German locale. A name QLocale does not know gives the C
    // locale, which falls back to US English, as an empty shortcut does.
    QLocale locale(shortcut);
    if (shortcut.isEmpty() || locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Resets the options so that group separators are written: with a German file,
    // languageNumber(134217728) gives "134.217.728".
    locale.setNumberOptions(QLocale::DefaultNumberOptions); // with its digit groups
    return locale;
}

QString languageNumber(qint64 value) { return languageLocale().toString(value); }

namespace {
// The family every control of a localised form shows.
QString controlFamily() { return QStringLiteral("Arial"); }
} // namespace

void presetControlFont(QWidget *form)
{
    QFont f = form->font();
    f.setFamily(controlFamily());
    form->setFont(f);
}

void changeLanguage(QWidget *form)
{
    if (!form)
        return;
    const QString F = form->objectName();
    // For example, form "frmBrowse" takes its title from "frmBrowse.frmBrowse", with surrounding
    // blanks trimmed.
    const QString caption = text(F + u'.' + F);
    if (!caption.isEmpty())
        form->setWindowTitle(caption.trimmed());

    const QString arial = controlFamily();
    bool reported = false;
    for (QObject *c : controlsOf(form)) {
        auto *w = qobject_cast<QWidget *>(c);
        // Controls come after the containers holding them: once a container is Arial, the
        // controls in it are too, and setting it again on each would spread it anew each time.
        if (w && !qobject_cast<QMenu *>(w) && w->font().family() != arial) {
            QFont f = w->font();
            f.setFamily(arial);
            w->setFont(f);
        }
        // For an array element, C becomes the base name and the plain lookups below use it too.
        // Element "cmdOvertake_0" of frmBrowse reads "frmBrowse.cmdOvertake_0" and
        // "frmBrowse.cmdOvertakeToolTipText_0", then "frmBrowse.cmdOvertake".
        QString C = c->objectName();
        int index = -1;
        if (arrayElement(c, C, index)) {
            try {
                const QString t = text(F + u'.' + C + u'_' + QString::number(index));
                if (!t.isEmpty())
                    setCaption(c, t);
                const QString tip = text(F + u'.' + C + QStringLiteral("ToolTipText_") + QString::number(index));
                if (!tip.isEmpty())
                    setToolTip(c, tip);
            } catch (...) {
                // Errors of the array keys are ignored, as for the font.
            }
        }
        // Each control has its own handler, so a control that cannot take a caption or tool tip
        // does not stop the rest of the form; only the first such error is reported.
        try {
            const QString t = text(F + u'.' + C);
            if (!t.isEmpty())
                setCaption(c, t);
            // Every ButtonPlus gets a fixed 8-point regular font on one line, whether or not its
            // key exists.
            if (auto *b = qobject_cast<ButtonPlus *>(c)) {
                b->setWordWrap(false);
                QFont f = b->font();
                f.setPointSize(8);
                f.setBold(false);
                f.setFamily(QStringLiteral("Arial"));
                b->setFont(f);
                // Width in twips: at 15 twips per pixel a 27-pixel button is 405 twips, past 400,
                // so a button with a picture gets its caption and its picture aligned left.
                const double twips = b->width() * platform::Screen::get().twipsPerPixelX();
                if (b->hasPicture() && twips > 400) {
                    // The blanks keep the caption clear of the picture; added once only.
                    if (!b->caption().startsWith(QLatin1String("     ")))
                        b->setCaption(QStringLiteral("     ") + b->caption());
                    b->setCaptionAlignment(ButtonPlus::kCaptionLeft);
                    b->setPictureAlignment(ButtonPlus::kPictureLeft);
                }
            }
            const QString tip = text(F + u'.' + C + QStringLiteral("ToolTipText"));
            if (!tip.isEmpty())
                setToolTip(c, tip);
            if (auto *tabs = qobject_cast<QTabWidget *>(c)) {
                // Keys are 1-based and tabs 0-based: "F.C_1" names the first tab.
                for (int i = 1; i <= tabs->count(); ++i)
                    tabs->setTabText(i - 1, text(F + u'.' + C + u'_' + QString::number(i)));
                tabs->update();
            } else if (auto *bar = qobject_cast<QTabBar *>(c)) {
                for (int i = 1; i <= bar->count(); ++i)
                    bar->setTabText(i - 1, text(F + u'.' + C + u'_' + QString::number(i)));
                bar->update();
            } else if (w && (qobject_cast<QPushButton *>(w) || qobject_cast<QComboBox *>(w))) {
                w->update();
            }
        } catch (...) {
            if (!reported) {
                reported = true;
                reportError(QStringLiteral("ERR_CHANGE_LANGUAGE"), QStringLiteral("changeLanguage"), false);
            }
        }
    }
}

void localiseImgxDialog(platform::FileDialogRequest &dialog)
{
    // Each pair is a caption name of the dialog and its English default; the name serves both as
    // the key under DIALOG and as the key in dialog.captions.
    static const std::pair<const char *, const char *> keys[] = {
        {"CancelButtonCaption", "Cancel"}, {"HelpButtonCaption", "Help"},
        {"OpenButtonCaption", "Open"}, {"PreviewBitDepthLabel", "Bit depth"},
        {"PreviewCheckBoxLabel", "Preview"}, {"PreviewDateLabel", "Date"},
        {"PreviewHeightLabel", "Height"}, {"PreviewWidthLabel", "Width"},
        {"ProgressCaption", "Progress"}, {"ReadOnlyCaption", "Read-only"},
        {"SaveButtonCaption", "Save"}, {"FileNameLabel", "File name"}, {"FILETYPELABEL", "File of type"}};
    for (const auto &[key, def] : keys)
        dialog.captions.insert(QString::fromLatin1(key),
                               gObjLanguageStore().getVar(QStringLiteral("DIALOG.") + QLatin1String(key),
                                                          QString::fromLatin1(def)));
}
