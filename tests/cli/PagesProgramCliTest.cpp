// tallivo-cli without the toolkit's graphics, and tallivo-cli-pagine, which it hands the commands that draw pages
// to: where it is looked for, what is said when it is missing, and that a command handed over answers as if
// tallivo-cli had run it.
#include "core/archive/RecordActions.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QRegularExpression>

using namespace tallivo;

namespace {

// The two programs copied into `root`: tallivo-cli in bin/, tallivo-cli-pagine where `place` says ("beside",
// "libexec", "none"), or, for "unusable", a file that is no program beside it.
void install(const QString& root, const QString& place) {
    QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
    QVERIFY(QFile::copy(QStringLiteral(TALLIVO_CLI), root + QStringLiteral("/bin/tallivo-cli")));
    QString companion;
    if (place == QLatin1String("beside") || place == QLatin1String("unusable"))
        companion = root + QStringLiteral("/bin/tallivo-cli-pagine");
    else if (place == QLatin1String("libexec"))
        companion = root + QStringLiteral("/libexec/tallivo/tallivo-cli-pagine");
    if (companion.isEmpty())
        return;
    QVERIFY(QDir().mkpath(QFileInfo(companion).absolutePath()));
    if (place == QLatin1String("unusable")) {
        QFile text(companion);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("non sono un programma\n");
    } else {
        QVERIFY(QFile::copy(QStringLiteral(TALLIVO_CLI_PAGES), companion));
    }
}

// Runs a program with no --dir and no TALLIVO_DIR: its program folder is the one it stands in.
test::ProcessResult runInPlace(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TALLIVO_DIR"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    test::ProcessResult r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

Record client(const QString& name) {
    Record c(layouts::client());
    c.setText(u"Cliente", name);
    c.setText(u"Ricontatta", QStringLiteral("Sì"));
    return c;
}

} // namespace

class PagesProgramCliTest : public QObject {
    Q_OBJECT
private slots:
    void lightProgramLinksNoGraphics();
    void handOver_data();
    void handOver();
    void answersAsItself_data();
    void answersAsItself();
};

// The point of the two programs: tallivo-cli starts without loading the toolkit's graphics and what they bring.
void PagesProgramCliTest::lightProgramLinksNoGraphics() {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(TALLIVO_CLI)});
    if (!readelf.waitForStarted())
        TALLIVO_SKIP("readelf is not installed");
    QVERIFY(readelf.waitForFinished());
    QCOMPARE(readelf.exitCode(), 0);
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    QVERIFY(dynamic.contains(QLatin1String("libQt6Core")));
    for (const char* library : {"libQt6Gui", "libQt6Svg", "libGL", "libEGL", "libfontconfig", "libfreetype"})
        QVERIFY2(!dynamic.contains(QLatin1String(library)), library);
}

void PagesProgramCliTest::handOver_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // standard error; ROOT stands for the folder the programs are in
    QTest::newRow("beside") << "beside" << 0 << "";
    QTest::newRow("libexec") << "libexec" << 0 << "";
    QTest::newRow("missing") << "none" << 3
                             << QStringLiteral("Attenzione: manca tallivo-cli-pagine, il programma che scrive le "
                                               "pagine: non è né in \"ROOT/bin\" né in \"ROOT/libexec/tallivo\".\n");
    QTest::newRow("unusable") << "unusable" << 3
                              << QStringLiteral("Attenzione: impossibile avviare \"ROOT/bin/tallivo-cli-pagine\", il "
                                                "programma che scrive le pagine.\n");
}

// A card's page asked of tallivo-cli standing in its own program folder: written there by tallivo-cli-pagine
// wherever that is installed, or, without it, a message and nothing written; the commands that draw nothing
// run as ever.
void PagesProgramCliTest::handOver() {
    QFETCH(QString, place);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).canonicalPath();
    install(root, place);
    const QString bin = root + QStringLiteral("/bin");
    appendRecords(ProgramFolder(bin), ArchiveKind::Clienti, std::vector<Record>{client(QStringLiteral("Rossi"))});
    const QString light = bin + QStringLiteral("/tallivo-cli");

    const test::ProcessResult page = runInPlace(light, {QStringLiteral("pdf"), QStringLiteral("clienti"), "1"});
    QCOMPARE(page.err, QString(message).replace(QLatin1String("ROOT"), root));
    QCOMPARE(page.exitCode, exitCode);
    const QString written = bin + QStringLiteral("/Contatto.pdf");
    QCOMPARE(page.out, exitCode == 0 ? written + QLatin1Char('\n') : QString());
    QCOMPARE(QFileInfo::exists(written), exitCode == 0);
    // Nothing of the program folder went where tallivo-cli-pagine stands.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/libexec/tallivo/Contatti.pro")));

    const test::ProcessResult count = runInPlace(light, {QStringLiteral("count"), QStringLiteral("clienti")});
    QCOMPARE(count.err, QString());
    QCOMPARE(count.out, QStringLiteral("1\n"));
    QCOMPARE(count.exitCode, 0);
}

void PagesProgramCliTest::answersAsItself_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("page") << QStringList{"pdf", "clienti", "1", "--out", "c.pdf"};
    QTest::newRow("no such card") << QStringList{"pdf", "clienti", "9"};
    QTest::newRow("a command's help") << QStringList{"pdf", "--help"};
    QTest::newRow("list print") << QStringList{"ricontatta", "clienti", "--pdf", "r.pdf"};
    QTest::newRow("list print, option first") << QStringList{"ricontatta", "--pdf=r.pdf", "clienti"};
    QTest::newRow("no file name") << QStringList{"search", "clienti", "--pdf", ""};
    QTest::newRow("bad option") << QStringList{"andamento", "--anno", "20x6", "--pdf", "a.pdf"};
    QTest::newRow("unreadable folder") << QStringList{"--dir", "/nonexistent/x", "pdf", "clienti", "1"};
}

// A command handed over answers as tallivo-cli-pagine started on its own does: the same output, messages and
// exit status.
void PagesProgramCliTest::answersAsItself() {
    QFETCH(QStringList, args);
    test::TempFolder tmp;
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>{client(QStringLiteral("Rossi"))});
    const QStringList withDir = args.contains(QLatin1String("--dir")) ? args : QStringList{"--dir", tmp.dir()} + args;
    const auto run = [&](const QString& program) {
        QProcess p;
        p.setWorkingDirectory(tmp.dir());
        p.start(program, withDir);
        test::ProcessResult r;
        if (p.waitForFinished(60000))
            r = {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                 QString::fromUtf8(p.readAllStandardError())};
        return r;
    };
    const test::ProcessResult direct = run(QStringLiteral(TALLIVO_CLI_PAGES));
    const test::ProcessResult handed = run(QStringLiteral(TALLIVO_CLI));
    QVERIFY(direct.exitCode >= 0);
    QCOMPARE(handed.exitCode, direct.exitCode);
    QCOMPARE(handed.out, direct.out);
    QCOMPARE(handed.err, direct.err);
}

TALLIVO_TEST_GUILESS_MAIN(PagesProgramCliTest)
#include "PagesProgramCliTest.moc"
