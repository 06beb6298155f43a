/*
 * Recognises and checks the VAT identifiers of clients outside Italy. foreignVatOf splits typed
 * text into a country and a code, refusing text that reads as Italian. foreignVatProblem then
 * checks a country and code pair in a fixed order and returns the first problem it finds. A member
 * state in the EU table must match its pattern in full. Any other country needs 1 to 28 printable
 * ASCII characters. The country list is split once into a static list, and the EU table is
 * searched linearly on each call.
 */
#include "core/validators/ForeignVatCheck.h"

#include <QRegularExpression>

namespace tallivo {
namespace {

// ISO 3166-1 alpha-2, officially assigned codes.
constexpr const char kCountries[] =
    "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS BT BV BW BY BZ "
    "CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO "
    "FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU ID IE IL IM IN IO IQ IR IS IT JE "
    "JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO "
    "MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW "
    "PY QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ TC TD TF TG TH TJ TK TL TM "
    "TN TO TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI VN VU WF WS YE YT ZA ZM ZW";

// The formats of the member states' VAT numbers as the EU's VIES publishes them, without the prefix, and how the
// message reads them.
struct EuFormat {
    // Greece is written here as GR, not EL; countryOfPrefix maps EL to GR before any lookup.
    const char* country;
    // The pattern has no anchors. foreignVatProblem wraps it in ^(?:…)$, so alternatives such as
    // those of IE and LT must each match the whole code.
    const char* pattern;
    // UTF-8 text placed after "dopo XX," in the message; it is read with fromUtf8.
    const char* words;
};
// Italy has no entry, so isEuCountry("IT") is false and an Italian code never reaches a pattern.
constexpr EuFormat kEuFormats[] = {
    {"AT", "U\\d{8}", "U seguita da 8 cifre"},
    {"BE", "[01]\\d{9}", "10 cifre, la prima 0 o 1"},
    {"BG", "\\d{9,10}", "9 o 10 cifre"},
    {"CY", "\\d{8}[A-Z]", "8 cifre e una lettera"},
    {"CZ", "\\d{8,10}", "da 8 a 10 cifre"},
    {"DE", "\\d{9}", "9 cifre"},
    {"DK", "\\d{8}", "8 cifre"},
    {"EE", "\\d{9}", "9 cifre"},
    {"ES", "[0-9A-Z]\\d{7}[0-9A-Z]", "9 caratteri: una lettera o cifra, 7 cifre, una lettera o cifra"},
    {"FI", "\\d{8}", "8 cifre"},
    {"FR", "[0-9A-Z]{2}\\d{9}", "2 lettere o cifre seguite da 9 cifre"},
    {"GR", "\\d{9}", "9 cifre"},
    {"HR", "\\d{11}", "11 cifre"},
    {"HU", "\\d{8}", "8 cifre"},
    {"IE", "\\d{7}[A-W][A-I]?|\\d[A-Z+*]\\d{5}[A-W]", "8 o 9 caratteri: 7 cifre e una o due lettere"},
    {"LT", "\\d{9}|\\d{12}", "9 o 12 cifre"},
    {"LU", "\\d{8}", "8 cifre"},
    {"LV", "\\d{11}", "11 cifre"},
    {"MT", "\\d{8}", "8 cifre"},
    {"NL", "\\d{9}B\\d{2}", "9 cifre, la lettera B e 2 cifre"},
    {"PL", "\\d{10}", "10 cifre"},
    {"PT", "\\d{9}", "9 cifre"},
    {"RO", "[1-9]\\d{1,9}", "da 2 a 10 cifre, senza zeri iniziali"},
    {"SE", "\\d{10}01", "12 cifre terminanti con 01"},
    {"SI", "\\d{8}", "8 cifre"},
    {"SK", "\\d{10}", "10 cifre"},
};

// The comparison is exact and case-sensitive, so "de" finds nothing. The returned pointer refers
// to the static table and stays valid.
const EuFormat* euFormatOf(const QString& country) {
    for (const EuFormat& f : kEuFormats)
        if (country == QLatin1String(f.country))
            return &f;
    return nullptr;
}

} // namespace

bool isCountryCode(const QString& code) {
    // Split on first use only. Comparisons are case-sensitive, so only upper-case codes pass.
    static const QStringList codes = QString::fromLatin1(kCountries).split(QLatin1Char(' '));
    return code.size() == 2 && codes.contains(code);
}

bool isEuCountry(const QString& code) {
    return euFormatOf(code) != nullptr;
}

QString countryOfPrefix(const QString& prefix) {
    // Only EL is rewritten; any other prefix, even one that is not a country, is returned
    // unchanged.
    return prefix == QLatin1String("EL") ? QStringLiteral("GR") : prefix;
}

// For example, " de123456789 " becomes country DE and code 123456789, and "EL094..." becomes GR.
// Blanks inside the text stay in the code.
std::optional<ForeignVat> foreignVatOf(const QString& typed) {
    const QString text = typed.trimmed().toUpper();
    static const QRegularExpression personsCode(QStringLiteral("^[A-Z]{6}"));
    // Text of three or more characters opening with six letters is taken as a person's codice
    // fiscale. Eleven digits fail later, since two digits are no country code.
    if (text.size() < 3 || personsCode.match(text).hasMatch())
        return std::nullopt;
    const QString country = countryOfPrefix(text.left(2));
    if (!isCountryCode(country) || country == QLatin1String("IT"))
        return std::nullopt;
    return ForeignVat{country, text.mid(2)};
}

// The checks run in order (missing country, Italy, unknown country, missing code, format), and
// only the first problem found is returned.
std::optional<QString> foreignVatProblem(const QString& country, const QString& code) {
    if (country.isEmpty())
        return QStringLiteral("Manca il paese del cliente estero (codice di 2 lettere, per esempio DE).");
    if (country == QLatin1String("IT"))
        return QStringLiteral("Il paese IT è l'Italia: per un cliente italiano indicare nella sua scheda partita IVA o "
                              "codice fiscale.");
    if (!isCountryCode(country))
        return QStringLiteral("Il paese \"%1\" non è un codice di paese (2 lettere, per esempio DE, FR, CH).")
            .arg(country);
    if (code.isEmpty())
        return QStringLiteral("Manca l'identificativo fiscale del cliente estero (%1).").arg(country);
    if (const EuFormat* format = euFormatOf(country)) {
        // Built on each call from the table's pattern. For IE, "1234567WA" matches the first
        // alternative.
        const QRegularExpression pattern(QStringLiteral("^(?:%1)$").arg(QLatin1String(format->pattern)));
        if (!pattern.match(code).hasMatch())
            return QStringLiteral("La partita IVA %1%2 del cliente non ha il formato del suo paese: dopo %1, %3.")
                .arg(country == QLatin1String("GR") ? QStringLiteral("EL") : country, code,
                     QString::fromUtf8(format->words));
        return std::nullopt;
    }
    // The range 0x21 to 0x7E excludes blanks and accented letters. The code is already known to be
    // non-empty here.
    static const QRegularExpression plain(QStringLiteral("^[\\x21-\\x7E]{1,28}$"));
    if (!plain.match(code).hasMatch())
        return QStringLiteral("L'identificativo fiscale %1 del cliente estero deve avere da 1 a 28 caratteri, "
                              "lettere senza accenti, cifre o segni, senza spazi.")
            .arg(code);
    return std::nullopt;
}

} // namespace tallivo
