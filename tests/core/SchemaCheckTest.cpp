#include "core/fatturapa/SchemaCheck.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>

using namespace tallivo;
using namespace tallivo::einvoice;

class SchemaCheckTest : public QObject {
    Q_OBJECT
private slots:
    void files_data();
    void files();
};

namespace {

QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(TALLIVO_FIXTURES "/fatture/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void SchemaCheckTest::files_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error"); // a part of the first error, or empty when the file is valid
    const QByteArray valid = fixture(QStringLiteral("IT01112223332_A0042.xml"));
    QTest::newRow("valid") << valid << QString();
    QTest::newRow("a required element missing")
        << QByteArray(valid).replace("<Divisa>EUR</Divisa>", "") << QStringLiteral("Divisa");
    QTest::newRow("a value outside its type")
        << QByteArray(valid).replace("<Divisa>EUR</Divisa>", "<Divisa>EURO</Divisa>") << QStringLiteral("Divisa");
    QTest::newRow("a control character") << QByteArray(valid).replace("<Divisa>EUR</Divisa>", "<Divisa>E\x01R</Divisa>")
                                         << QStringLiteral("riga");
    QTest::newRow("not XML") << QByteArray("fattura") << QStringLiteral("riga 1");
    // The signature schema is imported by its web address: it is read from the program, never fetched.
    QTest::newRow("a signature checked against the imported schema")
        << QByteArray(valid).replace("</p:FatturaElettronica>",
                                     "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:Bogus/>"
                                     "</ds:Signature></p:FatturaElettronica>")
        << QStringLiteral("Bogus");
}

void SchemaCheckTest::files() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    QVERIFY(!xml.isEmpty());
    const QStringList errors = schemaErrors(xml);
    if (error.isEmpty())
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    else
        QVERIFY2(!errors.isEmpty() && errors.front().contains(error), qPrintable(errors.join(u'\n')));
}

TALLIVO_TEST_GUILESS_MAIN(SchemaCheckTest)
#include "SchemaCheckTest.moc"
