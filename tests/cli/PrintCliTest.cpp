#include "core/archive/RecordActions.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QRegularExpression>

using namespace tallivo;
using test::runProcess;

namespace {

test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

QString folded(const QString& text) {
    return QString(text).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// A register of `n` receipts in March 2026, every other one still to settle; and two clients to re-contact.
void fill(const test::TempFolder& tmp, int n) {
    std::vector<Record> receipts;
    for (int i = 1; i <= n; ++i) {
        Record r(layouts::receipt());
        r.setText(u"NumDoc", QStringLiteral("F-%1").arg(i));
        r.setText(u"Cliente", QStringLiteral("Cliente %1").arg(i));
        r.setText(u"CodFisc", QStringLiteral("01234567897"));
        r.setText(u"Data", QStringLiteral("%1/03/2026").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
        r.setText(u"Codice", QStringLiteral("COD-%1").arg(i));
        r.setText(u"Servizi", QStringLiteral("Servizio numero %1").arg(i));
        r.setText(u"Dovuto", QStringLiteral("%1,50").arg(i));
        r.setText(u"DaSaldare", i % 2 ? QStringLiteral("Sì") : QStringLiteral("No"));
        receipts.push_back(r);
    }
    appendRecords(tmp.folder(), ArchiveKind::Incassi, receipts);
    Record c(layouts::client());
    c.setText(u"Cliente", QStringLiteral("Rossi Mario"));
    c.setText(u"Ricontatta", QStringLiteral("Sì"));
    c.setText(u"Questioni", QStringLiteral("Richiamare lunedì"));
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>{c, c});
}

} // namespace

class PrintCliTest : public QObject {
    Q_OBJECT
private slots:
    void operationCard();
    void statementOverPages();
    void listPrints_data();
    void listPrints();
    void unwritablePdf_data();
    void unwritablePdf();
};

// The page the receipt card prints, with the fields of record 2 and the document data every viewer shows.
void PrintCliTest::operationCard() {
    test::TempFolder tmp;
    fill(tmp, 3);
    auto r = cli(tmp, {"pdf", "incassi", "2"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, tmp.path(QStringLiteral("Incasso.pdf")) + '\n');
    const QString text = test::pdfText(tmp.path(QStringLiteral("Incasso.pdf")));
    for (const char* expected :
         {"SCHEDA OPERAZIONE IN ENTRATA", "Documento n. F-2", "Cliente: Cliente 2", "Codice prodotto o servizio: COD-2",
          "Totale dovuto: € 2,50", "Stampa eseguita in data"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QCOMPARE(test::pdfInfo(tmp.path(QStringLiteral("Incasso.pdf")), QStringLiteral("Title")),
             QStringLiteral("Scheda Incasso"));
    QCOMPARE(test::pdfInfo(tmp.path(QStringLiteral("Incasso.pdf")), QStringLiteral("Author")),
             QStringLiteral("Quelvano"));
    // Elsewhere with --out, a relative name written out in full.
    QDir().mkpath(tmp.path(QStringLiteral("stampe")));
    QProcess p;
    p.setWorkingDirectory(tmp.dir());
    p.start(QStringLiteral(TALLIVO_CLI), {"--dir", tmp.dir(), "pdf", "incassi", "3", "--out", "stampe/terza.pdf"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), tmp.path(QStringLiteral("stampe/terza.pdf")) + '\n');
    QVERIFY(test::pdfText(tmp.path(QStringLiteral("stampe/terza.pdf"))).contains(QStringLiteral("Cliente 3")));
}

// The statement of 300 operations: every line the text form prints, over several pages, the title and the
// footer once.
void PrintCliTest::statementOverPages() {
    test::TempFolder tmp;
    fill(tmp, 300);
    const QStringList period = {"statement", "incassi", "--from", "01/03/2026", "--to", "31/03/2026"};
    const auto text = cli(tmp, period);
    QCOMPARE(text.exitCode, 0);
    const auto r = cli(tmp, period + QStringList{"--pdf", tmp.path(QStringLiteral("anno.pdf"))});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, tmp.path(QStringLiteral("anno.pdf")) + '\n');
    const QString pdf = test::pdfText(tmp.path(QStringLiteral("anno.pdf")));
    for (const QString& line : text.out.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(pdf.contains(folded(line)), qPrintable(line));
    QVERIFY(test::pdfInfo(tmp.path(QStringLiteral("anno.pdf")), QStringLiteral("Pages")).toInt() >= 5);
    QCOMPARE(pdf.count(QStringLiteral("Riepilogo entrate")), 1);
    QCOMPARE(pdf.count(QStringLiteral("Stampa eseguita in data")), 1);
    QVERIFY(pdf.indexOf(QStringLiteral("Stampa eseguita in data")) > pdf.indexOf(QStringLiteral("TOTALE IMPORTI")));
}

void PrintCliTest::listPrints_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::newRow("search") << QStringList{"search", "incassi", "--Cliente", "cliente 1"}
                            << "Riepilogo incassi in Registro";
    QTest::newRow("re-contact") << QStringList{"ricontatta", "clienti"} << "Riepilogo persone da ricontattare";
    QTest::newRow("open balances") << QStringList{"sospese", "incassi"} << "Riepilogo conti da saldare in entrata";
}

// The lists print as their windows' Stampa: the window's title over the lines the text form gives.
void PrintCliTest::listPrints() {
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    test::TempFolder tmp;
    fill(tmp, 20);
    const auto text = cli(tmp, args);
    QCOMPARE(text.exitCode, 0);
    const auto r = cli(tmp, args + QStringList{"--pdf", tmp.path(QStringLiteral("elenco.pdf"))});
    QCOMPARE(r.exitCode, 0);
    const QString pdf = test::pdfText(tmp.path(QStringLiteral("elenco.pdf")));
    QCOMPARE(pdf.count(title), 1);
    QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    if (args.front() == QLatin1String("search"))
        lines.removeLast(); // the count sentence is the window's, not its print's
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines)
        QVERIFY2(pdf.contains(folded(line).left(60)), qPrintable(line));
}

void PrintCliTest::unwritablePdf_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder")
        << "folder"
        << "Attenzione: impossibile scrivere il file \"anno.pdf\": la cartella non esiste.\n";
    QTest::newRow("link at the name")
        << "link"
        << "Attenzione: impossibile scrivere il file \"anno.pdf\": il nome è un collegamento simbolico, che per "
           "sicurezza non viene seguito.\n";
}

void PrintCliTest::unwritablePdf() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    test::TempFolder tmp, elsewhere;
    fill(tmp, 2);
    QString target = tmp.path(QStringLiteral("manca/anno.pdf"));
    if (kind == QLatin1String("link")) {
        elsewhere.write(QStringLiteral("importante"), "da non toccare");
        target = tmp.path(QStringLiteral("anno.pdf"));
        QVERIFY(QFile::link(elsewhere.path(QStringLiteral("importante")), target));
    }
    for (const QStringList& args :
         {QStringList{"statement", "incassi", "--from", "01/03/2026", "--to", "31/03/2026", "--pdf", target},
          QStringList{"pdf", "incassi", "1", "--out", target}}) {
        const auto r = cli(tmp, args);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.err, message);
        QCOMPARE(r.out, QString());
    }
    if (kind == QLatin1String("link"))
        QCOMPARE(elsewhere.read(QStringLiteral("importante")), QByteArray("da non toccare"));
}

TALLIVO_TEST_GUILESS_MAIN(PrintCliTest)
#include "PrintCliTest.moc"
