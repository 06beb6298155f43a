/*
 * Tests the invoice schema check. A data-driven test passes a valid fixture invoice to
 * schemaErrors, along with variants made by swapping bytes in it, and expects either no errors or
 * a first error containing a given fragment. A second test flattens both the official FatturaPA
 * schema and the output of compactSchema into outlines that skip annotations, and requires the two
 * outlines to be equal and the compact form to be much shorter.
 */
#include "core/fatturapa/SchemaCheck.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

using namespace tallivo;
using namespace tallivo::einvoice;

class SchemaCheckTest : public QObject {
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void compactSchemaKeepsWhatValidates();
};

namespace {

// An unreadable fixture gives empty bytes, which files() rejects with its first check instead of
// sending them to the schema check.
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
    // QByteArray::replace edits in place, so each row works on its own copy of the valid invoice.
    QTest::newRow("a required element missing")
        << QByteArray(valid).replace("<Divisa>EUR</Divisa>", "") << QStringLiteral("Divisa");
    QTest::newRow("a value outside its type")
        << QByteArray(valid).replace("<Divisa>EUR</Divisa>", "<Divisa>EURO</Divisa>") << QStringLiteral("Divisa");
    // The expected fragment here is the same kind of "riga" text expected for input that is not
    // XML at all.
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

// What libxml2 is given is the official schema less its documentation: every other element, with every attribute, and
// every text, in the same order; and it is a good deal shorter.
void SchemaCheckTest::compactSchemaKeepsWhatValidates() {
    // The outline flattens a schema into one item per start tag (with its attributes), end tag and
    // non-whitespace text, and skips everything inside annotations. For example, annotation,
    // documentation, "x", /documentation, /annotation adds nothing: the count goes 1, 1, 1, 1, 0,
    // because only annotation tags change it.
    const auto outline = [](const QByteArray& xsd) {
        QStringList items;
        int inAnnotation = 0;
        QXmlStreamReader reader(xsd);
        while (!reader.atEnd()) {
            reader.readNext();
            // Only the local name is compared, so the check matches whatever prefix the schema
            // gives the annotation element.
            const bool annotation = reader.name() == QLatin1String("annotation");
            if (reader.isStartElement() && (inAnnotation > 0 || annotation)) {
                inAnnotation += annotation;
            } else if (reader.isEndElement() && inAnnotation > 0) {
                inAnnotation -= annotation;
            } else if (reader.isStartElement()) {
                QStringList attributes;
                for (const QXmlStreamAttribute& a : reader.attributes())
                    attributes.append(a.qualifiedName().toString() + u'=' + a.value().toString());
                items.append(reader.qualifiedName().toString() + u' ' + attributes.join(u' '));
            } else if (reader.isEndElement()) {
                items.append(u'/' + reader.qualifiedName().toString());
            } else if (reader.isCharacters() && !reader.isWhitespace() && inAnnotation == 0) {
                items.append(reader.text().toString());
            }
        }
        // On a parse error the outline is just the error text, so the comparison fails and shows
        // why, instead of matching a partial list.
        return reader.hasError() ? QStringList{reader.errorString()} : items;
    };
    QFile file(QStringLiteral(TALLIVO_SCHEMA_DIR "/Schema_del_file_xml_FatturaPA_v1.2.2.xsd"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray official = file.readAll();
    const QByteArray compact = compactSchema(official);
    const QStringList kept = outline(official);
    // Requiring more than 1000 items keeps an empty or unreadable schema from passing the equality
    // below.
    QVERIFY(kept.size() > 1000);
    QCOMPARE(outline(compact), kept);
    QVERIFY(!compact.contains("annotation") && !compact.contains("documentation"));
    // The size limit uses integer arithmetic: with 300 bytes of official schema, the compact one
    // must be under 200.
    QVERIFY(compact.size() < official.size() * 2 / 3);
}

TALLIVO_TEST_GUILESS_MAIN(SchemaCheckTest)
#include "SchemaCheckTest.moc"
