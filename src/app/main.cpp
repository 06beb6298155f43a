#include "core/archive/MappedRegion.h"
#include "core/base/Interrupts.h"
#include "core/base/Log.h"
#include "core/shell/Installation.h"
#include "ui/base/Conventions.h"
#include "ui/base/Platform.h"
#include "ui/shell/Application.h"
#include "ui/shell/Backups.h"
#include "ui/shell/PasswordLook.h"
#include "ui/shell/WindowRegistry.h"

#include <QFileInfo>

#include <csignal>

using namespace tallivo;

namespace {

struct FontConfigJoined {
    ~FontConfigJoined() { fontConfigWarmUp::wait(); }
};

} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails and is reported, rather than the process being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    // An append of several records interrupted by a signal is undone before the process ends.
    interrupts::install();
    // Views of a large register read a file cut short under them as zeros instead of ending the process.
    MappedRegion::installFaultHandler();
    // The font configuration loads beside the toolkit's start.
    fontConfigWarmUp::start();
    const FontConfigJoined fontsJoined;
    // The toolkit's own dialogs (printing, files, messages) speak Italian too, whatever LANG says.
    ItalianToolkit italian;
    Application app(argc, argv);
    italian.speakItalian();
    RealPlatform platform;
    app.setPlatform(&platform);
    // The program folder: --dir, TALLIVO_DIR, the executable's own (a portable program), or the user's data
    // folder of an installed package, made and given its first files at the first start.
    const QStringList args = QCoreApplication::arguments();
    const qsizetype dirAt = args.indexOf(QStringLiteral("--dir"));
    const QString dirOption = dirAt > 0 && dirAt + 1 < args.size() ? args.at(dirAt + 1) : QString();
    const QString exeDir = QCoreApplication::applicationDirPath();
    const std::optional<QString> chosen = chooseProgramFolder(dirOption, exeDir);
    if (!chosen) {
        platform.error(nullptr, kNoHomeText);
        return 3;
    }
    const QString dir = *chosen;
    const bool userFolder = dirOption.isEmpty() && qEnvironmentVariableIsEmpty("TALLIVO_DIR") && dir != exeDir;
    if ((userFolder && !prepareProgramFolder(dir, sharedDataFolder(exeDir))) || !QFileInfo(dir).isDir()) {
        platform.error(nullptr, QStringLiteral("Attenzione: la cartella del programma \"%1\" non esiste e non si può "
                                               "creare.")
                                    .arg(dir));
        return 3;
    }
    AppContext ctx{ProgramFolder(QFileInfo(dir).absoluteFilePath()), platform};
    diagnostics::install(ctx.folder.dir(), false, true);
    installDailyBackup(ctx);
    WindowRegistry windows(ctx);
    ctx.windows = &windows;
    // While the font configuration still loads beside: the login's logo, which needs no font.
    passwordLook::prepareLogo(app.devicePixelRatio());
    fontConfigWarmUp::wait();
    windows.start();
#ifdef TALLIVO_TEST_HOOKS
    // For the start-up benchmark and the tests: gone as soon as the first window has painted, the instant it had
    // painted on standard output. Not in the program users run.
    const bool exitOnShown = qEnvironmentVariable("TALLIVO_EXIT_ON_SHOWN") == QLatin1String("1");
    if (exitOnShown)
        quitAfterFirstPaint(app);
    const int code = app.exec();
    if (exitOnShown)
        printShownInstant();
    return code;
#else
    return app.exec();
#endif
}
