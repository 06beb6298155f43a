// An invoice as a person reads it: the whole document read from the file, its codes in words, its pages, and the
// files embedded in it saved where the user says.
#include "core/fatturapa/InvoiceDocument.h"
#include "core/fatturapa/CodeLists.h"
#include "core/fatturapa/EmbeddedFiles.h"
#include "core/printing/InvoicePrint.h"
#include "support/PdfText.h"
#include "support/Schema.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QXmlStreamReader>

using namespace tallivo;
using namespace tallivo::einvoice;

Q_DECLARE_METATYPE(tallivo::einvoice::CodeList)

namespace {

const QDateTime kAt(QDate(2026, 3, 14), QTime(10, 30, 5));
const QString kInvoice = QStringLiteral(TALLIVO_FIXTURES "/fatture/lettura/IT01234567897_00100.xml");

QByteArray invoiceBytes() {
    return test::readFixture(QStringLiteral("fatture/lettura/IT01234567897_00100.xml"));
}

InvoiceDocument documentOf(const QByteArray& bytes) {
    std::variant<InvoiceDocument, Refused> read = readInvoiceDocument(bytes);
    if (const Refused* refused = std::get_if<Refused>(&read))
        qWarning("refused: %s", qPrintable(refused->reason));
    return std::get<InvoiceDocument>(std::move(read));
}

// Writes a schema-valid invoice made here into the folder and puts it to xmllint first.
bool writeValidated(const test::TempFolder& tmp, const QString& name, const QByteArray& bytes) {
    tmp.write(name, bytes);
    QString said;
    const std::optional<QList<bool>> verdicts = test::schemaVerdicts({tmp.path(name)}, &said);
    if (verdicts && !verdicts->front())
        qWarning("%s", qPrintable(said));
    return verdicts && verdicts->front();
}

// The pages' items of each band, by page.
QHash<int, QSet<std::size_t>> pagesOfBands(const report::PreparedReport& r) {
    QHash<int, QSet<std::size_t>> pages;
    for (std::size_t p = 0; p < r.pages.size(); ++p)
        for (const report::PageItem& item : r.pages[p].items)
            pages[item.object.band].insert(p);
    return pages;
}

// The rich invoice with its lines replaced by `count` lines, each description of one to three printed lines.
// The rich invoice twice in one file, the second a credit note for a visit of its own.
QByteArray twoInvoices() {
    QByteArray bytes = invoiceBytes();
    const qsizetype from = bytes.indexOf("<FatturaElettronicaBody>"), to = bytes.indexOf("</p:FatturaElettronica>");
    return bytes.insert(to, bytes.mid(from, to - from)
                                .replace("FV-2026/100", "FV-2026/101")
                                .replace("<TipoDocumento>TD01", "<TipoDocumento>TD04")
                                .replace("Sopralluogo tecnico", "Sopralluogo tecnico non eseguito"));
}

// The rich invoice embedding a file of `size` bytes, its base64 in lines of 76 characters as mail writes it, or in
// one line; and a comment that quotes an embedded file, which is no file.
QByteArray withEmbeddedFile(qsizetype size, bool mailLines) {
    QByteArray content(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        content[i] = char((i * 7919) % 251);
    QByteArray base64 = content.toBase64();
    if (mailLines)
        for (qsizetype at = base64.size() / 76 * 76; at > 0; at -= 76)
            base64.insert(at, "\r\n");
    QByteArray bytes = invoiceBytes();
    const qsizetype from = bytes.indexOf("<Attachment>") + 12, to = bytes.indexOf("</Attachment>");
    return bytes.replace(from, to - from, base64)
        .replace("<Allegati>", "<!-- <Attachment>QUJD</Attachment> --><Allegati>");
}

QByteArray withManyLines(int count) {
    QByteArray bytes = invoiceBytes();
    const qsizetype from = bytes.indexOf("<DettaglioLinee>");
    const qsizetype to = bytes.indexOf("<DatiRiepilogo>");
    QByteArray lines;
    for (int i = 1; i <= count; ++i)
        lines += "<DettaglioLinee><NumeroLinea>" + QByteArray::number(i) +
                 "</NumeroLinea><Descrizione>Articolo numero " + QByteArray::number(i) +
                 QByteArray(" con una descrizione lunga").repeated(i % 3 * 3) +
                 "</Descrizione><PrezzoUnitario>1.00</PrezzoUnitario><PrezzoTotale>1.00</PrezzoTotale><AliquotaIVA>"
                 "22.00</AliquotaIVA></DettaglioLinee>\n";
    return bytes.replace(from, to - from, lines);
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
    void readablePages();
    void fiveHundredLinesOverPages();
    void invoicesOfAFileOneAfterAnother();
    void outlineLaysOutTheSamePages_data();
    void outlineLaysOutTheSamePages();
    void outlineRefusesAsTheDocument();
    void outlineWhoseLinesBreakOff();
    void bareSavedNames_data();
    void bareSavedNames();
    void savingEmbeddedFiles();
};

void InvoiceDocumentTest::initTestCase() {
    report::installFontSubstitutions();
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

// The hand-written invoice with three VAT rates, a withholding, a pension fund, a stamp duty and two due dates,
// read back from its PDF: both parties, every description whole, every amount as the file states it (its thousands
// grouped), the withholding after the total and the net to pay.
void InvoiceDocumentTest::readablePages() {
    test::TempFolder tmp;
    const InvoiceDocument d = documentOf(invoiceBytes());
    const QString pdf = tmp.path(invoicePdfName());
    report::writePdf(invoiceReport(d, QStringLiteral("IT01234567897_00100.xml")).prepare(kAt), pdf, invoicePdfInfo(d));
    const QString text = test::pdfReadingText(pdf);
    const char* expected[] = {
        "Fattura", "N. FV-2026/100 del 05/03/2026",
        // The parties.
        "Ing. Verdi Luigi", "Partita IVA: IT01234567897", "Codice fiscale: VRDLGU70A01D704X",
        "Via Roma 12, 47121 Forlì (FC), IT", "Tel.: 0543 123456", "Email: studio@verdi-ingegneria.it",
        "REA: FC 301122, capitale sociale 10.000,00, socio unico, non in liquidazione",
        "Albo: Ordine degli Ingegneri FC n. A-1234 dal 14/09/2001", "Regime fiscale: RF01 - Regime ordinario",
        "Officina Nord Srl", "Partita IVA: IT09876543217", "Viale dell'Industria 14/B, 00144 Roma (RM), IT",
        // The document.
        "Valuta: EUR", "Formato di trasmissione: FPR12 - Fattura verso privati", "Progressivo d'invio: 00100",
        "Codice destinatario: 0000000", "Causale: Progettazione dell'impianto termico della sede di Roma",
        "Ordine d'acquisto n. ORD-77 del 20/02/2026, CIG: Z1A2B3C4D5, righe 1",
        "Documento di trasporto n. DDT-45 del 04/03/2026, righe 3",
        // The lines, whole however they wrap.
        "Progettazione impianto termico: relazione tecnica, calcoli di dimensionamento, elaborati grafici e "
        "assistenza alla direzione dei lavori fino al collaudo",
        "Sopralluogo tecnico", "Periodo dal 23/02/2026 al 24/02/2026", "Manuale d'uso stampato",
        "Spese di trasferta anticipate in nome e per conto del cliente",
        "Natura: N1 - Escluse ex art. 15 del DPR 633/1972", "75,12500000", "-10,00%", "135,23", "1.000,00", "22,00%",
        "10,00%", "4,00%",
        // The summary and the total.
        "1.040,00", "228,80", "13,52", "30,00", "1,20", "Immediata", "Differita", "Altri importi del documento",
        "Ritenuta: RT01 - Ritenuta d'acconto persone fisiche, aliquota 20,00%, causale A - Lavoro autonomo "
        "nell'esercizio abituale di arte o professione",
        "208,00",
        "Contributo cassa previdenziale: TC04 - Cassa nazionale previdenza e assistenza ingegneri e architetti "
        "liberi professionisti, aliquota 4,00%, su imponibile 1.000,00, IVA 22,00%, soggetto a ritenuta",
        "40,00", "Imposta di bollo (assolta in modo virtuale)", "2,00", "Totale documento (EUR)", "1.470,75", "-208,00",
        "Netto a pagare (EUR)", "1.262,75",
        // Payment.
        "Pagamento - TP01 - Pagamento a rate", "MP05 - Bonifico", "IBAN: IT60X0542811101000000123456",
        "Istituto: Banca di Forlì", "Termini: 30 giorni dal 05/03/2026", "04/04/2026", "631,38", "04/05/2026", "631,37",
        // The embedded file.
        "..\\Documenti\\preventivo 7-2026.txt", "Preventivo accettato", "74 byte",
        // Every page's foot.
        "Stampa eseguita in data 14/03/2026 alle ore 10:30:05", "IT01234567897_00100.xml", "Pagina 1 di 2",
        "Pagina 2 di 2"};
    for (const char* e : expected)
        QVERIFY2(text.contains(QString::fromUtf8(e)), e);
    QCOMPARE(test::pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Fattura n. FV-2026/100 del 05/03/2026"));
}

// 500 lines over many pages: the titles of the lines' columns open every page the lines fill, no line is cut
// across two pages, and every line is there, in order.
void InvoiceDocumentTest::fiveHundredLinesOverPages() {
    test::TempFolder tmp;
    const QByteArray bytes = withManyLines(500);
    QVERIFY(writeValidated(tmp, QStringLiteral("cinquecento.xml"), bytes));
    const InvoiceDocument d = documentOf(bytes);
    QCOMPARE(d.bodies.front().lines.size(), std::size_t(500));
    const report::PreparedReport pages = invoiceReport(d, QStringLiteral("cinquecento.xml")).prepare(kAt);
    QVERIFY(pages.pages.size() >= 10);
    const QHash<int, QSet<std::size_t>> bands = pagesOfBands(pages);
    QSet<std::size_t> withLines, withTitles;
    for (std::size_t b = 0; b < pages.layout.bands.size(); ++b) {
        const report::Band& band = pages.layout.bands[b];
        if (band.design < 0) // a design, laid out only as its copies
            continue;
        if (band.name == QLatin1String("Riga")) {
            QCOMPARE(bands.value(int(b)).size(), 1);
            withLines.unite(bands.value(int(b)));
        } else if (band.name == QLatin1String("TestataRighe")) {
            withTitles.unite(bands.value(int(b)));
        }
    }
    QCOMPARE(withTitles, withLines);
    const QString path = tmp.path(QStringLiteral("cinquecento.pdf"));
    report::writePdf(pages, path, invoicePdfInfo(d));
    const QString text = test::pdfReadingText(path);
    QCOMPARE(text.count(QStringLiteral("Prezzo unitario")), int(withLines.size()));
    qsizetype at = 0;
    for (int i = 1; i <= 500; ++i) {
        const QString description = QStringLiteral("Articolo numero %1").arg(i) +
                                    QString(QStringLiteral(" con una descrizione lunga")).repeated(i % 3 * 3) + ' ';
        at = text.indexOf(description, at);
        QVERIFY2(at >= 0, qPrintable(description));
    }
    QVERIFY(text.contains(QStringLiteral("Pagina %1 di %1").arg(pages.pages.size())));
}

// A file of two invoices: the second after the first, from a page of its own, with its own number and total.
void InvoiceDocumentTest::invoicesOfAFileOneAfterAnother() {
    test::TempFolder tmp;
    const QByteArray bytes = twoInvoices();
    QVERIFY(writeValidated(tmp, QStringLiteral("due.xml"), bytes));
    const InvoiceDocument d = documentOf(bytes);
    const report::PreparedReport pages = invoiceReport(d, QStringLiteral("due.xml")).prepare(kAt);
    const QString path = tmp.path(QStringLiteral("due.pdf"));
    report::writePdf(pages, path, invoicePdfInfo(d));
    const QString text = test::pdfReadingText(path);
    const qsizetype first = text.indexOf(QStringLiteral("Fattura N. FV-2026/100 del 05/03/2026"));
    const qsizetype credit = text.indexOf(QStringLiteral("Nota di credito N. FV-2026/101 del 05/03/2026"));
    QVERIFY(first >= 0 && credit > first);
    QCOMPARE(text.count(QStringLiteral("1.470,75")), 2);
    // An entry's invoice is found by its number and date: the second begins on a page of its own.
    const int second = invoiceFirstPage(pages, QStringLiteral("FV-2026/101"), QDate(2026, 3, 5));
    QVERIFY(second > 0);
    QVERIFY(pages.pages[std::size_t(second)].items.size() > 0);
    QCOMPARE(invoiceFirstPage(pages, QStringLiteral("FV-2026/100"), QDate(2026, 3, 5)), 0);
    QCOMPARE(invoiceFirstPage(pages, QStringLiteral("FV-2026/101"), QDate(2026, 3, 6)), 0);
    for (const report::PreparedPage& page : pages.pages)
        for (const report::PageItem& item : page.items)
            if (item.lines.value(0) == QLatin1String("Nota di credito"))
                QCOMPARE(item.rect.top(), pages.layout.marginTop);
}

void InvoiceDocumentTest::outlineLaysOutTheSamePages_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one invoice with an embedded file") << invoiceBytes();
    QTest::newRow("two invoices") << twoInvoices();
    // Embedded files' texts read in pieces, and left out of what the outline keeps.
    QTest::newRow("an embedded file of 1 MB") << withEmbeddedFile(1 << 20, false);
    QTest::newRow("an embedded file of 200 KB in mail's lines") << withEmbeddedFile(200 * 1024, true);
    // Lines well past a packed piece of the document, a line crossing from one to the next.
    QTest::newRow("3,000 lines") << withManyLines(3000);
}

// The pages of a document read as an outline, its lines read again at each laying out, are those of the document
// read whole, item by item, and so is the size of each embedded file.
void InvoiceDocumentTest::outlineLaysOutTheSamePages() {
    QFETCH(QByteArray, bytes);
    const InvoiceDocument whole = documentOf(bytes);
    std::variant<InvoiceOutline, Refused> read = readInvoiceOutline(bytes);
    QVERIFY(std::holds_alternative<InvoiceOutline>(read));
    const InvoiceOutline& outline = std::get<InvoiceOutline>(read);
    // All of the document is kept but the embedded files' texts.
    qsizetype texts = 0;
    for (qsizetype at = bytes.indexOf("<Allegati>"); at >= 0; at = bytes.indexOf("<Allegati>", at + 1)) {
        const qsizetype begin = bytes.indexOf("<Attachment>", at) + 12;
        texts += bytes.indexOf("</Attachment>", begin) - begin;
    }
    QCOMPARE(outline.xml.size(), bytes.size() - texts);
    QCOMPARE(outline.document.bodies.size(), whole.bodies.size());
    for (std::size_t b = 0; b < whole.bodies.size(); ++b) {
        QVERIFY(outline.document.bodies[b].lines.empty());
        const std::vector<EmbeddedFile>& files = whole.bodies[b].attachments;
        QCOMPARE(outline.document.bodies[b].attachments.size(), files.size());
        for (std::size_t f = 0; f < files.size(); ++f) {
            QCOMPARE(outline.document.bodies[b].attachments[f].size, files[f].content.size());
            QVERIFY(outline.document.bodies[b].attachments[f].content.isEmpty());
        }
    }
    const report::PreparedReport expected = invoiceReport(whole, QStringLiteral("f.xml")).prepare(kAt);
    const report::PreparedReport pages = invoiceReport(outline, QStringLiteral("f.xml")).prepare(kAt);
    QCOMPARE(pages.pages.size(), expected.pages.size());
    for (std::size_t p = 0; p < pages.pages.size(); ++p) {
        const std::vector<report::PageItem>& items = pages.pages[p].items;
        QCOMPARE(items.size(), expected.pages[p].items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].lines, expected.pages[p].items[i].lines);
            QCOMPARE(items[i].rect, expected.pages[p].items[i].rect);
            QCOMPARE(pages.objectOf(items[i]).name, expected.objectOf(expected.pages[p].items[i]).name);
        }
    }
    // Laid out one page at a time, twice over the lines: the same count of pages.
    const qint64 total = invoiceReport(outline, QStringLiteral("f.xml")).layOut(kAt, [](auto&, auto&) {});
    QCOMPARE(total, qint64(expected.pages.size()));
}

// Lines that cannot be read again to the invoice's end never make pages short of them: the laying out fails.
void InvoiceDocumentTest::outlineWhoseLinesBreakOff() {
    const QByteArray bytes = withManyLines(40);
    std::variant<InvoiceOutline, Refused> read = readInvoiceOutline(bytes);
    QVERIFY(std::holds_alternative<InvoiceOutline>(read));
    InvoiceOutline outline = std::get<InvoiceOutline>(std::move(read));
    outline.xml = PackedBytes(QByteArrayView(bytes).first(bytes.indexOf("<NumeroLinea>31<")));
    InvoiceLines lines(outline.xml, 0);
    int given = 0;
    while (lines.next())
        ++given;
    QCOMPARE(given, 30);
    QVERIFY(lines.broken());
    QVERIFY_THROWS_EXCEPTION(report::ReportError,
                             invoiceReport(outline, QStringLiteral("f.xml")).layOut(kAt, [](auto&, auto&) {}));
}

// A fault in a line that an outline lets go is refused all the same, with the same reason.
void InvoiceDocumentTest::outlineRefusesAsTheDocument() {
    QByteArray bytes = withManyLines(5);
    const QByteArray longText = "<Descrizione>" + QByteArray(70 * 1024, 'x') + "</Descrizione>";
    const QList<QByteArray> broken{
        QByteArray(bytes).replace("<NumeroLinea>4</NumeroLinea>", "<NumeroLinea>4</Numero>"),
        QByteArray(bytes).replace("<NumeroLinea>4</NumeroLinea>", "<NumeroLinea>4</NumeroLinea>" + longText),
        QByteArray(bytes).replace("<NumeroLinea>4</NumeroLinea>", "<NumeroLinea>4</NumeroLinea>&ent;"),
        // A value that does not read as its type, in a line let go and in the next: the first named.
        QByteArray(bytes)
            .replace("<NumeroLinea>3</NumeroLinea>", "<NumeroLinea>3</NumeroLinea><Quantita>tre</Quantita>")
            .replace("<NumeroLinea>4</NumeroLinea>", "<NumeroLinea>4</NumeroLinea><Quantita>x</Quantita>"),
        // An embedded file's text that is not base64, which the outline measures and does not keep.
        QByteArray(bytes).replace("<Attachment>", "<Attachment>%"),
        QByteArray(bytes).replace("<Attachment>", "<Attachment>QQ==")};
    for (const QByteArray& b : broken) {
        const std::variant<InvoiceDocument, Refused> whole = readInvoiceDocument(b);
        const std::variant<InvoiceOutline, Refused> outline = readInvoiceOutline(b);
        QVERIFY(std::holds_alternative<Refused>(whole));
        QVERIFY(std::holds_alternative<Refused>(outline));
        QCOMPARE(std::get<Refused>(outline).reason, std::get<Refused>(whole).reason);
    }
}

void InvoiceDocumentTest::bareSavedNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("saved");
    QTest::newRow("a plain name") << "preventivo.pdf"
                                  << "PDF"
                                  << "preventivo.pdf";
    QTest::newRow("a Windows path") << "..\\..\\Windows\\win.ini"
                                    << ""
                                    << "win.ini";
    QTest::newRow("an absolute path") << "/etc/passwd"
                                      << ""
                                      << "passwd";
    QTest::newRow("a folder's name") << "documenti/.."
                                     << "PDF"
                                     << "Allegato 1.pdf";
    QTest::newRow("a hidden file") << "../.bashrc"
                                   << ""
                                   << "bashrc";
    QTest::newRow("control characters") << "nota\x01\x1b[2J.txt"
                                        << ""
                                        << "nota[2J.txt";
    QTest::newRow("no extension") << "contratto"
                                  << "PDF"
                                  << "contratto.pdf";
    QTest::newRow("nothing") << ""
                             << ""
                             << "Allegato 1";
    QTest::newRow("a name too long") << QString(300, QLatin1Char('a')) + ".pdf"
                                     << "" << QString(96, QLatin1Char('a')) + ".pdf";
}

// An embedded file is saved under a bare name, whatever its own name says.
void InvoiceDocumentTest::bareSavedNames() {
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QString, saved);
    QCOMPARE(einvoice::savedNames({{name, {}, format, {}, "x"}}), QStringList{saved});
}

// Into a folder that already holds one of the names and a symbolic link at another: the names that exist are
// told first; without consent that file stays, with it it is replaced; the link is never written through.
void InvoiceDocumentTest::savingEmbeddedFiles() {
    test::TempFolder tmp;
    const QString folder = tmp.path(QStringLiteral("allegati"));
    QVERIFY(QDir().mkpath(folder));
    const std::vector<EmbeddedFile> files = {{"C:\\Documenti\\preventivo.pdf", {}, "PDF", {}, "%PDF-1.4 preventivo"},
                                             {"nota", {}, "TXT", {}, "nota nuova"},
                                             {"../../contratto.pdf", {}, {}, {}, "%PDF-1.4 contratto"},
                                             {"Preventivo.PDF", {}, {}, {}, "un altro preventivo"}};
    QCOMPARE(savedNames(files), (QStringList{"preventivo.pdf", "nota.txt", "contratto.pdf", "Preventivo (2).PDF"}));
    tmp.write(QStringLiteral("allegati/nota.txt"), "nota vecchia");
    tmp.write(QStringLiteral("fuori.pdf"), "da non toccare");
    QVERIFY(QFile::link(tmp.path(QStringLiteral("fuori.pdf")), folder + QStringLiteral("/contratto.pdf")));
    QCOMPARE(existingNames(files, folder), QStringList{"nota.txt"});

    SavedFiles saved = saveEmbeddedFiles(files, folder, false);
    QCOMPARE(saved.written, (QStringList{"preventivo.pdf", "Preventivo (2).PDF"}));
    QCOMPARE(saved.kept, QStringList{"nota.txt"});
    const auto failureTexts = [&] {
        QStringList texts;
        for (const std::exception_ptr& failure : saved.failures)
            texts << userTextOf(failure);
        return texts;
    };
    QCOMPARE(failureTexts(), QStringList{"Attenzione: impossibile scrivere il file \"contratto.pdf\": il nome è un "
                                         "collegamento simbolico, che per sicurezza non viene seguito."});
    QCOMPARE(tmp.read(QStringLiteral("allegati/nota.txt")), QByteArray("nota vecchia"));
    QCOMPARE(tmp.read(QStringLiteral("allegati/preventivo.pdf")), QByteArray("%PDF-1.4 preventivo"));
    QCOMPARE(tmp.read(QStringLiteral("fuori.pdf")), QByteArray("da non toccare"));

    saved = saveEmbeddedFiles(files, folder, true);
    QCOMPARE(saved.written, (QStringList{"preventivo.pdf", "nota.txt", "Preventivo (2).PDF"}));
    QCOMPARE(failureTexts().size(), 1);
    QCOMPARE(tmp.read(QStringLiteral("allegati/nota.txt")), QByteArray("nota nuova"));
    QCOMPARE(tmp.read(QStringLiteral("fuori.pdf")), QByteArray("da non toccare"));
    QVERIFY(QFileInfo(folder + QStringLiteral("/contratto.pdf")).isSymLink());
    // Nothing but the files themselves is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name).size(), 4);
}

TALLIVO_TEST_MAIN(InvoiceDocumentTest)
#include "InvoiceDocumentTest.moc"
