// Hostile files: what would keep the XML reader busy for minutes is refused before it starts, and signature
// envelopes are opened only so deep.
#include "core/fatturapa/InvoiceReader.h"
#include "support/SignedFile.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QStringEncoder>

using namespace tallivo;
using namespace tallivo::einvoice;

namespace {

QByteArray invoice() {
    return test::readFixture(QStringLiteral("fatture/lettura/IT01234567897_00100.xml"));
}

// Gives the refusal's reason, or an empty string when the file was read, so one QCOMPARE against
// the reason column checks both outcomes and an empty value stands for "read".
QString reasonOf(const std::variant<InvoiceFile, Refused>& read) {
    const Refused* refused = std::get_if<Refused>(&read);
    return refused ? refused->reason : QString();
}

// The invoice with `attributes` put into the start tag of its root element.
QByteArray rootWith(const QByteArray& attributes) {
    QByteArray bytes = invoice();
    // The new text goes just before the first versione= in the fixture, taken to be the root's
    // attribute, and the added space keeps the two apart; every row's count therefore includes
    // versione as one more attribute.
    return bytes.insert(bytes.indexOf("versione="), attributes + ' ');
}

// Each copy gets its index in place of every #, so names never repeat: repeated("a#=\"1\" ", 3)
// gives a0="1" a1="1" a2="1" with a trailing space. A fresh QByteArray is built for each copy
// because replace changes it in place.
QByteArray repeated(const char* pattern, int times) {
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += QByteArray(pattern).replace("#", QByteArray::number(i));
    return out;
}

// The same document in UTF-16, as it declares.
QByteArray utf16(const QByteArray& utf8) {
    // A byte-order mark is written first and the declaration is changed to say UTF-16. The rows
    // using this expect the same verdicts as in UTF-8, so the limits must not depend on the byte
    // encoding.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(
        QString::fromUtf8(utf8).replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\"")));
}

const QString kAttributes = QStringLiteral("un elemento ha più di 256 attributi (rifiutato per sicurezza)");
const QString kNamespaces = QStringLiteral("un elemento dichiara più di 256 spazi dei nomi (rifiutato per sicurezza)");
const QString kLongTag = QStringLiteral("un tag di apertura è più lungo di 64 KiB (rifiutato per sicurezza)");

} // namespace

class InvoiceLimitsTest : public QObject {
    Q_OBJECT
private slots:
    void attributeFloodOfFiveMegabytes();
    void markup_data();
    void markup();
    void nestedEnvelopes_data();
    void nestedEnvelopes();
};

// The whole 5 MB the exchange system allows, a root element of short attributes: half an hour of the XML
// reader's time, were it let in.
void InvoiceLimitsTest::attributeFloodOfFiveMegabytes() {
    test::TempFolder tmp;
    QByteArray flood = "<?xml version=\"1.0\"?>\n<p:FatturaElettronica";
    // Names are a plus the index in base 36, which keeps each attribute a few bytes long.
    // Appending stops once the size reaches kMaxInvoiceBytes minus 64, which leaves room for the
    // closing tags.
    for (int i = 0; flood.size() < kMaxInvoiceBytes - 64; ++i)
        flood += " a" + QByteArray::number(i, 36) + "=\"\"";
    flood += "></p:FatturaElettronica>";
    // Keeps the file under the size cap but within 100 bytes of it, so the expected refusal comes
    // from the attribute count and not from the file's size.
    QVERIFY(flood.size() <= kMaxInvoiceBytes && flood.size() > kMaxInvoiceBytes - 100);
    tmp.write(QStringLiteral("flood.xml"), flood);
    QCOMPARE(reasonOf(readInvoiceFile(tmp.path(QStringLiteral("flood.xml")))), kAttributes);
}

void InvoiceLimitsTest::markup_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // empty: read
    const QByteArray xml = invoice();
    // The 255 added attributes plus versione make 256, the most allowed. In the next row, 256 plus
    // versione make 257, which is refused.
    QTest::newRow("256 attributes") << rootWith(repeated("a#=\"1\" ", 255)) << QString();
    QTest::newRow("257 attributes") << rootWith(repeated("a#=\"1\" ", 256)) << kAttributes;
    QTest::newRow("100,000 namespace declarations")
        << rootWith(repeated("xmlns:n#=\"urn:n\" ", 100'000)) << kNamespaces;
    // Namespace declarations are not counted as attributes: this tag holds 255 declarations, 255
    // attributes and versione, over 500 in all, and is still read.
    QTest::newRow("256 namespaces and 256 attributes")
        << rootWith(repeated("xmlns:n#=\"urn:n\" a#=\"\" ", 255)) << QString();
    // A default namespace counts like a prefixed one, so together with 256 prefixed declarations
    // it passes the limit.
    QTest::newRow("a default namespace among them")
        << rootWith("xmlns=\"urn:d\" " + repeated("xmlns:n#=\"urn:n\" ", 256)) << kNamespaces;
    // The limit holds for every element, not only the root: Numero, deep in the body, gets 300
    // single-quoted attributes.
    QTest::newRow("a deep element's flood")
        << QByteArray(xml).replace("<Numero>", "<Numero " + repeated("b#='x' ", 300) + ">") << kAttributes;
    // Each value holds a > and the other kind of quote. A scan that ended the tag at the first >
    // or took that quote as closing would count differently. The 127 pairs plus versione make 255
    // attributes, which is within the limit.
    QTest::newRow("values that hold > and quotes") << rootWith(repeated("a#=\"'>'\" b#='\">' ", 127)) << QString();
    QTest::newRow("a start tag of 65 KiB") << rootWith("note=\"" + QByteArray(65 * 1024, 'x') + "\"") << kLongTag;
    // The file ends inside a quoted value 70 KiB long that is never closed; the expected reason is
    // still the tag length, not malformed XML.
    QTest::newRow("a value never closed")
        << QByteArray("<?xml version=\"1.0\"?><p:FatturaElettronica note=\"" + QByteArray(70 * 1024, 'x')) << kLongTag;
    // Markup inside comments, CDATA sections and instructions is text: it counts for nothing.
    QTest::newRow("a flood in a comment")
        << QByteArray(xml).replace("<FatturaElettronicaBody>",
                                   "<!-- <x " + repeated("a#=\"\" ", 1000) + "> --><FatturaElettronicaBody>")
        << QString();
    QTest::newRow("a flood in CDATA") << QByteArray(xml).replace("<Numero>FV-2026/100<",
                                                                 "<Numero><![CDATA[<x " + repeated("a#=\"\" ", 1000) +
                                                                     ">]]><")
                                      << QString();
    QTest::newRow("a flood in UTF-16") << utf16(rootWith(repeated("a#=\"1\" ", 300))) << kAttributes;
    QTest::newRow("an invoice in UTF-16") << utf16(xml) << QString();
    // The DOCTYPE inside the comment is only text, but the real one after it is refused as a
    // DOCTYPE, not for its 1000 attribute-list declarations.
    QTest::newRow("a DOCTYPE after a comment")
        << QByteArray("<?xml version=\"1.0\"?><!-- <!DOCTYPE x> --><!DOCTYPE a [" +
                      repeated("<!ATTLIST a x# CDATA \"\">", 1000) + "]><a/>")
        << "il file contiene una dichiarazione DOCTYPE, che una fattura elettronica non ha (rifiutata per sicurezza)" +
               QString();
}

void InvoiceLimitsTest::markup() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QCOMPARE(reasonOf(readInvoice(bytes)), reason);
}

void InvoiceLimitsTest::nestedEnvelopes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // empty: read
    const QByteArray once = test::signedEnvelope(invoice());
    const QByteArray twice = test::signedEnvelope(once);
    const QByteArray thrice = test::signedEnvelope(twice);
    QTest::newRow("signed once") << once << QString();
    QTest::newRow("signed twice") << twice << QString();
    // Here the outer envelope comes as base64 text and the inner as DER; the next row has them the
    // other way round, so decoding is tried at each level.
    QTest::newRow("signed twice, the outer in base64") << test::signedEnvelope(once).toBase64() << QString();
    QTest::newRow("signed twice, the inner in base64") << test::signedEnvelope(once.toBase64()) << QString();
    QTest::newRow("signed three times") << thrice << QString();
    QTest::newRow("signed four times") << test::signedEnvelope(thrice)
                                       << "busta di firma annidata oltre il terzo livello: il file non si può leggere" +
                                              QString();
    QTest::newRow("a PDF inside") << test::signedEnvelope("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj")
                                  << "busta di firma annidata non riconosciuta: il contenuto firmato non è un "
                                     "documento XML" +
                                         QString();
    // The signed content is not a CMS envelope. The reason is the one InvoiceTest's "not an
    // envelope" row gives for a top-level file, with a prefix saying the envelope is nested.
    QTest::newRow("a broken envelope inside")
        << test::signedEnvelope(QByteArray("\x30\x03\x02\x01\x01", 5))
        << "busta di firma annidata non valida: il contenuto firmato non si può estrarre: il file non è una busta di "
           "firma CMS" +
               QString();
}

// Some signing programs sign a file already signed: up to three envelopes are opened; what lies deeper, or
// inside is neither XML nor an envelope, is said to be a nested envelope, not malformed XML.
void InvoiceLimitsTest::nestedEnvelopes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const std::variant<InvoiceFile, Refused> read = readInvoice(bytes);
    QCOMPARE(reasonOf(read), reason);
    if (reason.isEmpty()) {
        // For files that are read, the flag must be set and the first invoice's number must be the
        // fixture's, which shows the innermost content was reached; front() assumes at least one
        // invoice.
        QVERIFY(std::get<InvoiceFile>(read).signedFile);
        QCOMPARE(std::get<InvoiceFile>(read).invoices.front().number, QStringLiteral("FV-2026/100"));
    }
}

TALLIVO_TEST_GUILESS_MAIN(InvoiceLimitsTest)
#include "InvoiceLimitsTest.moc"
