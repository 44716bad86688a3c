// Pelmora: designs and prints the paper inserts of media boxes.
#include "app/AppStart.h"
#include "core/AppPath.h"
#include "core/StoreReadAhead.h"
#include "core/libLanguage.h"
#include "core/libInitialize.h"
#include "mainwindow/Globals.h"
#include "mainwindow/clsCover.h"
#include "mainwindow/frmPelmora.h"
#include "platform/ui/DeferredIconStyle.h"
#include "platform/ui/FontWarmUp.h"
#include "platform/ui/LoggingPrompter.h"
#include "platform/ui/PlainBoxes.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The fonts the window shows are made known beside the start (see FontWarmUp.h), and the
    // language file read there too (see StoreReadAhead.h).
    appPath();
    StoreReadAhead language(&languageFileToReadAhead, languageSections().join(u';'));
    platform::FontWarmUp fonts([&language] { language.read(); });
    QApplication app(argc, argv);
    fonts.applicationReady();
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    QApplication::setStyle(new platform::DeferredIconStyle);
    platform::installPlainBoxes();

    const QString messageLog = qEnvironmentVariable("PELMORA_MESSAGE_LOG");
    if (!messageLog.isEmpty())
        platform::Seam<platform::Prompter>::install(platform::makeLoggingPrompter(messageLog));

    installProgramWindows();

    StartupHooks hooks;
    hooks.createCover = [] { gObjCover(); };
    hooks.createMainWindow = [&fonts] {
        fonts.wait();
        return static_cast<QWidget *>(new frmPelmora);
    };
    QWidget *mainWindow = Main(hooks);
    if (!mainWindow)
        return 1;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    return app.exec();
}
