#include "core/export/Spreadsheet.h"
#include "core/archive/Import.h"
#include "core/archive/RecordActions.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace tallivo;
using namespace tallivo::spreadsheet;

namespace {

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(TALLIVO_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray document(const Table& t, const std::vector<QStringList>& rows) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Writer w(buffer, t);
    w.begin();
    for (const QStringList& r : rows)
        w.row(r);
    w.end();
    return buffer.data();
}

} // namespace

class SpreadsheetTest : public QObject {
    Q_OBJECT
private slots:
    void threeClientsAsTheFixture();
    void columnsOfEveryArchive_data();
    void columnsOfEveryArchive();
    void cellsJoinedEscapedAndEncoded();
    void emptyArchiveHasItsHeaderOnly();
    void failedExportKeepsThePreviousFile();
};

// Three clients imported, exported: the document byte for byte (one line, Windows-1252, the header of 25 bold
// cells, "Roma RM", a missing province trimmed away, "&", "<" and ">" escaped).
void SpreadsheetTest::threeClientsAsTheFixture() {
    test::TempFolder tmp;
    const ImportResult imported =
        importCsv(tmp.folder(), ArchiveKind::Clienti, QStringLiteral(TALLIVO_FIXTURES "/clienti3.csv"));
    QCOMPARE(imported.last, 3);
    exportArchive(tmp.folder(), ArchiveKind::Clienti, tmp.path(QStringLiteral("Clienti.xls")));
    const QByteArray written = tmp.read(QStringLiteral("Clienti.xls"));
    QCOMPARE(written, fixture(QStringLiteral("Clienti3.xls")));
    QVERIFY(!written.contains('\n'));
    QCOMPARE(written.count("font-weight: bold;"), 25);
    QCOMPARE(written.count("<tr>"), 4);
}

void SpreadsheetTest::columnsOfEveryArchive_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("file");
    QTest::newRow("clients") << int(ArchiveKind::Clienti) << 25 << "Archivio Clienti"
                             << "Clienti.xls";
    QTest::newRow("suppliers") << int(ArchiveKind::Fornitori) << 22 << "Riepilogo Fornitori"
                               << "Fornitori.xls";
    QTest::newRow("receipts") << int(ArchiveKind::Incassi) << 14 << "Registro Incassi"
                              << "Registro_Incassi.xls";
    QTest::newRow("payments") << int(ArchiveKind::Pagamenti) << 14 << "Registro Pagamenti"
                              << "Registro_Pagamenti.xls";
}

void SpreadsheetTest::columnsOfEveryArchive() {
    QFETCH(int, kind);
    QFETCH(int, columns);
    QFETCH(QString, sheet);
    QFETCH(QString, file);
    const Table& t = table(ArchiveKind(kind));
    QCOMPARE(int(t.columns.size()), columns);
    QCOMPARE(t.sheetName, sheet);
    QCOMPARE(t.fileName, file);
    // Every field a column names is a field of the record.
    for (const Column& c : t.columns)
        for (const QString& f : c.fields)
            QVERIFY2(archiveInfo(ArchiveKind(kind)).layout.indexOf(f) >= 0, qPrintable(f));
}

void SpreadsheetTest::cellsJoinedEscapedAndEncoded() {
    Record r(layouts::receipt());
    r.setText(u"DaSaldare", QStringLiteral("Sì"));
    r.setText(u"Note", QStringLiteral("&egrave; <b>"));
    const Table& t = table(ArchiveKind::Incassi);
    QCOMPARE(cellText(r, t.columns.back()), QStringLiteral("Sì"));
    QStringList cells;
    for (const Column& c : t.columns)
        cells.append(cellText(r, c));
    const QByteArray doc = document(t, {cells});
    // "Sì" is the single byte EC; markup typed in a field stays text.
    QVERIFY(doc.contains("<td style=\"text-align: left;\">S\xEC</td></tr>"));
    QVERIFY(doc.contains("&amp;egrave; &lt;b&gt;"));
    Record c(layouts::client());
    c.setText(u"ComuneRes", QStringLiteral("Cesena"));
    QCOMPARE(cellText(c, table(ArchiveKind::Clienti).columns[5]), QStringLiteral("Cesena "));
}

void SpreadsheetTest::emptyArchiveHasItsHeaderOnly() {
    test::TempFolder tmp;
    exportArchive(tmp.folder(), ArchiveKind::Pagamenti, tmp.path(QStringLiteral("x.xls")));
    const QByteArray doc = tmp.read(QStringLiteral("x.xls"));
    QCOMPARE(doc.count("<tr>"), 1);
    QVERIFY(doc.contains("width=250>Fornitore</td>"));
    QVERIFY(doc.endsWith("</tr></table></body></html>"));
}

// A write that fails half-way (a file-size limit, as a full disk) leaves the previous file as it was.
void SpreadsheetTest::failedExportKeepsThePreviousFile() {
    test::TempFolder tmp;
    Record r(layouts::client());
    r.setText(u"Note", QString(240, QLatin1Char('n')));
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>(200, r));
    tmp.write(QStringLiteral("Clienti.xls"), "versione precedente");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 100 * 1024;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    bool failed = false;
    try {
        exportArchive(tmp.folder(), ArchiveKind::Clienti, tmp.path(QStringLiteral("Clienti.xls")));
    } catch (const std::runtime_error&) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(failed);
    QCOMPARE(tmp.read(QStringLiteral("Clienti.xls")), QByteArray("versione precedente"));
}

QTEST_GUILESS_MAIN(SpreadsheetTest)
#include "SpreadsheetTest.moc"
