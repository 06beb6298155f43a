/*
 * Unit tests of the amount rules: normalising typed amounts to two decimals after a comma, parsing
 * them to double, reading them as whole hundredths, working out the balance of due less deposit,
 * and the checks a receipt or payment record passes before it is stored. Each rule is driven by a
 * data table whose row names give the case. Parsing is also compared with std::from_chars over
 * fixed and pseudo-random texts. The save rules start from a record with every required field
 * filled, apply each row's changes in order, then call checkForStore.
 */
#include "core/rules/Amounts.h"
#include "core/archive/Archive.h"
#include "core/rules/SaveRules.h"
#include "support/TestMain.h"

#include <charconv>
#include <random>

using namespace tallivo;

class AmountsTest : public QObject {
    Q_OBJECT
private slots:
    void normalise_data();
    void normalise();
    void parse_data();
    void parse();
    void parseIsTheDecimalsDouble();
    void hundredths_data();
    void hundredths();
    void balance_data();
    void balance();
    void saveRules_data();
    void saveRules();
};

// Typed text in, the text shown after normalising out; any text that does not read becomes 0,00
// rather than failing.
void AmountsTest::normalise_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "12"
                           << "12,00";
    QTest::newRow("one decimal") << "12,5"
                                 << "12,50";
    QTest::newRow("no integer") << ",5"
                                << "0,50";
    // Leading zeros are dropped and the third decimal, 4, rounds down: 0012,344 gives 12,34.
    QTest::newRow("leading zeros, rounded down") << "0012,344"
                                                 << "12,34";
    QTest::newRow("half up") << "12,346"
                             << "12,35";
    // 0,125 lies exactly halfway and rounds up to 0,13.
    QTest::newRow("exact half goes away from zero") << "0,125"
                                                    << "0,13";
    QTest::newRow("two commas") << "1,2,3"
                                << "0,00";
    QTest::newRow("empty") << ""
                           << "0,00";
    QTest::newRow("blanks only") << "   "
                                 << "0,00";
    QTest::newRow("comma at the end") << "7,"
                                      << "7,00";
    QTest::newRow("lone comma") << ","
                                << "0,00";
    QTest::newRow("negative stored amount") << "-35,5"
                                            << "-35,50";
    // Twelve integer digits are kept whole here, though hundredths refuses them.
    QTest::newRow("twelve integer digits") << "123456789012"
                                           << "123456789012,00";
    QTest::newRow("a letter") << "12a"
                              << "0,00";
}

void AmountsTest::normalise() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(amounts::normalised(typed), shown);
}

// Rows whose parses column is false carry 0.0, which is not compared.
void AmountsTest::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<double>("value");
    QTest::newRow("blanks around") << " 12,5 " << true << 12.5;
    QTest::newRow("sign") << "-0,2" << true << -0.2;
    QTest::newRow("plus sign") << "+3" << true << 3.0;
    QTest::newRow("nothing after the sign") << "-" << false << 0.0;
    // Only the comma is a decimal mark, so a point makes the text unreadable.
    QTest::newRow("point") << "12.5" << false << 0.0;
    QTest::newRow("second comma") << "1,,2" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void AmountsTest::parse() {
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(double, value);
    const std::optional<double> parsed = amounts::parse(text);
    QCOMPARE(parsed.has_value(), parses);
    if (parses)
        QCOMPARE(*parsed, value);
}

void AmountsTest::parseIsTheDecimalsDouble() {
    // Amounts are read by a short road for few digits: it must give the very double the decimal text names,
    // as the general reading does, or totals drift in their last digit.
    QStringList texts = {"0,1",   "0,3",  ",",      "00012,340",         "1234567,89",        "999999999999,99",
                         "4,35",  "1,15", "8,675",  "123456789012345",   "1234567890123456",  "0,000000000000001",
                         "-0,07", "0",    "20,000", "90071992547409,93", "0,1234567890123456"};
    // A fixed seed, so every run checks the same texts.
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 20000; ++i) {
        // Between 1 and 15 digits and between 0 and min(digits, 5) decimals: with 3 digits the
        // decimals run from 0 to 3.
        const int digits = 1 + int(random() % 15), decimals = int(random() % std::min(digits + 1, 6));
        // The number may have fewer digits than asked, since right() keeps the whole string when
        // it is shorter.
        QString text = QString::number(random() % 1000000000000000ULL).right(digits);
        if (decimals > 0)
            text.insert(text.size() - std::min<qsizetype>(decimals, text.size()), QLatin1Char(','));
        texts.append(text);
    }
    for (const QString& text : texts) {
        // The expected value comes from the same text with a point for the comma, the sign removed
        // and a '0' put in front, so "," reads as 0. and ",7" as 0.7 for from_chars.
        QByteArray decimal = text.toLatin1().replace(',', '.');
        const bool negative = decimal.startsWith('-');
        if (negative)
            decimal.remove(0, 1);
        decimal.prepend('0');
        double expected = 0;
        std::from_chars(decimal.constData(), decimal.constData() + decimal.size(), expected);
        const std::optional<double> parsed = amounts::parse(text);
        QVERIFY2(parsed.has_value(), qPrintable(text));
        // Equality is exact: a difference in the last bit fails the text.
        QVERIFY2(*parsed == (negative ? -expected : expected), qPrintable(text));
    }
}

void AmountsTest::balance_data() {
    QTest::addColumn<QString>("dovuto");
    QTest::addColumn<QString>("acconto");
    QTest::addColumn<QString>("saldo");
    // The three texts after balance: due and deposit as returned, then the balance computed from
    // them.
    QTest::addColumn<QStringList>("after"); // due, deposit, balance
    QTest::newRow("100 - 30") << "100,00"
                              << "30,00"
                              << "0,00" << QStringList{"100,00", "30,00", "70,00"};
    // An empty balance is filled: 0 − 5 gives −5,00.
    QTest::newRow("nothing due") << "0,00"
                                 << "5,00"
                                 << "" << QStringList{"0,00", "5,00", "-5,00"};
    // 0,10 − 0,30 must give exactly −0,20 with two decimals, with no trace of binary rounding.
    QTest::newRow("no binary noise") << "0,10"
                                     << "0,30"
                                     << "0,00" << QStringList{"0,10", "0,30", "-0,20"};
    // Due and deposit come back as typed; only the balance is normalised: 10 − 2,5 = 7,50.
    QTest::newRow("due not yet normalised") << "10"
                                            << "2,5"
                                            << "0,00" << QStringList{"10", "2,5", "7,50"};
    QTest::newRow("empty fields") << ""
                                  << ""
                                  << "" << QStringList{"0,00", "0,00", "0,00"};
    // A typed balance is ignored and recomputed: 50 − 80 = −30,00.
    QTest::newRow("typed balance replaced") << "50,00"
                                            << "80,00"
                                            << "999" << QStringList{"50,00", "80,00", "-30,00"};
    // A deposit that does not read zeroes all three fields.
    QTest::newRow("deposit does not parse") << "50,00"
                                            << "1,,2"
                                            << "7" << QStringList{"0,00", "0,00", "0,00"};
}

void AmountsTest::balance() {
    QFETCH(QString, dovuto);
    QFETCH(QString, acconto);
    QFETCH(QString, saldo);
    QFETCH(QStringList, after);
    const amounts::Balance b = amounts::balance(dovuto, acconto, saldo);
    QCOMPARE((QStringList{b.dovuto, b.acconto, b.saldo}), after);
}

namespace {

// A receipt with every required field filled.
Record operation(ArchiveKind kind) {
    // The record takes its kind's layout; the party field is Cliente for receipts and Fornitore
    // for payments. A due of 100,00 and a deposit of 30,00 make a sound record's balance 70,00.
    Record r(archiveInfo(kind).layout);
    r.setText(kind == ArchiveKind::Incassi ? u"Cliente" : u"Fornitore", QStringLiteral("Rossi Srl"));
    r.setText(u"CodFisc", QStringLiteral("01234567890"));
    r.setText(u"Data", QStringLiteral("05/03/2024"));
    r.setText(u"Codice", QStringLiteral("P-1"));
    r.setText(u"Servizi", QStringLiteral("Consulenza"));
    r.setText(u"Dovuto", QStringLiteral("100,00"));
    r.setText(u"Acconto", QStringLiteral("30,00"));
    return r;
}

} // namespace

void AmountsTest::saveRules_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("changes"); // field=value, applied in order
    // Compared with an empty string when checkForStore finds no violation.
    QTest::addColumn<QString>("field");       // the field of the violation, empty when none
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("saldo"); // what the record holds afterwards
    const int in = int(ArchiveKind::Incassi), pa = int(ArchiveKind::Pagamenti);
    const QString need = QStringLiteral("Attenzione: per salvare la scheda è necessario indicare ");
    QTest::newRow("sound") << in << QStringList{} << ""
                           << ""
                           << "70,00";
    // With every required field emptied only the first one checked is reported, the party, and the
    // balance is still computed.
    QTest::newRow("all empty: the party first, balance computed")
        << in << QStringList{"Cliente=", "CodFisc=", "Data=", "Codice=", "Servizi="} << "Cliente"
        << need + "il nome del cliente."
        << "70,00";
    // With both emptied, the fiscal code is reported before the date.
    QTest::newRow("codice fiscale") << in << QStringList{"CodFisc=", "Data="} << "CodFisc"
                                    << need + "il codice fiscale del cliente."
                                    << "70,00";
    // The date is reported before the service.
    QTest::newRow("date") << in << QStringList{"Data=", "Servizi="} << "Data" << need + "la data dell'operazione."
                          << "70,00";
    QTest::newRow("code") << in << QStringList{"Codice="} << "Codice"
                          << need + "il codice del prodotto o servizio fornito."
                          << "70,00";
    QTest::newRow("service") << in << QStringList{"Servizi="} << "Servizi" << need + "il prodotto o servizio fornito."
                             << "70,00";
    QTest::newRow("supplier") << pa << QStringList{"Fornitore="} << "Fornitore" << need + "il nome del fornitore."
                              << "70,00";
    QTest::newRow("supplier's code") << pa << QStringList{"CodFisc="} << "CodFisc"
                                     << need + "il codice fiscale del fornitore."
                                     << "70,00";
    // A due or deposit that does not read stops everything, before the balance would zero it.
    QTest::newRow("due does not parse") << in << QStringList{"Dovuto=1,,2", "Cliente="} << "Dovuto"
                                        << "Attenzione: l'importo indicato nel campo Totale dovuto non è valido."
                                        << "";
    // When the deposit does not read the record's balance stays empty: nothing is computed from
    // it.
    QTest::newRow("deposit does not parse") << in << QStringList{"Acconto=1,,2"} << "Acconto"
                                            << "Attenzione: l'importo indicato nel campo Acconto non è valido."
                                            << "";
    // What a record cannot keep whole is not stored cut.
    QTest::newRow("due too large") << in << QStringList{"Dovuto=999999999999999"} << "Dovuto"
                                   << "Attenzione: l'importo indicato nel campo Totale dovuto è troppo grande per "
                                      "essere archiviato."
                                   << "";
    // A due of 0 less a deposit of 999999999999 gives a balance of −999999999999,00; the deposit
    // passes, and the violation names Saldo.
    QTest::newRow("balance too large")
        << in << QStringList{"Dovuto=0", "Acconto=999999999999"} << "Saldo"
        << "Attenzione: l'importo indicato nel campo Saldo è troppo grande per essere archiviato."
        << "";
}

void AmountsTest::saveRules() {
    QFETCH(int, kind);
    QFETCH(QStringList, changes);
    QFETCH(QString, field);
    QFETCH(QString, warning);
    QFETCH(QString, saldo);
    Record r = operation(ArchiveKind(kind));
    // Each change splits at the first '=': "Dovuto=1,,2" sets Dovuto to "1,,2" and "Cliente="
    // empties the field.
    for (const QString& change : changes)
        r.setText(change.section(u'=', 0, 0), change.section(u'=', 1));
    const SaveCheck check = checkForStore(ArchiveKind(kind), r);
    // A missing violation compares as empty strings, matching rows whose field and warning are
    // empty.
    QCOMPARE(check.violation ? check.violation->field : QString(), field);
    QCOMPARE(check.violation ? check.violation->warning : QString(), warning);
    QCOMPARE(check.record.text(u"Saldo"), saldo);
    // DaSaldare reads "No" after the check in every row, failed ones included.
    QCOMPARE(check.record.text(u"DaSaldare"), QStringLiteral("No"));
}

void AmountsTest::hundredths_data() {
    QTest::addColumn<QString>("typed");
    // Refusals are compared as −1 because hundredths returns no value for them and value_or turns
    // that into −1.
    QTest::addColumn<qint64>("hundredths"); // -1: refused
    QTest::newRow("whole") << "12" << 1200LL;
    QTest::newRow("one decimal") << "12,5" << 1250LL;
    QTest::newRow("negative") << "-0,07" << -7LL;
    QTest::newRow("no integer") << ",5" << 50LL;
    QTest::newRow("a point is not a decimal mark") << "1.000" << -1LL;
    // A third decimal is refused here, not rounded as normalised does.
    QTest::newRow("three decimals") << "1,005" << -1LL;
    QTest::newRow("twelve digits") << "123456789012" << -1LL;
    QTest::newRow("empty") << "" << -1LL;
    QTest::newRow("sign alone") << "-" << -1LL;
    // A comma alone reads as 0 in a card's field, but an invoice's amount needs a digit.
    QTest::newRow("comma alone") << "," << -1LL;
    QTest::newRow("a digit of another script") << QStringLiteral("1\u0663") << -1LL;
    // Blanks are trimmed and eleven integer digits fit: 12345678901,99 gives 1234567890199
    // hundredths.
    QTest::newRow("eleven digits and blanks") << " 12345678901,99 " << 1234567890199LL;
}

void AmountsTest::hundredths() {
    QFETCH(QString, typed);
    QFETCH(qint64, hundredths);
    QCOMPARE(amounts::hundredths(typed).value_or(-1), hundredths);
}

TALLIVO_TEST_GUILESS_MAIN(AmountsTest)
#include "AmountsTest.moc"
