/*
 * Runs the CLI as a child process on a temporary folder to follow issued invoices through the
 * exchange system's messages, the register of issued invoices, resending and the period package.
 * Each test first lays out the business, one client and receipts with test::layIssuing. It then
 * issues invoices with emetti, writes message files named after the issued files and feeds them to
 * the fatture command. It checks the per-file report lines, the register read back with readIssued
 * and the emesse table. Later commands depend on that state, so the order of calls in each test
 * matters.
 */
#include "core/archive/BatchJournal.h"
#include "core/incoming/ExchangeMessages.h"
#include "core/issuing/IssuedRegister.h"
#include "support/IssueFixture.h"
#include "support/Schema.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>

using namespace tallivo;
using namespace tallivo::einvoice;
using test::runProcess;

namespace {

const QString kCompany = QStringLiteral("Officina Rossi S.r.l.");
const QString kCompanyVat = QStringLiteral("03699460170");

// Every CLI call goes through here so the --dir option, pointing at the temporary folder, always
// comes before the command's own arguments.
test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

// The counter is zero-padded to five digits, e.g. 1 gives IT01234567897_00001.xml and 12 gives
// IT01234567897_00012.xml.
QString invoiceName(int n) {
    return QStringLiteral("IT01234567897_%1.xml").arg(n, 5, 10, QLatin1Char('0'));
}

// Builds the message bytes of the given type for invoice n with the given exchange-system id. The
// body and afterId are passed on unchanged to test::exchangeMessage and default to empty.
QByteArray message(const char* type, int n, qint64 sdiId, const QByteArray& body = {}, const QByteArray& afterId = {}) {
    return test::exchangeMessage(type, invoiceName(n), sdiId, body, afterId);
}

// A reception time element that most message bodies start with.
const QByteArray kReceived = "<DataOraRicezione>2026-03-11T10:00:00</DataOraRicezione>";

} // namespace

class MessagesCliTest : public QObject {
    Q_OBJECT
private slots:
    void messagesFollowEachInvoice();
    void packageForTheAccountant();
};

// Three invoices issued, then the exchange system's messages dropped among them: one delivered and accepted, one
// rejected with three errors, one not delivered; a message for no invoice of the folder, a repeat and a delivery after
// the rejection are said and applied to nothing; a hostile one is refused. The originals stay beside the invoices and
// the register keeps every change; the same messages given again change nothing.
void MessagesCliTest::messagesFollowEachInvoice() {
    test::TempFolder tmp;
    // Receipts 15, 16 and 17 become invoices 1, 2 and 3 in the order they are issued below, which
    // is the counter each message names.
    test::layIssuing(tmp, test::sampleBusiness(), {test::clientCard(kCompany, kCompanyVat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("100,00")),
                      test::receipt(QStringLiteral("16"), kCompany, kCompanyVat, QStringLiteral("200,00")),
                      test::receipt(QStringLiteral("17"), kCompany, kCompanyVat, QStringLiteral("300,00"))});
    for (const char* n : {"1", "2", "3"})
        QCOMPARE(cli(tmp, {"emetti", n, "--destinatario", "0000000"}).exitCode, 0);

    // Message file names add the invoice's five-digit counter, the message type and its own
    // sequence to this prefix.
    const QString stem = tmp.path(QStringLiteral("sdi/IT01234567897_"));
    QDir().mkpath(tmp.path(QStringLiteral("sdi")));
    // Three errors in a fixed order. The register later keeps them as "code description" strings
    // in this order, and the table joins them with " | ".
    const QByteArray errors = "<ListaErrori>"
                              "<Errore><Codice>00404</Codice><Descrizione>Fattura duplicata</Descrizione></Errore>"
                              "<Errore><Codice>00423</Codice><Descrizione>Prezzo totale errato</Descrizione></Errore>"
                              "<Errore><Codice>00305</Codice><Descrizione>IdCodice non valido</Descrizione></Errore>"
                              "</ListaErrori>";
    // Every message here must pass the messages schema. Only the two hostile files added later are
    // meant to be refused.
    const std::vector<std::pair<QString, QByteArray>> valid = {
        {stem + "00001_RC_001.xml",
         message("RC", 1, 111,
                 kReceived + "<DataOraConsegna>2026-03-11T10:05:00</DataOraConsegna>"
                             "<Destinatario><Codice>0000000</Codice><Descrizione>Officina</Descrizione>"
                             "</Destinatario>")},
        {stem + "00001_NE_002.xml",
         message("NE", 1, 111,
                 "<EsitoCommittente versione=\"1.0\"><IdentificativoSdI>111</IdentificativoSdI><Esito>EC01</Esito>"
                 "</EsitoCommittente>")},
        {stem + "00002_NS_001.xml", message("NS", 2, 222, kReceived + errors)},
        {stem + "00003_MC_001.xml", message("MC", 3, 333, kReceived)},
        // The certificate of an invoice that could not be delivered.
        {stem + "00003_AT_002.xml",
         message("AT", 3, 333,
                 kReceived + "<Destinatario><Codice>0000000</Codice><Descrizione>Officina</Descrizione></Destinatario>",
                 "<HashFileOriginale>0123456789abcdef</HashFileOriginale>")},
        // For an invoice this folder never issued.
        {stem + "00009_RC_001.xml",
         message("RC", 9, 999,
                 kReceived + "<DataOraConsegna>2026-03-11T10:05:00</DataOraConsegna>"
                             "<Destinatario><Codice>0000000</Codice><Descrizione>X</Descrizione>"
                             "</Destinatario>")},
        // A delivery after the rejection of the same file.
        {stem + "00002_RC_002.xml",
         message("RC", 2, 222,
                 kReceived + "<DataOraConsegna>2026-03-11T10:05:00</DataOraConsegna>"
                             "<Destinatario><Codice>0000000</Codice><Descrizione>X</Descrizione>"
                             "</Destinatario>")},
    };
    QStringList files;
    for (const auto& [path, bytes] : valid) {
        QFile f(path);
        // The write must store every byte, or a short file would show up as a refusal instead of
        // the case under test.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        files.append(path);
    }
    QString report;
    // schemaVerdicts returns one bool per file. Comparing against a list of all true lets the
    // report explain which file failed.
    QVERIFY2(test::schemaVerdicts(files, &report, test::messagesSchemaFile()) == QList<bool>(files.size(), true),
             qPrintable(report));
    // The same delivery under another name, and a hostile one.
    QFile::copy(files[0], stem + "00001_RC_009.xml");
    QFile hostile(stem + "00001_DT_001.xml");
    QVERIFY(hostile.open(QIODevice::WriteOnly));
    // A DOCTYPE that declares an entity and uses it in the body.
    hostile.write(
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><types:NotificaDecorrenzaTermini "
        "xmlns:types=\"http://www.fatturapa.gov.it/sdi/messaggi/v1.0\">&a;</types:NotificaDecorrenzaTermini>");
    hostile.close();
    // A NotificaScarto root with 300 attributes, closed with "/>" when it is written.
    QByteArray flood =
        "<?xml version=\"1.0\"?><types:NotificaScarto xmlns:types=\"http://www.fatturapa.gov.it/sdi/messaggi/v1.0\"";
    for (int i = 0; i < 300; ++i)
        flood += " a" + QByteArray::number(i) + "=\"x\"";
    tmp.write(QStringLiteral("sdi/IT01234567897_00002_NS_009.xml"), flood + "/>");

    // fatture reads every file in the directory. Exit 1 because some files are not applied.
    auto r = cli(tmp, {"fatture", tmp.path(QStringLiteral("sdi"))});
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Ten lines: the seven valid messages, the repeat and the two hostile files, one line each.
    QCOMPARE(lines.size(), 10);
    // Finds the line that starts with the file's full path and returns the rest, its tab-separated
    // fields. A missing line yields an empty string, which fails the comparison that follows.
    const auto lineOf = [&](const QString& name) {
        for (const QString& l : lines)
            if (l.startsWith(stem + name))
                return l.mid(stem.size() + name.size());
        return QString();
    };
    QCOMPARE(lineOf("00001_RC_001.xml"), QStringLiteral("\tnotifica\tRC\t%1\tConsegnata").arg(invoiceName(1)));
    QCOMPARE(lineOf("00001_NE_002.xml"), QStringLiteral("\tnotifica\tNE\t%1\tAccettata").arg(invoiceName(1)));
    QCOMPARE(lineOf("00002_NS_001.xml"), QStringLiteral("\tnotifica\tNS\t%1\tScartata").arg(invoiceName(2)));
    QCOMPARE(lineOf("00003_MC_001.xml"), QStringLiteral("\tnotifica\tMC\t%1\tNon consegnata (nell'area riservata del "
                                                        "cliente)")
                                             .arg(invoiceName(3)));
    QCOMPARE(lineOf("00009_RC_001.xml"), QStringLiteral("\tnon applicata\til messaggio RC riguarda %1, che non è tra "
                                                        "le fatture emesse da questa cartella")
                                             .arg(invoiceName(9)));
    // Invoice 2 was already rejected by NS_001, so a later delivery for it is reported and not
    // applied.
    QCOMPARE(lineOf("00002_RC_002.xml"), QStringLiteral("\tnon applicata\til messaggio RC contraddice lo stato della "
                                                        "fattura %1 (scartata): non applicato")
                                             .arg(invoiceName(2)));
    QCOMPARE(lineOf("00001_RC_009.xml"),
             QStringLiteral("\tnon applicata\tmessaggio RC già registrato per %1").arg(invoiceName(1)));
    // Only the "not applied" prefix is checked for the hostile files, not the wording of the
    // reason.
    QVERIFY2(lineOf("00001_DT_001.xml").startsWith(QStringLiteral("\tnon applicata\t")), qPrintable(r.out));
    QVERIFY2(lineOf("00002_NS_009.xml").startsWith(QStringLiteral("\tnon applicata\t")), qPrintable(r.out));
    // AT leaves invoice 3 in the same state as MC.
    QCOMPARE(lineOf("00003_AT_002.xml"), QStringLiteral("\tnotifica\tAT\t%1\tNon consegnata (nell'area riservata del "
                                                        "cliente)")
                                             .arg(invoiceName(3)));

    // The register holds one entry per issued invoice, in issue order.
    const std::vector<IssuedInvoice> issued = readIssued(tmp.folder());
    QCOMPARE(issued.size(), std::size_t(3));
    QCOMPARE(int(issued[0].state()), int(InvoiceState::Accepted));
    // Invoice 1 has only its RC and NE entries, since the repeat added nothing. The RC entry's
    // time comes from DataOraConsegna, not from the reception time.
    QCOMPARE(issued[0].history.size(), std::size_t(2));
    QCOMPARE(issued[0].history[0].at, QStringLiteral("2026-03-11T10:05:00"));
    QCOMPARE(int(issued[1].state()), int(InvoiceState::Rejected));
    QCOMPARE(issued[1].history[0].errors,
             QStringList({QStringLiteral("00404 Fattura duplicata"), QStringLiteral("00423 Prezzo totale errato"),
                          QStringLiteral("00305 IdCodice non valido")}));
    QCOMPARE(issued[1].history[0].sdiId, QStringLiteral("222"));
    QCOMPARE(int(issued[2].state()), int(InvoiceState::NotDelivered));
    // The applied originals are copied byte-for-byte into Documenti_Allegati beside the invoices.
    for (const char* kept : {"IT01234567897_00001_RC_001.xml", "IT01234567897_00002_NS_001.xml"})
        QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati/") + QLatin1String(kept)),
                 tmp.read(QStringLiteral("sdi/") + QLatin1String(kept)));

    // The table of issued invoices, whole and by state.
    r = cli(tmp, {"emesse"});
    QCOMPARE(r.exitCode, 0);
    // One line per issued invoice. The fields are number, date, client, total, file, state and
    // errors, with the errors empty for an accepted invoice.
    QCOMPARE(r.out.count(QLatin1Char('\n')), 3);
    QVERIFY2(
        r.out.startsWith(QStringLiteral("15\t10/03/2026\t%1\t100,00\t%2\tAccettata\t\n").arg(kCompany, invoiceName(1))),
        qPrintable(r.out));
    r = cli(tmp, {"emesse", "--stato", "scartata"});
    // The rejected row adds its errors joined with " | " and a closing note on the rejection's
    // age.
    QCOMPARE(r.out, QStringLiteral("16\t10/03/2026\t%1\t200,00\t%2\tScartata\t00404 Fattura duplicata | 00423 Prezzo "
                                   "totale errato | 00305 IdCodice non valido\tscartata da oltre 5 giorni: va emessa "
                                   "come nuovo documento\n")
                        .arg(kCompany, invoiceName(2)));
    // --stato also accepts the full label that the table shows.
    QCOMPARE(cli(tmp, {"emesse", "--stato", "Non consegnata (nell'area riservata del cliente)"})
                 .out.count(QLatin1Char('\n')),
             1);
    QCOMPARE(cli(tmp, {"emesse", "--dal", "11/03/2026"}).out, QString());
    // An unknown state name is a usage error, exit 2.
    QCOMPARE(cli(tmp, {"emesse", "--stato", "persa"}).exitCode, 2);

    // Given again, every one is a repeat or refused, and nothing is written.
    const QByteArray register_ = tmp.read(kIssuedFile);
    r = cli(tmp, {"fatture", tmp.path(QStringLiteral("sdi"))});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.out.contains(QStringLiteral("\tnotifica\t")));
    QCOMPARE(tmp.read(kIssuedFile), register_);
    QVERIFY(!batchjournal::pending(tmp.folder().dir()));

    // The rejected invoice corrected and sent again: its number and date, a new counter, the same entry; the rejected
    // file replaced. Only a rejected invoice is sent again.
    QCOMPARE(cli(tmp, {"reinvia", "1"}).exitCode, 1);
    r = cli(tmp, {"reinvia", "2"});
    QCOMPARE(r.exitCode, 0);
    // The corrected file takes counter 4, the next after 1 to 3, and its path is the only stdout.
    QCOMPARE(r.out, tmp.path(QStringLiteral("Documenti_Allegati/") + invoiceName(4) + QLatin1Char('\n')));
    QVERIFY2(r.err.startsWith(
                 QStringLiteral("Avviso: la fattura %1 è stata scartata da oltre 5 giorni").arg(invoiceName(2))),
             qPrintable(r.err));
    const QByteArray corrected = tmp.read(QStringLiteral("Documenti_Allegati/") + invoiceName(4));
    // The corrected file keeps the rejected invoice's number 16 and its date.
    QVERIFY(corrected.contains("<Numero>16</Numero>") && corrected.contains("<Data>2026-03-10</Data>"));
    QVERIFY(cli(tmp, {"show", "incassi", "2"}).out.contains(QStringLiteral("\"File02\": \"%1\"").arg(invoiceName(4))));
    r = cli(tmp, {"emesse"});
    // The old file is now marked Sostituita and the new one Da inviare. A second resend of 2
    // therefore fails, since it is no longer rejected.
    QVERIFY2(r.out.contains(invoiceName(2) + QStringLiteral("\tSostituita\t")), qPrintable(r.out));
    QVERIFY2(r.out.contains(invoiceName(4) + QStringLiteral("\tDa inviare\t")), qPrintable(r.out));
    QCOMPARE(cli(tmp, {"reinvia", "2"}).exitCode, 1);
}

// The period handed to the accountant: the invoices issued (with their messages) and received in it, and an index
// whose totals are the files' own; read back by unzip and by Python's zipfile. A period without invoices writes
// nothing.
void MessagesCliTest::packageForTheAccountant() {
    test::TempFolder tmp;
    // A receipt of 100,00 and one of -20,00. The second is linked below to 15 through --collegata.
    test::layIssuing(tmp, test::sampleBusiness(), {test::clientCard(kCompany, kCompanyVat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("100,00")),
                      test::receipt(QStringLiteral("16"), kCompany, kCompanyVat, QStringLiteral("-20,00"))});
    QCOMPARE(cli(tmp, {"emetti", "1", "--destinatario", "0000000"}).exitCode, 0);
    QCOMPARE(cli(tmp, {"emetti", "2", "--destinatario", "0000000", "--collegata", "15:10/03/2026"}).exitCode, 0);
    // A received invoice, read from a fixture, that goes into the package as a received file.
    tmp.write(QStringLiteral("acquisto.xml"), test::readFixture(QStringLiteral("fatture/IT01112223332_A0042.xml")));
    tmp.write(QStringLiteral("IT01234567897_00001_RC_001.xml"),
              message("RC", 1, 111,
                      kReceived + "<DataOraConsegna>2026-03-11T10:05:00</DataOraConsegna><Destinatario><Codice>0000000"
                                  "</Codice><Descrizione>Officina</Descrizione></Destinatario>"));
    // Delivered, then the terms expired.
    tmp.write(QStringLiteral("IT01234567897_00001_DT_002.xml"),
              message("DT", 1, 111, "<Descrizione>Decorsi i termini per l'esito</Descrizione>"));
    const QStringList sent = {tmp.path(QStringLiteral("IT01234567897_00001_RC_001.xml")),
                              tmp.path(QStringLiteral("IT01234567897_00001_DT_002.xml"))};
    QCOMPARE(test::schemaVerdicts(sent, nullptr, test::messagesSchemaFile()), QList<bool>({true, true}));
    // Exit 0 means every file given was applied.
    QCOMPARE(
        cli(tmp, QStringList{"fatture", "--mia-piva", "01234567897", tmp.path(QStringLiteral("acquisto.xml"))} + sent)
            .exitCode,
        0);
    QVERIFY(cli(tmp, {"emesse", "--stato", "decorsi-termini"}).out.contains(invoiceName(1)));

    const QString zip = tmp.path(QStringLiteral("marzo.zip"));
    auto r = cli(tmp, {"pacchetto", "--dal", "01/02/2026", "--al", "31/03/2026", "--out", zip});
    // The stderr summary counts what went into the package: both issued invoices, the received one
    // and the two messages.
    QCOMPARE(r.err, QStringLiteral("2 fatture emesse, 1 ricevute, 2 notifiche.\n"));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, zip + QLatin1Char('\n'));
    // unzip -tq tests every entry of the archive and prints nothing when all pass, so exit 0 is
    // the check.
    QCOMPARE(runProcess(QStringLiteral("unzip"), {"-tq", zip}).exitCode, 0);
    // Every file's own total (or, where it leaves it out, its VAT summary's) against the index's column "Totale".
    const char* check = R"(
import csv, io, re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = sorted(n for n in z.namelist() if n.endswith('.xml') and '/Notifiche/' not in n)
def total(x):
    given = re.search(rb'<ImportoTotaleDocumento>([^<]+)<', x)
    if given:
        return float(given.group(1))
    return round(sum(float(v) for v in re.findall(rb'<(?:ImponibileImporto|Imposta)>([^<]+)<', x)), 2)
own = {n.split('/')[-1]: total(z.read(n)) for n in names}
rows = list(csv.DictReader(io.StringIO(z.read('Indice.csv').decode('utf-8'))))
indexed = {}
for row in rows:
    if row['Totale']:
        indexed[row['File']] = indexed.get(row['File'], 0) + float(row['Totale'].replace(',', '.'))
print(' '.join(names), len(z.namelist()), own == indexed, sorted(set(r['Direzione'] for r in rows)))
)";
    r = runProcess(QStringLiteral("python3"), {"-c", check, zip});
    QCOMPARE(r.err, QString());
    // Six entries in all, of which the three listed are the invoice files; the index totals match
    // and both directions appear.
    QCOMPARE(r.out, QStringLiteral("Emesse/IT01234567897_00001.xml Emesse/IT01234567897_00002.xml "
                                   "Ricevute/acquisto.xml 6 True ['emessa', 'ricevuta']\n"));

    // A period with no invoices exits 1 and leaves no archive behind.
    r = cli(tmp,
            {"pacchetto", "--dal", "01/01/2025", "--al", "31/01/2025", "--out", tmp.path(QStringLiteral("x.zip"))});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("x.zip"))));
    // A start date after the end date is a usage error, exit 2.
    QCOMPARE(cli(tmp, {"pacchetto", "--dal", "31/03/2026", "--al", "01/03/2026"}).exitCode, 2);
}

TALLIVO_TEST_GUILESS_MAIN(MessagesCliTest)
#include "MessagesCliTest.moc"
