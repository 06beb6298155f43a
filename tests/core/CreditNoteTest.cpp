/*
 * Checks credit notes issued against an invoice issued here. A full credit returns the invoice
 * total as a new, linked, negative entry. A refusal or an output failure leaves every file exactly
 * as it was. Only an entry with an issued invoice can be credited. The proposed document number
 * follows the year's last issued number. issuedSale prepares each case: it lays out a business,
 * one client and one receipt, then issues that receipt as an invoice before the credit note steps
 * run.
 */
#include "core/issuing/CreditNote.h"
#include "core/archive/RecordActions.h"
#include "core/base/OutputFile.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/issuing/IssuedRegister.h"
#include "support/IssueFixture.h"
#include "support/Schema.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDir>

using namespace tallivo;
using namespace tallivo::einvoice;

namespace {

// A fixed day keeps the proposed numbers, the dates in the entry and the file counters the same on
// every run.
const QDate kToday(2026, 3, 14);
const QString kCompany = QStringLiteral("Officina Nord Srl");
const QString kCompanyVat = QStringLiteral("09876543217");

// An invoice issued for entry 1, invoice 15 of 10/03/2026, of one line worth `due` with VAT.
Issued issuedSale(const test::TempFolder& tmp, const QString& due) {
    // Lays out the sample business, one client card and one receipt numbered 15 in the temporary
    // folder.
    test::layIssuing(tmp, test::sampleBusiness(), {test::clientCard(kCompany, kCompanyVat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, due)});
    const Record entry = readRecord(tmp.folder(), ArchiveKind::Incassi, 1);
    // The draft request uses the business, entry and client card read back from disk, with a
    // recipient code and no PEC address.
    IssueRequest r = draftRequest(*readBusiness(tmp.folder()), entry, 1, findClient(tmp.folder(), entry)->card,
                                  Recipient{QStringLiteral("ABC1234"), {}});
    return issueInvoice(tmp.folder(), r, kToday);
}

} // namespace

class CreditNoteTest : public QObject {
    Q_OBJECT
private slots:
    void wholeInvoiceGivesItsTotalBack_data();
    void wholeInvoiceGivesItsTotalBack();
    void refusedOrFailedLeavesNoEntry_data();
    void refusedOrFailedLeavesNoEntry();
    void onlyOnAnIssuedInvoice();
    void numberProposed_data();
    void numberProposed();
};

void CreditNoteTest::wholeInvoiceGivesItsTotalBack_data() {
    QTest::addColumn<QString>("due");
    QTest::newRow("round") << "1220,00";
    // 10,01 with VAT is 8,20 and 1,81: the tax of 8,20 alone would be 1,80.
    QTest::newRow("tax from the inclusive amount") << "10,01";
}

// Crediting every line gives back the invoice's total to the cent, on a new entry of the same client, linked to the
// invoice, in a file the schema accepts.
void CreditNoteTest::wholeInvoiceGivesItsTotalBack() {
    QFETCH(QString, due);
    test::TempFolder tmp;
    issuedSale(tmp, due);
    const CreditDraft draft = draftCreditNote(tmp.folder(), 1, kToday);
    // The credit note is proposed the number after the invoice's 15.
    QCOMPARE(draft.request.invoice.number, QStringLiteral("16"));
    const CreditIssued made = issueCreditNote(tmp.folder(), draft, draft.request, kToday);
    // The credit note is appended as entry 2, after the invoice's entry 1.
    QCOMPARE(made.entry, 2);
    const Record entry = readRecord(tmp.folder(), ArchiveKind::Incassi, 2);
    // Due and balance are the invoice's amount negated, and the attachment carries the next file
    // counter, 00002.
    QCOMPARE((QStringList{entry.text(u"Cliente"), entry.text(u"NumDoc"), entry.text(u"DataDoc"),
                          entry.text(u"Dettagli"), entry.text(u"Dovuto"), entry.text(u"Saldo"), entry.text(u"File01")}),
             (QStringList{kCompany, "16", "14/03/2026", "Nota di credito sulla fattura n. 15 del 10/03/2026",
                          QLatin1Char('-') + due, QLatin1Char('-') + due, "IT01234567897_00002.xml"}));
    // A missing verdict counts as a failure through value_or, so the comparison with true cannot
    // pass by default.
    QCOMPARE(test::schemaVerdicts({made.issued.path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QByteArray xml = tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml"));
    QCOMPARE(test::fileArithmeticProblems(xml).join(u';'), QString());
    QVERIFY(
        test::compactXml(xml).contains("<DatiFattureCollegate><IdDocumento>15</IdDocumento><Data>2026-03-10</Data>"));
    const auto read = readInvoice(xml);
    const Invoice& note = std::get<InvoiceFile>(read).invoices.front();
    QCOMPARE(note.type, QStringLiteral("TD04"));
    // The total is printed with two decimals and a comma, so 10.01 reads as "10,01" to match the
    // data column.
    QCOMPARE(QString::number(note.total, 'f', 2).replace(u'.', u','), due);
    QCOMPARE(readIssued(tmp.folder()).back().entry, 2);
}

void CreditNoteTest::refusedOrFailedLeavesNoEntry_data() {
    QTest::addColumn<bool>("failure");
    // Refused once the entry is appended: the number of the invoice itself, issued already this year.
    QTest::newRow("refused") << false;
    // Failed: the attachment folder replaced by a file (an issue then looked for a free name for ever).
    QTest::newRow("failed") << true;
}

void CreditNoteTest::refusedOrFailedLeavesNoEntry() {
    QFETCH(bool, failure);
    test::TempFolder tmp;
    issuedSale(tmp, QStringLiteral("1220,00"));
    CreditDraft draft = draftCreditNote(tmp.folder(), 1, kToday);
    IssueRequest r = draft.request;
    // Snapshots of the entries, the issued register and the business file, compared after the
    // failed issue.
    const QByteArray entries = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    const QByteArray issued = tmp.read(kIssuedFile);
    const QByteArray business = tmp.read(kBusinessFile);
    if (failure) {
        // The real folder is moved aside and a plain file takes its name, so writing the
        // attachment throws OutputError.
        QVERIFY(QDir(tmp.dir()).rename(QStringLiteral("Documenti_Allegati"), QStringLiteral("altrove")));
        tmp.write(QStringLiteral("Documenti_Allegati"), "not a folder");
        QVERIFY_THROWS_EXCEPTION(OutputError, issueCreditNote(tmp.folder(), draft, r, kToday));
    } else {
        // Number 15 is the invoice's own, already issued this year, so the issue is refused as a
        // repeat.
        r.invoice.number = QStringLiteral("15");
        try {
            issueCreditNote(tmp.folder(), draft, r, kToday);
            QFAIL("issued");
        } catch (const IssueRefused& e) {
            QVERIFY(e.repeat());
        }
    }
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), entries);
    QCOMPARE(tmp.read(kIssuedFile), issued);
    // The business file is unchanged, so no counter was spent on the failed issue.
    QCOMPARE(tmp.read(kBusinessFile), business); // no counter spent
    // No import work file and no in-progress marker may remain.
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Operazioni_Incassi.pro.import"))));
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral(".importazione-in-corso"))));
    // The next access finds nothing left to undo.
    QCOMPARE(test::readRecords(tmp.folder(), ArchiveKind::Incassi).size(), std::size_t(1));
}

// An entry without an invoice issued here, and a credit note itself, are refused with the reason.
void CreditNoteTest::onlyOnAnIssuedInvoice() {
    test::TempFolder tmp;
    issuedSale(tmp, QStringLiteral("1220,00"));
    appendRecords(tmp.folder(), ArchiveKind::Incassi,
                  std::vector<Record>{test::receipt(QStringLiteral("17"), kCompany, kCompanyVat, "100,00")});
    const CreditDraft draft = draftCreditNote(tmp.folder(), 1, kToday);
    issueCreditNote(tmp.folder(), draft, draft.request, kToday);
    for (const auto& [entry, reason] :
         {std::pair{2, "La scheda 2 del registro incassi non ha una fattura elettronica emessa da Tallivo: la nota di "
                       "credito si emette dalla scheda della fattura."},
          {3, "La scheda 3 del registro incassi è già una nota di credito."}}) {
        try {
            draftCreditNote(tmp.folder(), entry, kToday);
            QFAIL("drafted");
        } catch (const IssueRefused& e) {
            // The refusal's user text must match the whole reason, including the entry number.
            QCOMPARE(e.userText(), QString::fromUtf8(reason));
        }
    }
}

void CreditNoteTest::numberProposed_data() {
    QTest::addColumn<QStringList>("issued"); // this year's, oldest first
    QTest::addColumn<QString>("proposed");
    QTest::newRow("none yet") << QStringList{} << "1";
    QTest::newRow("a plain counter") << QStringList{"14", "15"} << "16";
    // Leading zeros keep the width: 009 is followed by 010.
    QTest::newRow("zeros kept") << QStringList{"009"} << "010";
    // Only the counter goes up, whether the year comes after it or before it.
    QTest::newRow("the year after the counter") << QStringList{"FT 14/2026"} << "FT 15/2026";
    QTest::newRow("the year before the counter") << QStringList{"2026/14"} << "2026/15";
    // The last number is 15, but 16 is already issued, so 17 is proposed.
    QTest::newRow("one taken already") << QStringList{"16", "15"} << "17";
    // A number with no digits gets "-1" appended.
    QTest::newRow("no digits") << QStringList{"A"} << "A-1";
}

// The number a credit note is proposed with follows the year's last, never the year in it.
void CreditNoteTest::numberProposed() {
    QFETCH(QStringList, issued);
    QFETCH(QString, proposed);
    test::TempFolder tmp;
    QDir().mkpath(tmp.path(QStringLiteral("Documenti_Allegati")));
    QByteArray register_;
    int n = 0;
    for (const QString& number : issued) {
        // Each issued number gets a placeholder attachment, file counter n, and a date of
        // 2026-03-n.
        const QString file = QStringLiteral("IT01234567897_0000%1.xml").arg(++n);
        tmp.write(QStringLiteral("Documenti_Allegati/") + file, "<x/>");
        register_ +=
            einvoice::issuedLine(register_, {number, QDate(2026, 3, n), QStringLiteral("Cliente"), file, n, {}});
    }
    // With nothing issued no register is written, so the "none yet" row runs without the file.
    if (!issued.isEmpty())
        tmp.write(einvoice::kIssuedFile, register_);
    QCOMPARE(einvoice::nextDocumentNumber(tmp.folder(), 2026), proposed);
}

TALLIVO_TEST_GUILESS_MAIN(CreditNoteTest)
#include "CreditNoteTest.moc"
