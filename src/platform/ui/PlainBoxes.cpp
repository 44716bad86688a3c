#include "platform/ui/PlainBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace platform {
namespace {

// By class name, so that neither the print support nor the web engine is linked for this.
bool within(const QWidget *w, std::initializer_list<const char *> classNames)
{
    for (; w; w = w->parentWidget())
        for (const char *name : classNames)
            if (w->inherits(name))
                return true;
    return false;
}

// Polish comes before a widget is first laid out and shown, so the format is set before the
// text is ever drawn.
class PlainBoxes final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::Polish || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // QtWebEngine's alert, confirm and prompt boxes escape the page's text and rely on
        // rich text to show it as the page wrote it.
        if (within(widget, {"QWebEngineView"}))
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (box->textFormat() == Qt::AutoText)
                box->setTextFormat(Qt::PlainText);
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->textFormat() == Qt::AutoText
                && within(label, {"QMessageBox", "QFileDialog", "QPrintDialog", "QPrintPropertiesDialog"}))
                label->setTextFormat(Qt::PlainText);
        }
        return false;
    }
};

} // namespace

void installPlainBoxes()
{
    static QPointer<PlainBoxes> filter;
    if (filter || !qApp)
        return;
    filter = new PlainBoxes(qApp);
    qApp->installEventFilter(filter);
}

} // namespace platform
