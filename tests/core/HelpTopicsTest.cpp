/*
 * Checks the help texts. helpParagraphs splits a text file into paragraphs. Every topic from
 * helpTopics must have a text and a title, and every .txt under the :/help resources must belong
 * to a topic. The general text must come as single-line paragraphs separated by blank CRLF lines.
 */
#include "core/shell/HelpTopics.h"
#include "support/TestMain.h"

#include <QDir>

using namespace tallivo;

class HelpTopicsTest : public QObject {
    Q_OBJECT
private slots:
    void paragraphs_data();
    void paragraphs();
    void everyTextIsATopic();
    void generalHelp();
};

void HelpTopicsTest::paragraphs_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("LF") << "Uno.\n\nDue.\n" << QStringList{"Uno.", "Due."};
    QTest::newRow("CR LF") << "Uno.\r\n\r\nDue.\r\n" << QStringList{"Uno.", "Due."};
    // Lines holding only a space count as blank, and blank lines at the start, at the end or in a
    // run produce no empty paragraphs.
    QTest::newRow("several empty lines") << "\nUno.\n\n\n \nDue.\n\n" << QStringList{"Uno.", "Due."};
    QTest::newRow("wrapped lines flow") << "Una riga\nche continua.\n\nDue."
                                        << QStringList{"Una riga che continua.", "Due."};
    QTest::newRow("empty") << "" << QStringList{};
}

void HelpTopicsTest::paragraphs() {
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QCOMPARE(helpParagraphs(file), expected);
}

// Guida.pdf holds the topics of the table: a text left out of it would be missing from the guide,
// and a topic without its text would open an empty help window.
void HelpTopicsTest::everyTextIsATopic() {
    QStringList names;
    for (const HelpTopic& t : helpTopics()) {
        names.append(t.name);
        QVERIFY2(!helpText(t.name).isEmpty(), qPrintable(t.name));
        QVERIFY2(!t.title.isEmpty(), qPrintable(t.name));
    }
    for (const QString& file : QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.txt")}))
        QVERIFY2(names.contains(QFileInfo(file).completeBaseName()), qPrintable(file));
    QCOMPARE(helpTitle(QStringLiteral("generale")), QStringLiteral("Uno sguardo a Tallivo."));
    QCOMPARE(helpTitle(QStringLiteral("clienti")), QStringLiteral("Applicazione Anagrafica Clienti."));
    QCOMPARE(helpTitle(QStringLiteral("fornitori")), QStringLiteral("Applicazione Anagrafica Fornitori."));
    // An unknown topic gives an empty title rather than an error.
    QCOMPARE(helpTitle(QStringLiteral("sconosciuto")), QString());
}

void HelpTopicsTest::generalHelp() {
    const QString text = helpText(QStringLiteral("generale"));
    QVERIFY(text.startsWith(QStringLiteral(
        "Tallivo è un software rivolto alle imprese di qualsiasi genere che consente di registrare l'anagrafica di "
        "clienti e fornitori e la prima nota delle entrate e delle uscite tenendo due distinti registri, ossia uno per "
        "gli incassi e l'altro per i pagamenti.")));
    // helpText joins paragraphs with a blank CRLF line, so splitting on it recovers them; the loop
    // below checks that none is empty or still spans several lines.
    const QStringList paragraphs = text.split(QStringLiteral("\r\n\r\n"));
    // The fifty-five paragraphs of the guide and the one on importing e-invoices, before the closing one.
    QCOMPARE(paragraphs.size(), 56);
    // The e-invoice paragraph is the 55th, at index 54, which leaves index 55 for the closing
    // paragraph.
    QVERIFY(paragraphs.at(54).contains(QStringLiteral("FatturaPA")));
    for (const QString& p : paragraphs)
        QVERIFY2(!p.isEmpty() && !p.contains(QLatin1Char('\n')) && !p.contains(QLatin1Char('\r')), qPrintable(p));
}

TALLIVO_TEST_GUILESS_MAIN(HelpTopicsTest)
#include "HelpTopicsTest.moc"
