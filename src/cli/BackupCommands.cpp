#include "cli/Cli.h"
#include "core/archive/InputFile.h"
#include "core/backup/Backup.h"

#include <QDateTime>

namespace tallivo::cli {
namespace {

int backupNow(Context& ctx, const QStringList& args) {
    if (args == QStringList{QStringLiteral("--elenco")}) {
        for (QDate day : backup::backups(ctx.folder))
            out(backup::dayName(day) + QLatin1Char('\n'));
        return kOk;
    }
    if (!args.isEmpty())
        return usageError(QStringLiteral("Opzione non valida: \"%1\".").arg(echoed(args.front())));
    const QDate today = QDate::currentDate();
    backup::makeBackup(ctx.folder, today, true);
    out(backup::backupFolder(ctx.folder) + backup::dayName(today) + QLatin1Char('\n'));
    return kOk;
}

int restore(Context& ctx, const QStringList& args) {
    const QDate day = args.size() == 1 ? QDate::fromString(args.front(), QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!day.isValid())
        return usageError(QStringLiteral("Indicare il giorno del salvataggio da ripristinare, scritto AAAA-MM-GG."));
    const std::vector<QDate> days = backup::backups(ctx.folder);
    if (std::find(days.begin(), days.end(), day) == days.end())
        return usageError(
            QStringLiteral("Attenzione: il salvataggio del %1 non esiste (\"tallivo-cli backup --elenco\" "
                           "elenca quelli presenti).")
                .arg(day.toString(QStringLiteral("dd/MM/yyyy"))));
    const QString saved = backup::restore(ctx.folder, day, QDateTime::currentDateTime());
    out(QStringLiteral("Ripristinato il salvataggio del %1; i file sostituiti sono in %2\n")
            .arg(day.toString(QStringLiteral("dd/MM/yyyy")), saved));
    return kOk;
}

} // namespace

std::vector<Command> backupCommands() {
    return {
        {QStringLiteral("backup"),
         QStringLiteral("[--elenco]"),
         QStringLiteral("Esegue subito il salvataggio di sicurezza di oggi (gli archivi e la password in "
                        "Backup/AAAA-MM-GG nella cartella del programma, sostituendo quello di oggi se c'è) e ne "
                        "stampa la cartella. Con --elenco stampa i giorni dei salvataggi presenti, dal più recente. "
                        "Il salvataggio avviene comunque da solo prima della prima scrittura di ogni giorno; si "
                        "conservano gli ultimi 7 giorni, 4 settimane e 12 mesi."),
         backupNow,
         false,
         {QStringLiteral("--elenco")}},
        {QStringLiteral("ripristina"), QStringLiteral("AAAA-MM-GG"),
         QStringLiteral("Rimette al loro posto gli archivi e la password del salvataggio di quel giorno. Prima salva i "
                        "file attuali in Backup/AAAA-MM-GG_prima-del-ripristino-HHMMSS. Se un'altra copia del "
                        "programma sta usando un archivio non cambia nulla (uscita 3)."),
         restore},
    };
}

} // namespace tallivo::cli
