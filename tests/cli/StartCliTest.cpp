// The desktop program as a process: it starts on a folder, paints its login and, asked to, ends at once,
// printing the instant it had painted.
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QProcess>

#include <chrono>

class StartCliTest : public QObject {
    Q_OBJECT
private slots:
    void endsAfterTheFirstPaint();
};

void StartCliTest::endsAfterTheFirstPaint() {
    tallivo::test::TempFolder tmp;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TALLIVO_EXIT_ON_SHOWN"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    const auto before =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    program.start(QStringLiteral(TALLIVO_DESKTOP), {QStringLiteral("--dir"), tmp.dir()});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    bool ok = false;
    const qint64 shown = program.readAllStandardOutput().trimmed().toLongLong(&ok);
    QVERIFY(ok);
    QVERIFY(shown > before.count());
    // The first start of a folder made nothing in it but what a start may make: the day's backup waits for a write.
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Backup"))));
}

TALLIVO_TEST_GUILESS_MAIN(StartCliTest)
#include "StartCliTest.moc"
