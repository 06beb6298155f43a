/*
 * Runs the command-line import of a large CSV into an archive that already holds five receipts,
 * and stops the child process with a real signal while it is held part-way through appending. It
 * then checks that the archive is back to its first bytes and that the side file named after it
 * with ".import" is gone. With a catchable signal this happens at once; after SIGKILL it happens
 * at the next command, which must also count only the original five. A retry of the same import
 * must then store every row exactly once.
 */
#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QProcess>

#include <csignal>

using namespace tallivo;
using test::runProcess;

namespace {

// Rows in the CSV: more than the 1000 records the child has appended when it is held, so the
// signal lands with rows still to go.
constexpr int kRows = 3000;
// Bytes per stored record. The size checks multiply record counts by it: held after 1000 rows, the
// archive is 5 × 2373 + 1000 × 2373 = 2,384,865 bytes.
constexpr qint64 kRecord = 2373;

// Concatenates n receipt records, each with its own client text, into the bytes the archive starts
// with and must end with again.
QByteArray receipts(int n) {
    QByteArray bytes;
    Record r(layouts::receipt());
    for (int i = 1; i <= n; ++i) {
        r.setText(u"Cliente", QStringLiteral("Già presente %1").arg(i));
        bytes += r.bytes();
    }
    return bytes;
}

// A header and then kRows rows, each with its own client name and its own code P-i, so no row
// repeats another and the retry's count can reach kRows + 5.
void writeLargeCsv(const test::TempFolder& tmp) {
    QFile f(tmp.path(QStringLiteral("in.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Cliente,CodFisc,Data,Codice,Servizi,Dovuto\n");
    for (int i = 0; i < kRows; ++i)
        f.write(QStringLiteral("Rossi %1,RSSMRA85T10A562S,05/03/2024,P-%1,Visita,10\n").arg(i).toUtf8());
}

} // namespace

class InterruptCliTest : public QObject {
    Q_OBJECT
private slots:
    void interruptedImportLeavesArchiveAsItWas_data();
    void interruptedImportLeavesArchiveAsItWas();
};

// Each row kills the child with one signal. SIGINT, SIGTERM and SIGHUP leave the undoing to the
// child; SIGKILL leaves it to the next command.
void InterruptCliTest::interruptedImportLeavesArchiveAsItWas_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGKILL, then count") << int(SIGKILL);
}

// A real import in a child process, stopped by a real signal while it appends.
void InterruptCliTest::interruptedImportLeavesArchiveAsItWas() {
    QFETCH(int, signal);
    test::TempFolder tmp;
    const QString archive = tmp.path(QStringLiteral("Operazioni_Incassi.pro"));
    const QString journal = archive + QStringLiteral(".import");
    const QByteArray before = receipts(5);
    tmp.write(QStringLiteral("Operazioni_Incassi.pro"), before);
    writeLargeCsv(tmp);
    const QStringList import = {QStringLiteral("--dir"), tmp.dir(), QStringLiteral("import"), QStringLiteral("incassi"),
                                tmp.path(QStringLiteral("in.csv"))};

    // Held in the middle of its append: the signal lands there on any machine.
    QProcess child;
    QVERIFY(test::startHeld(child, QStringLiteral(TALLIVO_CLI), import, QStringLiteral("append:1000")));
    // The journal already exists while the append is under way, and it is still there when the
    // signal arrives.
    QVERIFY(QFileInfo::exists(journal));
    QCOMPARE(QFileInfo(archive).size(), before.size() + 1000 * kRecord);
    QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
    QVERIFY(child.waitForFinished(60000));
    // Every signal ends the child abnormally, not through an ordinary exit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    if (signal == SIGKILL) {
        // Nobody was left to undo it: the next access does, before it counts.
        QVERIFY(QFileInfo::exists(journal));
        const auto count =
            runProcess(QStringLiteral(TALLIVO_CLI),
                       {QStringLiteral("--dir"), tmp.dir(), QStringLiteral("count"), QStringLiteral("incassi")});
        QCOMPARE(count.out, QStringLiteral("5\n"));
    }
    // Whatever the signal, the archive ends byte for byte as it began, and the journal no longer
    // exists.
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), before);
    QVERIFY(!QFileInfo::exists(journal));

    // A retry stores each row once.
    const auto retry = runProcess(QStringLiteral(TALLIVO_CLI), import);
    QCOMPARE(retry.exitCode, 0);
    // The second field is kRows + 5 = 3005, the records now held. It matches the size check of
    // 3005 × 2373 = 7,130,865 bytes, so no row of the interrupted run survives twice.
    QCOMPARE(retry.out, QStringLiteral("6 %1\n").arg(kRows + 5));
    QCOMPARE(tmp.size(QStringLiteral("Operazioni_Incassi.pro")), (kRows + 5) * kRecord);
    QVERIFY(!QFileInfo::exists(journal));
}

TALLIVO_TEST_GUILESS_MAIN(InterruptCliTest)
#include "InterruptCliTest.moc"
