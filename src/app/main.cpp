#include "core/archive/Journal.h"
#include "ui/shell/Application.h"
#include "ui/shell/Backups.h"
#include "ui/shell/Platform.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/widgets/Conventions.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>

using namespace tallivo;

int main(int argc, char** argv) {
    // Past a file-size limit a write fails and is reported, rather than the process being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    // An append of several records interrupted by a signal is undone before the process ends.
    journal::installInterruptGuard();
    Application app(argc, argv);
    // The toolkit's own dialogs (printing, files) speak Italian too.
    QTranslator toolkit;
    if (toolkit.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&toolkit);
    applyFormatConventions();
    RealPlatform platform;
    app.setPlatform(&platform);
    // The program folder is the executable's: archives, password store and outputs live there.
    AppContext ctx{ProgramFolder(QCoreApplication::applicationDirPath()), platform};
    installDailyBackup(ctx);
    WindowRegistry windows(ctx);
    ctx.windows = &windows;
    windows.createAll();
    windows.start();
    return app.exec();
}
