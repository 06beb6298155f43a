// tallivo-gen: fills a program folder with large realistic archives, to try the program on them.
#include "generator/ArchiveGenerator.h"
#include "generator/InvoiceGenerator.h"

#include "core/archive/ArchiveError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <optional>

using namespace tallivo;

namespace {

// The exit codes match the usage text: 1 when archives with data are present and --append is
// missing, 2 for bad arguments, 3 when the folder can't be created or an archive fails.
enum Exit { kOk = 0, kRefused = 1, kUsage = 2, kArchive = 3 };

const char kUsageText[] =
    "Uso: tallivo-gen CARTELLA [--clienti N] [--fornitori N] [--incassi N] [--pagamenti N] [--fatture N] [--seed S]\n"
    "                 [--append]\n"
    "\n"
    "Riempie la cartella di un programma con archivi di prova realistici: clienti, fornitori, incassi e\n"
    "pagamenti (gli incassi nominano i clienti della cartella, i pagamenti i fornitori).\n"
    "Senza alcun numero scrive 10000 clienti, 1000 fornitori, 100000 incassi e 20000 pagamenti; con almeno\n"
    "un numero, gli archivi non indicati non vengono toccati. Con lo stesso seme (1 se non indicato) i file\n"
    "scritti sono identici byte per byte. La cartella viene creata se non esiste.\n"
    "Una cartella che contiene già archivi con dei dati non viene toccata, a meno di indicare --append: allora\n"
    "i nuovi record vengono aggiunti in coda e quelli presenti restano come sono.\n"
    "--fatture N scrive anche N fatture elettroniche FatturaPA nella sottocartella fatture (metà vendite e metà\n"
    "acquisti dell'azienda con partita IVA 01234567897), da importare con \"tallivo-cli fatture\".\n"
    "Uscita: 0 riuscito, 1 rifiutato (archivi già presenti), 2 uso errato, 3 archivio non accessibile.\n";

// Encodes as UTF-8 so the accented Italian messages print as written; no newline is added.
void print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

// Every argument error ends here, with exit code 2 and a pointer to --help.
int usageError(const QString& why) {
    print(stderr, why + QStringLiteral("\n\"tallivo-gen --help\" spiega l'uso.\n"));
    return kUsage;
}

// Accepts only whole numbers from 0 to max. toULongLong takes a leading "+", so that case is
// refused here: "+5" fails while "5" passes. For record counts, max is 10000000.
std::optional<quint64> parseNumber(const QString& text, quint64 max) {
    bool ok = false;
    const quint64 n = text.toULongLong(&ok);
    if (!ok || n > max || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return n;
}

// Archives of the folder that already hold records: generating there would mix test data into a user's data.
QStringList archivesWithData(const QString& dir) {
    QStringList found;
    // Only the four record archives are checked; the fatture subfolder is not one of them.
    for (ArchiveKind k : {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi, ArchiveKind::Pagamenti}) {
        const QFileInfo file(QDir(dir).filePath(archiveInfo(k).fileName));
        // An empty file counts as holding no data, but anything at the path that is not a regular
        // file, such as a folder, counts as present.
        if (file.exists() && (!file.isFile() || file.size() > 0))
            found << file.fileName();
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own path.
    QStringList args = app.arguments().mid(1);
    // Help is checked before parsing, so it wins anywhere on the line, even next to invalid
    // options.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        print(stdout, QString::fromUtf8(kUsageText));
        return kOk;
    }

    QString dir;
    gen::Counts counts;
    bool anyCount = false;
    bool append = false;
    quint64 seed = 1;
    qint64 invoices = 0;
    // Each option name maps to the counter it fills, so one loop handles all five.
    const std::pair<const char*, qint64*> countOptions[] = {{"--clienti", &counts.clienti},
                                                            {"--fornitori", &counts.fornitori},
                                                            {"--incassi", &counts.incassi},
                                                            {"--pagamenti", &counts.pagamenti},
                                                            {"--fatture", &invoices}};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--append")) {
            append = true;
            continue;
        }
        // Any argument not starting with -- is the folder, and a second one is refused.
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!dir.isEmpty())
                return usageError(QStringLiteral("Una sola cartella, per favore: \"%1\" è di troppo.").arg(arg));
            dir = arg;
            continue;
        }
        // Every remaining option takes the next argument as its value, whatever it looks like. In
        // "--clienti --append" the value is "--append", which parseNumber rejects.
        if (i + 1 >= args.size())
            return usageError(QStringLiteral("Manca il valore dopo %1.").arg(arg));
        const QString value = args.at(++i);
        if (arg == QLatin1String("--seed")) {
            const auto n = parseNumber(value, ~quint64(0));
            if (!n)
                return usageError(
                    QStringLiteral("Il seme deve essere un numero intero non negativo: \"%1\".").arg(value));
            seed = *n;
            continue;
        }
        bool known = false;
        // The names in countOptions are distinct, so at most one entry matches.
        for (const auto& [name, target] : countOptions) {
            if (arg != QLatin1String(name))
                continue;
            const auto n = parseNumber(value, 10'000'000);
            if (!n)
                return usageError(
                    QStringLiteral("%1 vuole un numero di record da 0 a 10000000: \"%2\".").arg(arg, value));
            *target = qint64(*n);
            // Only the four archive counts set anyCount; --fatture does not.
            anyCount = anyCount || target != &invoices;
            known = true;
        }
        if (!known)
            return usageError(QStringLiteral("Opzione sconosciuta: %1.").arg(arg));
    }
    if (dir.isEmpty())
        return usageError(QStringLiteral("Manca la cartella da riempire."));
    // Defaults apply only when neither a count option nor a non-zero --fatture was given, so
    // "--clienti 0" or "--fatture 50" on its own skips them.
    if (!anyCount && invoices == 0)
        counts = {10'000, 1'000, 100'000, 20'000};

    // A path that exists as a file is a usage error (2), and a folder that can't be created exits
    // with 3.
    const QFileInfo folderInfo(dir);
    if (folderInfo.exists() && !folderInfo.isDir())
        return usageError(QStringLiteral("\"%1\" non è una cartella.").arg(dir));
    if (!folderInfo.exists() && !QDir().mkpath(dir)) {
        print(stderr, QStringLiteral("Impossibile creare la cartella \"%1\".\n").arg(dir));
        return kArchive;
    }
    const QStringList present = archivesWithData(dir);
    // The run is refused with exit 1 unless --append was given, and the message lists the archive
    // files found.
    if (!present.isEmpty() && !append) {
        print(stderr, QStringLiteral("La cartella \"%1\" contiene già degli archivi (%2): non scrivo nulla per non "
                                     "mescolare dati di prova ai dati di un utente.\nPer aggiungere i record in coda "
                                     "a quelli presenti usare --append.\n")
                          .arg(dir, present.join(QStringLiteral(", "))));
        return kRefused;
    }

    // The timer covers both the invoice writing and the archive generation.
    QElapsedTimer timer;
    timer.start();
    // Invoice files by the business 01234567897, to try the e-invoice import on.
    if (invoices > 0)
        gen::writeInvoices(QDir(dir).filePath(QStringLiteral("fatture")), int(invoices), QStringLiteral("01234567897"),
                           seed);
    // An ArchiveError from generation becomes exit 3, printing the general archive message
    // followed by the error's own text in parentheses.
    try {
        gen::generateArchives(ProgramFolder(dir), counts, seed);
    } catch (const ArchiveError& e) {
        print(stderr, kArchiveErrorText + QStringLiteral("\n(%1)\n").arg(QString::fromLocal8Bit(e.what())));
        return kArchive;
    }
    // Elapsed milliseconds are shown as seconds with two decimals and a decimal comma: 1234 ms
    // prints "1,23".
    print(
        stdout,
        QStringLiteral("Scritti in %1: %2 clienti, %3 fornitori, %4 incassi, %5 pagamenti (%6 s).\n")
            .arg(QDir(dir).absolutePath())
            .arg(counts.clienti)
            .arg(counts.fornitori)
            .arg(counts.incassi)
            .arg(counts.pagamenti)
            .arg(
                QString::number(double(timer.elapsed()) / 1000.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))));
    return kOk;
}
