/*
 * Exercises invoice building and totals: totalsOf on VAT-inclusive lines, proposedInvoice from a
 * business profile and a receipt entry, the stamp-duty rule through stampDutyText and totalsOf,
 * and how a client abroad is read into a Buyer. Rates are in hundredths of a percent and amounts
 * in cents, so 2200 is 22% and 10000 is 100,00. Each data function feeds one row per case to the
 * test function of the same stem, through QFETCH and QTEST.
 */
#include "core/issuing/OutgoingInvoice.h"
#include "core/validators/ForeignVatCheck.h"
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
    void clientAbroad_data();
    void clientAbroad();
};

// Every VAT-inclusive total splits into a taxable amount and a tax that add up to it to the cent, and the tax is
// within the cent the exchange system allows of the taxable amount at the rate.
void OutgoingInvoiceTest::inclusiveAmountsSplitExactly() {
    // Every inclusive amount from 0,01 to 300,00 is tried at each rate, 120000 invoices in all.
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
            // The tax rounded half up from the taxable amount: for 8197 at 2200, 8197*2200 =
            // 18033400, plus 5000 and divided by 10000 gives 1803, and 8197 + 1803 = 10000.
            const Cents strict = (r.taxable * rate + 5000) / 10000;
            // QFAIL reports the inclusive amount, rate, taxable amount and tax of the first
            // failing case, and stops the loop there.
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
    // A due of 100,00 at 22% gives a unit price of 81,97, since 81,97 plus its 18,03 tax is
    // 100,00.
    QTest::newRow("22%") << "100,00"
                         << "0,00"
                         << ""
                         << "no"
                         << "1 x 81,97 22" << 10000LL << 10000LL;
    // A deposit of 30,00 lowers only toPay: 10000 - 3000 = 7000, while the line and the total stay
    // those of the full due.
    QTest::newRow("deposit paid") << "100,00"
                                  << "30,00"
                                  << ""
                                  << "no"
                                  << "1 x 81,97 22" << 10000LL << 7000LL;
    // Unlike the 30,00 deposit, a deposit equal to the whole due leaves toPay at 10000.
    QTest::newRow("paid in full") << "100,00"
                                  << "100,00"
                                  << ""
                                  << "no"
                                  << "1 x 81,97 22" << 10000LL << 10000LL;
    // A negative due yields a positive line and totals of the same size: 40,98 plus 9,02 tax is
    // 50,00.
    QTest::newRow("credit note") << "-50,00"
                                 << "0,00"
                                 << ""
                                 << "no"
                                 << "1 x 40,98 22" << 5000LL << 5000LL;
    // With nature N2.2 in place of a rate and the stamp charged to the client, the 2,00 stamp
    // comes out of the due: 300,00 - 2,00 = 298,00 on the line, and the stamp brings the total
    // back to 30000.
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
    // 77,47 is not over the threshold, so no stamp is due and the line and the total both equal
    // the due.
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
    // A nature row clears the profile's rate, so the proposed line carries the nature instead, as
    // shownVat displays it.
    if (!nature.isEmpty()) {
        b.rate.clear();
        b.nature = nature;
    }
    QFETCH(QString, stamp);
    b.stamp = stamp;
    // The row's due becomes the entry's amount, and its deposit goes into the Acconto field as
    // text in the same comma format.
    Record entry = test::receipt(QStringLiteral("3"), QStringLiteral("Officina Nord Srl"), QStringLiteral("x"), due);
    entry.setText(u"Acconto", paid);
    const OutInvoice inv = proposedInvoice(b, entry);
    QCOMPARE(inv.lines.size(), std::size_t(1));
    const OutLine& l = inv.lines.front();
    // The line is compared as one string of shown quantity, unit price and VAT, in the row's
    // "quantity x price vat" form.
    QTEST(QStringLiteral("%1 x %2 %3")
              .arg(shownQuantity(l.quantity), shownAmount(l.unitPrice), shownVat(l.rate, l.nature)),
          "line");
    // The description and causale are the same for every row, whatever the amounts.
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
    // Every row whose stamp is due expects this same text, with the 2,00 stamp and the 77,47
    // threshold.
    const QString due = QStringLiteral("Dovuta: 2,00 € (operazioni esenti oltre 77,47 €)");
    // The setting changes only the total: azienda keeps 10000, while cliente adds the stamp for
    // 10200.
    QTest::newRow("exempt") << QStringList{"N4 100,00"} << "azienda" << due << 10000LL;
    QTest::newRow("exempt, charged to the client") << QStringList{"N4 100,00"} << "cliente" << due << 10200LL;
    QTest::newRow("excluded") << QStringList{"N1 100,00"} << "azienda" << due << 10000LL;
    // 77,48 is one cent over 77,47, enough for the stamp to be due; it is not charged because the
    // setting is azienda.
    QTest::newRow("flat rate") << QStringList{"N2.2 77,48"} << "azienda" << due << 7748LL;
    QTest::newRow("flat rate at the threshold")
        << QStringList{"N2.2 77,47"} << "azienda"
        << "Non dovuta: operazioni esenti per 77,47 €, non oltre 77,47 €" << 7747LL;
    QTest::newRow("declaration of intent") << QStringList{"N3.5 100,00"} << "cliente" << due << 10200LL;
    QTest::newRow("outside the plafond") << QStringList{"N3.6 100,00"} << "azienda" << due << 10000LL;
    // Exempt amounts of different natures add up: 40,00 + 40,00 = 80,00, which passes 77,47.
    QTest::newRow("two natures adding up") << QStringList{"N2.1 40,00", "N4 40,00"} << "azienda" << due << 8000LL;
    // The older settings no and si both give a due stamp that is not charged to the client, for a
    // total of 10000.
    QTest::newRow("the older setting no") << QStringList{"N4 100,00"} << "no" << due << 10000LL;
    QTest::newRow("the older setting si") << QStringList{"N4 100,00"} << "si" << due << 10000LL;
    // For these natures the stamp is never due, so cliente adds nothing and the total stays 50000;
    // addRow names each row after its nature.
    for (const char* nature : {"N3.1", "N3.2", "N3.3", "N3.4", "N5", "N6.3", "N7"})
        QTest::addRow("%s", nature)
            << QStringList{QStringLiteral("%1 500,00").arg(QLatin1String(nature))} << "cliente"
            << QStringLiteral("Non dovuta: le operazioni %1 non sono soggette al bollo").arg(QLatin1String(nature))
            << 50000LL;
    // The N3.1 export does not count toward the threshold. Only the N4 50,00 does, and it is not
    // over 77,47, so there is no stamp and the total is 500 + 50 = 55000.
    QTest::newRow("an export beside a small exempt amount")
        << QStringList{"N3.1 500,00", "N4 50,00"} << "cliente"
        << "Non dovuta: operazioni esenti per 50,00 €, non oltre 77,47 €" << 55000LL;
    // A line at 22% makes the stamp not due: 100,00 plus 22,00 VAT is 12200, with no stamp even
    // for cliente.
    QTest::newRow("with VAT") << QStringList{"22 100,00"} << "cliente"
                              << "Non dovuta: operazioni con IVA" << 12200LL;
}

// The stamp duty is due by the law on the amounts it applies to, whatever the setting, which says only whether the
// client is charged it.
void OutgoingInvoiceTest::stampDutyByTheRule() {
    QFETCH(QStringList, lines);
    QFETCH(QString, setting);
    OutInvoice inv;
    // stampDutyOf turns the setting text into the invoice's stamp choice before any line is added.
    inv.stamp = stampDutyOf(setting);
    for (const QString& text : lines) {
        QStringList problems;
        // Each row text is "VAT amount": parts[0] is the VAT code or rate and parts[1] the unit
        // price.
        const QStringList parts = text.split(u' ');
        LineTexts texts;
        texts.description = QStringLiteral("Servizio");
        texts.quantity = QStringLiteral("1");
        texts.unitPrice = parts[1];
        texts.vat = parts[0];
        inv.lines.push_back(lineFromTexts(texts, 1, nullptr, problems));
        QCOMPARE(problems, QStringList());
    }
    QFETCH(QString, said);
    QCOMPARE(stampDutyText(inv), said);
    // stampDue must agree with the text: it is true exactly for the rows whose text starts with
    // Dovuta.
    QCOMPARE(totalsOf(inv).stampDue, said.startsWith(QLatin1String("Dovuta")));
    QTEST(totalsOf(inv).total, "total");
}

// A client abroad typed with its country's prefix in the codice fiscale field (or given as country and identifier),
// its identifier checked by the format the EU publishes for a member state and taken as it is for another country;
// what reads as an Italian code stays Italian.
void OutgoingInvoiceTest::clientAbroad_data() {
    QTest::addColumn<QString>("given"); // the country given apart, or empty: the prefix in the card's field
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("problem");
    // Builds the expected format message from the whole identifier, its first two letters as the
    // country, and the words describing that country's format.
    const auto format = [](const char* id, const char* words) {
        return QStringLiteral("La partita IVA %1 del cliente non ha il formato del suo paese: dopo %2, %3.")
            .arg(QLatin1String(id), QLatin1String(id).left(2), QString::fromUtf8(words));
    };
    // A lower-case prefix is accepted: de123456789 gives country DE and the nine digits as the
    // identifier.
    QTest::newRow("Germany") << ""
                             << "de123456789"
                             << "DE"
                             << "123456789"
                             << "";
    // Eight digits after DE fail the nine-digit format, yet the country and the identifier are
    // still set.
    QTest::newRow("Germany, 8 digits") << ""
                                       << "DE12345678"
                                       << "DE"
                                       << "12345678" << format("DE12345678", "9 cifre");
    QTest::newRow("Austria") << ""
                             << "ATU12345678"
                             << "AT"
                             << "U12345678"
                             << "";
    QTest::newRow("Austria without U") << ""
                                       << "AT123456789"
                                       << "AT"
                                       << "123456789" << format("AT123456789", "U seguita da 8 cifre");
    QTest::newRow("France, two letters") << ""
                                         << "FRXX999999999"
                                         << "FR"
                                         << "XX999999999"
                                         << "";
    QTest::newRow("Belgium, starting 2") << ""
                                         << "BE2123456789"
                                         << "BE"
                                         << "2123456789" << format("BE2123456789", "10 cifre, la prima 0 o 1");
    QTest::newRow("Netherlands") << ""
                                 << "NL123456789B01"
                                 << "NL"
                                 << "123456789B01"
                                 << "";
    QTest::newRow("Netherlands without B")
        << ""
        << "NL123456789001"
        << "NL"
        << "123456789001" << format("NL123456789001", "9 cifre, la lettera B e 2 cifre");
    QTest::newRow("Spain") << ""
                           << "ESX1234567R"
                           << "ES"
                           << "X1234567R"
                           << "";
    // The EL prefix gives country GR, while the identifier keeps only what follows the prefix.
    QTest::newRow("Greece as EL") << ""
                                  << "EL094014201"
                                  << "GR"
                                  << "094014201"
                                  << "";
    // Switzerland is not checked against a format: only CH is taken as the prefix, so the
    // identifier starts with E and keeps its signs.
    QTest::newRow("Switzerland, any") << ""
                                      << "CHE-123.456.789"
                                      << "CH"
                                      << "E-123.456.789"
                                      << "";
    // Codes that read as Italian get no country and no foreign identifier; the text stays in the
    // fiscal code.
    QTest::newRow("Italian person") << ""
                                    << "RSSMRA80A01H501U"
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("Italian company") << ""
                                     << "01234567897"
                                     << ""
                                     << ""
                                     << "";
    // An unknown prefix leaves the text as an Italian fiscal code rather than a foreign
    // identifier.
    QTest::newRow("no country") << ""
                                << "ZZ12345"
                                << ""
                                << ""
                                << "";
    // When the country is given apart, its case is folded, so at becomes AT.
    QTest::newRow("given, Austria") << "at"
                                    << "U12345678"
                                    << "AT"
                                    << "U12345678"
                                    << "";
    // The problem joins the country and the identifier into ATU1234567 and finds only seven digits
    // after the U.
    QTest::newRow("given, Austria wrong") << "AT"
                                          << "U1234567"
                                          << "AT"
                                          << "U1234567" << format("ATU1234567", "U seguita da 8 cifre");
    QTest::newRow("given, United States") << "US"
                                          << "12-3456789"
                                          << "US"
                                          << "12-3456789"
                                          << "";
    // 29 characters, one more than the 28 allowed for a country with no published format.
    QTest::newRow("given, too long")
        << "US"
        << "12345678901234567890123456789"
        << "US"
        << "12345678901234567890123456789"
        << "L'identificativo fiscale 12345678901234567890123456789 del cliente estero deve "
           "avere da 1 a 28 caratteri, lettere senza accenti, cifre o segni, senza spazi.";
    // IT given apart is refused with a problem, even though the identifier itself is well formed.
    QTest::newRow("given, Italy") << "IT"
                                  << "01234567897"
                                  << "IT"
                                  << "01234567897"
                                  << "Il paese IT è l'Italia: per un cliente italiano indicare nella sua scheda "
                                     "partita IVA o codice fiscale.";
    // A two-letter code that is not a country code is still stored as given, and the problem names
    // it.
    QTest::newRow("given, no country") << "XK"
                                       << "123"
                                       << "XK"
                                       << "123"
                                       << "Il paese \"XK\" non è un codice di paese (2 lettere, per esempio DE, FR, "
                                          "CH).";
}

void OutgoingInvoiceTest::clientAbroad() {
    QFETCH(QString, given);
    QFETCH(QString, typed);
    QFETCH(QString, country);
    QFETCH(QString, id);
    QFETCH(QString, problem);
    Buyer b;
    if (given.isEmpty()) {
        // The typed text goes into the client card, and buyerOf decides whether it is an Italian
        // code or a country prefix with an identifier.
        b = buyerOf(test::clientCard(QStringLiteral("Kunde GmbH"), {}, typed));
    } else {
        // Given apart, both the country and the identifier are upper-cased, and the Buyer's fiscal
        // code is left empty.
        b.country = countryOfPrefix(given.toUpper());
        b.foreignId = typed.toUpper();
    }
    QCOMPARE(b.country, country);
    QCOMPARE(b.foreignId, id);
    // The Italian codes are not the foreign client's.
    QCOMPARE(b.fiscalCode.isEmpty(), !country.isEmpty() || typed.isEmpty());
    // Only rows with a country are checked, and value_or turns "no problem" into the empty text
    // those rows expect.
    if (!country.isEmpty())
        QCOMPARE(foreignVatProblem(b.country, b.foreignId).value_or(QString()), problem);
}

TALLIVO_TEST_GUILESS_MAIN(OutgoingInvoiceTest)
#include "OutgoingInvoiceTest.moc"
