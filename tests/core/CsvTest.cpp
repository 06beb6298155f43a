#include "core/base/Csv.h"
#include "core/archive/RecordActions.h"
#include "core/rules/CsvImport.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QBuffer>

using namespace tallivo;

namespace {

constexpr qsizetype kChunk = 64 * 1024; // what the reader reads at once

struct ReadRow {
    int line;
    QStringList cells;
};

QList<ReadRow> readAll(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    QList<ReadRow> rows;
    CsvRow row;
    while (reader.next(row))
        rows.append({row.line, row.cells});
    return rows;
}

// Rows of two short cells, then one whose Note puts `pair` (its first byte) on the last byte of the first
// chunk: the reader reads a chunk at a time and must not lose what straddles two.
constexpr int kFillerRows = (kChunk - 200) / 16;

QByteArray straddling(const QByteArray& before, const QByteArray& pair, const QByteArray& after) {
    QByteArray bytes = "Cliente,Note\n";
    for (int i = 0; i < kFillerRows; ++i)
        bytes += "Riempitivo,nota\n"; // 16 bytes
    bytes += "Rossi," + before;
    bytes += QByteArray(kChunk - 1 - bytes.size(), 'x');
    return bytes + pair + after;
}

} // namespace

class CsvTest : public QObject {
    Q_OBJECT
private slots:
    void acrossTheReadChunk_data();
    void acrossTheReadChunk();
    void fileChangedBetweenPasses();
};

void CsvTest::acrossTheReadChunk_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("nextLine");
    const int xs = kChunk - 1 - 13 - 16 * kFillerRows - 6; // the x's of the straddling row
    const int row = kFillerRows + 2;                       // its line
    QTest::newRow("doubled quote") << straddling("\"", "\"\"", "fine\"\nBianchi,z\n") << QString(xs - 1, 'x') + "\"fine"
                                   << row + 1;
    QTest::newRow("CR LF") << straddling(QByteArray(), "\r\n", "Bianchi,z\n") << QString(xs, 'x') << row + 1;
    QTest::newRow("two-byte character") << straddling(QByteArray(), "\xc3\xa8", "\nBianchi,z\n")
                                        << QString(xs, 'x') + QStringLiteral("è") << row + 1;
    QTest::newRow("line break inside quotes")
        << straddling("\"", "\r\n", "fine\"\nBianchi,z\n") << QString(xs - 1, 'x') + "\r\nfine" << row + 2;
}

void CsvTest::acrossTheReadChunk() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, note);
    QFETCH(int, nextLine);
    const QList<ReadRow> rows = readAll(bytes);
    QCOMPARE(rows.size(), kFillerRows + 3);
    QCOMPARE(rows[kFillerRows + 1].cells, (QStringList{"Rossi", note}));
    QCOMPARE(rows[kFillerRows + 2].cells, (QStringList{"Bianchi", "z"}));
    QCOMPARE(rows[kFillerRows + 2].line, nextLine);
}

// The file is checked whole, then read again to append: a row that no longer passes undoes the append.
void CsvTest::fileChangedBetweenPasses() {
    test::TempFolder tmp;
    Record r(layouts::client());
    r.setText(u"Cliente", QStringLiteral("Già presente"));
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>{r});
    const QByteArray before = tmp.read(QStringLiteral("Contatti.pro"));
    tmp.write(QStringLiteral("in.csv"), "Cliente,Note\nRossi,a\nBianchi,b\n");
    const ImportResult result = importCsv(tmp.folder(), ArchiveKind::Clienti, tmp.path(QStringLiteral("in.csv")),
                                          [&] { tmp.write(QStringLiteral("in.csv"), "Cliente,Note\nRossi,a\n,b\n"); });
    QCOMPARE(int(result.status), int(ImportResult::Status::Rejected));
    QCOMPARE(result.message,
             QStringLiteral("Riga 3, campo Cliente: Attenzione: per salvare la scheda è necessario indicare il nome "
                            "del cliente."));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), before);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Contatti.pro.import"))));
}

TALLIVO_TEST_GUILESS_MAIN(CsvTest)
#include "CsvTest.moc"
