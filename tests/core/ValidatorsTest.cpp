/*
 * Runs table-driven tests of the validators for the codice fiscale, the partita IVA, card numbers
 * and the IBAN, plus the lookup of VAT office names. Each `_data` slot builds rows with the same
 * three columns from `addColumns`. The matching test slot fetches the row's text, runs the check
 * on it, and passes the verdict to `compareVerdict`. `compareVerdict` fetches the expected outcome
 * and message from that same row. The expected messages come from the shared constants
 * (`kCfValid`, `kPivaWrong` and the like) or from the two card helpers below.
 */
#include "core/validators/CardNumberCheck.h"
#include "core/validators/CodiceFiscaleCheck.h"
#include "core/validators/IbanCheck.h"
#include "core/validators/PartitaIvaCheck.h"
#include "support/TestMain.h"

#include "support/ValidatorTexts.h"

using namespace tallivo;
using namespace tallivo::test;
using Outcome = Verdict::Outcome;

// Lets `QTest::addColumn<Outcome>` and `QFETCH(Outcome, …)` store the enum in test data; without
// it the column would not compile.
Q_DECLARE_METATYPE(tallivo::Verdict::Outcome)

namespace {

// The card number is echoed as typed, blanks and dashes included, so the expected text is built
// from the same string the row feeds in.
QString cardValid(const QString& shown, const QString& type) {
    return QStringLiteral("Il numero di carta di credito ") + shown +
           QStringLiteral(" risulta valido.\r\n\r\nLa carta di credito è del tipo ") + type + QLatin1Char('.');
}
// Used for numbers that pass the check but whose prefix maps to no card type, such as 32… and 39….
QString cardNoType(const QString& shown) {
    return QStringLiteral("Il numero di carta di credito ") + shown +
           QStringLiteral(" risulta valido.\r\n\r\nNon è possibile determinare il tipo della carta di credito.");
}

// The column names must match the names fetched in `compareVerdict` and the test slots, and their
// order is the order of the values after each `newRow`.
void addColumns() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
}

// Reads the current data row through `QFETCH`, so it may only be called from inside a data-driven
// test slot. Only `Valid` maps to a notice; `Invalid` and `InputWarning` both map to a warning.
// Only an input warning (wrong length or empty) keeps the window open.
void compareVerdict(const Verdict& v) {
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    QCOMPARE(v.outcome, outcome);
    QCOMPARE(v.message, message);
    QCOMPARE(v.kind(), outcome == Outcome::Valid ? VerdictKind::Notice : VerdictKind::Warning);
    QCOMPARE(v.closesWindow(), outcome != Outcome::InputWarning);
}

} // namespace

class ValidatorsTest : public QObject {
    Q_OBJECT
private slots:
    void codiceFiscale_data();
    void codiceFiscale();
    void partitaIva_data();
    void partitaIva();
    void ivaOffices();
    void cardNumber_data();
    void cardNumber();
    void iban_data();
    void iban();
};

// Check characters computed by hand with the published tables.
void ValidatorsTest::codiceFiscale_data() {
    addColumns();
    QTest::newRow("valid") << "RSSMRA85T10A562S" << Outcome::Valid << kCfValid;
    QTest::newRow("valid, woman") << "BNCLRA90A41F205I" << Outcome::Valid << kCfValid;
    // The `L` in `F20L` stands where a digit would go, and the check still accepts it.
    QTest::newRow("valid, letters for digits") << "MRTMTT25D09F20LQ" << Outcome::Valid << kCfValid;
    QTest::newRow("valid, Z and U-Z values") << "VRDGPP13R10B293P" << Outcome::Valid << kCfValid;
    QTest::newRow("lower case") << "rssmra85t10a562s" << Outcome::Valid << kCfValid;
    QTest::newRow("last letter changed") << "RSSMRA85T10A562T" << Outcome::Invalid << kCfWrong;
    QTest::newRow("digits swapped") << "RSSMRA58T10A562S" << Outcome::Invalid << kCfWrong;
    // Swapping `10` to `01` moves each digit to a place of the other parity, so the check
    // character must change.
    QTest::newRow("odd/even digits swapped") << "RSSMRA85T01A562S" << Outcome::Invalid << kCfWrong;
    // ':' would weigh 0 like the 'A' it replaces: still not a codice fiscale.
    QTest::newRow("punctuation") << "RSSMR:85T10A562S" << Outcome::Invalid << kCfWrong;
    QTest::newRow("blank inside") << "RSSMRA85 10A562S" << Outcome::Invalid << kCfWrong;
    QTest::newRow("accented letter") << "RSSMRÀ85T10A562S" << Outcome::Invalid << kCfWrong;
    QTest::newRow("dash last") << "RSSMRA85T10A562-" << Outcome::Invalid << kCfWrong;
    // Length is judged before content: 15, 17 or 0 characters give the length warning, never
    // `Invalid`.
    QTest::newRow("15 characters") << "RSSMRA85T10A562" << Outcome::InputWarning << kCfLength;
    QTest::newRow("17 characters") << "RSSMRA85T10A562SX" << Outcome::InputWarning << kCfLength;
    // The blank makes 17 characters, which shows the text is not trimmed before counting.
    QTest::newRow("trailing blank, not trimmed") << "RSSMRA85T10A562S " << Outcome::InputWarning << kCfLength;
    QTest::newRow("empty") << "" << Outcome::InputWarning << kCfLength;
}

void ValidatorsTest::codiceFiscale() {
    QFETCH(QString, text);
    compareVerdict(checkCodiceFiscale(text));
}

void ValidatorsTest::partitaIva_data() {
    addColumns();
    // Worked check for `0123456015`: the odd-place digits sum to 0+2+4+6+1 = 13. The even-place
    // digits 1,3,5,0,5 doubled, with 9 taken from values above 9, give 2+6+1+0+1 = 10. That makes
    // 23, and (10 − 3) mod 10 = 7 is the last digit. Digits 8 to 10 (`015`) name the office,
    // appended to the message before the final period.
    QTest::newRow("office 015") << "01234560157" << Outcome::Valid << kPivaValid + QStringLiteral("Milano 1.");
    QTest::newRow("office 120") << "12345671205" << Outcome::Valid << kPivaValid + QStringLiteral("Bologna 2.");
    QTest::newRow("office 040") << "12345670405" << Outcome::Valid << kPivaValid + QStringLiteral("Forlì.");
    QTest::newRow("office 096") << "00000000968" << Outcome::Valid << kPivaValid + QStringLiteral("Monza (Milano 2).");
    // An office code with no name still passes; the message then ends in a bare period.
    QTest::newRow("office 000 unknown") << "12345670009" << Outcome::Valid << kPivaValid + QStringLiteral(".");
    QTest::newRow("office 110 unknown") << "12345671106" << Outcome::Valid << kPivaValid + QStringLiteral(".");
    QTest::newRow("all zeros") << "00000000000" << Outcome::Valid << kPivaValid + QStringLiteral(".");
    QTest::newRow("last digit changed") << "01234560158" << Outcome::Invalid << kPivaWrong;
    QTest::newRow("first digits swapped") << "10234560157" << Outcome::Invalid << kPivaWrong;
    QTest::newRow("office digits swapped") << "01234650157" << Outcome::Invalid << kPivaWrong;
    // Eleven characters pass the length test, so a blank or a letter is judged as content and
    // gives `Invalid`.
    QTest::newRow("blank inside") << "0123456 157" << Outcome::Invalid << kPivaWrong;
    QTest::newRow("letter") << "0123456015A" << Outcome::Invalid << kPivaWrong;
    QTest::newRow("10 digits") << "0123456015" << Outcome::InputWarning << kPivaLength;
    QTest::newRow("12 digits") << "012345601570" << Outcome::InputWarning << kPivaLength;
    // The leading blank makes 12 characters; partita IVA input is not trimmed either.
    QTest::newRow("leading blank, not trimmed") << " 01234560157" << Outcome::InputWarning << kPivaLength;
    QTest::newRow("empty") << "" << Outcome::InputWarning << kPivaLength;
}

void ValidatorsTest::partitaIva() {
    QFETCH(QString, text);
    compareVerdict(checkPartitaIva(text));
}

void ValidatorsTest::ivaOffices() {
    // The lookup takes exactly the three office digits and returns an empty string for an unknown
    // code.
    QCOMPARE(ivaOfficeName(u"001"), QStringLiteral("Torino"));
    QCOMPARE(ivaOfficeName(u"010"), QStringLiteral("Genova 1"));
    QCOMPARE(ivaOfficeName(u"097"), QStringLiteral("Prato (Firenze 2)"));
    QCOMPARE(ivaOfficeName(u"099"), QStringLiteral("Chiavari (Genova 2)"));
    QCOMPARE(ivaOfficeName(u"102"), QStringLiteral("Napoli 2"));
    // Codes 102 and 121 give the same name.
    QCOMPARE(ivaOfficeName(u"121"), QStringLiteral("Napoli 2"));
    // Exactly 001 to 102, 120 and 121 have an office.
    for (int code = 0; code <= 999; ++code) {
        // The code is zero-padded to three digits, so 7 becomes `007`; this covers every
        // three-digit code.
        const QString text = QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
        const bool known = (code >= 1 && code <= 102) || code == 120 || code == 121;
        // The code is printed on failure, so a wrong entry in the office table shows which code
        // broke.
        QVERIFY2(ivaOfficeName(text).isEmpty() != known, qPrintable(text));
    }
}

void ValidatorsTest::cardNumber_data() {
    addColumns();
    const auto visa = QStringLiteral("Visa");
    // Checked with the standard Luhn sum; the leading 4 selects the Visa type.
    QTest::newRow("Visa") << "4111111111111111" << Outcome::Valid << cardValid("4111111111111111", visa);
    // Blanks and dashes between groups are skipped by the check but kept in the echoed number.
    QTest::newRow("Visa with blanks") << "4111 1111 1111 1111" << Outcome::Valid
                                      << cardValid("4111 1111 1111 1111", visa);
    QTest::newRow("Visa with dashes") << "4111-1111-1111-1111" << Outcome::Valid
                                      << cardValid("4111-1111-1111-1111", visa);
    QTest::newRow("MasterCard") << "5500 0000 0000 0004" << Outcome::Valid
                                << cardValid("5500 0000 0000 0004", "MasterCard");
    QTest::newRow("Discover") << "6011 1111 1111 1117" << Outcome::Valid
                              << cardValid("6011 1111 1111 1117", "Discover");
    QTest::newRow("American Express") << "378282246310005" << Outcome::Valid
                                      << cardValid("378282246310005", "American Express");
    QTest::newRow("Diner's Club") << "30569309025904" << Outcome::Valid
                                  << cardValid("30569309025904", "Diner's Club / Carte Blanche");
    QTest::newRow("JCB") << "3530111333300000" << Outcome::Valid << cardValid("3530111333300000", "JCB");
    // These prefixes pass the Luhn sum but name no type, so the verdict is still `Valid` with the
    // no-type message.
    QTest::newRow("3 with prefix 32") << "3200000000000002" << Outcome::Valid << cardNoType("3200000000000002");
    QTest::newRow("3 with prefix 39") << "3900000000000005" << Outcome::Valid << cardNoType("3900000000000005");
    // Only the first 20 characters are read: the trailing group is not part of the check.
    QTest::newRow("longer than 20") << "4111 1111 1111 1111 999" << Outcome::Valid
                                    << cardValid("4111 1111 1111 1111 999", visa);
    QTest::newRow("last digit changed") << "4111111111111112" << Outcome::Invalid << kCardWrong;
    QTest::newRow("digits swapped") << "5500 0000 0000 0040" << Outcome::Invalid << kCardWrong;
    QTest::newRow("Amex last digit changed") << "378282246310006" << Outcome::Invalid << kCardWrong;
    // A correct Luhn sum is not enough: a number whose first digit maps to no card (7 here, 2 in
    // `26`, where 2·2+6 = 10) is `Invalid`.
    QTest::newRow("passes but starts with 7") << "7111111111111114" << Outcome::Invalid << kCardWrong;
    QTest::newRow("passes but starts with 2") << "26" << Outcome::Invalid << kCardWrong;
    // A single 0 has a Luhn sum of 0, yet it is still refused.
    QTest::newRow("single zero") << "0" << Outcome::Invalid << kCardWrong;
    // Letters make the verdict `Invalid`, while text made only of blanks counts as empty and gives
    // the input warning.
    QTest::newRow("no digits") << "abcd" << Outcome::Invalid << kCardWrong;
    QTest::newRow("empty") << "" << Outcome::InputWarning << kCardEmpty;
    QTest::newRow("blanks only") << "   " << Outcome::InputWarning << kCardEmpty;
}

void ValidatorsTest::cardNumber() {
    QFETCH(QString, text);
    compareVerdict(checkCardNumber(text));
}

void ValidatorsTest::iban_data() {
    addColumns();
    QTest::newRow("valid") << "IT60X0542811101000000123456" << Outcome::Valid << kIbanValid;
    QTest::newRow("valid, letter CIN") << "IT63A0306909606100000063615" << Outcome::Valid << kIbanValid;
    QTest::newRow("lower case") << "it60x0542811101000000123456" << Outcome::Valid << kIbanValid;
    // Unlike the codice fiscale and the partita IVA, the IBAN is trimmed before its length is
    // counted.
    QTest::newRow("blanks around") << "  IT60X0542811101000000123456 " << Outcome::Valid << kIbanValid;
    // 22 characters and 5 blanks: the length counts the blanks, the check does not.
    QTest::newRow("groups, 27 with blanks") << "DE89 3704 0044 0532 0130 00" << Outcome::Valid << kIbanValid;
    // The label and its blank bring the 22-character German code to 27 characters, and the check
    // then reads past the label.
    QTest::newRow("leading IBAN label") << "IBAN DE89370400440532013000" << Outcome::Valid << kIbanValid;
    // An account number may hold the letters IBAN: they are part of the code.
    QTest::newRow("IBAN inside the account") << "IT04X0542811101000000IBAN56" << Outcome::Valid << kIbanValid;
    QTest::newRow("digits swapped") << "IT60X0542811101000000123465" << Outcome::Invalid << kIbanWrong;
    QTest::newRow("check digits changed") << "IT61X0542811101000000123456" << Outcome::Invalid << kIbanWrong;
    QTest::newRow("CIN changed") << "IT60Y0542811101000000123456" << Outcome::Invalid << kIbanWrong;
    QTest::newRow("dash") << "IT60X0542811101000000-23456" << Outcome::Invalid << kIbanWrong;
    QTest::newRow("accented letter") << "IT60X0542811101000000È23456" << Outcome::Invalid << kIbanWrong;
    // Twenty-seven characters pass the length test, so the content is checked and refused.
    QTest::newRow("blanks mostly") << "I                         T" << Outcome::Invalid << kIbanWrong;
    QTest::newRow("Italian in groups") << "IT60 X054 2811 1010 0000 0123 456" << Outcome::InputWarning << kIbanLength;
    // A valid German IBAN without label or blanks is 22 characters, so it gets the length warning
    // rather than a check.
    QTest::newRow("German") << "DE89370400440532013000" << Outcome::InputWarning << kIbanLength;
    QTest::newRow("26 characters") << "IT60X054281110100000012345" << Outcome::InputWarning << kIbanLength;
    QTest::newRow("empty") << "" << Outcome::InputWarning << kIbanLength;
}

void ValidatorsTest::iban() {
    QFETCH(QString, text);
    compareVerdict(checkIban(text));
}

TALLIVO_TEST_GUILESS_MAIN(ValidatorsTest)
#include "ValidatorsTest.moc"
