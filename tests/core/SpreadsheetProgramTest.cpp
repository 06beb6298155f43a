/*
 * Checks exported archives as LibreOffice reads them. fill writes records with values that
 * spreadsheet programs tend to alter into a temporary folder. Each archive is then exported as Xls
 * and Xlsx, and one headless soffice run per format converts those files to flat OpenDocument.
 * readFods parses the first table so that each cell's type, value and text can be compared with
 * the stored records' row texts. The test is skipped where soffice is not on the path.
 */
#include "core/archive/RecordActions.h"
#include "core/export/Export.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

using namespace tallivo;
using namespace tallivo::spreadsheet;

namespace {

// A cell as the spreadsheet program read it: its type ("string", "float", "date"), its value, its text.
struct Cell {
    // The office:value-type attribute, empty when the cell has none.
    QString type;
    // The office:date-value when present, otherwise office:value; empty for plain text cells.
    QString value;
    QString text;
};
using Sheet = std::vector<std::vector<Cell>>;

// The first sheet of a flat OpenDocument spreadsheet, the rows as the program read them.
Sheet readFods(const QByteArray& xml) {
    // Row 0 is the header row, so stored record r is compared with row r + 1.
    Sheet rows;
    QXmlStreamReader r(xml);
    int tables = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("table"))
            ++tables;
        // Only elements inside the first table are read; rows of any later table are ignored.
        if (tables != 1 || !r.isStartElement())
            continue;
        if (r.name() == QLatin1String("table-row")) {
            rows.emplace_back();
        } else if (r.name() == QLatin1String("table-cell") && !rows.empty()) {
            const QXmlStreamAttributes a = r.attributes();
            Cell cell{a.value(QLatin1String("office:value-type")).toString(),
                      a.hasAttribute(QLatin1String("office:date-value"))
                          ? a.value(QLatin1String("office:date-value")).toString()
                          : a.value(QLatin1String("office:value")).toString(),
                      {}};
            // A missing repeat attribute converts to 0 and is raised to 1.
            const int repeated = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            // The text of the cell: its paragraphs' text.
            int depth = 1;
            while (depth > 0 && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement())
                    ++depth;
                else if (r.isEndElement())
                    --depth;
                else if (r.isCharacters() && depth >= 2)
                    cell.text += r.text();
            }
            cell.text = cell.text.trimmed();
            // The repeat count is capped at 64 copies, so a very large count adds no more than
            // that.
            for (int i = 0; i < std::min(repeated, 64); ++i)
                rows.back().push_back(cell);
        }
    }
    return rows;
}

// Records that hold what spreadsheet programs are known to change: codes with leading zeros, a long card number,
// accents and signs, a text that looks like a formula, amounts with decimals, dates.
void fill(const ProgramFolder& folder) {
    Record c(layouts::client());
    // Each field set here is filled for every column comparison; c2 sets only Cliente, so its row
    // also checks that empty fields come back as empty cells.
    c.setText(u"Cliente", QStringLiteral("Bianchi & Figli <Snc> àèìòù"));
    c.setText(u"CapRes", QStringLiteral("00144"));
    c.setText(u"ComuneRes", QStringLiteral("Forlì"));
    c.setText(u"ProvRes", QStringLiteral("FC"));
    c.setText(u"PartitaIva", QStringLiteral("01234567897"));
    c.setText(u"Carta", QStringLiteral("00123456789012345678"));
    c.setText(u"TelCasa", QStringLiteral("0543 123456"));
    c.setText(u"Note", QStringLiteral("=HYPERLINK(\"http://x\")"));
    Record c2(layouts::client());
    c2.setText(u"Cliente", QStringLiteral("Rossi"));
    appendRecords(folder, ArchiveKind::Clienti, std::vector<Record>{c, c2});
    Record s(layouts::supplier());
    s.setText(u"Ditta", QStringLiteral("Ferri S.r.l."));
    s.setText(u"CapRes", QStringLiteral("01100"));
    s.setText(u"Iban", QStringLiteral("IT60X0542811101000000123456"));
    s.setText(u"Note", QStringLiteral("+39 0543 1 - 2"));
    appendRecords(folder, ArchiveKind::Fornitori, std::vector<Record>{s});
    for (ArchiveKind kind : {ArchiveKind::Incassi, ArchiveKind::Pagamenti}) {
        Record o(archiveInfo(kind).layout);
        o.setText(u"NumDoc", QStringLiteral("0042/A"));
        o.setText(u"DataDoc", QStringLiteral("04/03/2026"));
        o.setText(2, QStringLiteral("Società Àlfa"));
        o.setText(u"CodFisc", QStringLiteral("RSSMRA85T10A562S"));
        o.setText(u"Data", QStringLiteral("05/03/2026"));
        o.setText(u"Codice", QStringLiteral("007"));
        o.setText(u"Dovuto", QStringLiteral("1250,50"));
        o.setText(u"Acconto", QStringLiteral("0,00"));
        o.setText(u"Saldo", QStringLiteral("1250,50"));
        o.setText(u"Note", QStringLiteral("@SOMMA(A1)"));
        o.setText(u"DaSaldare", QStringLiteral("Sì"));
        Record plain(archiveInfo(kind).layout);
        plain.setText(2, QStringLiteral("Verdi"));
        // A negative amount with no other fields checks the minus sign, with every other column
        // empty.
        plain.setText(u"Dovuto", QStringLiteral("-12,30"));
        appendRecords(folder, kind, std::vector<Record>{o, plain});
    }
}

// Turns an Italian-style amount into a number: "1.250,50" loses its dot and becomes "1250.50",
// giving 1250.5, while "-12,30" gives -12.3.
double amountValue(const QString& text) {
    return QString(text).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

} // namespace

// A spreadsheet program as the user's reader: every archive exported in both formats, opened by LibreOffice and
// read back cell by cell against the archive.
class SpreadsheetProgramTest : public QObject {
    Q_OBJECT
private slots:
    void everyCellReadAsStored();
};

void SpreadsheetProgramTest::everyCellReadAsStored() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        TALLIVO_SKIP("LibreOffice (soffice) is not installed here: install libreoffice-calc-nogui");
    test::TempFolder tmp;
    fill(tmp.folder());
    const ArchiveKind kinds[] = {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi,
                                 ArchiveKind::Pagamenti};
    for (Format format : {Format::Xls, Format::Xlsx}) {
        QStringList files;
        for (ArchiveKind kind : kinds)
            files.append(exportArchive(tmp.folder(), kind, format).path);
        // One start of the program converts a format's files (both formats share the files' base names).
        QProcess p;
        // The -env:UserInstallation option points LibreOffice at a profile under the temporary
        // folder. Each format's output goes to its own subfolder, where the .fods files take the
        // exported files' base names.
        p.start(soffice,
                QStringList{QStringLiteral("-env:UserInstallation=file://") + tmp.dir() + QStringLiteral("/lo"),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fods"),
                            QStringLiteral("--outdir"), tmp.path(format == Format::Xls ? "xls" : "xlsx")} +
                    files);
        // The wait is up to 300000 ms, five minutes; the process's exit code is not checked, only
        // the files it leaves.
        QVERIFY(p.waitForFinished(300000));
        for (ArchiveKind kind : kinds) {
            const Table& t = table(kind);
            const QString name = QStringLiteral("%1/%2.fods").arg(format == Format::Xls ? "xls" : "xlsx", t.baseName);
            const Sheet sheet = readFods(tmp.read(name));
            const std::vector<Record> stored = test::readRecords(tmp.folder(), kind);
            // The sheet needs at least one row more than the records, for the header; this also
            // keeps sheet[r + 1] in range below.
            QVERIFY2(sheet.size() > stored.size(), qPrintable(name));
            for (std::size_t c = 0; c < t.columns.size(); ++c)
                QCOMPARE(sheet[0][c].text, t.columns[c].header);
            for (std::size_t r = 0; r < stored.size(); ++r) {
                const QStringList expected = rowTexts(t, stored[r]);
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    // A row shorter than the table counts as empty cells, so an empty expected
                    // value passes and any other fails on its type.
                    const Cell& got = c < sheet[r + 1].size() ? sheet[r + 1][c] : Cell{};
                    const QString where = QStringLiteral("%1 row %2 %3").arg(name).arg(r + 1).arg(t.columns[c].header);
                    // The expected text is trimmed because readFods trims each cell's text.
                    const QString want = expected.at(qsizetype(c)).trimmed();
                    const CellType type = t.columns[c].type;
                    // An empty field must read as an empty cell, whatever its type.
                    if (want.isEmpty()) {
                        QVERIFY2(got.text.isEmpty(), qPrintable(where + QStringLiteral(": ") + got.text));
                    } else if (format == Format::Xlsx && type == CellType::Amount) {
                        QVERIFY2(got.type == QLatin1String("float"),
                                 qPrintable(where + QStringLiteral(": ") + got.type));
                        // The amount is compared as a number, so "1250,50" must read as 1250.5.
                        QCOMPARE(got.value.toDouble(), amountValue(want));
                    } else if (format == Format::Xlsx && type == CellType::Date) {
                        QVERIFY2(got.type == QLatin1String("date"),
                                 qPrintable(where + QStringLiteral(": ") + got.type));
                        // Only the first 10 characters of the date value are parsed as an ISO
                        // date, and they must match the stored dd/MM/yyyy text; "05/03/2026" must
                        // read as 2026-03-05.
                        QCOMPARE(QDate::fromString(got.value.left(10), Qt::ISODate),
                                 QDate::fromString(want, QStringLiteral("dd/MM/yyyy")));
                    } else if (type == CellType::Amount && got.type == QLatin1String("float")) {
                        // The compatible file leaves amounts to the program's locale: a number where it reads
                        // the decimal comma, the text as stored elsewhere.
                        QCOMPARE(got.value.toDouble(), amountValue(want));
                    } else {
                        // Codes keep their zeros, a formula-like text stays text, accents stay.
                        QVERIFY2(got.type == QLatin1String("string"),
                                 qPrintable(where + QStringLiteral(": ") + got.type));
                        // Text is compared after trimming on both sides, so accents, leading zeros
                        // and text starting with "=" or "@" must come back exactly as stored.
                        QCOMPARE(got.text, want);
                    }
                }
            }
        }
    }
}

TALLIVO_TEST_GUILESS_MAIN(SpreadsheetProgramTest)
#include "SpreadsheetProgramTest.moc"
