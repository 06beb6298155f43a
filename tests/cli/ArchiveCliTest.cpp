/*
 * Runs the command-line program as a child process against a fresh temporary folder in each test,
 * then checks its exit code, standard output, standard error and the archive bytes it leaves
 * behind. Data is set up and cross-checked through the core directly (Record, appendRecords,
 * readRecord, withArchive, lists::fill), so the program's output is compared with what the same
 * core produces. In these tests, exit code 0 means success, 1 a rejected row or input, 2 bad usage
 * and 3 a file or rights failure. Every failing case also requires the archive file to read back
 * byte for byte as it was.
 */
#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "core/lists/Lists.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallivo;
using test::runProcess;

namespace {

// Builds the command line as --dir <folder> followed by args; the two prepends run in reverse
// order so that "--dir" ends up first. With unprivileged set, runProcess is asked to run the
// program as an unprivileged user, which the read-only test relies on.
test::ProcessResult cli(const test::TempFolder& tmp, QStringList args, bool unprivileged = false) {
    args.prepend(tmp.dir());
    args.prepend(QStringLiteral("--dir"));
    return runProcess(QStringLiteral(TALLIVO_CLI), args, unprivileged);
}

// A client file written by another program: unused bytes hold garbage.
QByteArray foreignClients(int n) {
    QByteArray bytes;
    for (int i = 1; i <= n; ++i) {
        Record r(layouts::client());
        // Each record gets its own filler byte (0x5B for the first, 0x5C for the second, and so
        // on), so no two records share the same garbage.
        r.bytes().fill(char(0x5A + i));
        for (int f = 0; f < r.layout().fieldCount(); ++f)
            r.bytes()[r.layout().offset(f)] = 0;
        r.setText(u"Cliente", QStringLiteral("Cliente %1").arg(i));
        r.setText(u"ComuneRes", QStringLiteral("Forlì"));
        // Odd-numbered records get Sì and even ones an empty text, so record 3 must show Sì and
        // record 2 must not.
        r.setText(u"Ricontatta", i % 2 ? QStringLiteral("Sì") : QString());
        bytes += r.bytes();
    }
    return bytes;
}

} // namespace

// QtTest runs each private slot as a test function, and a slot ending in _data supplies the rows
// for the slot of the same name without that suffix.
class ArchiveCliTest : public QObject {
    Q_OBJECT
private slots:
    void countAndShowForeignFile();
    void showOutsideRange();
    void usageErrors_data();
    void usageErrors();
    void importAppends();
    void importOperations();
    void importRejects_data();
    void importRejects();
    void lists();
    void registerSearchGoesOutAsRead();
    void statement();
    void hostileInput_data();
    void hostileInput();
    void failedImportLeavesArchiveAsItWas();
    void readOnlyFileReadButNotWritten();
    void concurrentAppendsLoseNothing();
};

void ArchiveCliTest::countAndShowForeignFile() {
    test::TempFolder tmp;
    // Three whole records plus 10 stray bytes: a count of 3 shows that a partial record at the end
    // is not counted.
    tmp.write(QStringLiteral("Contatti.pro"), foreignClients(3) + QByteArray(10, 'x'));
    auto r = cli(tmp, {QStringLiteral("count"), QStringLiteral("clienti")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("3\n"));

    r = cli(tmp, {QStringLiteral("show"), QStringLiteral("clienti"), QStringLiteral("3")});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // show prints one JSON object with one key per field, 36 here, and empty fields such as Note
    // are included as empty strings.
    QCOMPARE(o.size(), 36);
    QCOMPARE(o.value(QStringLiteral("Cliente")).toString(), QStringLiteral("Cliente 3"));
    QCOMPARE(o.value(QStringLiteral("ComuneRes")).toString(), QStringLiteral("Forlì"));
    QCOMPARE(o.value(QStringLiteral("Ricontatta")).toString(), QStringLiteral("Sì"));
    QCOMPARE(o.value(QStringLiteral("Note")).toString(), QString());
    // Keys come in record order.
    QVERIFY(r.out.indexOf(QStringLiteral("\"Cliente\"")) < r.out.indexOf(QStringLiteral("\"DataNasc\"")));
    QVERIFY(r.out.indexOf(QStringLiteral("\"Ricontatta\"")) < r.out.indexOf(QStringLiteral("\"File01\"")));

    // Counting an archive whose file does not exist prints 0, and the access leaves that file
    // created.
    r = cli(tmp, {QStringLiteral("count"), QStringLiteral("pagamenti")});
    QCOMPARE(r.out, QStringLiteral("0\n"));
    QVERIFY(QFile::exists(tmp.path(QStringLiteral("Operazioni_Pagamenti.pro"))));
}

void ArchiveCliTest::showOutsideRange() {
    test::TempFolder tmp;
    // A supplier file of zero bytes; the numbers 0 and 2 and the non-number x must all be refused
    // with exit 2 and nothing on standard output.
    tmp.write(QStringLiteral("Fornitori.pro"), QByteArray(3643, '\0'));
    for (const char* n : {"0", "2", "x"}) {
        const auto r = cli(tmp, {QStringLiteral("show"), QStringLiteral("fornitori"), QLatin1String(n)});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
    }
}

// Each row is a command line that must fail with exit 2, print a message on stderr and leave the
// client archive empty.
void ArchiveCliTest::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("conta")};
    QTest::newRow("unknown archive") << QStringList{QStringLiteral("count"), QStringLiteral("ordini")};
    QTest::newRow("unknown format") << QStringList{"export", "--formato", "ods", "clienti"};
    QTest::newRow("missing number") << QStringList{QStringLiteral("show"), QStringLiteral("clienti")};
    // usageErrors replaces this placeholder with the path of a CSV whose header names Colore, a
    // column the client layout lacks; an unknown header is bad usage (2), not a rejected row (1).
    QTest::newRow("unknown header") << QStringList{QStringLiteral("import"), QStringLiteral("clienti"),
                                                   QStringLiteral("@unknown-header")};
}

void ArchiveCliTest::usageErrors() {
    QFETCH(QStringList, args);
    test::TempFolder tmp;
    // Only the unknown-header row needs a real input file, so only that row writes one into the
    // folder.
    if (!args.isEmpty() && args.last() == QLatin1String("@unknown-header")) {
        tmp.write(QStringLiteral("in.csv"), "Cliente,Colore\nRossi,blu\n");
        args.last() = tmp.path(QStringLiteral("in.csv"));
    }
    const auto r = cli(tmp, args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(!r.err.isEmpty());
    // No usage error may append anything to the client archive: its size stays 0.
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), 0);
}

void ArchiveCliTest::importAppends() {
    test::TempFolder tmp;
    // Seven existing foreign records, so the two imported rows become records 8 and 9, and the
    // program prints the first and last new number.
    tmp.write(QStringLiteral("Contatti.pro"), foreignClients(7));
    // The input starts with a UTF-8 byte-order mark, uses CRLF line ends, orders its columns
    // differently from the record, quotes a comma and doubles a quote, and the import must handle
    // each of these.
    tmp.write(QStringLiteral("in.csv"), "\xEF\xBB\xBF"
                                        "Note,Cliente,Ricontatta\r\n"
                                        "\"Prima riga, seconda riga\",  Bianchi Luca  ,Sì\r\n"
                                        "\"Dice \"\"ciao\"\"\",Verdi Srl,\r\n");
    auto r = cli(tmp, {QStringLiteral("import"), QStringLiteral("clienti"), tmp.path(QStringLiteral("in.csv"))});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("8 9\n"));
    const Record eighth = readRecord(tmp.folder(), ArchiveKind::Clienti, 8);
    // The blanks around an unquoted value are trimmed before it is stored.
    QCOMPARE(eighth.text(u"Cliente"), QStringLiteral("Bianchi Luca"));
    QCOMPARE(eighth.text(u"Note"), QStringLiteral("Prima riga, seconda riga"));
    QCOMPARE(eighth.bytes().mid(1973, 3), QByteArray("\x02\x53\xEC", 3));
    const Record ninth = readRecord(tmp.folder(), ArchiveKind::Clienti, 9);
    QCOMPARE(ninth.text(u"Note"), QStringLiteral("Dice \"ciao\""));
    // An empty Ricontatta cell is stored as No, not left empty.
    QCOMPARE(ninth.text(u"Ricontatta"), QStringLiteral("No"));

    // A supplier import into a folder with no Fornitori.pro starts at record 1, and a Ricontatta
    // column missing from the header also ends up as No.
    tmp.write(QStringLiteral("f.csv"), "Ditta,Pagamento\nAcme Snc,Bonifico 30 gg\n");
    r = cli(tmp, {QStringLiteral("import"), QStringLiteral("fornitori"), tmp.path(QStringLiteral("f.csv"))});
    QCOMPARE(r.out, QStringLiteral("1 1\n"));
    QCOMPARE(readRecord(tmp.folder(), ArchiveKind::Fornitori, 1).text(u"Ricontatta"), QStringLiteral("No"));
}

// Rows stored as the card's Salva stores them: amounts normalised, the balance computed, flags written.
void ArchiveCliTest::importOperations() {
    test::TempFolder tmp;
    // Row 1: Dovuto 1250,5 minus Acconto 300 gives Saldo 950,50, so the 999 in the Saldo column is
    // ignored. Row 2: the empty Dovuto becomes 0,00, and 0,00 - 0,10 = -0,10.
    tmp.write(QStringLiteral("in.csv"), "Cliente,CodFisc,Data,Codice,Servizi,Dovuto,Acconto,Saldo,DaSaldare,DataDoc\n"
                                        "Rossi Mario,rssmra85t10a562s,05/03/2024,P-1,Visita,\"1250,5\",300,999,Sì,\n"
                                        "Bianchi Srl,01234567890,06/03/2024,P-2,Controllo,,\"0,10\",,,01/03/2024\n");
    const auto r = cli(tmp, {QStringLiteral("import"), QStringLiteral("incassi"), tmp.path(QStringLiteral("in.csv"))});
    // Stderr is compared with an empty string first, so that any rejection message is shown if the
    // test fails.
    QCOMPARE(r.err, QString());
    // The register starts empty, so the two rows become records 1 and 2.
    QCOMPARE(r.out, QStringLiteral("1 2\n"));
    const Record first = readRecord(tmp.folder(), ArchiveKind::Incassi, 1);
    QCOMPARE(first.text(u"CodFisc"), QStringLiteral("RSSMRA85T10A562S")); // upper-cased as the card types it
    QCOMPARE(first.text(u"Dovuto"), QStringLiteral("1250,50"));
    QCOMPARE(first.text(u"Acconto"), QStringLiteral("300,00"));
    QCOMPARE(first.text(u"Saldo"), QStringLiteral("950,50"));
    QCOMPARE(first.text(u"DaSaldare"), QStringLiteral("Sì"));
    const Record second = readRecord(tmp.folder(), ArchiveKind::Incassi, 2);
    QCOMPARE(second.text(u"Dovuto"), QStringLiteral("0,00"));
    QCOMPARE(second.text(u"Saldo"), QStringLiteral("-0,10"));
    // An empty DaSaldare cell is written as No, and DataDoc keeps the date given for it.
    QCOMPARE(second.text(u"DaSaldare"), QStringLiteral("No"));
    QCOMPARE(second.text(u"DataDoc"), QStringLiteral("01/03/2024"));
}

void ArchiveCliTest::importRejects_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    // Row numbers count the header as row 1, so the blank name on the third line is reported as
    // Riga 3; a name made only of blanks counts as empty.
    QTest::newRow("client name empty")
        << "clienti" << QByteArray("Cliente,Note\nRossi,a\n   ,b\n")
        << "Riga 3, campo Cliente: Attenzione: per salvare la scheda è necessario indicare il nome del cliente.";
    QTest::newRow("supplier name missing")
        << "fornitori" << QByteArray("Titolare\nMario\n")
        << "Riga 2, campo Ditta: Attenzione: per salvare la scheda è necessario indicare la denominazione della "
           "Ditta fornitrice.";
    // CapRes holds 5 characters, so a 6-digit value is refused rather than cut.
    QTest::newRow("too long") << "clienti" << QByteArray("Cliente,CapRes\nRossi,123456\n")
                              << "Riga 2, campo CapRes: il testo supera la capacità del campo (5 caratteri).";
    QTest::newRow("outside the code page") << "clienti" << QByteArray("Cliente\nŁukasz\n")
                                           << "Riga 2, campo Cliente: il testo contiene caratteri non ammessi.";
    QTest::newRow("bad flag") << "clienti" << QByteArray("Cliente,Ricontatta\nRossi,si\n")
                              << "Riga 2, campo Ricontatta: il valore deve essere \"Sì\", \"No\" o vuoto.";
    // A row with fewer values than the header has names, and one with more, are reported with each
    // count.
    QTest::newRow("ragged row") << "clienti" << QByteArray("Cliente,Note\nRossi\n")
                                << "Riga 2: il numero dei valori (1) non corrisponde all'intestazione (2).";
    QTest::newRow("open quote") << "clienti" << QByteArray("Cliente\n\"Rossi\n") << "Riga 2: virgolette non chiuse.";
    QTest::newRow("more values than names") << "clienti" << QByteArray("Cliente\nRossi,a,b\n")
                                            << "Riga 2: i valori sono più dei campi dell'intestazione (1).";
    // What no card lets the user type.
    QTest::newRow("NUL in a cell") << "clienti" << QByteArray("Cliente,Note\nRossi,a\0b\n", 23)
                                   << "Riga 2, campo Note: il testo contiene caratteri di controllo.";
    QTest::newRow("ESC in a cell") << "clienti" << QByteArray("Cliente\nRo\x1bssi\n")
                                   << "Riga 2, campo Cliente: il testo contiene caratteri di controllo.";
    // There is no final newline: the file ends on the lead byte of a two-byte UTF-8 sequence, with
    // its second byte missing.
    QTest::newRow("UTF-8 cut at the end") << "clienti" << QByteArray("Cliente,Note\nRossi,caff\xc3")
                                          << "Riga 2, campo Note: il testo finisce con un carattere UTF-8 incompleto.";
    QTest::newRow("letters in the partita IVA") << "clienti" << QByteArray("Cliente,PartitaIva\nRossi,IT0123456789\n")
                                                << "Riga 2, campo PartitaIva: sono ammesse solo le cifre da 0 a 9.";
    QTest::newRow("a blank in the card number") << "fornitori" << QByteArray("Ditta,Carta\nAcme,4111 1111\n")
                                                << "Riga 2, campo Carta: sono ammesse solo le cifre da 0 a 9.";
    // Header shared by the incassi rows below; each of them differs from a valid row in a single
    // cell.
    const QByteArray operation = "Cliente,CodFisc,Data,Codice,Servizi,Dovuto,Acconto\n";
    QTest::newRow("date that does not exist")
        << "incassi" << operation + "Rossi,RSSMRA85T10A562S,31/02/2024,P1,Visita,10,0\n"
        << "Riga 2, campo Data: la data deve essere un giorno esistente scritto gg/mm/aaaa.";
    QTest::newRow("operation without a date")
        << "incassi" << operation + "Rossi,RSSMRA85T10A562S,,P1,Visita,10,0\n"
        << "Riga 2, campo Data: Attenzione: per salvare la scheda è necessario indicare la data dell'operazione.";
    // 1,,2 has two decimal commas, so the amount does not parse.
    QTest::newRow("amount that does not parse")
        << "incassi" << operation + "Rossi,RSSMRA85T10A562S,05/03/2024,P1,Visita,10,\"1,,2\"\n"
        << "Riga 2, campo Acconto: Attenzione: l'importo indicato nel campo Acconto non è valido.";
    // Fifteen nines; the message names the field by its card label, Totale dovuto, while the
    // prefix gives the column name Dovuto.
    QTest::newRow("amount too large")
        << "pagamenti"
        << QByteArray("Fornitore,CodFisc,Data,Codice,Servizi,Dovuto\nAcme,01234567890,05/03/2024,P1,Carta,"
                      "999999999999999\n")
        << "Riga 2, campo Dovuto: Attenzione: l'importo indicato nel campo Totale dovuto è troppo grande per essere "
           "archiviato.";
    // With CodFisc absent from the header, the supplier's payment is refused as if the code were
    // empty.
    QTest::newRow("supplier's codice fiscale missing")
        << "pagamenti" << QByteArray("Fornitore,Data,Codice,Servizi\nAcme,05/03/2024,P1,Carta\n")
        << "Riga 2, campo CodFisc: Attenzione: per salvare la scheda è necessario indicare il codice fiscale del "
           "fornitore.";
}

void ArchiveCliTest::importRejects() {
    QFETCH(QString, archive);
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    test::TempFolder tmp;
    // The file name comes from the same core mapping the program uses for the command-line archive
    // name.
    const QString file = archiveInfo(*archiveByCliName(archive)).fileName;
    // Only the clients cases start from existing records, and the others start from an empty file.
    // Either way, the file must read back identical after the failure.
    const QByteArray before = archive == QLatin1String("clienti") ? foreignClients(2) : QByteArray();
    tmp.write(file, before);
    tmp.write(QStringLiteral("in.csv"), csv);
    const auto r = cli(tmp, {QStringLiteral("import"), archive, tmp.path(QStringLiteral("in.csv"))});
    // Exit 1 and stderr exactly the message plus a newline. In the first case the valid Rossi row
    // before the bad one is not appended either, because the file must be unchanged.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, message + QLatin1Char('\n'));
    QCOMPARE(tmp.read(file), before);
}

// The lines of the list windows, in their order, from the same core.
void ArchiveCliTest::lists() {
    test::TempFolder tmp;
    tmp.write(QStringLiteral("c.csv"), "Cliente,ComuneRes,Ricontatta,Questioni\n"
                                       "rossini luca,Pesaro,Sì,Richiamare\nRossi Mario,Roma,No,\nBianchi,Roma,Sì,\n");
    QCOMPARE(
        cli(tmp, {QStringLiteral("import"), QStringLiteral("clienti"), tmp.path(QStringLiteral("c.csv"))}).exitCode, 0);
    // ROSS finds both rossini luca and Rossi Mario, so the match ignores case.
    auto r = cli(tmp, {QStringLiteral("search"), QStringLiteral("clienti"), QStringLiteral("--Cliente"),
                       QStringLiteral("ROSS")});
    QCOMPARE(r.exitCode, 0);
    QStringList out = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(out.size(), 3);
    // The lines are not in file order: Rossi Mario, imported second, comes before rossini luca,
    // which is first in the file.
    QVERIFY(out[0].startsWith(QStringLiteral("Rossi Mario ")) && out[1].startsWith(QStringLiteral("rossini luca")));
    // The last line is the summary with the number of entries above it.
    QCOMPARE(out[2], QStringLiteral("Il presente riepilogo contiene 2 schede."));

    // ricontatta lists only the clients whose Ricontatta is Sì, here Bianchi and rossini luca.
    r = cli(tmp, {QStringLiteral("ricontatta"), QStringLiteral("clienti")});
    out = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(out.size(), 2);
    // No pending issues: the line ends in the town's blanks and two more.
    QVERIFY(out[0].startsWith(QStringLiteral("Bianchi")) &&
            out[0].endsWith(QStringLiteral("Roma") + QString(24, u' ')));
    // The town and its padding fill 28 characters: Roma with 24 blanks, Pesaro with 22 before
    // Richiamare.
    QVERIFY(out[1].endsWith(QStringLiteral("Pesaro                      Richiamare")));

    // An empty register prints nothing at all, not even the summary line.
    r = cli(tmp, {QStringLiteral("sospese"), QStringLiteral("pagamenti")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    // A field that is not a criterion of that window, or a list of another archive, is bad usage.
    QCOMPARE(
        cli(tmp, {QStringLiteral("search"), QStringLiteral("clienti"), QStringLiteral("--Sesso"), QStringLiteral("M")})
            .exitCode,
        2);
    // sospese belongs to the registers, so asking it of clienti is bad usage.
    QCOMPARE(cli(tmp, {QStringLiteral("sospese"), QStringLiteral("clienti")}).exitCode, 2);
}

// A register's search prints its lines in file order as it reads them, the same lines as the list window's, and a
// reader that takes none of them for now (a pager left open) does not keep the archive from a writer: what it has not
// taken waits outside the lock.
void ArchiveCliTest::registerSearchGoesOutAsRead() {
    test::TempFolder tmp(std::chrono::milliseconds(10000));
    constexpr int kRecords = 40'000; // some 6 MB of lines: more than the spool keeps in memory
    Record r(layouts::receipt());
    r.setText(u"Data", QStringLiteral("14/03/2014"));
    r.setText(u"Servizi", QStringLiteral("Manutenzione ordinaria della caldaia"));
    r.setText(u"Dovuto", QStringLiteral("120,50"));
    // Records go in through the core in four batches of 10000. Every seventh one (i = 0, 7, 14, …)
    // is named Socio, and Codice runs from C-1 to C-40000.
    for (int from = 0; from < kRecords; from += 10'000) {
        std::vector<Record> records;
        for (int i = from; i < from + 10'000; ++i) {
            r.setText(u"Cliente", (i % 7 ? QStringLiteral("Cliente %1") : QStringLiteral("Socio %1")).arg(i));
            r.setText(u"Codice", QStringLiteral("C-%1").arg(i + 1));
            records.push_back(r);
        }
        appendRecords(tmp.folder(), ArchiveKind::Incassi, records);
    }
    // The program is forked with its standard output on a pipe that the test does not read yet, so
    // once the pipe is full the program is held in the middle of its output.
    int pipe[2];
    QVERIFY(::pipe(pipe) == 0);
    const QByteArray program(TALLIVO_CLI), dir = QFile::encodeName(tmp.dir());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::close(pipe[0]);
        ::execl(program.constData(), program.constData(), "--dir", dir.constData(), "search", "incassi", nullptr);
        ::_exit(127);
    }
    ::close(pipe[1]);
    // Its first lines are there: it has the archive, or had it. Nothing is read until a writer has had it too.
    pollfd ready{pipe[0], POLLIN, 0};
    // Waits up to 60 seconds for the first output, which shows that the search has started reading
    // the archive.
    QCOMPARE(::poll(&ready, 1, 60'000), 1);
    // A write lock is taken while the reader is held on a full pipe. written turns true only if
    // the lock was granted, and a thrown ArchiveError is swallowed so that a failure shows up as
    // written being false. The lambda changes nothing, so the archive stays as built for the
    // comparison below.
    bool written = false;
    try {
        withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Write, [&](RecordFile&) { written = true; });
    } catch (const ArchiveError&) {
    }
    QByteArray printed;
    char buffer[65536];
    // Reads until end of file, which comes only when the child exits, because the parent closed
    // its own copy of the write end.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(written);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The expected text is built from lists::fill with an empty search selection, plus the summary
    // line, so the program must print the same lines in the same order.
    const lists::FillResult listed =
        lists::fill(tmp.folder(), ArchiveKind::Incassi, lists::Selection::search(layouts::receipt(), {}),
                    lists::LineComposer(ArchiveKind::Incassi, QStringLiteral("Note")), false);
    QString expected;
    for (const lists::ListEntry& e : listed.entries)
        expected += e.line + QLatin1Char('\n');
    expected += QStringLiteral("Il presente riepilogo contiene 40000 schede.\n");
    QCOMPARE(listed.entries.size(), std::size_t(kRecords));
    QVERIFY(QString::fromUtf8(printed) == expected);

    // A criterion: only the lines that hold it, in the same order.
    auto found = cli(tmp, {"search", "incassi", "--Cliente", "socio"});
    QCOMPARE(found.exitCode, 0);
    const QStringList lines = found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The values of i from 0 to 39999 with i % 7 == 0 are 0 to 39998, which makes 5715 Socio
    // records, plus one summary line.
    QCOMPARE(lines.size(), 5715 + 1);
    // The criterion socio matches Socio, so case is ignored; the first match is i = 0, whose code
    // is C-1.
    QVERIFY(lines.front().contains(QStringLiteral("Cod. C-1 ")) && lines.front().contains(QStringLiteral("Socio 0 ")));
    QCOMPARE(lines.back(), QStringLiteral("Il presente riepilogo contiene 5715 schede."));
}

// The body the statement print puts under its title.
void ArchiveCliTest::statement() {
    test::TempFolder tmp;
    Record r(layouts::receipt());
    r.setText(u"Cliente", QStringLiteral("Officina Nord Srl"));
    r.setText(u"Codice", QStringLiteral("MAN-1"));
    std::vector<Record> records;
    // Four operations for one client: 01/04 falls outside March and 1.250 is an amount the
    // statement refuses, so only 10,10 and 20,20 count, for a total of 30,30.
    for (const auto& [date, due] :
         {std::pair{"14/03/2014", "10,10"}, {"15/03/2014", "20,20"}, {"16/03/2014", "1.250"}, {"01/04/2014", "7"}}) {
        r.setText(u"Data", QLatin1String(date));
        r.setText(u"Dovuto", QLatin1String(due));
        records.push_back(r);
    }
    appendRecords(tmp.folder(), ArchiveKind::Incassi, records);
    auto out = cli(tmp, {"statement", "incassi", "--from", "01/03/2014", "--to", "31/03/2014", "--party", "nord"});
    QCOMPARE(out.exitCode, 0);
    const QStringList lines = out.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two entry lines (14/03 and 15/03), then the separator, the interval and the total.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[1].startsWith(QStringLiteral("Data: 15/03/2014  Cod. MAN-1")));
    QCOMPARE(lines.mid(2), (QStringList{"- - - - - - - - - - - - - - - -",
                                        "INTERVALLO SELEZIONATO:    Dal   01/03/2014   al   31/03/2014",
                                        "TOTALE IMPORTI INCASSATI:  € 30,30"}));
    // The refused operation is named on stderr by its record number, 3, while the exit code stays
    // 0.
    QCOMPARE(out.err, QStringLiteral("Attenzione: alcune operazioni del registro contengono una data o un importo non "
                                     "validi e non sono state incluse nel riepilogo (schede n. 3).\n"));
    // 31/04/2014 is not a real day, so the dates are refused as bad usage with exit 2.
    out = cli(tmp, {"statement", "pagamenti", "--from", "31/04/2014", "--to", "30/04/2014"});
    QCOMPARE(out.exitCode, 2);
    QVERIFY(out.err.startsWith(QStringLiteral("Attenzione: la data 31/04/2014 di inizio intervallo non esiste.")));
    // With a folder in place of the register file, the statement fails with exit 3 and the core's
    // text for a file that is not regular.
    QVERIFY(QFile::remove(tmp.path(QStringLiteral("Operazioni_Incassi.pro"))));
    QVERIFY(QDir().mkdir(tmp.path(QStringLiteral("Operazioni_Incassi.pro"))));
    out = cli(tmp, {"statement", "incassi", "--from", "01/03/2014", "--to", "31/03/2014"});
    QCOMPARE(out.exitCode, 3);
    QCOMPARE(out.err, notRegularText(QStringLiteral("Operazioni_Incassi.pro")) + QLatin1Char('\n'));
}

void ArchiveCliTest::hostileInput_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("CSV is a FIFO") << "fifo" << 3;
    QTest::newRow("CSV is /dev/zero") << "zero" << 3;
    QTest::newRow("CSV is a folder") << "folder" << 3;
    QTest::newRow("empty folder argument") << "nodir" << 2;
    QTest::newRow("header name of 50 MB") << "header" << 2;
    // A 20 MB line under a valid header is a rejected row (exit 1), while a 50 MB header name is
    // bad usage (exit 2).
    QTest::newRow("one line of 20 MB") << "line" << 1;
}

// Bad input is refused at once, with a readable message, and nothing is written.
void ArchiveCliTest::hostileInput() {
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    test::TempFolder tmp;
    const QByteArray before = foreignClients(2);
    tmp.write(QStringLiteral("Contatti.pro"), before);
    QString csv = tmp.path(QStringLiteral("in.csv"));
    // The command line is built here instead of through cli, so that the nodir case can pass an
    // empty --dir.
    QStringList args = {QStringLiteral("--dir"), tmp.dir(), QStringLiteral("import"), QStringLiteral("clienti"), csv};
    // No process opens the FIFO for writing, so the test finishes only if the import refuses it
    // instead of waiting to read from it.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(csv).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        args.last() = QStringLiteral("/dev/zero");
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(csv));
    else if (kind == QLatin1String("nodir"))
        args = {QStringLiteral("--dir"), QString(), QStringLiteral("count"), QStringLiteral("clienti")};
    else if (kind == QLatin1String("header"))
        tmp.write(QStringLiteral("in.csv"), QByteArray(50 << 20, 'K') + "\nRossi\n");
    else if (kind == QLatin1String("line"))
        tmp.write(QStringLiteral("in.csv"), "Cliente,Note\nRossi," + QByteArray(20 << 20, 'n') + "\n");
    const auto r = runProcess(QStringLiteral(TALLIVO_CLI), args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(!r.err.isEmpty());
    // The message must stay under 300 characters, so it cannot repeat the oversized input.
    QVERIFY2(r.err.size() < 300, qPrintable(r.err.left(300)));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), before);
}

void ArchiveCliTest::failedImportLeavesArchiveAsItWas() {
    // The file-size limit is applied through the prlimit tool, so without it the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        TALLIVO_SKIP("prlimit is not installed here");
    test::TempFolder tmp;
    const QByteArray before = foreignClients(2);
    tmp.write(QStringLiteral("Contatti.pro"), before);
    tmp.write(QStringLiteral("in.csv"), "Cliente\nUno\nDue\nTre\n");
    const QStringList import = {QStringLiteral("--dir"), tmp.dir(), QStringLiteral("import"), QStringLiteral("clienti"),
                                tmp.path(QStringLiteral("in.csv"))};
    // A file-size limit lets the first new record land and tears the second, as a full disk would.
    const QString limit = QStringLiteral("--fsize=%1").arg(before.size() + 3482 + 1000);
    auto r = runProcess(QStringLiteral("prlimit"), QStringList{limit, QStringLiteral(TALLIVO_CLI)} + import);
    // Exit 3 with the TooLarge text, and the archive is back to its two records: the record that
    // did land is removed as well.
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, ArchiveError::textFor(ArchiveError::Cause::TooLarge) + QLatin1Char('\n'));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), before);
    // A retry appends each row once.
    r = runProcess(QStringLiteral(TALLIVO_CLI), import);
    // The three rows become records 3 to 5, and the file holds 5 whole records.
    QCOMPARE(r.out, QStringLiteral("3 5\n"));
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), 5 * 3482);
}

// An archive that may only be read is read (count, show, search, the statement); a write into it is refused with
// the rights' message and changes nothing.
void ArchiveCliTest::readOnlyFileReadButNotWritten() {
    if (!test::canRunUnprivileged())
        TALLIVO_SKIP("cannot run a process as an unprivileged user here");
    test::TempFolder tmp;
    const QByteArray before = foreignClients(2);
    tmp.write(QStringLiteral("Contatti.pro"), before);
    tmp.write(QStringLiteral("in.csv"), "Cliente\nNuovo\n");
    // The folder is opened to every user and the archive made read-only for everyone, so the
    // unprivileged process can read it but cannot write to it.
    test::openToEveryone(tmp.dir());
    QFile::setPermissions(tmp.path(QStringLiteral("Contatti.pro")),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // The reading commands below all run as the unprivileged user and must succeed.
    auto r = cli(tmp, {"count", "clienti"}, true);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("2\n"));
    QCOMPARE(cli(tmp, {"show", "clienti", "2"}, true).exitCode, 0);
    QCOMPARE(cli(tmp, {"search", "clienti"}, true).exitCode, 0);
    r = cli(tmp, {"import", "clienti", tmp.path(QStringLiteral("in.csv"))}, true);
    // The refused write exits with 3, the same code as the other file failures.
    QCOMPARE(r.exitCode, 3);
    // The import's first write would first back the archive up: a warning may come before the failure.
    QVERIFY2(r.err.endsWith(kArchiveErrorText + QLatin1Char('\n')), qPrintable(r.err));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), before);
}

void ArchiveCliTest::concurrentAppendsLoseNothing() {
    test::TempFolder tmp;
    // Two appender processes each write 150 records into the same clients archive at the same
    // time.
    const int n = 150;
    QProcess a, b;
    a.start(QStringLiteral(TALLIVO_APPENDER), {tmp.dir(), QStringLiteral("A"), QString::number(n)});
    b.start(QStringLiteral(TALLIVO_APPENDER), {tmp.dir(), QStringLiteral("B"), QString::number(n)});
    QVERIFY(a.waitForFinished(60000) && b.waitForFinished(60000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    QSet<QString> names;
    // Reads every record back under a read lock, collecting the Cliente names.
    withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Read, [&](RecordFile& f) {
        QCOMPARE(f.count(), qint64(2 * n));
        Record r(layouts::client());
        while (!f.atEnd()) {
            f.read(r);
            names.insert(r.text(u"Cliente"));
        }
    });
    // 300 distinct names and a file of exactly 300 * 3482 = 1044600 bytes: no append overwrote or
    // tore another.
    QCOMPARE(names.size(), 2 * n);
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), qint64(2 * n) * 3482);
}

TALLIVO_TEST_GUILESS_MAIN(ArchiveCliTest)
#include "ArchiveCliTest.moc"
