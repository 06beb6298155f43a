#include "core/archive/ArchiveError.h"
#include "core/archive/Record.h"
#include "core/shell/Installation.h"
#include "support/IssueFixture.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QProcess>

#include <sys/stat.h>

using namespace tallivo;
using test::runProcess;

namespace {

test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args, bool unprivileged = false) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args,
                      unprivileged);
}

QByteArray records(const RecordLayout& layout, int n) {
    QByteArray bytes;
    Record r(layout);
    for (int i = 1; i <= n; ++i) {
        r.setText(0, QStringLiteral("Scheda %1").arg(i));
        bytes += r.bytes();
    }
    return bytes;
}

QByteArray fixture(const QString& name) {
    return test::readFixture(QStringLiteral("fatture/") + name);
}

} // namespace

// Files of the program folder that someone sharing it planted or locked: links and FIFOs at an archive's name,
// a folder that may only be read, and the log that says what happened behind each short message.
class PlantedFilesCliTest : public QObject {
    Q_OBJECT
private slots:
    void linkAtArchiveNeverFollowed_data();
    void linkAtArchiveNeverFollowed();
    void fifoAtArchiveRefused();
    void linkAtSettingsNeverFollowed();
    void linkAtAttachmentsNeverFollowed();
    void strayThingAtAJournalName_data();
    void strayThingAtAJournalName();
    void plantedJournalRemovesNothingElsewhere_data();
    void plantedJournalRemovesNothingElsewhere();
    void readOnlyFolderIsRead();
    void diagnosticsInLogAndOnRequest();
    void noHomeNoFolder();
};

void PlantedFilesCliTest::linkAtArchiveNeverFollowed_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QStringList>("command");
    QTest::newRow("import into Fornitori.pro") << "Fornitori.pro" << QStringList{"import", "fornitori", "f.csv"};
    QTest::newRow("import into Operazioni_Pagamenti.pro")
        << "Operazioni_Pagamenti.pro" << QStringList{"import", "pagamenti", "p.csv"};
    QTest::newRow("e-invoices into Operazioni_Incassi.pro")
        << "Operazioni_Incassi.pro" << QStringList{"fatture", "IT01234567897_00015.xml"};
    QTest::newRow("count of Contatti.pro") << "Contatti.pro" << QStringList{"count", "clienti"};
}

// A link at an archive's name is refused by what reads and by what writes, and its target is never touched.
void PlantedFilesCliTest::linkAtArchiveNeverFollowed() {
    QFETCH(QString, archive);
    QFETCH(QStringList, command);
    test::TempFolder tmp, elsewhere;
    tmp.write(QStringLiteral("Azienda.ini"), "[Azienda]\r\nPartitaIva=01234567897\r\n");
    tmp.write(QStringLiteral("f.csv"), "Ditta\nRossi\n");
    tmp.write(QStringLiteral("p.csv"),
              "Fornitore,CodFisc,Data,Codice,Servizi,Dovuto\nRossi,RSSMRA85T10A562S,05/03/2026,P1,Visita,10\n");
    tmp.write(QStringLiteral("IT01234567897_00015.xml"), fixture(QStringLiteral("IT01234567897_00015.xml")));
    const QByteArray target = "il file di un altro, da non toccare";
    elsewhere.write(QStringLiteral("bersaglio"), target);
    QVERIFY(QFile::link(elsewhere.path(QStringLiteral("bersaglio")), tmp.path(archive)));
    for (QString& arg : command)
        if (arg.contains(QLatin1Char('.')))
            arg = tmp.path(arg);
    const auto r = cli(tmp, command);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(notRegularText(archive)), qPrintable(r.err + r.out));
    QCOMPARE(elsewhere.read(QStringLiteral("bersaglio")), target);
    QVERIFY(QFileInfo(tmp.path(archive)).isSymLink());
}

// A FIFO at an archive's name would hang whoever opened it to read: refused at once.
void PlantedFilesCliTest::fifoAtArchiveRefused() {
    test::TempFolder tmp;
    QCOMPARE(::mkfifo(QFile::encodeName(tmp.path(QStringLiteral("Contatti.pro"))).constData(), 0644), 0);
    for (const QStringList& command : {QStringList{"count", "clienti"}, QStringList{"search", "clienti"}}) {
        const auto r = cli(tmp, command);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.err, notRegularText(QStringLiteral("Contatti.pro")) + QLatin1Char('\n'));
    }
}

// The password store and the business's data are the folder's own files too: a link there is refused.
void PlantedFilesCliTest::linkAtSettingsNeverFollowed() {
    test::TempFolder tmp, elsewhere;
    elsewhere.write(QStringLiteral("passwd"), "[Accesso]\r\nValore=00\r\n");
    elsewhere.write(QStringLiteral("azienda"), "[Azienda]\r\nPartitaIva=01234567897\r\n");
    QVERIFY(QFile::link(elsewhere.path(QStringLiteral("passwd")), tmp.path(QStringLiteral("unins000.dll"))));
    QVERIFY(QFile::link(elsewhere.path(QStringLiteral("azienda")), tmp.path(QStringLiteral("Azienda.ini"))));
    auto r = cli(tmp, {"login", "qualcosa"});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, notRegularText(QStringLiteral("unins000.dll")) + QLatin1Char('\n'));
    tmp.write(QStringLiteral("f.xml"), fixture(QStringLiteral("IT01234567897_00015.xml")));
    r = cli(tmp, {"fatture", tmp.path(QStringLiteral("f.xml"))});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, notRegularText(QStringLiteral("Azienda.ini")) + QLatin1Char('\n'));
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Operazioni_Incassi.pro"))));
}

// A link at the attachments folder would carry issued invoices and imported originals wherever it points: refused.
void PlantedFilesCliTest::linkAtAttachmentsNeverFollowed() {
    test::TempFolder tmp, elsewhere;
    test::layIssuing(
        tmp, test::sampleBusiness(), {test::clientCard(QStringLiteral("Officina Nord Srl"), "09876543217", {})},
        {test::receipt(QStringLiteral("15"), QStringLiteral("Officina Nord Srl"), "09876543217", "1220,00")});
    QVERIFY(QFile::link(elsewhere.dir(), tmp.path(QStringLiteral("Documenti_Allegati"))));
    auto r = cli(tmp, {"emetti", "1", "--destinatario", "0000000"});
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.startsWith(QStringLiteral("Attenzione: Documenti_Allegati nella cartella del programma non è una "
                                             "cartella")),
             qPrintable(r.err));
    tmp.write(QStringLiteral("f.xml"), fixture(QStringLiteral("IT01234567897_00015.xml")));
    r = cli(tmp, {"fatture", tmp.path(QStringLiteral("f.xml"))});
    QVERIFY2(r.out.contains(QStringLiteral("collegamento simbolico")), qPrintable(r.out + r.err));
    QCOMPARE(QDir(elsewhere.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A folder or a link where a journal would be is no journal: the archives are read past it, and a write is refused
// naming it and what to do, not as if an archive were the fault.
void PlantedFilesCliTest::strayThingAtAJournalName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::newRow("a folder at the batch journal") << ".importazione-in-corso" << false;
    QTest::newRow("a link at the batch journal") << ".importazione-in-corso" << true;
    QTest::newRow("a folder at the restore journal") << ".ripristino-in-corso" << false;
}

void PlantedFilesCliTest::strayThingAtAJournalName() {
    QFETCH(QString, name);
    QFETCH(bool, link);
    test::TempFolder tmp, elsewhere;
    tmp.write(QStringLiteral("Contatti.pro"), records(archiveInfo(ArchiveKind::Clienti).layout, 2));
    if (link)
        QVERIFY(QFile::link(elsewhere.path(QStringLiteral("giornale")), tmp.path(name)));
    else
        QVERIFY(QDir().mkpath(tmp.path(name)));
    auto r = cli(tmp, {"count", "clienti"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("2\n"));
    tmp.write(QStringLiteral("c.csv"), "Cliente\nVerdi\n");
    r = cli(tmp, {"import", "clienti", tmp.path(QStringLiteral("c.csv"))});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, QStringLiteral("Attenzione: %1 nella cartella del programma non è un file normale (è una cartella "
                                   "o un collegamento): finché c'è, gli archivi si possono leggere ma non modificare. "
                                   "Rimuoverlo e riprovare.\n")
                        .arg(name));
    QCOMPARE(cli(tmp, {"count", "clienti"}).out, QStringLiteral("2\n"));
}

// A batch journal someone planted, naming files through a link to another folder, through a link at the
// attachments folder, or by a path, or a register to cut back that is not one or is a link: the next access removes or
// cuts nothing outside the attachments folder, nothing at all from a journal that names anything but its files and
// registers, and the log says why.
void PlantedFilesCliTest::plantedJournalRemovesNothingElsewhere_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("attachmentsLinked");
    QTest::addColumn<QByteArray>("said");
    const QByteArray none = "nessun file rimosso";
    QTest::newRow("a folder of the program folder that is a link") << QByteArray("x/victim.txt") << false << none;
    QTest::newRow("the attachments folder a link") << QByteArray("victim.txt") << true << none;
    QTest::newRow("the attachments folder a link, older form")
        << QByteArray("Documenti_Allegati/victim.txt") << true << none;
    QTest::newRow("a path out") << QByteArray("Documenti_Allegati/../x/victim.txt") << false << none;
    QTest::newRow("a register out") << QByteArray("/registro 2 x/victim.txt") << false << none;
    QTest::newRow("a register that is a link")
        << QByteArray("/registro 2 FattureEmesse.csv") << false << QByteArray("FattureEmesse.csv non riportato");
}

void PlantedFilesCliTest::plantedJournalRemovesNothingElsewhere() {
    QFETCH(QByteArray, line);
    QFETCH(bool, attachmentsLinked);
    QFETCH(QByteArray, said);
    test::TempFolder tmp, elsewhere;
    elsewhere.write(QStringLiteral("victim.txt"), "keep me");
    QVERIFY(QFile::link(elsewhere.dir(), tmp.path(QStringLiteral("x"))));
    QVERIFY(QFile::link(elsewhere.path(QStringLiteral("victim.txt")), tmp.path(QStringLiteral("FattureEmesse.csv"))));
    if (attachmentsLinked)
        QVERIFY(QFile::link(elsewhere.dir(), tmp.path(QStringLiteral("Documenti_Allegati"))));
    tmp.write(QStringLiteral(".importazione-in-corso"), "tallivo-batch 1\n" + line + '\n');
    QCOMPARE(cli(tmp, {"count", "clienti"}).exitCode, 0);
    QCOMPARE(elsewhere.read(QStringLiteral("victim.txt")), QByteArray("keep me"));
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral(".importazione-in-corso"))));
    QVERIFY(tmp.read(QStringLiteral("Log/tallivo.log")).contains(said));
}

// A folder the user may only read (a backup disk, a share): every action that only reads works, an archive
// missing there holds no record and is not made, and a write says why it cannot.
void PlantedFilesCliTest::readOnlyFolderIsRead() {
    if (!test::canRunUnprivileged())
        TALLIVO_SKIP("cannot run a process as an unprivileged user here");
    test::TempFolder tmp;
    tmp.write(QStringLiteral("Contatti.pro"), records(layouts::client(), 3));
    Record receipt(layouts::receipt());
    receipt.setText(u"Cliente", QStringLiteral("Rossi"));
    receipt.setText(u"Data", QStringLiteral("05/03/2026"));
    receipt.setText(u"Dovuto", QStringLiteral("12,50"));
    tmp.write(QStringLiteral("Operazioni_Incassi.pro"), receipt.bytes());
    tmp.write(QStringLiteral("in.csv"), "Cliente\nNuovo\n");
    test::openToEveryone(tmp.dir());
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& name : {QStringLiteral("Contatti.pro"), QStringLiteral("Operazioni_Incassi.pro")})
        QFile::setPermissions(tmp.path(name), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(tmp.dir(), readOnly);

    auto r = cli(tmp, {"count", "clienti"}, true);
    QCOMPARE(r.out, QStringLiteral("3\n"));
    r = cli(tmp, {"count", "fornitori"}, true);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("0\n"));
    QCOMPARE(cli(tmp, {"show", "clienti", "3"}, true).exitCode, 0);
    r = cli(tmp, {"search", "clienti"}, true);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains(QStringLiteral("Scheda 3")));
    r = cli(tmp, {"statement", "incassi", "--from", "01/01/2026", "--to", "31/12/2026"}, true);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("12,50")), qPrintable(r.out + r.err));
    QCOMPARE(cli(tmp, {"sospese", "pagamenti"}, true).exitCode, 0);
    r = cli(tmp, {"import", "clienti", tmp.path(QStringLiteral("in.csv"))}, true);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.endsWith(kArchiveErrorText + QLatin1Char('\n')), qPrintable(r.err));
    QFile::setPermissions(tmp.dir(), QFileDevice::Permissions(0x7777));
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Fornitori.pro"))));
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), 3 * 3482);
}

// The user's message stays short; what failed, where and the system's words go to Log/tallivo.log, and with
// --verbose to standard error too.
void PlantedFilesCliTest::diagnosticsInLogAndOnRequest() {
    test::TempFolder tmp;
    QVERIFY(QDir().mkdir(tmp.path(QStringLiteral("Contatti.pro"))));
    auto r = cli(tmp, {"count", "clienti"});
    QCOMPARE(r.err, notRegularText(QStringLiteral("Contatti.pro")) + QLatin1Char('\n'));
    const QByteArray log = tmp.read(QStringLiteral("Log/tallivo.log"));
    QVERIFY2(log.contains("tallivo.archive") && log.contains(tmp.path(QStringLiteral("Contatti.pro")).toUtf8()),
             log.constData());
    r = runProcess(QStringLiteral(TALLIVO_CLI), {"--verbose", "--dir", tmp.dir(), "count", "clienti"});
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("tallivo.archive")) && r.err.contains(tmp.path("Contatti.pro")),
             qPrintable(r.err));
    QVERIFY(r.err.endsWith(notRegularText(QStringLiteral("Contatti.pro")) + QLatin1Char('\n')));
    QCOMPARE(tmp.read(QStringLiteral("Log/tallivo.log")).count("tallivo.archive"), 2);
}

// Without a usable HOME, an installed program (whose own folder it may not write) refuses to choose a folder
// rather than make one under wherever it was started.
void PlantedFilesCliTest::noHomeNoFolder() {
    if (!test::canRunUnprivileged() || ::geteuid() != 0)
        TALLIVO_SKIP("needs root to start the program as a user who cannot write its folder");
    test::TempFolder start;
    test::openToEveryone(start.dir());
    for (const QStringList& env : {QStringList{"-u", "HOME"}, QStringList{"HOME=", "XDG_DATA_HOME=relx"},
                                   QStringList{"HOME=casa", "XDG_DATA_HOME=relx"}}) {
        QProcess p;
        p.setWorkingDirectory(start.dir());
        p.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", "env",
                                                       "-u", "TALLIVO_DIR", "-u", "XDG_DATA_HOME"} +
                                               env + QStringList{QStringLiteral(TALLIVO_CLI), "count", "clienti"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 3);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), kNoHomeText + QLatin1Char('\n'));
    }
    QCOMPARE(QDir(start.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TALLIVO_TEST_GUILESS_MAIN(PlantedFilesCliTest)
#include "PlantedFilesCliTest.moc"
