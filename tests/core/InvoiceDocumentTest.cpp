// An invoice as a person reads it: the whole document read from the file, its codes in words.
#include "core/einvoice/InvoiceDocument.h"
#include "core/einvoice/CodeLists.h"
#include "support/Schema.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace tallivo;
using namespace tallivo::einvoice;

Q_DECLARE_METATYPE(tallivo::einvoice::CodeList)

namespace {

const QString kInvoice = QStringLiteral(TALLIVO_FIXTURES "/fatture/lettura/IT01234567897_00100.xml");

QByteArray invoiceBytes() {
    QFile f(kInvoice);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

InvoiceDocument documentOf(const QByteArray& bytes) {
    std::variant<InvoiceDocument, Refused> read = readInvoiceDocument(bytes);
    if (const Refused* refused = std::get_if<Refused>(&read))
        qWarning("refused: %s", qPrintable(refused->reason));
    return std::get<InvoiceDocument>(std::move(read));
}

} // namespace

class InvoiceDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wholeDocument();
    void everyCodeOfTheSchemaHasWords();
    void codesInWords_data();
    void codesInWords();
};

void InvoiceDocumentTest::initTestCase() {
    const std::optional<QList<bool>> verdicts = test::schemaVerdicts({kInvoice});
    QVERIFY(verdicts && verdicts->front());
}

// Everything the hand-written invoice states, each value read as its type.
void InvoiceDocumentTest::wholeDocument() {
    const InvoiceDocument d = documentOf(invoiceBytes());
    QCOMPARE(d.format, QStringLiteral("FPR12"));
    QCOMPARE(d.recipientPec, QStringLiteral("amministrazione@pec.officinanord.it"));
    QCOMPARE(d.seller.name, QStringLiteral("Verdi Luigi"));
    QCOMPARE(d.seller.title, QStringLiteral("Ing."));
    QCOMPARE(d.seller.registerDate, QDate(2001, 9, 14));
    QCOMPARE(d.seller.shareCapital->text, QStringLiteral("10000.00"));
    QCOMPARE(d.seller.soleShareholder, QStringLiteral("SU"));
    QCOMPARE(d.seller.office.town, QStringLiteral("Forlì"));
    QCOMPARE(d.buyer.vatCode, QStringLiteral("09876543217"));
    QCOMPARE(d.bodies.size(), std::size_t(1));
    const InvoiceBody& b = d.bodies.front();
    QCOMPARE(b.date, QDate(2026, 3, 5));
    QCOMPARE(b.withholdings.front().amount.text, QStringLiteral("208.00"));
    QCOMPARE(b.withholdings.front().reason, QStringLiteral("A"));
    QCOMPARE(b.funds.front().kind, QStringLiteral("TC04"));
    QVERIFY(b.funds.front().withheld);
    QVERIFY(b.virtualStamp);
    QCOMPARE(b.stampDuty->value, 2.0);
    QCOMPARE(b.total->text, QStringLiteral("1470.75"));
    QCOMPARE(b.causali.size(), 2);
    QCOMPARE(b.related.front().kind, QStringLiteral("DatiOrdineAcquisto"));
    QCOMPARE(b.related.front().date, QDate(2026, 2, 20));
    QCOMPARE(b.related.front().lines, std::vector<int>{1});
    QCOMPARE(b.phases, std::vector<int>{2});
    QCOMPARE(b.deliveryNotes.front().lines, std::vector<int>{3});
    QCOMPARE(b.transport->packages, 2);
    QCOMPARE(b.transport->grossWeight->text, QStringLiteral("12.50"));
    QCOMPARE(b.transport->delivered, QDateTime(QDate(2026, 3, 4), QTime(15, 30)));
    QCOMPARE(b.lines.size(), std::size_t(4));
    QCOMPARE(b.lines[1].unitPrice->text, QStringLiteral("75.12500000"));
    QCOMPARE(b.lines[1].discounts.front().percent->text, QStringLiteral("10.00"));
    QCOMPARE(b.lines[1].to, QDate(2026, 2, 24));
    QCOMPARE(b.lines[2].codes.front().value, QStringLiteral("8001234567890"));
    QCOMPARE(b.lines[3].nature, QStringLiteral("N1"));
    QVERIFY(b.lines[0].withheld);
    QCOMPARE(b.vat.size(), std::size_t(4));
    QCOMPARE(b.vat[2].chargeability, QStringLiteral("D"));
    QCOMPARE(b.vat[3].legalReference, QStringLiteral("Escluse art. 15 DPR 633/72"));
    QCOMPARE(b.payments.front().conditions, QStringLiteral("TP01"));
    QCOMPARE(b.payments.front().instalments.size(), std::size_t(2));
    QCOMPARE(b.payments.front().instalments[0].termDays, 30);
    QCOMPARE(b.payments.front().instalments[1].amount->text, QStringLiteral("631.37"));
    QCOMPARE(b.attachments.front().name, QStringLiteral("..\\Documenti\\preventivo 7-2026.txt"));
    QVERIFY(b.attachments.front().content.startsWith("Preventivo n. 7/2026 accettato"));
    // The import's summary of the same file.
    const InvoiceFile summary = summaryOf(d);
    QCOMPARE(summary.invoices.front().total, 1470.75);
    QCOMPARE(summary.invoices.front().withholding, 208.0);
    QCOMPARE(summary.invoices.front().summaries.size(), std::size_t(4));
}

// Each enumeration of the schema that the pages show has words for every one of its codes.
void InvoiceDocumentTest::everyCodeOfTheSchemaHasWords() {
    const QHash<QString, CodeList> lists = {
        {"TipoDocumentoType", CodeList::TipoDocumento},
        {"RegimeFiscaleType", CodeList::RegimeFiscale},
        {"NaturaType", CodeList::Natura},
        {"ModalitaPagamentoType", CodeList::ModalitaPagamento},
        {"CondizioniPagamentoType", CodeList::CondizioniPagamento},
        {"EsigibilitaIVAType", CodeList::EsigibilitaIVA},
        {"TipoRitenutaType", CodeList::TipoRitenuta},
        {"CausalePagamentoType", CodeList::CausalePagamento},
        {"TipoCassaType", CodeList::TipoCassa},
        {"SocioUnicoType", CodeList::SocioUnico},
        {"StatoLiquidazioneType", CodeList::StatoLiquidazione},
        {"TipoScontoMaggiorazioneType", CodeList::TipoScontoMaggiorazione},
        {"TipoCessionePrestazioneType", CodeList::TipoCessionePrestazione},
        {"SoggettoEmittenteType", CodeList::SoggettoEmittente},
        {"FormatoTrasmissioneType", CodeList::FormatoTrasmissione},
    };
    QFile xsd(test::schemaFile());
    QVERIFY(xsd.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&xsd);
    QString type;
    QHash<CodeList, int> counted;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("simpleType"))
            type = r.attributes().value(QStringLiteral("name")).toString();
        if (r.name() != QLatin1String("enumeration") || !lists.contains(type))
            continue;
        const QString code = r.attributes().value(QStringLiteral("value")).toString();
        QVERIFY2(!wordsOf(lists.value(type), code).isEmpty(), qPrintable(type + QLatin1Char(' ') + code));
        ++counted[lists.value(type)];
    }
    QCOMPARE(counted.size(), lists.size());
    // And no code that the schema does not have.
    for (const CodeWords& c : codeWords())
        --counted[c.list];
    for (auto it = counted.begin(); it != counted.end(); ++it)
        QCOMPARE(it.value(), 0);
}

void InvoiceDocumentTest::codesInWords_data() {
    QTest::addColumn<CodeList>("list");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("invoice") << CodeList::TipoDocumento << "TD01"
                             << "TD01 - Fattura";
    QTest::newRow("credit note") << CodeList::TipoDocumento << "TD04"
                                 << "TD04 - Nota di credito";
    QTest::newRow("transfer") << CodeList::ModalitaPagamento << "MP05"
                              << "MP05 - Bonifico";
    QTest::newRow("flat-rate regime") << CodeList::RegimeFiscale << "RF19"
                                      << "RF19 - Regime forfettario";
    QTest::newRow("a nature's sub-code") << CodeList::Natura << "N6.3"
                                         << "N6.3 - Inversione contabile - subappalto nel settore edile";
    QTest::newRow("split payment") << CodeList::EsigibilitaIVA << "S"
                                   << "S - Scissione dei pagamenti";
    QTest::newRow("a code the schema does not have") << CodeList::ModalitaPagamento << "MP99"
                                                     << "MP99";
    QTest::newRow("a code of another list") << CodeList::Natura << "TD01"
                                            << "TD01";
    QTest::newRow("no code") << CodeList::Natura << ""
                             << "";
}

void InvoiceDocumentTest::codesInWords() {
    QFETCH(CodeList, list);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(codeAndWords(list, code), shown);
}

QTEST_GUILESS_MAIN(InvoiceDocumentTest)
#include "InvoiceDocumentTest.moc"
