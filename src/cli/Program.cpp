#include "cli/Program.h"

#include "cli/Cli.h"
#include "cli/HandOver.h"
#include "cli/Pages.h"
#include "core/archive/MappedRegion.h"
#include "core/backup/Backup.h"
#include "core/base/InputFile.h"
#include "core/base/Interrupts.h"
#include "core/base/Log.h"
#include "core/shell/Installation.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>

namespace tallivo::cli {
namespace {

QString usage() {
    QString text =
        QStringLiteral("Uso: tallivo-cli [--dir CARTELLA] [--verbose] COMANDO [ARGOMENTI]\n"
                       "\n"
                       "Lavora sugli archivi di Tallivo dalla riga di comando. CARTELLA è la cartella del programma\n"
                       "(archivi, password, file prodotti); senza --dir è quella di TALLIVO_DIR, altrimenti la\n"
                       "cartella dell'eseguibile se vi si può scrivere e non è una cartella di sistema, altrimenti\n"
                       "$XDG_DATA_HOME/Tallivo (~/.local/share/Tallivo).\n"
                       "Con --verbose scrive anche sull'errore standard i dettagli di ogni errore, che restano\n"
                       "comunque in Log/tallivo.log nella cartella del programma.\n"
                       "Archivi: clienti, fornitori, incassi, pagamenti.\n"
                       "\n"
                       "Comandi:\n");
    for (const Command& c : commands())
        text += QStringLiteral("  %1 %2\n").arg(c.name, c.synopsis);
    text +=
        QStringLiteral("\n\"tallivo-cli COMANDO --help\" descrive un comando e le sue opzioni, che vanno in qualsiasi "
                       "ordine.\n"
                       "Uscita: 0 riuscito, 1 rifiutato, 2 uso errato, 3 archivio o file non accessibile.\n");
    return text;
}

// Where the command stands: after the options that come before it (--dir FOLDER, --verbose), in any order.
int commandIndex(int argc, char** argv) {
    int at = 1;
    while (at < argc) {
        if (std::strcmp(argv[at], "--dir") == 0)
            at += 2;
        else if (std::strcmp(argv[at], "--verbose") == 0)
            ++at;
        else
            break;
    }
    return std::min(at, argc);
}

// The folder tallivo-cli stands in: this program's, or, in tallivo-cli-pagine started by it, the one it hands over
// as the name it was started by (the package puts this program apart, in libexec): both programs choose the same
// program folder and lay in it the same files.
QString launcherFolder(char** argv, const Pages* pages) {
    if (pages && argv[0] && QFileInfo(QString::fromLocal8Bit(argv[0])).isAbsolute())
        return QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    return QCoreApplication::applicationDirPath();
}

int run(int argc, char** argv, const Pages* pages) {
    const int commandAt = commandIndex(argc, argv);
    // --pdf asks for a print wherever the command's table reads it: after the arguments or before, "=FILE" too.
    const bool drawsPages =
        commandAt < argc && std::any_of(commands().begin(), commands().end(), [&](const Command& c) {
            if (c.name != QLatin1String(argv[commandAt]))
                return false;
            QStringList args;
            for (int i = commandAt + 1; i < argc; ++i)
                args.append(QString::fromLocal8Bit(argv[i]));
            return c.drawsPages || parseArguments(c, args).arguments.has(u"pdf");
        });
    // Pages are drawn by tallivo-cli-pagine, linked with the toolkit's graphics that this program does without.
    if (drawsPages && !pages)
        return handOver(argc, argv);
    const std::unique_ptr<QCoreApplication> app =
        drawsPages ? pages->application(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);

    QString dirOption;
    bool verbose = false;
    for (int i = 1; i < commandAt; ++i) {
        if (args.front() == QLatin1String("--verbose")) {
            verbose = true;
            args.removeFirst();
            continue;
        }
        // An empty folder would be the filesystem's root.
        if (args.size() < 2 || args.at(1).trimmed().isEmpty())
            return usageError(QStringLiteral("Manca la cartella dopo --dir."));
        dirOption = args.at(1);
        args = args.mid(2);
        ++i;
    }
    // Until the folder is known, the diagnostics go only where --verbose sends them.
    diagnostics::install({}, verbose, false);
    const QString exeDir = launcherFolder(argv, pages);
    const std::optional<QString> chosen = chooseProgramFolder(dirOption, exeDir);
    if (!chosen) {
        err(kNoHomeText + QLatin1Char('\n'));
        return kFileError;
    }
    const QString dir = *chosen;
    // The folder of an installed package's user is made, and given what a new one needs, at its first use.
    if (dirOption.isEmpty() && qEnvironmentVariableIsEmpty("TALLIVO_DIR") && dir != exeDir &&
        !prepareProgramFolder(dir, sharedDataFolder(exeDir))) {
        err(QStringLiteral("Attenzione: impossibile creare la cartella del programma \"%1\".\n").arg(echoed(dir)));
        return kFileError;
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("Manca il comando."));
    if (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
        out(usage() + QStringLiteral("\nCartella del programma in uso: %1\n").arg(QFileInfo(dir).absoluteFilePath()));
        return kOk;
    }

    const QString name = args.takeFirst();
    for (const Command& c : commands()) {
        if (c.name != name)
            continue;
        const ParsedArguments parsed = parseArguments(c, args);
        if (parsed.help) {
            out(commandHelp(c));
            return kOk;
        }
        // Paths printed are whole even when the folder was given relative to where we stand.
        const QFileInfo folder(dir);
        if (!folder.isDir()) {
            err(QStringLiteral("Attenzione: la cartella \"%1\" non esiste.\n").arg(echoed(dir)));
            return kFileError;
        }
        if (!parsed.error.isEmpty())
            return usageError(parsed.error);
        Context ctx{ProgramFolder(folder.absoluteFilePath()), pages};
        diagnostics::install(ctx.folder.dir(), verbose, false);
        // Before the first write of each day, the day's backup; one that cannot be made is said and never
        // stops the command.
        ctx.folder.setWriteHook(std::make_shared<backup::DailyBackup>(
            [] { return QDate::currentDate(); }, [](const QString& warning) { err(warning + QLatin1Char('\n')); }));
        return c.run(ctx, parsed.arguments);
    }
    return usageError(QStringLiteral("Comando sconosciuto: \"%1\".").arg(echoed(name)));
}

} // namespace

int runProgram(int argc, char** argv, const Pages* pages) {
    // Standard error carries the program's own Italian messages only, not the toolkit's diagnostics.
    diagnostics::install({}, false, false);
    // Past a file-size limit a write fails and the action is undone, rather than the process being killed
    // half-way through it; a closed pipe is a failed write too, reported as such.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // An append of several records interrupted by a signal is undone before the process ends.
    interrupts::install();
    // Views of a large register read a file cut short under them as zeros instead of ending the process.
    MappedRegion::installFaultHandler();
    try {
        const int code = run(argc, argv, pages);
        finishOutput();
        return code;
    } catch (const Failure& e) {
        // Whatever the command, a failure of ours ends it with its message and the status of its kind: standard
        // output that cannot be written among them.
        return failed(e);
    } catch (...) {
        return failed(std::current_exception());
    }
}

} // namespace tallivo::cli
