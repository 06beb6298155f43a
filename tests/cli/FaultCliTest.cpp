/*
 * Drives tallivo-cli through faults in the middle of its writes and checks that none leaves an
 * archive changed or torn, or work half done. The faults are a file-size limit set with prlimit
 * standing for a full disk, a program folder without write permission, a SIGKILL while the process
 * is held at a named step, and two processes rotating the same full log. fill lays out a folder
 * with data in every archive, command turns an operation name from the data rows into arguments,
 * and leftovers lists what a fault left behind, returning an empty string when nothing is. Each
 * test fills a fresh temporary folder, runs the command, then compares.
 */
#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "core/base/Log.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDate>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

using namespace tallivo;
using test::runProcess;

namespace {

// Reads an invoice fixture from the fatture subfolder of the test data.
QByteArray fixture(const QString& name) {
    return test::readFixture(QStringLiteral("fatture/") + name);
}

// A folder with something in every archive, the initial password store, the business's identity, yesterday's
// backup and two invoices to import.
void fill(const test::TempFolder& tmp, int clients = 40) {
    tmp.layInitialPasswordStore();
    std::vector<Record> cards;
    // The default of 40 clients is what the import row's size limit is built on: 40 records of
    // 3482 bytes plus room.
    for (int i = 1; i <= clients; ++i) {
        Record r(layouts::client());
        r.setText(u"Cliente", QStringLiteral("Cliente numero %1 con un nome lungo abbastanza").arg(i));
        r.setText(u"Note", QString(200, QChar(u'a' + i % 26)));
        cards.push_back(r);
    }
    // Records are written straight through appendRecords, not through the program under test, so
    // the starting archives do not depend on it.
    appendRecords(tmp.folder(), ArchiveKind::Clienti, cards);
    std::vector<Record> receipts;
    for (int i = 1; i <= 10; ++i) {
        Record r(layouts::receipt());
        r.setText(u"Cliente", QStringLiteral("Cliente %1").arg(i));
        r.setText(u"Data", QStringLiteral("05/03/2026"));
        r.setText(u"Dovuto", QStringLiteral("%1,00").arg(i));
        receipts.push_back(r);
    }
    appendRecords(tmp.folder(), ArchiveKind::Incassi, receipts);
    // The VAT number here matches the prefix of the invoice files' names, IT01234567897.
    tmp.write(QStringLiteral("Azienda.ini"), "[Azienda]\r\nPartitaIva=01234567897\r\n");
    QDir().mkpath(tmp.path(QStringLiteral("fatture")));
    for (const char* name : {"IT01234567897_00015.xml", "IT01234567897_00016.xml"})
        tmp.write(QStringLiteral("fatture/") + QLatin1String(name), fixture(QLatin1String(name)));
    QDir().mkpath(tmp.path(QStringLiteral("Backup/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
}

// What no fault may leave: a torn record, a journal, a temporary file, a half-made backup.
QString leftovers(const test::TempFolder& tmp) {
    QStringList found;
    for (ArchiveKind kind :
         {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi, ArchiveKind::Pagamenti}) {
        const ArchiveInfo& info = archiveInfo(kind);
        // An archive is a run of fixed-size records, so a size that is not a multiple of the
        // layout size means a write stopped inside a record. For example, 40 clients of 3482 bytes
        // leave remainder 0.
        if (tmp.size(info.fileName) % info.layout.size() != 0)
            found.append(info.fileName + QStringLiteral(" torn"));
    }
    // Walks every entry, hidden ones and subfolders included, and collects only names with the
    // temporary, import or in-progress marks, so ordinary data files never count.
    QDirIterator it(tmp.dir(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.endsWith(QLatin1String(".tmp")) || name.endsWith(QLatin1String(".import")) ||
            name.startsWith(QLatin1String(".in-corso")))
            found.append(name);
    }
    return found.join(QStringLiteral(", "));
}

QStringList command(const QString& name, const test::TempFolder& tmp) {
    if (name == QLatin1String("export xls"))
        return {"export", "clienti"};
    if (name == QLatin1String("export xlsx"))
        return {"export", "--formato", "xlsx", "clienti"};
    if (name == QLatin1String("backup"))
        return {"backup"};
    if (name == QLatin1String("pdf"))
        return {"statement", "incassi",    "--from", "01/01/2026",
                "--to",      "31/12/2026", "--pdf",  tmp.path("riepilogo.pdf")};
    if (name == QLatin1String("list pdf"))
        return {"search", "clienti", "--pdf", tmp.path("elenco.pdf")};
    if (name == QLatin1String("many invoices"))
        return {"fatture", tmp.path(QStringLiteral("molte"))};
    if (name == QLatin1String("statement"))
        return {"statement", "incassi", "--from", "01/01/2026", "--to", "31/12/2026"};
    if (name == QLatin1String("invoices"))
        return {"fatture", tmp.path(QStringLiteral("fatture"))};
    // Any other name, including the import rows, reads the in.csv each test writes before running.
    return {"import", "clienti", tmp.path(QStringLiteral("in.csv"))};
}

} // namespace

class FaultCliTest : public QObject {
    Q_OBJECT
private slots:
    void diskFullDuringEachWrite_data();
    void diskFullDuringEachWrite();
    void folderNotWritable_data();
    void folderNotWritable();
    void killedDuringEachWrite_data();
    void killedDuringEachWrite();
    void logRotatedOnceByTwoProcesses();
};

void FaultCliTest::diskFullDuringEachWrite_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("message"); // a part of it
    QTest::newRow("export xls") << "export xls" << qint64(20000) << "File troppo grande.";
    QTest::newRow("export xlsx") << "export xlsx" << qint64(1500) << "File troppo grande.";
    QTest::newRow("backup") << "backup" << qint64(20000) << "file troppo grande";
    QTest::newRow("pdf") << "pdf" << qint64(3000) << "file troppo grande";
    // Each limit sits a little above what the folder already holds in the file being grown. Here
    // the register of 10 receipts of 2373 bytes plus 1000 gives 24730 bytes. For import, 40 client
    // records of 3482 bytes plus 1000 gives 140280 bytes.
    QTest::newRow("invoices") << "invoices" << qint64(2373 * 10 + 1000) << "dimensione massima consentita";
    QTest::newRow("statement") << "statement" << qint64(500) << "impossibile scrivere il file temporaneo";
    QTest::newRow("import") << "import" << qint64(3482 * 40 + 1000) << "dimensione massima consentita";
}

// A file-size limit, as a full disk: a clear Italian message, exit 3, the previous files as they were, no
// record torn, nothing left behind.
void FaultCliTest::diskFullDuringEachWrite() {
    QFETCH(QString, operation);
    QFETCH(qint64, limit);
    QFETCH(QString, message);
    // Without prlimit the size limit cannot be set, so the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        TALLIVO_SKIP("prlimit is not installed here");
    test::TempFolder tmp;
    fill(tmp);
    tmp.write(QStringLiteral("in.csv"), "Cliente\nUno\nDue\n");
    const QByteArray clients = tmp.read(QStringLiteral("Contatti.pro"));
    const QByteArray receipts = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    // prlimit sets the file-size limit for the process it starts, so any file grown past limit
    // bytes meets the limit as it would a full disk.
    const auto r = runProcess(QStringLiteral("prlimit"), QStringList{QStringLiteral("--fsize=%1").arg(limit),
                                                                     QStringLiteral(TALLIVO_CLI), "--dir", tmp.dir()} +
                                                             command(operation, tmp));
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The archives read before the run must match byte for byte after it.
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), clients);
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), receipts);
    QCOMPARE(leftovers(tmp), QString());
}

void FaultCliTest::folderNotWritable_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("export xls") << "export xls" << 3 << "Mancano i privilegi di scrittura nella cartella.";
    QTest::newRow("export xlsx") << "export xlsx" << 3 << "Mancano i privilegi di scrittura nella cartella.";
    QTest::newRow("backup") << "backup" << 3 << "mancano i privilegi di scrittura nella cartella";
    QTest::newRow("pdf") << "pdf" << 3 << "mancano i privilegi di scrittura nella cartella";
    QTest::newRow("invoices") << "invoices" << 3 << "privilegi di scrittura";
    QTest::newRow("import") << "import" << 3 << "privilegi di scrittura";
}

// The program folder cannot be written (the archives can): every write says so and changes nothing.
void FaultCliTest::folderNotWritable() {
    QFETCH(QString, operation);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (!test::canRunUnprivileged())
        TALLIVO_SKIP("cannot run a process as an unprivileged user here");
    test::TempFolder tmp;
    fill(tmp);
    // With Backup removed, the backup has to create its folder inside the folder that cannot be
    // written.
    QVERIFY(QDir(tmp.path(QStringLiteral("Backup"))).removeRecursively());
    tmp.write(QStringLiteral("in.csv"), "Cliente\nUno\nDue\n");
    test::openToEveryone(tmp.dir());
    // The folder keeps its read and search bits for everyone but loses every write bit.
    QFile::setPermissions(tmp.dir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const QByteArray clients = tmp.read(QStringLiteral("Contatti.pro"));
    QStringList args = QStringList{"--dir", tmp.dir()} + command(operation, tmp);
    if (operation == QLatin1String("pdf"))
        args.last() = tmp.path(QStringLiteral("riepilogo.pdf"));
    const auto r = runProcess(QStringLiteral(TALLIVO_CLI), args, true);
    // Permissions are put back before any check, because a failing QCOMPARE returns at once and
    // the temporary folder must still be removable.
    QFile::setPermissions(tmp.dir(), QFileDevice::Permissions(0x7777));
    QCOMPARE(r.exitCode, exitCode);
    // The message may come on either stream, so both are searched and both are shown on failure.
    QVERIFY2(r.err.contains(message) || r.out.contains(message), qPrintable(r.err + r.out));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), clients);
    // The receipts register must still hold exactly its 10 records of 2373 bytes.
    QCOMPARE(tmp.size(QStringLiteral("Operazioni_Incassi.pro")), 10 * 2373);
    QCOMPARE(leftovers(tmp), QString());
}

void FaultCliTest::killedDuringEachWrite_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("step"); // where the process is held for the kill
    QTest::newRow("export xls") << "export xls"
                                << "output";
    QTest::newRow("export xlsx") << "export xlsx"
                                 << "output";
    QTest::newRow("backup") << "backup"
                            << "backup";
    QTest::newRow("list pdf") << "list pdf"
                              << "output";
    QTest::newRow("many invoices") << "many invoices"
                                   << "append:300";
    QTest::newRow("import") << "import"
                            << "append:2";
}

// A kill -9 in the middle of a write, held where it leaves its temporary work behind; the next write of the
// same kind clears it and does its own, whole.
void FaultCliTest::killedDuringEachWrite() {
    QFETCH(QString, operation);
    QFETCH(QString, step);
    test::TempFolder tmp;
    fill(tmp);
    tmp.write(QStringLiteral("in.csv"), "Cliente\nUno\nDue\nTre\n");
    // One sale under many numbers: a batch that is still appending when it is held.
    QDir().mkpath(tmp.path(QStringLiteral("molte")));
    const QByteArray sale = fixture(QStringLiteral("IT01234567897_00015.xml"));
    // Each copy of one sale gets its own file name and number. For i = 7 the file is
    // IT01234567897_00007.xml and the number is FV-2026/1007, so all 600 files differ.
    for (int i = 1; i <= 600; ++i)
        tmp.write(QStringLiteral("molte/IT01234567897_%1.xml").arg(i, 5, 10, QLatin1Char('0')),
                  QByteArray(sale).replace("<Numero>FV-2026/015</Numero>",
                                           "<Numero>FV-2026/" + QByteArray::number(1000 + i) + "</Numero>"));
    const QByteArray clients = tmp.read(QStringLiteral("Contatti.pro"));
    const qint64 receiptsBefore = tmp.size(QStringLiteral("Operazioni_Incassi.pro"));
    const QStringList args = QStringList{"--dir", tmp.dir()} + command(operation, tmp);
    QProcess child;
    QVERIFY(test::startHeld(child, QStringLiteral(TALLIVO_CLI), args, step));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(60000));
    // If the kill left nothing behind, the second run would prove nothing about clearing it.
    QVERIFY2(!leftovers(tmp).isEmpty(), "the kill left nothing to clear");
    // The same arguments run again, this time without a hold, and must succeed.
    const auto again = runProcess(QStringLiteral(TALLIVO_CLI), args);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(leftovers(tmp), QString());
    // What the kill cut short was undone: the second run stored each row and invoice once.
    if (operation == QLatin1String("many invoices"))
        QCOMPARE(tmp.size(QStringLiteral("Operazioni_Incassi.pro")), receiptsBefore + 600 * 2373);
    if (operation == QLatin1String("import")) {
        QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")).left(clients.size()), clients);
        // The old client records must stay unchanged at the front, followed by exactly the three
        // rows of in.csv, 3 × 3482 bytes.
        QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), clients.size() + 3 * 3482);
    }
}

// Two processes that find the log full at once rotate it once: one about to rotate while the other rotates and writes
// never renames the log the other just began over the full one, and no line of either is lost.
void FaultCliTest::logRotatedOnceByTwoProcesses() {
    test::TempFolder tmp;
    // Every reading past a link at the batch journal's name says so in the log, in a line that ends "normale".
    QVERIFY(QFile::link(QStringLiteral("/nowhere"), tmp.path(QStringLiteral(".importazione-in-corso"))));
    QVERIFY(QDir().mkpath(tmp.path(QStringLiteral("Log"))));
    // PRIMO marks the start of the full log so its rotated copy can be recognised. With it and the
    // two newlines the file is kMaxLogBytes − 193 bytes.
    const QByteArray full = "PRIMO\n" + QByteArray(int(diagnostics::kMaxLogBytes) - 200, 'x') + '\n';
    tmp.write(QStringLiteral("Log/tallivo.log"), full);
    const QStringList count = {"--dir", tmp.dir(), "count", "clienti"};
    QProcess first, second;
    // The first process stops at the log-rotate step until SIGUSR1 below releases it.
    QVERIFY(test::startHeld(first, QStringLiteral(TALLIVO_CLI), count, QStringLiteral("log-rotate")));
    second.start(QStringLiteral(TALLIVO_CLI), count);
    // The second waits for the first's rotation, or (as it did) rotates at once and ends.
    second.waitForFinished(1500);
    ::kill(pid_t(first.processId()), SIGUSR1);
    QVERIFY(first.waitForFinished(30000) && first.exitCode() == 0);
    // The second may already have ended. Otherwise it gets the same 30 s as the first.
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    const QByteArray before = tmp.read(QStringLiteral("Log/tallivo.log.1"));
    // If one process renamed the other's fresh log over the full one, tallivo.log.1 would no
    // longer begin with the full log.
    QVERIFY2(before.startsWith(full), "the full log was renamed over");
    const QByteArray after = tmp.read(QStringLiteral("Log/tallivo.log"));
    // Exactly two "normale" lines, one per process, across the rotated and the current log show
    // that no line was lost. On failure, the tail of the rotated log and the current one are
    // printed.
    QVERIFY2((before + after).count("normale\n") == 2, (before.right(400) + "\n----\n" + after).constData());
}

TALLIVO_TEST_GUILESS_MAIN(FaultCliTest)
#include "FaultCliTest.moc"
