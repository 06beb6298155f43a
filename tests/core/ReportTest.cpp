#include "core/report/Report.h"
#include "core/base/OutputFile.h"
#include "core/printing/CardReports.h"
#include "core/printing/ListReports.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

using namespace tallivo;
using namespace tallivo::report;

namespace {

const QDateTime kAt(QDate(2026, 3, 14), QTime(10, 30, 5));

// The texts of a client card with everything a row combines.
ControlTexts client() {
    return {{"txtCliente", "Rossi Mario"},    {"txtComuneNasc", " Roma "}, {"txtProvNasc", "RM"},
            {"txtCarta", "4111111111111111"}, {"txtScadeCarta", "12/28"},  {"txtServizi", "Consulenza"}};
}

double topOf(const PreparedReport& report, const PreparedPage& page, const QString& name) {
    for (const PageItem& item : page.items)
        if (report.objectOf(item).name == name)
            return item.rect.top();
    return -1;
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installFontSubstitutions(); }
    void templatesLoad_data();
    void templatesLoad();
    void listFlowsOntoPages();
    void contactCards_data();
    void contactCards();
    void operationCards_data();
    void operationCards();
    void valueClippedNotWrapped();
    void listLinesWrap_data();
    void listLinesWrap();
    void longListLinePrintedWhole();
    void pdfFileAndMetadata();
    void unknownNamesAreErrors();
    void strictTemplates_data();
    void strictTemplates();
    void everyFilledNameExists();
    void detailRowsStayWholeUnderTheirHeader();
    void rowTallerThanAPageFlows();
    void pagesLaidOutOneAtATime();
    void runsLayOutAsTheirBands_data();
    void runsLayOutAsTheirBands();
    void wrapsWithinTheMemo_data();
    void wrapsWithinTheMemo();
};

void ReportTest::templatesLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reportName");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("card") << "scheda"
                          << "Scheda informativa" << false;
    QTest::newRow("receipt") << "documento_incassi"
                             << "Scheda Incasso" << false;
    QTest::newRow("payment") << "documento_pagamenti"
                             << "Scheda Pagamento" << false;
    QTest::newRow("lists") << "riepilogo_dati"
                           << "Riepilogo dati" << true;
    QTest::newRow("income") << "riepilogo_incassi"
                            << "Riepilogo incassi" << true;
    QTest::newRow("expense") << "riepilogo_pagamenti"
                             << "Riepilogo pagamenti" << true;
}

void ReportTest::templatesLoad() {
    QFETCH(QString, name);
    QFETCH(QString, reportName);
    QFETCH(bool, landscape);
    const Template t = loadTemplate(name);
    QCOMPARE(t.name, reportName);
    QCOMPARE(t.author, QStringLiteral("Quelvano"));
    QCOMPARE(t.landscape, landscape);
    QCOMPARE(t.marginLeft + t.marginTop + t.marginRight + t.marginBottom, 40.0);
}

// A list of 100 lines: the title band once on top, the lines flowing over the pages in order, the footer
// once after the last line with the date of printing.
void ReportTest::listFlowsOntoPages() {
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines.append(QStringLiteral("Riga %1").arg(i, 3, 10, QLatin1Char('0')));
    const Report r = listReport(QStringLiteral(" Riepilogo clienti in archivio"), lines, 0);
    QCOMPARE(r.layout().name, QStringLiteral("Riepilogo clienti in archivio"));
    const PreparedReport prepared = r.prepare(kAt);
    // 53 lines under the title on the first landscape page, the rest on the second.
    QCOMPARE(int(prepared.pages.size()), 2);
    QVERIFY(topOf(prepared, prepared.pages.front(), QStringLiteral("txtTitolo")) >= 0);
    QCOMPARE(topOf(prepared, prepared.pages.back(), QStringLiteral("txtTitolo")), -1.0);
    QCOMPARE(topOf(prepared, prepared.pages.front(), QStringLiteral("txtPagina")), -1.0);
    const double footer = topOf(prepared, prepared.pages.back(), QStringLiteral("txtPagina"));
    QVERIFY(footer > topOf(prepared, prepared.pages.back(), QStringLiteral("txtRiepilogo")));
    // Each page of a print of several says which it is; a page alone does not.
    const auto pageNumber = [](const PreparedReport& report, const PreparedPage& page) {
        for (const PageItem& item : page.items)
            if (report.objectOf(item).name == QLatin1String("txtNumeroPagina"))
                return item.lines.join(QLatin1Char('\n'));
        return QStringLiteral("missing");
    };
    QCOMPARE(pageNumber(prepared, prepared.pages.front()), QStringLiteral("Pagina 1 di 2"));
    QCOMPARE(pageNumber(prepared, prepared.pages.back()), QStringLiteral("Pagina 2 di 2"));
    const PreparedReport alone = listReport(QStringLiteral("Riepilogo"), lines.mid(0, 3), 0).prepare(kAt);
    QCOMPARE(pageNumber(alone, alone.pages.front()), QString());
    // A copy is a report of its own: its items find their look in its own template.
    PreparedReport copy = prepared;
    const PreparedReport moved = std::move(copy);
    QCOMPARE(moved.objectOf(moved.pages.front().items.front()).name,
             prepared.objectOf(prepared.pages.front().items.front()).name);
    // Nothing runs past the bottom margin.
    for (const PreparedPage& page : prepared.pages)
        for (const PageItem& item : page.items)
            QVERIFY(item.rect.bottom() <= 200.001);

    const QString text = test::pdfText(prepared);
    QCOMPARE(text.count(QStringLiteral("Riepilogo clienti in archivio")), 1);
    QCOMPARE(text.count(QStringLiteral("Stampa eseguita in data 14/03/2026")), 1);
    int at = 0;
    for (int i = 1; i <= 100; ++i) {
        at = text.indexOf(QStringLiteral("Riga %1").arg(i, 3, 10, QLatin1Char('0')), at);
        QVERIFY2(at >= 0, qPrintable(QString::number(i)));
    }
    QVERIFY(text.indexOf(QStringLiteral("Stampa eseguita")) > at);
}

void ReportTest::contactCards_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("output");
    QTest::addColumn<ControlTexts>("card");
    QTest::addColumn<QStringList>("expected");
    const int cl = int(ArchiveKind::Clienti), fo = int(ArchiveKind::Fornitori);
    const int print = int(CardOutput::Print), pdf = int(CardOutput::Pdf);
    QTest::newRow("client printed") << cl << print << client()
                                    << QStringList{"SCHEDA ANAGRAFICA\n", "Cognome e nome: Rossi Mario",
                                                   "Comune di nascita: Roma RM",
                                                   "Carta di credito: N. 4111111111111111 - Scadenza: 12/28",
                                                   "Prodotti o servizi richiesti: Consulenza"};
    QTest::newRow("client as PDF") << cl << pdf << client()
                                   << QStringList{"SCHEDA ANAGRAFICA CLIENTE",
                                                  "Servizi abitualmente richiesti: Consulenza"};
    // The separators of the combined rows stand on an empty card too.
    QTest::newRow("empty client card") << cl << print << ControlTexts()
                                       << QStringList{"Carta di credito: N. - Scadenza:", "Ente di rilascio: - Data "
                                                                                          "rilascio:"};
    QTest::newRow("supplier to re-contact")
        << fo << print << ControlTexts{{"txtDitta", "Acme Snc"}, {"chkRicontatta", "Sì"}}
        << QStringList{"SCHEDA ANAGRAFICA FORNITORE", "Denominazione Ditta: Acme Snc", "Da ricontattare: Sì"};
    QTest::newRow("supplier not to re-contact")
        << fo << pdf << ControlTexts{{"chkRicontatta", "No"}}
        << QStringList{"SCHEDA ANAGRAFICA FORNITORE", "Da ricontattare: No", "Scadenza carta di credito:"};
}

void ReportTest::contactCards() {
    QFETCH(int, kind);
    QFETCH(int, output);
    QFETCH(ControlTexts, card);
    QFETCH(QStringList, expected);
    const QString text =
        test::pdfText(contactCardReport(ArchiveKind(kind), card, CardOutput(output), kAt).prepare(kAt));
    for (const QString& e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral("\n---\n") + text));
    QVERIFY(text.contains(QStringLiteral("Stampa eseguita in data 14/03/2026 alle ore 10:30:05")));
}

void ReportTest::operationCards_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("receipt") << int(ArchiveKind::Incassi)
                             << QStringList{"SCHEDA OPERAZIONE IN ENTRATA", "Cliente: Rossi Mario",
                                            "Totale dovuto: € 1250,00", "Saldo: € 950,50"};
    QTest::newRow("payment") << int(ArchiveKind::Pagamenti)
                             << QStringList{"SCHEDA OPERAZIONE IN USCITA", "Fornitore: Acme Snc",
                                            "Totale dovuto: € 1250,00"};
}

void ReportTest::operationCards() {
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    const ControlTexts card = {{"txtCliente", " Rossi Mario "}, {"txtFornitore", "Acme Snc"}, {"txtDovuto", "1250,00"},
                               {"txtSaldo", "950,50"},          {"txtNumDoc", "F-12"},        {"chkDaSaldare", "Sì"}};
    const QString text = test::pdfText(operationCardReport(ArchiveKind(kind), card, kAt).prepare(kAt));
    for (const QString& e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral("\n---\n") + text));
    QVERIFY(text.contains(QStringLiteral("Documento n. F-12")));
    QVERIFY(text.contains(QStringLiteral("Stampa eseguita in data 14/03/2026 alle ore 10:30:05")));
}

// A value wider than its memo is cut at the memo's right edge and does not wrap onto a second line.
void ReportTest::valueClippedNotWrapped() {
    ControlTexts card = client();
    card.insert(QStringLiteral("txtNote"), QString(300, QLatin1Char('W')));
    const PreparedReport page = contactCardReport(ArchiveKind::Clienti, card, CardOutput::Print, kAt).prepare(kAt);
    constexpr double dotsPerMm = 4;
    QImage image(int(210 * dotsPerMm), int(297 * dotsPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, page.pages.front(), dotsPerMm);
    painter.end();
    // Row 24 lies 10 + 24 + 230 mm down, its value memo from 70 to 198 mm across.
    const auto inked = [&](double x0, double x1, double y0, double y1) {
        for (int y = int(y0 * dotsPerMm); y < int(y1 * dotsPerMm); ++y)
            for (int x = int(x0 * dotsPerMm); x < int(x1 * dotsPerMm); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    QVERIFY(inked(150, 197, 264.5, 269.5));
    QVERIFY(!inked(198.5, 209, 264, 270));
    QVERIFY(!inked(70, 198, 270.5, 274.5)); // below the row, down to the closing line
}

void ReportTest::pdfFileAndMetadata() {
    test::TempFolder tmp;
    const QString path = tmp.path(QStringLiteral("Contatto.pdf"));
    const PreparedReport page = contactCardReport(ArchiveKind::Clienti, client(), CardOutput::Pdf, kAt).prepare(kAt);
    writePdf(page, path, contactPdfInfo());
    QCOMPARE(test::pdfInfo(path, QStringLiteral("Title")), QStringLiteral("Scheda informativa"));
    QCOMPARE(test::pdfInfo(path, QStringLiteral("Creator")), QStringLiteral("Quelvano"));
    // In the information dictionary, where every viewer looks, not only in the XMP packet.
    QCOMPARE(test::pdfInfo(path, QStringLiteral("Author")), QStringLiteral("Quelvano"));
    QCOMPARE(test::pdfInfo(path, QStringLiteral("Subject")), QStringLiteral("Scheda informativa"));
    QCOMPARE(test::pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("1"));
    QCOMPARE(test::pdfInfo(path, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    const QString xmp = test::pdfXmp(path);
    QVERIFY(xmp.contains(QStringLiteral("<rdf:li>Quelvano</rdf:li>")));
    QVERIFY(xmp.contains(
        QStringLiteral("<rdf:li xml:lang='x-default'>Scheda informativa</rdf:li></rdf:Alt></dc:description>")));
    // A second export replaces the first; a folder that is not there fails and writes nothing.
    ControlTexts other = client();
    other.insert(QStringLiteral("txtCliente"), QStringLiteral("Bianchi Anna"));
    writePdf(contactCardReport(ArchiveKind::Clienti, other, CardOutput::Pdf, kAt).prepare(kAt), path, contactPdfInfo());
    QVERIFY(test::pdfText(path).contains(QStringLiteral("Bianchi Anna")));
    try {
        writePdf(page, tmp.path(QStringLiteral("manca/Contatto.pdf")), contactPdfInfo());
        QFAIL("a PDF written into a missing folder");
    } catch (const OutputError& e) {
        QCOMPARE(e.userText(),
                 QStringLiteral("Attenzione: impossibile scrivere il file \"Contatto.pdf\": la cartella non esiste."));
    }
    QCOMPARE(QDir(tmp.dir()).entryList(QDir::Files), QStringList{"Contatto.pdf"});
}

void ReportTest::unknownNamesAreErrors() {
    Report r = Report::load(QStringLiteral("scheda"));
    QVERIFY_THROWS_EXCEPTION(ReportError, r.setText(QStringLiteral("txtCampo25"), QString()));
    QVERIFY_THROWS_EXCEPTION(ReportError, r.band(QStringLiteral("MasterData")));
    QVERIFY_THROWS_EXCEPTION(ReportError, Report::load(QStringLiteral("inesistente")));
    QVERIFY_THROWS_EXCEPTION(ReportError, parseTemplate("{\"objects\": [{\"type\": \"cerchio\"}]}"));
}

void ReportTest::strictTemplates_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("unknown key") << QByteArray(R"({"name": "x", "objects": [{"type": "memo", "witdh": 3}]})");
    QTest::newRow("unknown page key") << QByteArray(R"({"page": {"orientamento": "landscape"}})");
    QTest::newRow("unknown band kind") << QByteArray(R"({"bands": [{"name": "B", "kind": "piede"}]})");
    QTest::newRow("missing picture") << QByteArray(R"({"objects": [{"type": "picture", "image": "manca.svg"}]})");
    QTest::newRow("unknown object type") << QByteArray(R"({"objects": [{"type": "cerchio"}]})");
    QTest::newRow("not JSON") << QByteArray("{");
    // Measures no page can hold: the layout would divide by nothing or count past its integers.
    QTest::newRow("a font of no size") << QByteArray(R"({"objects": [{"type": "memo", "size": 0}]})");
    QTest::newRow("a line height below nothing") << QByteArray(R"({"objects": [{"type": "memo", "lineHeight": -4}]})");
    QTest::newRow("an object a light year down") << QByteArray(R"({"objects": [{"type": "memo", "y": 1e300}]})");
    QTest::newRow("a band of negative height")
        << QByteArray(R"({"bands": [{"name": "B", "kind": "master", "height": -1}]})");
    QTest::newRow("a margin past the page") << QByteArray(R"({"page": {"margins": [0, 0, 0, 1e20]}})");
}

// A template is data the program trusts: anything it does not know is refused rather than ignored.
void ReportTest::strictTemplates() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(ReportError, parseTemplate(json));
}

// Every template loads strictly, and every report the program builds finds every memo and band it fills.
void ReportTest::everyFilledNameExists() {
    for (const QString& file : QDir(QStringLiteral(":/reports")).entryList({QStringLiteral("*.json")}))
        loadTemplate(QFileInfo(file).completeBaseName());
    for (ArchiveKind kind : {ArchiveKind::Clienti, ArchiveKind::Fornitori})
        for (CardOutput output : {CardOutput::Print, CardOutput::Pdf})
            contactCardReport(kind, client(), output, kAt).prepare(kAt);
    for (ArchiveKind kind : {ArchiveKind::Incassi, ArchiveKind::Pagamenti}) {
        operationCardReport(kind, {}, kAt).prepare(kAt);
        statementReport(kind, {QStringLiteral("riga")}).prepare(kAt);
    }
    listReport(QStringLiteral("Titolo"), {}, 0).prepare(kAt);
}

void ReportTest::listLinesWrap_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("printed");
    const QString indent(15, QLatin1Char(' '));
    QTest::newRow("fits") << "Nome: A  Note: uno" << QStringList{"Nome: A  Note: uno"};
    QTest::newRow("at the blanks") << "Nome: A  Note: uno due tre quattro"
                                   << QStringList{"Nome: A  Note: uno due", indent + "tre", indent + "quattro"};
    QTest::newRow("inside a long word") << "Nome: A  Note: Supercalifragilistichespiralidoso"
                                        << QStringList{"Nome: A  Note:", indent + "Supercali", indent + "fragilist",
                                                       indent + "ichespira", indent + "lidoso"};
    QTest::newRow("an amount too long beside the indent goes on at the margin, whole")
        << "Nome: A  Note: x 1234567890,12" << QStringList{"Nome: A  Note: x", "1234567890,12"};
}

// A line past the page's width goes on under the start of its closing field, broken at a blank where it can be:
// every character of it is printed.
void ReportTest::listLinesWrap() {
    QFETCH(QString, line);
    QFETCH(QStringList, printed);
    QCOMPARE(tallivo::wrapLines({line}, 24, 15), printed);
}

// A client's line whose notes run past the landscape page: on paper the notes are whole, over two lines.
void ReportTest::longListLinePrintedWhole() {
    const QString notes = QStringLiteral("Ha segnalato un difetto; sostituzione in garanzia concordata con il "
                                         "fornitore entro la fine del mese prossimo");
    const QString line = QStringLiteral("%1Note: %2").arg(QString(120, QLatin1Char('x')), notes);
    const QString text = test::pdfText(listReport(QStringLiteral("Riepilogo clienti"), {line}, 126).prepare(kAt));
    QVERIFY2(text.simplified().contains(QStringLiteral("sostituzione in garanzia")), qPrintable(text));
    QVERIFY2(text.simplified().contains(QStringLiteral("fine del mese prossimo")), qPrintable(text));
}

namespace {

// A table of rows: its column titles, rows whose description wraps, a page footer with the page numbers.
Report tableReport() {
    return Report(parseTemplate(R"({"name": "Tabella", "page": {"margins": [10, 10, 10, 10]}, "bands": [
        {"name": "Titolo", "kind": "detail", "height": 12, "newPage": true, "keepWithNext": true,
         "objects": [{"type": "memo", "name": "txtTitolo", "w": 190, "h": 10, "size": 14}]},
        {"name": "Testata", "kind": "detail", "height": 6, "keepWithNext": true,
         "objects": [{"type": "memo", "name": "txtColonne", "w": 190, "h": 5, "text": "Descrizione Importo"}]},
        {"name": "Riga", "kind": "detail", "height": 6, "objects": [
            {"type": "memo", "name": "txtDescrizione", "y": 1, "w": 60, "h": 4, "wrap": true, "lineHeight": 4},
            {"type": "memo", "name": "txtImporto", "x": 150, "y": 1, "w": 40, "h": 4, "align": "right"}]},
        {"name": "Piede", "kind": "pageFooter", "height": 8,
         "objects": [{"type": "memo", "name": "txtPagina", "y": 2, "w": 190, "h": 5, "text": "Pagina [PAGE] di [PAGES]"}]}
    ]})"));
}

// Two tables of `count` rows under their titles and column titles, each row's description after its number given by
// `words` from the row's index; the rows' bands.
std::vector<int> addTables(Report& r, int count, const std::function<QString(int)>& words) {
    std::vector<int> rows;
    for (int table = 1; table <= 2; ++table) {
        r.setText(r.addBand(QStringLiteral("Titolo")), QStringLiteral("txtTitolo"),
                  QStringLiteral("Tabella %1").arg(table));
        const int header = r.addBand(QStringLiteral("Testata"));
        for (int i = 1; i <= count; ++i) {
            const int row = r.addBand(QStringLiteral("Riga"), header);
            r.setText(row, QStringLiteral("txtDescrizione"),
                      QStringLiteral("Riga %1.%2 ").arg(table).arg(i) + words(i));
            r.setText(row, QStringLiteral("txtImporto"), QStringLiteral("%1,00").arg(i));
            rows.push_back(row);
        }
    }
    return rows;
}

// The same two tables with each table's rows a run, made as they are laid out.
void addTablesAsRuns(Report& r, int count, const std::function<QString(int)>& words) {
    for (int table = 1; table <= 2; ++table) {
        r.setText(r.addBand(QStringLiteral("Titolo")), QStringLiteral("txtTitolo"),
                  QStringLiteral("Tabella %1").arg(table));
        const int header = r.addBand(QStringLiteral("Testata"));
        r.addRun(QStringLiteral("Riga"), header, [table, count, words]() -> BandCursor {
            return [table, count, words, i = 0](BandTexts& row) mutable {
                if (++i > count)
                    return false;
                row.setText(QStringLiteral("txtDescrizione"),
                            QStringLiteral("Riga %1.%2 ").arg(table).arg(i) + words(i));
                row.setText(QStringLiteral("txtImporto"), QStringLiteral("%1,00").arg(i));
                return true;
            };
        });
    }
}

} // namespace

// Rows of one to four lines over several pages: none is cut across two, every page opens with the column titles,
// a second table begins a page of its own, and every page closes with its number.
void ReportTest::detailRowsStayWholeUnderTheirHeader() {
    Report r = tableReport();
    const std::vector<int> rows =
        addTables(r, 90, [](int i) { return QString(QStringLiteral("parola ")).repeated(i % 4 * 6); });
    const PreparedReport prepared = r.prepare(kAt);
    QVERIFY(prepared.pages.size() > 4);
    QHash<int, QSet<std::size_t>> pagesOfBand;
    for (std::size_t p = 0; p < prepared.pages.size(); ++p) {
        const PreparedPage& page = prepared.pages[p];
        double top = 1e9;
        QString first;
        for (const PageItem& item : page.items) {
            pagesOfBand[item.object.band].insert(p);
            const Band& band = prepared.layout.bands[std::size_t(item.object.band)];
            if (band.kind != BandKind::PageFooter && item.rect.top() < top) {
                top = item.rect.top();
                first = band.name;
            }
            // Nothing runs into the page footer.
            if (band.kind != BandKind::PageFooter)
                QVERIFY(item.rect.bottom() <= 297 - 10 - 8 + 0.001);
        }
        QVERIFY2(first == QLatin1String("Testata") || first == QLatin1String("Titolo"), qPrintable(first));
    }
    for (int row : rows)
        QCOMPARE(pagesOfBand.value(row).size(), 1);
    const QString text = test::pdfText(prepared);
    const QString pages = QString::number(prepared.pages.size());
    for (std::size_t p = 1; p <= prepared.pages.size(); ++p)
        QVERIFY(text.contains(QStringLiteral("Pagina %1 di %2").arg(p).arg(pages)));
    QCOMPARE(text.count(QStringLiteral("Descrizione Importo")), int(prepared.pages.size()));
    QVERIFY(text.indexOf(QStringLiteral("Riga 1.90")) < text.indexOf(QStringLiteral("Tabella 2")));
    // The second table's title stands at the top of a page.
    for (const PreparedPage& page : prepared.pages)
        for (const PageItem& item : page.items)
            if (item.lines.value(0) == QLatin1String("Tabella 2"))
                QCOMPARE(item.rect.top(), 10.0);
}

// A row taller than a page cannot stay whole: it flows over the pages, under the column titles, and ends.
void ReportTest::rowTallerThanAPageFlows() {
    Report r = tableReport();
    const int header = r.addBand(QStringLiteral("Testata"));
    const int row = r.addBand(QStringLiteral("Riga"), header);
    QStringList paragraphs;
    for (int i = 1; i <= 150; ++i)
        paragraphs.append(QStringLiteral("Paragrafo %1").arg(i));
    r.setText(row, QStringLiteral("txtDescrizione"), paragraphs.join(QLatin1Char('\n')));
    const PreparedReport prepared = r.prepare(kAt);
    QCOMPARE(prepared.pages.size(), std::size_t(3));
    const QString text = test::pdfText(prepared);
    QCOMPARE(text.count(QStringLiteral("Descrizione Importo")), 3);
    QVERIFY(text.contains(QStringLiteral("Paragrafo 150")));
}

// Laid out one page at a time, a report of rows, of a row taller than a page and of a second table has the pages that
// prepare() gives, each numbered of the right count, with only the page at hand held; its PDF reads the same.
void ReportTest::pagesLaidOutOneAtATime() {
    Report r = tableReport();
    addTables(r, 70, [](int i) {
        return i == 30 ? QStringLiteral("\nParagrafo").repeated(90) : QStringLiteral("parola ").repeated(i % 5 * 5);
    });
    const PreparedReport prepared = r.prepare(kAt);
    QVERIFY(prepared.pages.size() > 5);
    std::size_t at = 0;
    Report copy = r;
    const qint64 total = std::move(copy).layOut(kAt, [&](const PreparedReport& laid, const PreparedPage& page) {
        QCOMPARE(laid.pages.size(), std::size_t(1));
        QVERIFY(at < prepared.pages.size());
        const PreparedPage& expected = prepared.pages[at++];
        QCOMPARE(page.items.size(), expected.items.size());
        for (std::size_t i = 0; i < page.items.size(); ++i) {
            QCOMPARE(page.items[i].rect, expected.items[i].rect);
            QCOMPARE(page.items[i].lines, expected.items[i].lines);
            QCOMPARE(laid.objectOf(page.items[i]).name, prepared.objectOf(expected.items[i]).name);
        }
    });
    QCOMPARE(total, qint64(prepared.pages.size()));
    QCOMPARE(at, prepared.pages.size());

    test::TempFolder tmp;
    const QString path = tmp.path(QStringLiteral("Tabella.pdf"));
    writePdf(std::move(r), kAt, path, {QStringLiteral("Tabella"), {}, {}, {}});
    QCOMPARE(test::pdfText(path), test::pdfText(prepared));
    QVERIFY(test::pdfText(path).contains(QStringLiteral("Pagina %1 di %1").arg(total)));
}

namespace {

// `run` laid out has the pages of `added`, item by item, whole and one page at a time.
void samePages(const Report& added, const Report& run) {
    const PreparedReport expected = added.prepare(kAt);
    const PreparedReport prepared = run.prepare(kAt);
    std::vector<PreparedPage> kept;
    const qint64 total =
        Report(run).layOut(kAt, [&](const PreparedReport&, const PreparedPage& page) { kept.push_back(page); });
    QCOMPARE(prepared.pages.size(), expected.pages.size());
    QCOMPARE(total, qint64(expected.pages.size()));
    for (const std::vector<PreparedPage>* pages :
         {&prepared.pages, static_cast<const std::vector<PreparedPage>*>(&kept)})
        for (std::size_t p = 0; p < expected.pages.size(); ++p) {
            const std::vector<PageItem>& items = (*pages)[p].items;
            QCOMPARE(items.size(), expected.pages[p].items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                QCOMPARE(items[i].rect, expected.pages[p].items[i].rect);
                QCOMPARE(items[i].lines, expected.pages[p].items[i].lines);
                QCOMPARE(prepared.objectOf(items[i]).name, expected.objectOf(expected.pages[p].items[i]).name);
            }
        }
}

} // namespace

void ReportTest::runsLayOutAsTheirBands_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("over pages, one taller than a page") << 70;
}

// Rows made as they are laid out give the pages of the same rows added beforehand: the first row kept with the titles
// above it, the column titles on every page, a row taller than a page flowing; and so, twice over, one page at a time.
void ReportTest::runsLayOutAsTheirBands() {
    QFETCH(int, rows);
    const auto words = [](int i) {
        return i == 30 ? QStringLiteral("\nParagrafo").repeated(90) : QStringLiteral("parola ").repeated(i % 5 * 5);
    };
    Report added = tableReport();
    addTables(added, rows, words);
    Report run = tableReport();
    addTablesAsRuns(run, rows, words);
    samePages(added, run);
    // Column titles kept with a first row taller than its design, wherever they fall on the page: some of these
    // fillers leave room for the titles but not for the row, which go to the next page together.
    for (int filler = 30; filler < 50 && rows == 1; ++filler) {
        const auto tables = [filler](Report& r, bool asRun) {
            for (int i = 0; i < filler; ++i)
                r.setText(r.addBand(QStringLiteral("Riga")), QStringLiteral("txtImporto"), QString::number(i));
            const QString tall = QStringLiteral("\nriga").repeated(4);
            if (asRun)
                r.addRun(QStringLiteral("Riga"), r.addBand(QStringLiteral("Testata")), [tall] {
                    return [tall, done = false](BandTexts& row) mutable {
                        if (std::exchange(done, true))
                            return false;
                        row.setText(QStringLiteral("txtDescrizione"), tall);
                        return true;
                    };
                });
            else
                r.setText(r.addBand(QStringLiteral("Riga"), r.addBand(QStringLiteral("Testata"))),
                          QStringLiteral("txtDescrizione"), tall);
        };
        Report a = tableReport(), b = tableReport();
        tables(a, false);
        tables(b, true);
        samePages(a, b);
    }
    // A band kept with the next cannot be a run: its copies would not be kept with each other.
    QVERIFY_THROWS_EXCEPTION(ReportError,
                             tableReport().addRun(QStringLiteral("Testata"), -1, [] { return BandCursor(); }));
}

void ReportTest::wrapsWithinTheMemo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines"); // -1: several
    QTest::newRow("short") << "Consulenza" << 1;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("its own line breaks") << "Prima\n\nTerza" << 3;
    QTest::newRow("words") << QString(QStringLiteral("viti M8 inox, ")).repeated(12) << -1;
    QTest::newRow("one long word") << QString(120, QLatin1Char('W')) << -1;
    QTest::newRow("a long word among short ones") << "a b " + QString(60, QLatin1Char('x')) + " c d" << -1;
}

// Lines break between words where they can, and inside a word wider than the memo: each line as full as it can
// be (the next line's first word would not fit on it), none wider than the memo, nothing lost.
void ReportTest::wrapsWithinTheMemo() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    ReportObject memo;
    memo.width = 40;
    memo.pointSize = 10;
    const QStringList wrapped = wrapLines(memo, text);
    if (lines >= 0)
        QCOMPARE(wrapped.size(), lines);
    else
        QVERIFY(wrapped.size() > 1);
    QCOMPARE(wrapped.join(QString()).remove(QLatin1Char(' ')),
             QString(text).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')));
    QFont font(memo.font);
    font.setPointSizeF(memo.pointSize);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(1200 / 0.0254));
    device.setDotsPerMeterY(int(1200 / 0.0254));
    const QFontMetricsF metrics(font, &device);
    const auto mm = [&](const QString& s) { return metrics.horizontalAdvance(s) / (1200 / 25.4); };
    for (qsizetype i = 0; i < wrapped.size(); ++i) {
        QVERIFY2(mm(wrapped[i]) <= memo.width - 1, qPrintable(wrapped[i]));
        const QString next = wrapped.value(i + 1).section(QLatin1Char(' '), 0, 0);
        if (!next.isEmpty() && !wrapped[i].isEmpty() && !text.contains(QLatin1Char('\n')))
            QVERIFY2(mm(wrapped[i] + QLatin1Char(' ') + next) > memo.width - 1.5 || mm(next) > memo.width - 1.5,
                     qPrintable(wrapped[i] + QStringLiteral(" | ") + next));
    }
}

TALLIVO_TEST_MAIN(ReportTest)
#include "ReportTest.moc"
