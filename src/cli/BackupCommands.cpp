/*
 * Implements the backup and ripristina commands of tallivo-cli over the backup layer. Without
 * arguments, backup makes today's backup and prints its folder. With --elenco it instead prints
 * one tab-separated line for each backup that backup::entries returns, after checking it against
 * its manifest. ripristina finds a backup by the name typed, restores it and prints where the
 * replaced files were kept. Failures thrown by the backup layer pass through these functions
 * uncaught.
 */
#include "cli/Cli.h"
#include "core/backup/Backup.h"
#include "core/base/InputFile.h"

#include <QDateTime>
#include <QFileInfo>

namespace tallivo::cli {
namespace {

// One line a backup: its day, the records of each archive, whether it checks out against its manifest.
int list(Context& ctx) {
    // Read once, so every line compares with the same day even across midnight.
    const QDate today = QDate::currentDate();
    for (const backup::Entry& entry : backup::entries(ctx.folder)) {
        const backup::Check check = backup::check(entry.path);
        // Line layout: the name; then for each of the four archives a tab, its command-line name
        // and its record count, or ? when the backup could not be read; then a tab and the check's
        // text.
        QString line = entry.name;
        for (ArchiveKind kind :
             {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi, ArchiveKind::Pagamenti})
            line += QStringLiteral("\t%1 %2").arg(archiveInfo(kind).cliName,
                                                  check.state == backup::Check::State::Unreadable
                                                      ? QStringLiteral("?") // not ours to count
                                                      : QString::number(check.records[std::size_t(kind)]));
        line += QLatin1Char('\t') + check.text();
        // A backup dated after today is flagged, since the command's help says such backups are
        // left out of retention.
        if (entry.day > today)
            line += QStringLiteral("\tdata successiva a oggi: non conta per la conservazione");
        out(line + QLatin1Char('\n'));
    }
    return kOk;
}

int backupNow(Context& ctx, const Arguments& args) {
    // Positional arguments are refused, naming the first one, before --elenco is looked at.
    if (!args.positional.isEmpty())
        return unexpectedArgument(args.positional.front());
    // With --elenco the command only lists: no backup is made.
    if (args.has(u"elenco"))
        return list(ctx);
    // Printed only once the folder is there; a backup that cannot be made says why (exit 3).
    const QString made = backup::makeBackup(ctx.folder, QDate::currentDate(), true,
                                            [](const QString& warning) { err(warning + QLatin1Char('\n')); });
    out(made.chopped(1) + QLatin1Char('\n'));
    return kOk;
}

int restore(Context& ctx, const Arguments& args) {
    // Exactly one positional: a day, or a name as the listing prints it.
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("Indicare il salvataggio da ripristinare: il giorno, scritto AAAA-MM-GG, o "
                                         "il nome che \"tallivo-cli backup --elenco\" mostra."));
    const QString& name = args.positional.front();
    const std::optional<backup::Entry> found = backup::findBackup(ctx.folder, name);
    // When nothing matches, a name that parses as yyyy-MM-dd is quoted back as a day in dayText's
    // form; any other name is echoed between quotes.
    if (!found) {
        const QDate day = QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
        return usageError(QStringLiteral("Attenzione: il salvataggio %1 non esiste (\"tallivo-cli backup --elenco\" "
                                         "elenca quelli presenti).")
                              .arg(day.isValid() ? QStringLiteral("del ") + backup::dayText(day)
                                                 : QLatin1Char('"') + echoed(name) + QLatin1Char('"')));
    }
    // A damaged backup is refused (exit 1), a disk or folder that fails is not usable (exit 3): the failure's kind.
    const backup::Restored restored = backup::restore(ctx.folder, *found, QDateTime::currentDateTime());
    // An unverified restore still succeeds with exit 0; the warning only goes to standard error.
    if (!restored.verified)
        err(QStringLiteral("Attenzione: il backup %1 è stato fatto prima degli elenchi di controllo: se ne sono "
                           "verificate le schede intere, non le somme di controllo.\n")
                .arg(found->described()));
    out(QStringLiteral("Ripristinato il salvataggio %1; i file sostituiti sono in %2\n")
            .arg(found->described(), restored.saved));
    return kOk;
}

} // namespace

std::vector<Command> backupCommands() {
    // The backup command has a single flag, elenco, with no value name; ripristina takes no
    // option.
    return {
        {QStringLiteral("backup"),
         QStringLiteral("[--elenco]"),
         QStringLiteral("Esegue subito il salvataggio di sicurezza di oggi (gli archivi e la password in "
                        "Backup/AAAA-MM-GG nella cartella del programma, sostituendo quello di oggi se c'è, con "
                        "l'elenco di controllo Contenuto.txt) e ne stampa la cartella. Con --elenco stampa per ogni "
                        "salvataggio, dal più recente, il giorno, le schede di ciascun archivio e se corrisponde al "
                        "suo elenco di controllo. Il salvataggio avviene comunque da solo prima della prima scrittura "
                        "di ogni giorno; si conservano gli ultimi 7 giorni, 4 settimane e 12 mesi fino a oggi (quelli "
                        "con una data successiva non contano e non vengono rimossi)."),
         {{QStringLiteral("elenco"), QString(), QStringLiteral("Stampa l'elenco dei salvataggi invece di farne uno.")}},
         backupNow},
        {QStringLiteral("ripristina"),
         QStringLiteral("AAAA-MM-GG|NOME"),
         QStringLiteral("Rimette al loro posto gli archivi e la password del salvataggio di quel giorno (o di quello "
                        "del nome che \"backup --elenco\" mostra, come le copie fatte prima di un ripristino), tutti "
                        "o nessuno. Un salvataggio senza elenco di controllo a cui manca un archivio presente viene "
                        "rifiutato come incompleto (uscita 1). Prima verifica il salvataggio con il suo elenco di "
                        "controllo (un salvataggio "
                        "danneggiato viene rifiutato, uscita 1) e ne copia i file accanto agli archivi; poi salva i "
                        "file attuali in Backup/AAAA-MM-GG_prima-del-ripristino-HHMMSS e li sostituisce. Interrotto "
                        "prima della sostituzione lascia gli archivi come erano; dopo, la completa il prossimo "
                        "accesso. Se un'altra copia del programma sta usando un archivio non cambia nulla "
                        "(uscita 3)."),
         {},
         restore},
    };
}

} // namespace tallivo::cli
