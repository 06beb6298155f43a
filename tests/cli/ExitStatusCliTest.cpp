/*
 * Makes tallivo-cli meet failures of two kinds and checks that its exit status and standard error
 * name the kind: 1 for a refused restore of a damaged backup, 3 for a file that cannot be used.
 * For each row a helper first lays out the temporary folder: a truncated backup, a folder standing
 * where an archive or register file belongs, or nothing at all. The test then puts the folder's
 * path in place of {dir} in the row's arguments, runs the command and compares standard error
 * exactly.
 */
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDate>
#include <QDir>

using namespace tallivo;

namespace {

// Each value is a state prepared in the temporary folder before the command runs. The data rows
// carry it as an int, and the test casts it back.
enum class Layout {
    DamagedBackup,  // today's backup of the clients, cut short
    ClientsFolder,  // a folder where the clients' archive should be
    ReceiptsFolder, // a folder where the receipts' register should be
    NoFolderForPdf, // nothing in the way, but the PDF goes into a folder that does not exist
};

void lay(const test::TempFolder& tmp, Layout layout) {
    switch (layout) {
    // The damaged backup is built through the program itself: password store, an import of two
    // clients from a CSV, a backup, then a truncation of the clients' archive in that backup.
    case Layout::DamagedBackup: {
        tmp.layInitialPasswordStore();
        tmp.write(QStringLiteral("c.csv"), "Cliente\nRossi\nBianchi\n");
        const auto run = [&](const QStringList& args) {
            return test::runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args)
                .exitCode;
        };
        QCOMPARE(run({"import", "clienti", tmp.path(QStringLiteral("c.csv"))}), 0);
        QCOMPARE(run({"backup"}), 0);
        // The backup folder is named after today's date in yyyy-MM-dd form, so this name must
        // match the run just made.
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Cutting today's copy of Contatti.pro to 1000 bytes makes it differ from the live
        // archive, which is what the restore is expected to refuse.
        QVERIFY(QFile::resize(tmp.path(QStringLiteral("Backup/%1/Contatti.pro").arg(day)), 1000));
        break;
    }
    case Layout::ClientsFolder:
        QVERIFY(QDir().mkdir(tmp.path(QStringLiteral("Contatti.pro"))));
        break;
    case Layout::ReceiptsFolder:
        QVERIFY(QDir().mkdir(tmp.path(QStringLiteral("Operazioni_Incassi.pro"))));
        break;
    // No layout is needed here, because the PDF path in the row names a subfolder that is never
    // created.
    case Layout::NoFolderForPdf:
        break;
    }
}

const QString kClientsNotAFile =
    QStringLiteral("Attenzione: Contatti.pro non è un file normale: impossibile usarlo come archivio.\n");
const QString kReceiptsNotAFile =
    QStringLiteral("Attenzione: Operazioni_Incassi.pro non è un file normale: impossibile usarlo come archivio.\n");

} // namespace

// Every failure ends tallivo-cli with the status of its kind, whichever command met it and however it reached
// the command (thrown, or kept while the lines before it were printed): 1 refused, 3 a file not usable.
class ExitStatusCliTest : public QObject {
    Q_OBJECT
private slots:
    void failureKindGivesTheExitStatus_data();
    void failureKindGivesTheExitStatus();
};

void ExitStatusCliTest::failureKindGivesTheExitStatus_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("args"); // {dir} stands for the program folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // Restore takes the date as yyyy-MM-dd, while the message shows it as dd/MM/yyyy.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QTest::newRow("damaged backup restored: refused")
        << int(Layout::DamagedBackup) << QStringList{"ripristina", today} << 1
        << QStringLiteral("Attenzione: il backup del %1 è danneggiato: Contatti.pro non corrisponde.\n")
               .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The next six rows hit the same unusable file through different commands, so each command
    // path must map it to status 3.
    QTest::newRow("archive a folder, counted")
        << int(Layout::ClientsFolder) << QStringList{"count", "clienti"} << 3 << kClientsNotAFile;
    QTest::newRow("archive a folder, searched")
        << int(Layout::ClientsFolder) << QStringList{"search", "clienti"} << 3 << kClientsNotAFile;
    QTest::newRow("archive a folder, listed into a PDF")
        << int(Layout::ClientsFolder) << QStringList{"ricontatta", "clienti", "--pdf", "{dir}/r.pdf"} << 3
        << kClientsNotAFile;
    QTest::newRow("archive a folder, exported")
        << int(Layout::ClientsFolder) << QStringList{"export", "clienti"} << 3 << kClientsNotAFile;
    QTest::newRow("register a folder, statement")
        << int(Layout::ReceiptsFolder)
        << QStringList{"statement", "incassi", "--from", "01/01/2026", "--to", "31/12/2026"} << 3 << kReceiptsNotAFile;
    QTest::newRow("register a folder, year")
        << int(Layout::ReceiptsFolder) << QStringList{"andamento", "--anno", "2026"} << 3 << kReceiptsNotAFile;
    QTest::newRow("PDF into a folder that does not exist")
        << int(Layout::NoFolderForPdf) << QStringList{"ricontatta", "clienti", "--pdf", "{dir}/manca/r.pdf"} << 3
        << QStringLiteral("Attenzione: impossibile scrivere il file \"r.pdf\": la cartella non esiste.\n");
}

void ExitStatusCliTest::failureKindGivesTheExitStatus() {
    QFETCH(int, layout);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    test::TempFolder tmp;
    lay(tmp, Layout(layout));
    // The QCOMPARE and QVERIFY inside lay only return from lay. A failed layout is caught here, so
    // the command never runs on a half-made folder.
    if (QTest::currentTestFailed())
        return;
    // The folder's path is known only at run time. For example, {dir}/manca/r.pdf becomes a path
    // inside the temporary folder whose subfolder does not exist.
    args.replaceInStrings(QStringLiteral("{dir}"), tmp.dir());
    const test::ProcessResult r =
        test::runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
    QCOMPARE(r.err, err);
    QCOMPARE(r.exitCode, exitCode);
}

TALLIVO_TEST_GUILESS_MAIN(ExitStatusCliTest)
#include "ExitStatusCliTest.moc"
