/*
 * Runs the CLI as a child process against a temporary folder and checks how its login command
 * answers, by exit code and by exact stderr text. The first table covers a password that matches,
 * one that does not, a blank one with no store and a store whose content cannot be read. The
 * second table covers a store path that is a FIFO, a link to /dev/zero or a very large file. Each
 * data function adds rows that its slot of the same name reads through QFETCH.
 */
#include "core/archive/ArchiveError.h"
#include "core/shell/PasswordStore.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <sys/stat.h>

using namespace tallivo;

class LoginCliTest : public QObject {
    Q_OBJECT
private slots:
    void login_data();
    void login();
    void storeNotARegularFile_data();
    void storeNotARegularFile();
};

void LoginCliTest::login_data() {
    QTest::addColumn<QByteArray>("store"); // empty: no store
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // The store that the rows needing one write out, with CRLF line endings.
    const QByteArray initial = "[Accesso]\r\nValore=42FDAA310B9A47AEFE7ABC39CFDF\r\n";
    const QString wrong = kPasswordWrongText + QLatin1Char('\n');
    // The argument has spaces around it and capitals, yet exit 0 is expected, so the CLI must
    // accept it in this form.
    QTest::newRow("accepted") << initial << QStringList{"login", " PrimAccessoUno "} << 0 << QString();
    QTest::newRow("wrong") << initial << QStringList{"login", "primaccessodue"} << 1 << wrong;
    // With no store file at all, a blank password gets the same wrong-password text and exit 1,
    // not a read error.
    QTest::newRow("blank over no store") << QByteArray() << QStringList{"login", " "} << 1 << wrong;
    QTest::newRow("read error") << QByteArray("[Accesso]\nValore=42FDZZ\n") << QStringList{"login", "x"} << 3
                                << kPasswordReadErrorText + QLatin1Char('\n');
}

void LoginCliTest::login() {
    QFETCH(QByteArray, store);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    test::TempFolder tmp;
    // An empty row value means no store file is written, so the CLI sees the folder without one.
    if (!store.isEmpty())
        tmp.write(kPasswordStoreName, store);
    const auto r = test::runProcess(QStringLiteral(TALLIVO_CLI), QStringList{"--dir", tmp.dir()} + args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.err, err);
    // Stdout stays empty in every row: login reports only through stderr and the exit code.
    QCOMPARE(r.out, QString());
}

void LoginCliTest::storeNotARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString notRegular = notRegularText(kPasswordStoreName);
    QTest::newRow("FIFO") << "fifo" << notRegular;
    QTest::newRow("link to /dev/zero") << "zero" << notRegular;
    QTest::newRow("far too large") << "large" << kPasswordReadErrorText;
}

// Neither hangs nor eats memory, and a link is never followed: the cause, exit 3.
void LoginCliTest::storeNotARegularFile() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    test::TempFolder tmp;
    const QString store = tmp.path(kPasswordStoreName);
    // Opening a FIFO for reading blocks until a writer appears, so this row would hang if the CLI
    // opened the store blindly.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), store));
    else
        tmp.write(kPasswordStoreName,
                  "[Accesso]\r\nValore=42FDAA310B9A47AEFE7ABC39CFDF\r\n" + QByteArray(1 << 20, ';'));
    const auto r = test::runProcess(QStringLiteral(TALLIVO_CLI), {"--dir", tmp.dir(), "login", "primaccessouno"});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, message + QLatin1Char('\n'));
}

TALLIVO_TEST_GUILESS_MAIN(LoginCliTest)
#include "LoginCliTest.moc"
