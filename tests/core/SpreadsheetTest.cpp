#include "core/archive/RecordActions.h"
#include "core/base/Workers.h"
#include "core/export/Export.h"
#include "core/export/HtmlSheet.h"
#include "core/export/XlsxSheet.h"
#include "core/rules/CsvImport.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"
#include "support/Zip.h"
#include "support/ZipReader.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <atomic>
#include <future>

using namespace tallivo;
using namespace tallivo::spreadsheet;

namespace {

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(TALLIVO_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray htmlOf(const Table& t, const std::vector<Record>& records) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    HtmlSheet sheet(buffer, t);
    RowCells cells(t);
    sheet.begin();
    for (const Record& r : records)
        sheet.row(cells.of(r));
    sheet.end();
    return buffer.data();
}

const QByteArray kTextCell = "<td style=\"text-align: left; mso-number-format:'\\@';\" sdnum=\"1040;0;@\">";
const QByteArray kPlainCell = "<td style=\"text-align: left;\">";

// A receipt with what spreadsheet programs used to mangle: leading zeros, a 20-digit number, a formula.
Record trickyReceipt() {
    Record r(layouts::receipt());
    r.setText(u"NumDoc", QStringLiteral("0042"));
    r.setText(u"DataDoc", QStringLiteral("01/03/2026"));
    r.setText(u"Cliente", QStringLiteral("Rossi & Figli"));
    r.setText(u"CodFisc", QStringLiteral("01234567890"));
    r.setText(u"Data", QStringLiteral("05/03/2026"));
    r.setText(u"Codice", QStringLiteral("12345678901234567890"));
    r.setText(u"Dovuto", QStringLiteral("1250,50"));
    r.setText(u"Acconto", QStringLiteral("1.000"));
    r.setText(u"Saldo", QStringLiteral("250,50"));
    r.setText(u"Note", QStringLiteral("=HYPERLINK(\"http://x\")"));
    r.setText(u"DaSaldare", QStringLiteral("Sì"));
    return r;
}

// The cell of a sheet's XML at a reference ("J2"), whole, found as a spreadsheet program finds it: a cell without
// a reference is the one after the cell before it in its row, the first of its row in column A.
QString cellXml(const QString& sheet, const QString& ref) {
    const auto columnOf = [](const QString& letters) {
        int column = 0;
        for (const QChar letter : letters)
            column = column * 26 + (letter.unicode() - 'A' + 1);
        return column;
    };
    const QRegularExpressionMatch wanted = QRegularExpression(QStringLiteral("^([A-Z]+)([0-9]+)$")).match(ref);
    const QRegularExpression row(QStringLiteral("<row r=\"%1\"[^>]*>(.*?)</row>").arg(wanted.captured(2)),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression cell(QStringLiteral("<c(?: r=\"([A-Z]+)[0-9]+\")?[^>]*?(/>|>.*?</c>)"),
                                  QRegularExpression::DotMatchesEverythingOption);
    int column = 0; // from 1; 0 before the row's first cell
    for (auto it = cell.globalMatch(row.match(sheet).captured(1)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        column = m.hasCaptured(1) ? columnOf(m.captured(1)) : column + 1;
        if (column == columnOf(wanted.captured(1)))
            return m.captured(0);
    }
    return QString();
}

// Every entry of a zip held in memory by name, read back through the tests' reader; nothing when it is not a
// sound zip.
QMap<QString, QByteArray> unzip(const QByteArray& zip) {
    QBuffer buffer;
    buffer.setData(zip);
    buffer.open(QIODevice::ReadOnly);
    test::ZipReader reader(buffer);
    std::vector<test::ZipEntry> entries;
    QMap<QString, QByteArray> files;
    if (!reader.entries(entries))
        return {};
    for (const test::ZipEntry& e : entries) {
        QByteArray bytes;
        if (!reader.read(e, [&](QByteArrayView piece) { bytes.append(piece); }))
            return {};
        files.insert(e.name, bytes);
    }
    return files;
}

// A workbook of the receipts register whose rows hold `firstCell(n)` in their first cell, n from 1, and nothing
// else; `sheetRows` rows to a sheet.
QByteArray workbookOf(qint64 rows, const std::function<QByteArray(qint64)>& firstCell, quint32 sheetRows = kSheetRows) {
    const Table& t = table(ArchiveKind::Incassi);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    XlsxSheet book(buffer, t, sheetRows);
    Cells cells(t.columns.size());
    book.begin();
    for (qint64 r = 1; r <= rows; ++r) {
        const QByteArray cell = firstCell(r);
        cells[0] = cell;
        book.row(cells);
    }
    book.end();
    return buffer.data();
}

// Rows numbered in their first cell: "R1", "R2", ...
QByteArray numberedWorkbook(qint64 rows, quint32 sheetRows) {
    return workbookOf(
        rows, [](qint64 n) { return 'R' + QByteArray::number(n); }, sheetRows);
}

// An XML document's elements in order, each with its attributes and text; nothing when it is not well formed.
struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
};
using Document = std::vector<Element>;

std::optional<Document> parsed(const QByteArray& xml) {
    Document doc;
    std::vector<std::size_t> open;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            open.push_back(doc.size());
            doc.push_back({reader.qualifiedName().toString(), reader.attributes(), QString()});
        } else if (reader.isEndElement()) {
            open.pop_back();
        } else if (reader.isCharacters() && !open.empty()) {
            doc[open.back()].text += reader.text();
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return doc;
}

// The values of an attribute, or the texts, of the elements of a name.
QStringList valuesOf(const Document& doc, const QString& element, const QString& attribute = QString()) {
    QStringList values;
    for (const Element& e : doc)
        if (e.name == element)
            values.append(attribute.isEmpty() ? e.text : e.attributes.value(attribute).toString());
    return values;
}

} // namespace

class SpreadsheetTest : public QObject {
    Q_OBJECT
private slots:
    void threeClientsAsTheFixture();
    void columnsOfEveryArchive_data();
    void columnsOfEveryArchive();
    void compatibleFileKeepsCodesAsText();
    void emptyArchiveHasItsHeaderOnly();
    void compatibleFilePastASheetWarned_data();
    void compatibleFilePastASheetWarned();
    void workbookTypesItsCells();
    void workbookGoesOnInFurtherSheets_data();
    void workbookGoesOnInFurtherSheets();
    void workbookSheetHoldsAMillionRows();
    void workbookSheetDeflatedInStretches();
    void workersRunEveryTask_data();
    void workersRunEveryTask();
    void workbookTextLikeItsEscape_data();
    void workbookTextLikeItsEscape();
    void workbookCellKeepsItsBlanks_data();
    void workbookCellKeepsItsBlanks();
    void failedExportKeepsThePreviousFile_data();
    void failedExportKeepsThePreviousFile();
    void formatRemembered();
};

// Three clients imported, exported: the document byte for byte (one line, Windows-1252, the header of 25 bold
// cells, "Roma RM", a missing province trimmed away, "&", "<" and ">" escaped, every cell marked as text).
void SpreadsheetTest::threeClientsAsTheFixture() {
    test::TempFolder tmp;
    const ImportResult imported =
        importCsv(tmp.folder(), ArchiveKind::Clienti, QStringLiteral(TALLIVO_FIXTURES "/clienti3.csv"));
    QCOMPARE(imported.last, 3);
    const ExportedFile exported = exportArchive(tmp.folder(), ArchiveKind::Clienti, Format::Xls);
    QCOMPARE(exported.path, tmp.path(QStringLiteral("Clienti.xls")));
    QCOMPARE(exported.rows, 3);
    const QByteArray written = tmp.read(QStringLiteral("Clienti.xls"));
    QCOMPARE(written, fixture(QStringLiteral("Clienti3.xls")));
    QVERIFY(!written.contains('\n'));
    QCOMPARE(written.count("font-weight: bold;"), 25);
    QCOMPARE(written.count("<tr>"), 4);
    QCOMPARE(written.count(kTextCell), 3 * 25);
}

void SpreadsheetTest::columnsOfEveryArchive_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("file");
    QTest::newRow("clients") << int(ArchiveKind::Clienti) << 25 << "Archivio Clienti"
                             << "Clienti";
    QTest::newRow("suppliers") << int(ArchiveKind::Fornitori) << 22 << "Riepilogo Fornitori"
                               << "Fornitori";
    QTest::newRow("receipts") << int(ArchiveKind::Incassi) << 14 << "Registro Incassi"
                              << "Registro_Incassi";
    QTest::newRow("payments") << int(ArchiveKind::Pagamenti) << 14 << "Registro Pagamenti"
                              << "Registro_Pagamenti";
}

void SpreadsheetTest::columnsOfEveryArchive() {
    QFETCH(int, kind);
    QFETCH(int, columns);
    QFETCH(QString, sheet);
    QFETCH(QString, file);
    const Table& t = table(ArchiveKind(kind));
    QCOMPARE(int(t.columns.size()), columns);
    QCOMPARE(t.sheetName, sheet);
    QCOMPARE(t.fileName(Format::Xls), file + ".xls");
    QCOMPARE(t.fileName(Format::Xlsx), file + ".xlsx");
    // Every field a column names is a field of the record; only the registers' three sums are amounts.
    int amounts = 0;
    for (const Column& c : t.columns) {
        for (const QString& f : c.fields)
            QVERIFY2(archiveInfo(ArchiveKind(kind)).layout.indexOf(f) >= 0, qPrintable(f));
        amounts += c.type == CellType::Amount;
    }
    QCOMPARE(amounts, t.archive == ArchiveKind::Incassi || t.archive == ArchiveKind::Pagamenti ? 3 : 0);
}

// Opened in a spreadsheet program, every code keeps its zeros and no text runs as a formula: all cells but the
// amounts are marked as text; the amounts and the header keep their bytes.
void SpreadsheetTest::compatibleFileKeepsCodesAsText() {
    const Table& t = table(ArchiveKind::Incassi);
    const QByteArray doc = htmlOf(t, {trickyReceipt()});
    QVERIFY(doc.contains(kTextCell + "0042</td>"));
    QVERIFY(doc.contains(kTextCell + "01234567890</td>"));
    QVERIFY(doc.contains(kTextCell + "12345678901234567890</td>"));
    QVERIFY(doc.contains(kTextCell + "=HYPERLINK(\"http://x\")</td>"));
    QVERIFY(doc.contains(kTextCell + "Rossi &amp; Figli</td>"));
    QVERIFY(doc.contains(kTextCell + "S\xEC</td></tr>")); // "Sì" is the single byte EC
    QVERIFY(doc.contains(kPlainCell + "1250,50</td>" + kPlainCell + "1.000</td>" + kPlainCell + "250,50</td>"));
    QCOMPARE(doc.count(kTextCell), 11);
    QCOMPARE(doc.count("<td style=\"text-align: left; font-weight: bold;\""), 14);
}

void SpreadsheetTest::emptyArchiveHasItsHeaderOnly() {
    test::TempFolder tmp;
    QCOMPARE(exportArchive(tmp.folder(), ArchiveKind::Pagamenti, Format::Xls, tmp.path(QStringLiteral("x.xls"))), 0);
    const QByteArray doc = tmp.read(QStringLiteral("x.xls"));
    QCOMPARE(doc.count("<tr>"), 1);
    QVERIFY(doc.contains("width=250>Fornitore</td>"));
    QVERIFY(doc.endsWith("</tr></table></body></html>"));
}

void SpreadsheetTest::compatibleFilePastASheetWarned_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<int>("sheetRows"); // 0: the programs' own
    QTest::addColumn<QString>("warning");
    const QString over = QStringLiteral("Attenzione: il file .xls contiene %1 righe; i programmi di fogli di calcolo "
                                        "ne mostrano al massimo %2. Per averle tutte, esportare l'archivio come "
                                        "cartella di lavoro .xlsx.");
    QTest::newRow("xls, a sheet full") << int(Format::Xls) << qint64(2) << 3 << QString();
    QTest::newRow("xls, a row over") << int(Format::Xls) << qint64(3) << 3 << over.arg("3", "2");
    QTest::newRow("xlsx, a row over") << int(Format::Xlsx) << qint64(3) << 3 << QString();
    QTest::newRow("xls, the programs' sheet full") << int(Format::Xls) << qint64(1'048'575) << 0 << QString();
    QTest::newRow("xls, past the programs' sheet")
        << int(Format::Xls) << qint64(1'060'501) << 0 << over.arg("1.060.501", "1.048.575");
}

// A compatible file is one sheet to the spreadsheet programs, which leave out the rows past it: the warning says
// how many rows the file has, how many show and that the workbook keeps them.
void SpreadsheetTest::compatibleFilePastASheetWarned() {
    QFETCH(int, format);
    QFETCH(qint64, rows);
    QFETCH(int, sheetRows);
    QFETCH(QString, warning);
    const std::optional<QString> said = sheetRows ? hiddenRowsWarning(Format(format), rows, quint32(sheetRows))
                                                  : hiddenRowsWarning(Format(format), rows);
    QCOMPARE(said.value_or(QString()), warning);
}

// The workbook: one sheet named after the archive, a bold frozen header with an autofilter, the columns as
// wide as the compatible file's, codes as text, amounts and dates as numbers with their formats; what does not
// read as its type stays text.
void SpreadsheetTest::workbookTypesItsCells() {
    test::TempFolder tmp;
    Record second = trickyReceipt();
    second.setText(u"Data", QStringLiteral("31/02/2026"));
    second.setText(u"Dovuto", QStringLiteral("-35,5"));
    appendRecords(tmp.folder(), ArchiveKind::Incassi, std::vector<Record>{trickyReceipt(), second});
    const auto [path, rows] = exportArchive(tmp.folder(), ArchiveKind::Incassi, Format::Xlsx);
    QCOMPARE(rows, 2);
    QCOMPARE(path, tmp.path(QStringLiteral("Registro_Incassi.xlsx")));
    const QString book = QString::fromUtf8(test::zipEntry(path, QStringLiteral("xl/workbook.xml")).value_or(""));
    QVERIFY2(book.contains(QStringLiteral("<sheet name=\"Registro Incassi\"")), qPrintable(book));
    const QString sheet =
        QString::fromUtf8(test::zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")).value_or(""))
            .remove(QStringLiteral(" xml:space=\"preserve\""));
    QVERIFY(sheet.contains(QStringLiteral("<pane ySplit=\"1\" topLeftCell=\"A2\"")));
    QVERIFY(sheet.contains(QStringLiteral("<autoFilter ref=\"A1:N3\"/>")));
    QVERIFY(sheet.contains(QStringLiteral("<t>Documento n.</t>")));
    QVERIFY(cellXml(sheet, "A2").contains(QStringLiteral("<t>0042</t>")));
    QVERIFY(cellXml(sheet, "D2").contains(QStringLiteral("<t>01234567890</t>")));
    QVERIFY(cellXml(sheet, "F2").contains(QStringLiteral("<t>12345678901234567890</t>")));
    QVERIFY(cellXml(sheet, "M2").contains(QStringLiteral("<t>=HYPERLINK(\"http://x\")</t>")));
    QVERIFY(!sheet.contains(QStringLiteral("<f>")));
    QVERIFY(cellXml(sheet, "N2").contains(QStringLiteral("<t>Sì</t>")));
    QVERIFY(cellXml(sheet, "J2").contains(QStringLiteral("<v>1250.50</v>")));
    QVERIFY(cellXml(sheet, "J3").contains(QStringLiteral("<v>-35.5</v>")));
    QVERIFY(cellXml(sheet, "K2").contains(QStringLiteral("<t>1.000</t>"))); // not an amount as the card reads them
    QVERIFY(cellXml(sheet, "E2").contains(QStringLiteral("<v>46086</v>"))); // 05/03/2026 as a date
    QVERIFY(cellXml(sheet, "E3").contains(QStringLiteral("<t>31/02/2026</t>")));
    QVERIFY(cellXml(sheet, "H2").isEmpty() || !cellXml(sheet, "H2").contains(QStringLiteral("<t>")));
    const QString styles = QString::fromUtf8(test::zipEntry(path, QStringLiteral("xl/styles.xml")).value_or(""));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"dd/mm/yyyy\"")));
    QVERIFY(styles.contains(QStringLiteral("<b/>")));
}

void SpreadsheetTest::workbookGoesOnInFurtherSheets_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("sheetRows");
    QTest::addColumn<int>("sheets");
    QTest::newRow("empty") << 0 << 3 << 1;
    QTest::newRow("one sheet, full") << 2 << 3 << 1;
    QTest::newRow("one row over") << 3 << 3 << 2;
    QTest::newRow("three sheets") << 5 << 3 << 3;
    QTest::newRow("three rows a sheet") << 7 << 4 << 3;
}

// Rows past a sheet go on in the next, named after the first, with its own frozen header and filter; every
// part that lists sheets lists them all, and the workbook reads back as well-formed XML.
void SpreadsheetTest::workbookGoesOnInFurtherSheets() {
    QFETCH(int, rows);
    QFETCH(int, sheetRows);
    QFETCH(int, sheets);
    const QMap<QString, QByteArray> files = unzip(numberedWorkbook(rows, quint32(sheetRows)));
    QVERIFY(!files.empty());
    QStringList names, ids, sheetIds, ranges, targets, parts, entries;
    for (int i = 0; i < sheets; ++i) {
        const QString n = QString::number(i + 1);
        const int last = 1 + std::min(sheetRows - 1, rows - i * (sheetRows - 1));
        names << (i == 0 ? QStringLiteral("Registro Incassi") : QStringLiteral("Registro Incassi (%1)").arg(n));
        ids << "rId" + n;
        sheetIds << QString::number(i);
        ranges << QStringLiteral("'%1'!$A$1:$N$%2").arg(names.back()).arg(last);
        targets << "worksheets/sheet" + n + ".xml";
        parts << "/xl/worksheets/sheet" + n + ".xml";
        entries << "xl/worksheets/sheet" + n + ".xml";
    }
    const std::optional<Document> book = parsed(files.value("xl/workbook.xml"));
    QVERIFY(book);
    QCOMPARE(valuesOf(*book, "sheet", "name"), names);
    QCOMPARE(valuesOf(*book, "sheet", "r:id"), ids);
    QCOMPARE(valuesOf(*book, "definedName", "name"), QStringList(sheets, "_xlnm._FilterDatabase"));
    QCOMPARE(valuesOf(*book, "definedName", "localSheetId"), sheetIds);
    QCOMPARE(valuesOf(*book, "definedName"), ranges);
    const std::optional<Document> rels = parsed(files.value("xl/_rels/workbook.xml.rels"));
    QVERIFY(rels);
    QCOMPARE(valuesOf(*rels, "Relationship", "Id"), ids + QStringList{QStringLiteral("rId%1").arg(sheets + 1)});
    QCOMPARE(valuesOf(*rels, "Relationship", "Target"), targets + QStringList{"styles.xml"});
    const std::optional<Document> types = parsed(files.value("[Content_Types].xml"));
    QVERIFY(types);
    QCOMPARE(valuesOf(*types, "Override", "PartName").filter("/worksheets/"), parts);
    QCOMPARE(files.keys().filter(QRegularExpression("^xl/worksheets/")), entries);

    // The rows in order across the sheets, each sheet's numbered from 2 under its header.
    const Table& t = table(ArchiveKind::Incassi);
    QStringList headers;
    for (const Column& c : t.columns)
        headers << c.header;
    int next = 1;
    for (int i = 0; i < sheets; ++i) {
        const std::optional<Document> sheet = parsed(files.value(entries[i]));
        QVERIFY(sheet);
        QCOMPARE(valuesOf(*sheet, "pane", "state"), QStringList{"frozen"});
        QCOMPARE(valuesOf(*sheet, "sheetView", "tabSelected"), QStringList{i == 0 ? "1" : ""});
        const QStringList texts = valuesOf(*sheet, "t");
        QCOMPARE(texts.mid(0, headers.size()), headers);
        QStringList expected, rowNumbers{"1"};
        for (int r = 2; r < sheetRows + 1 && next <= rows; ++r, ++next) {
            expected << QStringLiteral("R%1").arg(next);
            rowNumbers << QString::number(r);
        }
        QCOMPARE(texts.mid(headers.size()), expected);
        QCOMPARE(valuesOf(*sheet, "row", "r"), rowNumbers);
        QCOMPARE(valuesOf(*sheet, "autoFilter", "ref"), QStringList{QStringLiteral("A1:N%1").arg(rowNumbers.size())});
    }
    QCOMPARE(next, rows + 1);
}

// A sheet as spreadsheet programs hold it: 1,048,576 rows with the header, so the next row opens a second sheet.
void SpreadsheetTest::workbookSheetHoldsAMillionRows() {
    const QMap<QString, QByteArray> files = unzip(numberedWorkbook(1'048'576, kSheetRows));
    QVERIFY(!files.empty());
    const std::optional<Document> book = parsed(files.value("xl/workbook.xml"));
    QVERIFY(book);
    QCOMPARE(valuesOf(*book, "definedName"),
             (QStringList{"'Registro Incassi'!$A$1:$N$1048576", "'Registro Incassi (2)'!$A$1:$N$2"}));
    const QString second = QString::fromUtf8(files.value("xl/worksheets/sheet2.xml"));
    QVERIFY2(cellXml(second, "A2").endsWith(">R1048576</t></is></c>"), qPrintable(cellXml(second, "A2")));
}

// A sheet of some megabytes is deflated a stretch at a time beside the writing, each stretch's blocks ending on a
// byte (the empty stored block of a sync flush) and joined into one stream: it inflates whole, to every row in
// order, with the size and checksum its directory gives.
void SpreadsheetTest::workbookSheetDeflatedInStretches() {
    const quint64 before = ZipWriter::stretchesBeside();
    const QByteArray zip = numberedWorkbook(80'000, kSheetRows);
    const QMap<QString, QByteArray> files = unzip(zip);
    QVERIFY(!files.empty());
    const QByteArray sheet = files.value("xl/worksheets/sheet1.xml");
    const qsizetype stretches = sheet.size() / ZipWriter::kStretchBytes;
    QVERIFY(stretches >= 3);
    // The sheet's full stretches, and the last of each entry.
    QCOMPARE(qsizetype(ZipWriter::stretchesBeside() - before), stretches + files.size());
    QVERIFY(zip.count(QByteArray("\x00\x00\xFF\xFF", 4)) >= stretches);
    qsizetype at = 0;
    for (int n = 1; n <= 80'000; n += 997) {
        at = sheet.indexOf(">R" + QByteArray::number(n) + "</t>", at);
        QVERIFY2(at >= 0, qPrintable(QString::number(n)));
    }
    QVERIFY(sheet.endsWith("</worksheet>"));
}

void SpreadsheetTest::workersRunEveryTask_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("none to be had") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

// The threads that write and deflate a workbook's stretches: every task runs, its result or its failure comes back
// through its own future, and the tasks still queued when the workers go are run before they go.
void SpreadsheetTest::workersRunEveryTask() {
    QFETCH(int, threads);
    std::atomic<int> ran{0};
    std::vector<std::future<int>> results;
    {
        Workers workers{std::size_t(threads)};
        QCOMPARE(workers.beside(), threads > 0);
        for (int i = 0; i < 200; ++i)
            results.push_back(workers.run([i, &ran] {
                ++ran;
                if (i == 57)
                    throw WriteFailed(ENOSPC);
                return i * i;
            }));
        QCOMPARE(results[3].get(), 9);
    }
    QCOMPARE(ran.load(), 200);
    for (int i = 4; i < 200; ++i) {
        if (i == 57)
            QVERIFY_THROWS_EXCEPTION(WriteFailed, results[std::size_t(i)].get());
        else
            QCOMPARE(results[std::size_t(i)].get(), i * i);
    }
}

void SpreadsheetTest::workbookTextLikeItsEscape_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("escape") << QByteArray("_x0041_") << QByteArray("_x005F_x0041_");
    QTest::newRow("within a word") << QByteArray("a_x00e9_b") << QByteArray("a_x005F_x00e9_b");
    QTest::newRow("upper-case hex") << QByteArray("_x00E9_") << QByteArray("_x005F_x00E9_");
    QTest::newRow("doubled underscores") << QByteArray("__x0041__") << QByteArray("__x005F_x0041__");
    QTest::newRow("sharing an underscore") << QByteArray("_x0041_x0042_") << QByteArray("_x005F_x0041_x005F_x0042_");
    QTest::newRow("after a control character") << QByteArray("a\x01_x0001_") << QByteArray("a_x0001__x005F_x0001_");
    QTest::newRow("three digits") << QByteArray("_x004_") << QByteArray("_x004_");
    QTest::newRow("not hex") << QByteArray("_x004G_") << QByteArray("_x004G_");
    QTest::newRow("capital X") << QByteArray("_X0041_") << QByteArray("_X0041_");
    QTest::newRow("cut at the end") << QByteArray("_x0041") << QByteArray("_x0041");
}

// A stored text that looks like the workbook's escape of a character is written with its underscore escaped,
// so that spreadsheet programs show the text itself and not the character.
void SpreadsheetTest::workbookTextLikeItsEscape() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const QString sheet =
        QString::fromUtf8(unzip(workbookOf(1, [&](qint64) { return text; })).value("xl/worksheets/sheet1.xml"));
    QVERIFY2(cellXml(sheet, "A2").endsWith(">" + written + "</t></is></c>"), qPrintable(cellXml(sheet, "A2")));
}

void SpreadsheetTest::workbookCellKeepsItsBlanks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("preserved");
    QTest::newRow("one blank between words") << QByteArray("Rossi Mario") << false;
    QTest::newRow("two blanks") << QByteArray("Rossi  Mario") << true;
    QTest::newRow("a line break") << QByteArray("prima riga\nseconda") << true;
    QTest::newRow("a tab") << QByteArray("a\tb") << true;
    QTest::newRow("a carriage return") << QByteArray("a\rb") << true;
}

// A text's blanks, which spreadsheet programs may fold or trim, are marked to be kept where it has any that
// could be lost; the others are written without the mark, the most of a large sheet.
void SpreadsheetTest::workbookCellKeepsItsBlanks() {
    QFETCH(QByteArray, text);
    QFETCH(bool, preserved);
    const QString sheet =
        QString::fromUtf8(unzip(workbookOf(1, [&](qint64) { return text; })).value("xl/worksheets/sheet1.xml"));
    const std::optional<Document> doc = parsed(sheet.toUtf8());
    QVERIFY(doc);
    QCOMPARE(valuesOf(*doc, "t").last(), QString::fromUtf8(text).replace(u'\r', u'\n'));
    QCOMPARE(cellXml(sheet, "A2").contains(QStringLiteral("<t xml:space=\"preserve\">")), preserved);
}

void SpreadsheetTest::failedExportKeepsThePreviousFile_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("xls") << int(Format::Xls);
    QTest::newRow("xlsx") << int(Format::Xlsx);
}

// A write that fails half-way (a file-size limit, as a full disk) leaves the previous file as it was, and says
// why.
void SpreadsheetTest::failedExportKeepsThePreviousFile() {
    QFETCH(int, format);
    test::TempFolder tmp;
    // Texts that do not compress away, so that the workbook too passes the limit.
    std::vector<Record> records(2000, Record(layouts::client()));
    quint32 seed = 7;
    for (Record& r : records) {
        QString note;
        for (int i = 0; i < 200; ++i)
            note += QChar(u'a' + (seed = seed * 1103515245u + 12345u) % 26);
        r.setText(u"Note", note);
        r.setText(u"Cliente", note.left(40));
    }
    appendRecords(tmp.folder(), ArchiveKind::Clienti, records);
    const QString name = table(ArchiveKind::Clienti).fileName(Format(format));
    tmp.write(name, "versione precedente");
    QString message;
    try {
        const test::FileSizeLimit limit(20 * 1024);
        exportArchive(tmp.folder(), ArchiveKind::Clienti, Format(format));
    } catch (const OutputError& e) {
        message = e.userText();
    }
    QCOMPARE(message, QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\rFile troppo "
                                     "grande."));
    QCOMPARE(tmp.read(name), QByteArray("versione precedente"));
    QCOMPARE(QDir(tmp.dir()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
}

void SpreadsheetTest::formatRemembered() {
    test::TempFolder tmp;
    QCOMPARE(int(preferredFormat(tmp.folder())), int(Format::Xls));
    QVERIFY(rememberFormat(tmp.folder(), Format::Xlsx));
    QCOMPARE(int(preferredFormat(tmp.folder())), int(Format::Xlsx));
    tmp.write(QStringLiteral("Preferenze.ini"), "[Esportazione]\r\nFormato=ods\r\n");
    QCOMPARE(int(preferredFormat(tmp.folder())), int(Format::Xls));
}

TALLIVO_TEST_GUILESS_MAIN(SpreadsheetTest)
#include "SpreadsheetTest.moc"
