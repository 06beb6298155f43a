#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/Record.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <csignal>
#include <cstring>

using namespace tallivo;
using test::runProcess;

namespace {

QByteArray fixture(const QString& name) {
    return test::readFixture(QStringLiteral("fatture/") + name);
}

test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{"--dir", tmp.dir()} + args);
}

// A folder of `n` sales, one invoice each, and the business's identity.
void sales(const test::TempFolder& tmp, int n) {
    tmp.write(QStringLiteral("Azienda.ini"), "[Azienda]\r\nPartitaIva=01234567897\r\n");
    QDir().mkpath(tmp.path(QStringLiteral("molte")));
    const QByteArray sale = fixture(QStringLiteral("IT01234567897_00015.xml"));
    for (int i = 1; i <= n; ++i)
        tmp.write(QStringLiteral("molte/IT01234567897_%1.xml").arg(i, 5, 10, QLatin1Char('0')),
                  QByteArray(sale).replace("<Numero>FV-2026/015</Numero>",
                                           "<Numero>FV-2026/" + QByteArray::number(1000 + i) + "</Numero>"));
}

// The originals among the attachments, and the originals the register's entries name: always the same.
QStringList attached(const test::TempFolder& tmp) {
    return QDir(tmp.path(QStringLiteral("Documenti_Allegati")))
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList named(const test::TempFolder& tmp) {
    QStringList names;
    const QByteArray bytes = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    Record r(layouts::receipt());
    for (qsizetype at = 0; at + 2373 <= bytes.size(); at += 2373) {
        r.bytes() = bytes.mid(at, 2373);
        names.append(r.text(u"File01"));
    }
    names.sort();
    return names;
}

// The invoices the VAT index holds a line of.
qsizetype indexed(const test::TempFolder& tmp) {
    QSet<QByteArray> files;
    const QByteArray index =
        QFile::exists(tmp.path(QStringLiteral("IVA.csv"))) ? tmp.read(QStringLiteral("IVA.csv")) : QByteArray();
    for (const QByteArray& line : index.split('\n'))
        if (line.startsWith("V,"))
            files.insert(line.split(',').value(1));
    return files.size();
}

} // namespace

class InvoiceBatchCliTest : public QObject {
    Q_OBJECT
private slots:
    void stoppedBatchLeavesNothingOfItsOwn_data();
    void stoppedBatchLeavesNothingOfItsOwn();
    void folderWithoutInvoices();
    void fullDiskStopsTheImport();
};

void InvoiceBatchCliTest::stoppedBatchLeavesNothingOfItsOwn_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("registered"); // after the next access
    for (int signal : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
        QTest::addRow("half-way, %s", strsignal(signal)) << "invoice:150" << signal << 0;
        QTest::addRow("its VAT lines appended, %s", strsignal(signal)) << "batch-register" << signal << 0;
        QTest::addRow("past its commit point, %s", strsignal(signal)) << "batch-committed" << signal << 300;
    }
}

// A batch killed or interrupted anywhere leaves the attachments holding exactly the originals the register's
// entries name, and the VAT index a line of each entry's invoice: a signal takes its originals away at once, a kill
// leaves them to the next access, and a batch past its commit point, killed or interrupted, is finished by it.
void InvoiceBatchCliTest::stoppedBatchLeavesNothingOfItsOwn() {
    QFETCH(QString, step);
    QFETCH(int, signal);
    QFETCH(int, registered);
    test::TempFolder tmp;
    sales(tmp, 300);
    QProcess child;
    QVERIFY(
        test::startHeld(child, QStringLiteral(TALLIVO_CLI), {"--dir", tmp.dir(), "fatture", tmp.path("molte")}, step));
    QVERIFY(!attached(tmp).isEmpty());
    ::kill(pid_t(child.processId()), signal);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    if (signal != SIGKILL && registered == 0) {
        QCOMPARE(attached(tmp), QStringList());
        QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral(".importazione-in-corso"))));
    }
    QCOMPARE(cli(tmp, {"count", "incassi"}).out, QStringLiteral("%1\n").arg(registered));
    QCOMPARE(attached(tmp), named(tmp));
    QCOMPARE(attached(tmp).size(), registered);
    QCOMPARE(indexed(tmp), registered);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral(".importazione-in-corso"))));
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Operazioni_Incassi.pro.import"))));
    // Run again, every invoice is registered once, each with its original.
    const auto again = cli(tmp, {"fatture", tmp.path("molte")});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(cli(tmp, {"count", "incassi"}).out, QStringLiteral("300\n"));
    QCOMPARE(attached(tmp), named(tmp));
    QCOMPARE(indexed(tmp), 300);
    QCOMPARE(cli(tmp, {"count", "clienti"}).out, QStringLiteral("1\n"));
}

// A folder with no invoice in it says so, rather than nothing.
void InvoiceBatchCliTest::folderWithoutInvoices() {
    test::TempFolder tmp;
    sales(tmp, 1);
    QDir().mkpath(tmp.path(QStringLiteral("vuota")));
    tmp.write(QStringLiteral("vuota/note.txt"), "niente");
    const auto r = cli(tmp, {"fatture", tmp.path("vuota"), tmp.path("molte")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err,
             QStringLiteral("nessuna fattura elettronica (.xml, .p7m) in %1\n").arg(tmp.path(QStringLiteral("vuota"))));
    QCOMPARE(r.out.count(QStringLiteral("\tregistrata\t")), 1);
}

// A disk that fills while the originals are copied (here a file-size limit below an original's size) is no fault of an
// invoice: the import stops with the disk's words and exit 3, as when an archive cannot be written, and leaves nothing
// of the batch it was in.
void InvoiceBatchCliTest::fullDiskStopsTheImport() {
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        TALLIVO_SKIP("prlimit is not installed here");
    test::TempFolder tmp;
    sales(tmp, 3);
    const auto r =
        runProcess(QStringLiteral("prlimit"), {QStringLiteral("--fsize=2000"), QStringLiteral(TALLIVO_CLI), "--dir",
                                               tmp.dir(), "fatture", tmp.path(QStringLiteral("molte"))});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, ArchiveError::textFor(ArchiveError::Cause::TooLarge) + QLatin1Char('\n'));
    QCOMPARE(attached(tmp), QStringList());
    QCOMPARE(tmp.size(QStringLiteral("Operazioni_Incassi.pro")), 0);
}

TALLIVO_TEST_GUILESS_MAIN(InvoiceBatchCliTest)
#include "InvoiceBatchCliTest.moc"
