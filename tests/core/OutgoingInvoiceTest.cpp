#include "core/issuing/OutgoingInvoice.h"
#include "support/IssueFixture.h"
#include "support/TestMain.h"

using namespace tallivo;
using namespace tallivo::einvoice;

class OutgoingInvoiceTest : public QObject {
    Q_OBJECT
private slots:
    void inclusiveAmountsSplitExactly();
    void proposedFromTheEntry_data();
    void proposedFromTheEntry();
    void stampDutyByTheRule_data();
    void stampDutyByTheRule();
};

// Every VAT-inclusive total splits into a taxable amount and a tax that add up to it to the cent, and the tax is
// within the cent the exchange system allows of the taxable amount at the rate.
void OutgoingInvoiceTest::inclusiveAmountsSplitExactly() {
    for (int rate : {2200, 1000, 500, 400}) {
        for (Cents inclusive = 1; inclusive <= 30000; ++inclusive) {
            OutInvoice inv;
            OutLine line;
            line.description = QStringLiteral("x");
            line.rate = rate;
            line.inclusive = inclusive;
            line.unitPrice = taxableOf(inclusive, rate);
            inv.lines.push_back(line);
            const Totals t = totalsOf(inv);
            const RateTotal& r = t.rates.front();
            const Cents strict = (r.taxable * rate + 5000) / 10000;
            if (t.total != inclusive || std::abs(r.tax - strict) > 1)
                QFAIL(
                    qPrintable(QStringLiteral("%1 at %2: %3 + %4").arg(inclusive).arg(rate).arg(r.taxable).arg(r.tax)));
        }
    }
}

void OutgoingInvoiceTest::proposedFromTheEntry_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("nature");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("line"); // quantity x unit price, VAT
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("toPay");
    QTest::newRow("22%") << "100,00"
                         << "0,00"
                         << ""
                         << "no"
                         << "1 x 81,97 22" << 10000LL << 10000LL;
    QTest::newRow("deposit paid") << "100,00"
                                  << "30,00"
                                  << ""
                                  << "no"
                                  << "1 x 81,97 22" << 10000LL << 7000LL;
    QTest::newRow("paid in full") << "100,00"
                                  << "100,00"
                                  << ""
                                  << "no"
                                  << "1 x 81,97 22" << 10000LL << 10000LL;
    QTest::newRow("credit note") << "-50,00"
                                 << "0,00"
                                 << ""
                                 << "no"
                                 << "1 x 40,98 22" << 5000LL << 5000LL;
    QTest::newRow("stamp charged") << "300,00"
                                   << "0,00"
                                   << "N2.2"
                                   << "cliente"
                                   << "1 x 298,00 N2.2" << 30000LL << 30000LL;
    // Below the threshold once the stamp is taken out: no stamp, the line takes it all, and the total passes the due.
    QTest::newRow("stamp at the threshold") << "78,00"
                                            << "0,00"
                                            << "N2.2"
                                            << "cliente"
                                            << "1 x 78,00 N2.2" << 7800LL + kStampDuty << 7800LL + kStampDuty;
    QTest::newRow("stamp under the threshold") << "77,47"
                                               << "0,00"
                                               << "N2.2"
                                               << "cliente"
                                               << "1 x 77,47 N2.2" << 7747LL << 7747LL;
}

void OutgoingInvoiceTest::proposedFromTheEntry() {
    QFETCH(QString, due);
    QFETCH(QString, paid);
    Business b = test::sampleBusiness();
    QFETCH(QString, nature);
    if (!nature.isEmpty()) {
        b.rate.clear();
        b.nature = nature;
    }
    QFETCH(QString, stamp);
    b.stamp = stamp;
    Record entry = test::receipt(QStringLiteral("3"), QStringLiteral("Officina Nord Srl"), QStringLiteral("x"), due);
    entry.setText(u"Acconto", paid);
    const OutInvoice inv = proposedInvoice(b, entry);
    QCOMPARE(inv.lines.size(), std::size_t(1));
    const OutLine& l = inv.lines.front();
    QTEST(QStringLiteral("%1 x %2 %3")
              .arg(shownQuantity(l.quantity), shownAmount(l.unitPrice), shownVat(l.rate, l.nature)),
          "line");
    QCOMPARE(l.description, QStringLiteral("Consulenza sull'impianto elettrico del laboratorio"));
    QCOMPARE(inv.causale, QStringLiteral("Intervento del 9 marzo, come da preventivo n. 4"));
    QTEST(totalsOf(inv).total, "total");
    QTEST(totalsOf(inv).toPay, "toPay");
}

void OutgoingInvoiceTest::stampDutyByTheRule_data() {
    QTest::addColumn<QStringList>("lines"); // VAT and amount of each line
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("said");
    QTest::addColumn<qint64>("total");
    const QString due = QStringLiteral("Dovuta: 2,00 € (operazioni esenti oltre 77,47 €)");
    QTest::newRow("exempt") << QStringList{"N4 100,00"} << "azienda" << due << 10000LL;
    QTest::newRow("exempt, charged to the client") << QStringList{"N4 100,00"} << "cliente" << due << 10200LL;
    QTest::newRow("excluded") << QStringList{"N1 100,00"} << "azienda" << due << 10000LL;
    QTest::newRow("flat rate") << QStringList{"N2.2 77,48"} << "azienda" << due << 7748LL;
    QTest::newRow("flat rate at the threshold")
        << QStringList{"N2.2 77,47"} << "azienda"
        << "Non dovuta: operazioni esenti per 77,47 €, non oltre 77,47 €" << 7747LL;
    QTest::newRow("declaration of intent") << QStringList{"N3.5 100,00"} << "cliente" << due << 10200LL;
    QTest::newRow("outside the plafond") << QStringList{"N3.6 100,00"} << "azienda" << due << 10000LL;
    QTest::newRow("two natures adding up") << QStringList{"N2.1 40,00", "N4 40,00"} << "azienda" << due << 8000LL;
    QTest::newRow("the older setting no") << QStringList{"N4 100,00"} << "no" << due << 10000LL;
    QTest::newRow("the older setting si") << QStringList{"N4 100,00"} << "si" << due << 10000LL;
    for (const char* nature : {"N3.1", "N3.2", "N3.3", "N3.4", "N5", "N6.3", "N7"})
        QTest::addRow("%s", nature)
            << QStringList{QStringLiteral("%1 500,00").arg(QLatin1String(nature))} << "cliente"
            << QStringLiteral("Non dovuta: le operazioni %1 non sono soggette al bollo").arg(QLatin1String(nature))
            << 50000LL;
    QTest::newRow("an export beside a small exempt amount")
        << QStringList{"N3.1 500,00", "N4 50,00"} << "cliente"
        << "Non dovuta: operazioni esenti per 50,00 €, non oltre 77,47 €" << 55000LL;
    QTest::newRow("with VAT") << QStringList{"22 100,00"} << "cliente"
                              << "Non dovuta: operazioni con IVA" << 12200LL;
}

// The stamp duty is due by the law on the amounts it applies to, whatever the setting, which says only whether the
// client is charged it.
void OutgoingInvoiceTest::stampDutyByTheRule() {
    QFETCH(QStringList, lines);
    QFETCH(QString, setting);
    OutInvoice inv;
    inv.stamp = stampDutyOf(setting);
    for (const QString& text : lines) {
        QStringList problems;
        const QStringList parts = text.split(u' ');
        inv.lines.push_back(lineFromTexts({QStringLiteral("Servizio"), {}, QStringLiteral("1"), parts[1], parts[0]}, 1,
                                          nullptr, problems));
        QCOMPARE(problems, QStringList());
    }
    QFETCH(QString, said);
    QCOMPARE(stampDutyText(inv), said);
    QCOMPARE(totalsOf(inv).stampDue, said.startsWith(QLatin1String("Dovuta")));
    QTEST(totalsOf(inv).total, "total");
}

TALLIVO_TEST_GUILESS_MAIN(OutgoingInvoiceTest)
#include "OutgoingInvoiceTest.moc"
