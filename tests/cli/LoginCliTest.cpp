#include "core/shell/PasswordStore.h"
#include "support/TempFolder.h"

#include <QtTest>

using namespace tallivo;

class LoginCliTest : public QObject {
    Q_OBJECT
private slots:
    void login_data();
    void login();
};

void LoginCliTest::login_data() {
    QTest::addColumn<QByteArray>("store"); // empty: no store
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    const QByteArray initial = "[Accesso]\r\nValore=42FDAA310B9A47AEFE7ABC39CFDF\r\n";
    const QString wrong = kPasswordWrongText + QLatin1Char('\n');
    QTest::newRow("accepted") << initial << QStringList{"login", " PrimAccessoUno "} << 0 << QString();
    QTest::newRow("wrong") << initial << QStringList{"login", "primaccessodue"} << 1 << wrong;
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
    if (!store.isEmpty())
        tmp.write(kPasswordStoreName, store);
    const auto r = test::runProcess(QStringLiteral(TALLIVO_CLI), QStringList{"--dir", tmp.dir()} + args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.err, err);
    QCOMPARE(r.out, QString());
}

QTEST_GUILESS_MAIN(LoginCliTest)
#include "LoginCliTest.moc"
