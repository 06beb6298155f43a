/*
 * Validates an eleven-character Italian partita IVA and, when it is valid, names the VAT office
 * that issued it. checkPartitaIva upper-cases the text and checks its length first, giving an
 * input warning. It then requires digits only and compares the 11th digit with
 * partitaIvaCheckDigit over the first ten, giving Invalid on a mismatch. Finally it looks up
 * digits 8 to 10 in the office table through ivaOfficeName.
 */
#include "core/validators/PartitaIvaCheck.h"

#include "core/base/Text.h"

#include <array>

namespace tallivo {
namespace {

// Pairs a three-digit office code, as text, with the office's name.
struct IvaOffice {
    const char* code;
    const char* name; // UTF-8
};

// Codes 001 to 102, then 120 and 121, which repeat the names of 101 and 102.
constexpr std::array<IvaOffice, 104> kIvaOffices = {{
    {"001", "Torino"},
    {"002", "Vercelli"},
    {"003", "Novara"},
    {"004", "Cuneo"},
    {"005", "Asti"},
    {"006", "Alessandria"},
    {"007", "Aosta"},
    {"008", "Imperia"},
    {"009", "Savona"},
    {"010", "Genova 1"},
    {"011", "La Spezia"},
    {"012", "Varese"},
    {"013", "Como"},
    {"014", "Sondrio"},
    {"015", "Milano 1"},
    {"016", "Bergamo"},
    {"017", "Brescia 1"},
    {"018", "Pavia"},
    {"019", "Cremona"},
    {"020", "Mantova"},
    {"021", "Bolzano"},
    {"022", "Trento"},
    {"023", "Verona"},
    {"024", "Vicenza"},
    {"025", "Belluno"},
    {"026", "Treviso"},
    {"027", "Venezia"},
    {"028", "Padova"},
    {"029", "Rovigo"},
    {"030", "Udine"},
    {"031", "Gorizia"},
    {"032", "Trieste"},
    {"033", "Piacenza"},
    {"034", "Parma"},
    {"035", "Reggio Emilia"},
    {"036", "Modena"},
    {"037", "Bologna 1"},
    {"038", "Ferrara"},
    {"039", "Ravenna"},
    {"040", "Forlì"},
    {"041", "Pesaro"},
    {"042", "Ancona"},
    {"043", "Macerata"},
    {"044", "Ascoli Piceno"},
    {"045", "Massa Carrara"},
    {"046", "Lucca"},
    {"047", "Pistoia"},
    {"048", "Firenze 1"},
    {"049", "Livorno"},
    {"050", "Pisa"},
    {"051", "Arezzo"},
    {"052", "Siena"},
    {"053", "Grosseto"},
    {"054", "Perugia"},
    {"055", "Terni"},
    {"056", "Viterbo"},
    {"057", "Rieti"},
    {"058", "Roma 1"},
    {"059", "Latina"},
    {"060", "Frosinone"},
    {"061", "Caserta"},
    {"062", "Benevento"},
    {"063", "Napoli 1"},
    {"064", "Avellino"},
    {"065", "Salerno"},
    {"066", "Aquila"},
    {"067", "Teramo"},
    {"068", "Pescara"},
    {"069", "Chieti"},
    {"070", "Campobasso"},
    {"071", "Foggia"},
    {"072", "Bari"},
    {"073", "Taranto"},
    {"074", "Brindisi"},
    {"075", "Lecce"},
    {"076", "Potenza"},
    {"077", "Matera"},
    {"078", "Cosenza"},
    {"079", "Catanzaro"},
    {"080", "Reggio Calabria"},
    {"081", "Trapani"},
    {"082", "Palermo"},
    {"083", "Messina"},
    {"084", "Agrigento"},
    {"085", "Caltanissetta"},
    {"086", "Enna"},
    {"087", "Catania"},
    {"088", "Ragusa"},
    {"089", "Siracusa"},
    {"090", "Sassari"},
    {"091", "Nuoro"},
    {"092", "Cagliari"},
    {"093", "Pordenone"},
    {"094", "Isernia"},
    {"095", "Oristano"},
    {"096", "Monza (Milano 2)"},
    {"097", "Prato (Firenze 2)"},
    {"098", "Brescia 2"},
    {"099", "Chiavari (Genova 2)"},
    {"100", "Roma 2"},
    {"101", "Bologna 2"},
    {"102", "Napoli 2"},
    {"120", "Bologna 2"},
    {"121", "Napoli 2"},
}};

} // namespace

// Digits in odd positions (1st, 3rd, …) are added as they are; the others are doubled, and the
// digits of the result are added. For example, "1234567890" sums to 1+4+3+8+5+3+7+7+9+0 = 47,
// giving a check digit of 3. The view must hold digits only.
int partitaIvaCheckDigit(QStringView firstTen) {
    int sum = 0;
    for (qsizetype i = 0; i < firstTen.size(); ++i) {
        const int digit = firstTen.at(i).unicode() - u'0';
        if (i % 2 == 0) {
            sum += digit;
        } else {
            const int doubled = 2 * digit;
            // The digits of a doubled value are added, so 16 counts as 1 + 6 = 7, the same as 16 −
            // 9.
            sum += doubled / 10 + doubled % 10;
        }
    }
    // A sum ending in 0 gives 0 rather than 10, so the result stays in the range 0 to 9.
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

// A linear search through the table. Codes it lacks, such as 103 to 119, give an empty name.
QString ivaOfficeName(QStringView code) {
    for (const IvaOffice& office : kIvaOffices)
        if (code == QLatin1String(office.code))
            return QString::fromUtf8(office.name);
    return {};
}

Verdict checkPartitaIva(const QString& text) {
    const QString number = upperAZ(text);
    // Length is checked before content, so a wrong length keeps the window open. Eleven characters
    // that include a letter are reported as Invalid instead.
    if (number.size() != 11)
        return {Verdict::Outcome::InputWarning,
                QStringLiteral("Attenzione: la partita IVA deve essere composta da 11 caratteri numerici.")};
    // The check stops at the first failing test, so the check digit is computed only once the text
    // is known to be all digits.
    if (!isDigitsOnly(number) || number.at(10).unicode() - u'0' != partitaIvaCheckDigit(QStringView(number).left(10)))
        return {Verdict::Outcome::Invalid,
                QStringLiteral("Attenzione: il numero di partita IVA digitato risulta ERRATO!\r\n\r\nNon è quindi "
                               "possibile fornire informazioni relative all'Ufficio IVA che lo ha rilasciato.")};
    // mid(7, 3) takes the 8th to 10th digits; for example, …058… names Roma 1.
    return {Verdict::Outcome::Valid,
            QStringLiteral("Il numero di partita IVA digitato risulta VALIDO.\r\n\r\nE' stato rilasciato "
                           "dall'Ufficio IVA del Comune di ") +
                ivaOfficeName(QStringView(number).mid(7, 3)) + QLatin1Char('.')};
}

} // namespace tallivo
