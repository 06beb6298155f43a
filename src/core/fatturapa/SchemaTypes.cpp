/*
 * Reads the simple values of a FatturaPA file by element name. A table gives each element, or
 * parent/element where one name has two types, its schema type. readSimple turns an element's text
 * into a typed value or an Italian refusal by hand-written lexical checks for dates, times, zones,
 * decimals, integers and base64. Fields resolves a path in an XmlNode tree, asks typeOf for the
 * type, reads the text, and throws Unreadable when a required element is missing or blank, an
 * element has no type, or a value fails its check.
 */
#include "core/fatturapa/SchemaTypes.h"

#include "core/base/InputFile.h"
#include "core/fatturapa/MarkupLimits.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tallivo::einvoice {
namespace {

using T = SimpleType;

// Elements are named alone where every element of that name has one type; "Data" and "Arrotondamento" have
// two, told apart by their parent.
constexpr ElementType kElements[] = {
    // Texts: xs:normalizedString.
    {u"ProgressivoInvio", T::Text},
    {u"Denominazione", T::Text},
    {u"Nome", T::Text},
    {u"Cognome", T::Text},
    {u"Indirizzo", T::Text},
    {u"NumeroCivico", T::Text},
    {u"Comune", T::Text},
    {u"AlboProfessionale", T::Text},
    {u"NumeroIscrizioneAlbo", T::Text},
    {u"NumeroREA", T::Text},
    {u"Telefono", T::Text},
    {u"Fax", T::Text},
    {u"RiferimentoAmministrazione", T::Text},
    {u"Numero", T::Text},
    {u"Causale", T::Text},
    {u"IdDocumento", T::Text},
    {u"NumItem", T::Text},
    {u"CodiceCommessaConvenzione", T::Text},
    {u"CodiceCUP", T::Text},
    {u"CodiceCIG", T::Text},
    {u"NumeroDDT", T::Text},
    {u"MezzoTrasporto", T::Text},
    {u"CausaleTrasporto", T::Text},
    {u"Descrizione", T::Text},
    {u"UnitaMisuraPeso", T::Text},
    {u"NumeroLicenzaGuida", T::Text},
    {u"NumeroFatturaPrincipale", T::Text},
    {u"TotalePercorso", T::Text},
    {u"CodiceTipo", T::Text},
    {u"CodiceValore", T::Text},
    {u"UnitaMisura", T::Text},
    {u"TipoDato", T::Text},
    {u"RiferimentoTesto", T::Text},
    {u"RiferimentoNormativo", T::Text},
    {u"Beneficiario", T::Text},
    {u"CodUfficioPostale", T::Text},
    {u"CognomeQuietanzante", T::Text},
    {u"NomeQuietanzante", T::Text},
    {u"IstitutoFinanziario", T::Text},
    {u"CodicePagamento", T::Text},
    {u"NomeAttachment", T::Text},
    {u"AlgoritmoCompressione", T::Text},
    {u"FormatoAttachment", T::Text},
    {u"DescrizioneAttachment", T::Text},
    // Texts that collapse their blanks.
    {u"PECDestinatario", T::Token},
    {u"Titolo", T::Token},
    {u"TitoloQuietanzante", T::Token},
    // Codes: xs:string with an enumeration or a pattern.
    {u"IdPaese", T::Code},
    {u"IdCodice", T::Code},
    {u"FormatoTrasmissione", T::Code},
    {u"CodiceDestinatario", T::Code},
    {u"Email", T::Code},
    {u"CodiceFiscale", T::Code},
    {u"CodEORI", T::Code},
    {u"ProvinciaAlbo", T::Code},
    {u"RegimeFiscale", T::Code},
    {u"CAP", T::Code},
    {u"Provincia", T::Code},
    {u"Nazione", T::Code},
    {u"Ufficio", T::Code},
    {u"SocioUnico", T::Code},
    {u"StatoLiquidazione", T::Code},
    {u"SoggettoEmittente", T::Code},
    {u"TipoDocumento", T::Code},
    {u"Divisa", T::Code},
    {u"TipoRitenuta", T::Code},
    {u"CausalePagamento", T::Code},
    {u"BolloVirtuale", T::Code},
    {u"TipoCassa", T::Code},
    {u"Ritenuta", T::Code},
    {u"Natura", T::Code},
    {u"Tipo", T::Code},
    {u"Art73", T::Code},
    {u"TipoResa", T::Code},
    {u"TipoCessionePrestazione", T::Code},
    {u"EsigibilitaIVA", T::Code},
    {u"CondizioniPagamento", T::Code},
    {u"ModalitaPagamento", T::Code},
    {u"CFQuietanzante", T::Code},
    {u"IBAN", T::Code},
    {u"ABI", T::Code},
    {u"CAB", T::Code},
    {u"BIC", T::Code},
    // Dates and times.
    {u"DatiGeneraliDocumento/Data", T::InvoiceDate},
    {u"DatiOrdineAcquisto/Data", T::Date},
    {u"DatiContratto/Data", T::Date},
    {u"DatiConvenzione/Data", T::Date},
    {u"DatiRicezione/Data", T::Date},
    {u"DatiFattureCollegate/Data", T::Date},
    {u"DatiVeicoli/Data", T::Date},
    {u"DataIscrizioneAlbo", T::Date},
    {u"DataDDT", T::Date},
    {u"DataInizioTrasporto", T::Date},
    {u"DataFatturaPrincipale", T::Date},
    {u"DataInizioPeriodo", T::Date},
    {u"DataFinePeriodo", T::Date},
    {u"RiferimentoData", T::Date},
    {u"DataRiferimentoTerminiPagamento", T::Date},
    {u"DataScadenzaPagamento", T::Date},
    {u"DataLimitePagamentoAnticipato", T::Date},
    {u"DataDecorrenzaPenale", T::Date},
    {u"DataOraRitiro", T::DateTime},
    {u"DataOraConsegna", T::DateTime},
    // Numbers.
    {u"CapitaleSociale", T::Amount2},
    {u"ImportoRitenuta", T::Amount2},
    {u"ImportoBollo", T::Amount2},
    {u"ImportoContributoCassa", T::Amount2},
    {u"ImponibileCassa", T::Amount2},
    {u"ImportoTotaleDocumento", T::Amount2},
    {u"DatiGeneraliDocumento/Arrotondamento", T::Amount2},
    {u"SpeseAccessorie", T::Amount2},
    {u"ImponibileImporto", T::Amount2},
    {u"Imposta", T::Amount2},
    {u"ImportoPagamento", T::Amount2},
    {u"ScontoPagamentoAnticipato", T::Amount2},
    {u"PenalitaPagamentiRitardati", T::Amount2},
    {u"Importo", T::Amount8},
    {u"PrezzoUnitario", T::Amount8},
    {u"PrezzoTotale", T::Amount8},
    {u"RiferimentoNumero", T::Amount8},
    {u"DatiRiepilogo/Arrotondamento", T::Amount8},
    {u"AliquotaRitenuta", T::Rate},
    {u"AlCassa", T::Rate},
    {u"AliquotaIVA", T::Rate},
    {u"Percentuale", T::Rate},
    {u"Quantita", T::Quantity},
    {u"PesoLordo", T::Weight},
    {u"PesoNetto", T::Weight},
    {u"NumeroLinea", T::LineNumber},
    {u"RiferimentoNumeroLinea", T::LineNumber},
    {u"NumeroColli", T::LineNumber},
    {u"GiorniTerminiPagamento", T::Days},
    {u"RiferimentoFase", T::Phase},
    {u"Attachment", T::Binary},
};

// Only the four XML whitespace characters count as blanks; no other Unicode space does, in
// trimming, collapsing or base64 alike.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// xs:normalizedString's value (tabs and line ends become blanks) without the blanks at either end.
QString normalized(const QString& text) {
    // The ends are trimmed first, so only inner blanks are turned into spaces: " a\tb\n" gives "a
    // b".
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    QString out = text.mid(from, to - from);
    for (QChar& c : out)
        if (isBlank(c))
            c = u' ';
    return out;
}

// whiteSpace="collapse": every run of blanks one blank, none at either end.
QString collapsed(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        if (isBlank(c)) {
            // A blank is only pending once something is written, and it is written only before the
            // next non-blank, so leading and trailing runs vanish: "  A \t B  " gives "A B".
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Digits from `at`: how many, and their number (up to nine of them counted).
int digitsAt(QStringView s, qsizetype& at, int* number = nullptr) {
    const qsizetype from = at;
    int n = 0;
    while (at < s.size() && isDigit(s[at])) {
        // Only the first nine digits feed the number, which keeps it within an int; the count
        // still covers every digit, so callers can refuse long runs. "0123456789" counts 10 with
        // number 12345678.
        if (at - from < 9)
            n = n * 10 + (s[at].unicode() - u'0');
        ++at;
    }
    if (number)
        *number = n;
    return int(at - from);
}

// Consumes `c` only when it is there, so callers can chain optional and required characters on the
// same position.
bool take(QStringView s, qsizetype& at, char16_t c) {
    if (at < s.size() && s[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// A time zone, or none, to the end of the text: Z, or +hh:mm / -hh:mm up to 14:00.
bool timeZoneToEnd(QStringView s, qsizetype at) {
    // No zone at all is allowed and accepted here.
    if (at == s.size())
        return true;
    if (take(s, at, u'Z'))
        return at == s.size();
    if (!take(s, at, u'+') && !take(s, at, u'-'))
        return false;
    int hours = 0, minutes = 0;
    if (digitsAt(s, at, &hours) != 2 || !take(s, at, u':') || digitsAt(s, at, &minutes) != 2)
        return false;
    // "+14:00" passes, while "+14:01", "+15:00" and "+05:60" are refused; anything left after the
    // minutes refuses too.
    return at == s.size() && minutes <= 59 && (hours < 14 || (hours == 14 && minutes == 0));
}

// [-]YYYY-MM-DD from `at`: four digits of year or more, and no leading zero when more; no year 0000.
QDate dateAt(QStringView s, qsizetype& at) {
    // A leading minus marks a year before year one.
    const bool negative = take(s, at, u'-');
    const qsizetype yearFrom = at;
    int year = 0, month = 0, day = 0;
    const int yearDigits = digitsAt(s, at, &year);
    // "02024" is refused for its leading zero with five digits, "0000" for being year zero, and
    // ten digits or more for length.
    if (yearDigits < 4 || yearDigits > 9 || (yearDigits > 4 && s[yearFrom] == u'0') || year == 0)
        return {};
    if (!take(s, at, u'-') || digitsAt(s, at, &month) != 2 || !take(s, at, u'-') || digitsAt(s, at, &day) != 2)
        return {};
    // A month or day out of range gives an invalid QDate, which the callers test: "2023-02-30" is
    // refused there.
    return QDate(negative ? -year : year, month, day);
}

// hh:mm:ss[.s+] from `at`; 24:00:00 (with no fraction but zeros) stands for the midnight that ends the day.
std::optional<QTime> timeAt(QStringView s, qsizetype& at, bool& endOfDay) {
    // Each field must be exactly two digits, so "9:05:00" is refused.
    int hours = 0, minutes = 0, seconds = 0;
    if (digitsAt(s, at, &hours) != 2 || !take(s, at, u':') || digitsAt(s, at, &minutes) != 2 || !take(s, at, u':') ||
        digitsAt(s, at, &seconds) != 2)
        return std::nullopt;
    int millis = 0;
    bool fractionZero = true;
    if (take(s, at, u'.')) {
        const qsizetype from = at;
        if (digitsAt(s, at) < 1)
            return std::nullopt;
        // Milliseconds come from the first three fraction digits, truncated: ".5" is 500, ".1234"
        // is 123; fractionZero still looks at every digit.
        for (qsizetype i = from; i < at; ++i) {
            fractionZero = fractionZero && s[i] == u'0';
            if (i - from < 3)
                millis += (s[i].unicode() - u'0') * (i - from == 0 ? 100 : i - from == 1 ? 10 : 1);
        }
    }
    // "24:00:00.000" is the end of day, while "24:00:00.1" falls through to the range check below
    // and is refused by its hour.
    endOfDay = hours == 24 && minutes == 0 && seconds == 0 && fractionZero;
    if (endOfDay)
        return QTime(0, 0);
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return QTime(hours, minutes, seconds, millis);
}

// The patterns of the schema's decimal types, which all want a point: [-]digits.decimals.
struct DecimalForm {
    // Whether a leading minus may stand before the digits; a plus never may.
    bool sign;
    // The most digits before the point; at least one is always needed.
    int wholeDigits;
    int leastDecimals, mostDecimals;
    double most; // maxInclusive, or 0 for none
    // The Italian noun and description of what is allowed, both used only in the refusal message.
    const char* noun;
    const char* allowed;
};

const DecimalForm* decimalForm(SimpleType type) {
    static const DecimalForm amount2{true, 11, 2, 2, 0, "l'importo", "fino a 11 cifre, il punto e 2 decimali"};
    static const DecimalForm amount8{true, 11, 2, 8, 0, "l'importo", "fino a 11 cifre, il punto e da 2 a 8 decimali"};
    // The rate allows three whole digits but caps the value at 100, so "100.01" is refused below.
    static const DecimalForm rate{false, 3, 2, 2, 100, "l'aliquota", "da 0.00 a 100.00, con il punto e 2 decimali"};
    static const DecimalForm quantity{
        false, 12, 2, 8, 0, "la quantità", "fino a 12 cifre, il punto e da 2 a 8 decimali, senza segno"};
    // A weight takes 1 or 2 decimals, the only form with fewer than 2.
    static const DecimalForm weight{false, 4, 1, 2, 0, "il peso", "fino a 4 cifre, il punto e 1 o 2 decimali"};
    switch (type) {
    case T::Amount2:
        return &amount2;
    case T::Amount8:
        return &amount8;
    case T::Rate:
        return &rate;
    case T::Quantity:
        return &quantity;
    case T::Weight:
        return &weight;
    default:
        return nullptr;
    }
}

std::optional<Decimal> decimalOf(const QString& text, const DecimalForm& form) {
    qsizetype at = 0;
    if (form.sign)
        take(text, at, u'-');
    const int whole = digitsAt(text, at);
    // The point is required: with amount2, "12" and "12.5" are refused, "12.50" accepted, and
    // "-12.50" as well.
    if (whole < 1 || whole > form.wholeDigits || !take(text, at, u'.'))
        return std::nullopt;
    const int decimals = digitsAt(text, at);
    if (decimals < form.leastDecimals || decimals > form.mostDecimals || at != text.size())
        return std::nullopt;
    // Read by hand above: files are read on several threads at once, and this is on every amount.
    const double value = text.toDouble();
    // Applied only when a maximum is set: a rate of "100.50" has three whole digits but 100.5
    // exceeds 100.
    if (form.most > 0 && value > form.most)
        return std::nullopt;
    // The value keeps the text exactly as written beside its double.
    return Decimal{text, value};
}

// xs:integer between two bounds: a sign or none, digits with leading zeros or none.
std::optional<int> integerOf(const QString& text, int least, int most) {
    qsizetype at = 0;
    const bool negative = take(text, at, u'-');
    if (!negative)
        take(text, at, u'+');
    // Leading zeros are skipped but the last digit is kept, so "0007" reads as 7 and "000" as 0,
    // and zero padding never counts against the nine-digit limit.
    while (at + 1 < text.size() && text[at] == u'0' && isDigit(text[at + 1]))
        ++at;
    int n = 0;
    const int digits = digitsAt(text, at, &n);
    if (digits < 1 || digits > 9 || at != text.size())
        return std::nullopt;
    // "-0" becomes 0 and then passes any range that includes zero.
    n = negative ? -n : n;
    if (n < least || n > most)
        return std::nullopt;
    return n;
}

// xs:base64Binary: groups of four characters of the base64 alphabet, "=" only to pad the last, blanks anywhere.
std::optional<QByteArray> binaryOf(const QString& text) {
    QByteArray compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (isBlank(c))
            continue;
        // An empty text has no characters to refuse and decodes to no bytes.
        if (!isBase64Letter(c.unicode()) && c != u'=')
            return std::nullopt;
        compact += char(c.unicode());
    }
    // "QQ==" has pad 2 and its first '=' at size minus 2, so it passes; "Q=Q=" has its first '='
    // at 1, before the padding, and is refused, as is any length not a multiple of four.
    const qsizetype pad = compact.endsWith("==") ? 2 : compact.endsWith('=') ? 1 : 0;
    const qsizetype firstPad = compact.indexOf('=');
    if (compact.size() % 4 != 0 || (firstPad >= 0 && firstPad < compact.size() - pad))
        return std::nullopt;
    return QByteArray::fromBase64(compact);
}

QString refusal(const char* noun, const QString& text, QStringView element, const QString& why) {
    // The message names the value, then the element, then why: the noun first, with `text` passed
    // through echoed at 30.
    return QStringLiteral("%1 \"%2\" di %3 %4").arg(QString::fromUtf8(noun), echoed(text, 30), element.toString(), why);
}

} // namespace

std::variant<SimpleValue, QString> readSimple(SimpleType type, const QString& lexical, QStringView element) {
    switch (type) {
    case T::Text:
        // Texts are never refused; only their blanks are normalized.
        return SimpleValue(normalized(lexical));
    case T::Token:
    case T::Code:
        // Tokens and codes are only collapsed; their enumerations and patterns are not checked
        // here.
        return SimpleValue(collapsed(lexical));
    case T::Date:
    case T::InvoiceDate: {
        // Dates are collapsed first, so blanks around them are ignored before the hand parsing.
        const QString text = collapsed(lexical);
        qsizetype at = 0;
        const QDate date = dateAt(text, at);
        if (!date.isValid() || !timeZoneToEnd(text, at))
            return refusal("la data", text, element, QStringLiteral("non è una data valida (AAAA-MM-GG)"));
        // Only the invoice's own date has the 1970 floor; other dates take any valid year.
        if (type == T::InvoiceDate && date < QDate(1970, 1, 1))
            return refusal("la data", text, element, QStringLiteral("è anteriore al 01/01/1970"));
        return SimpleValue(date);
    }
    case T::DateTime: {
        const QString text = collapsed(lexical);
        qsizetype at = 0;
        const QDate date = dateAt(text, at);
        bool endOfDay = false;
        const std::optional<QTime> time =
            date.isValid() && take(text, at, u'T') ? timeAt(text, at, endOfDay) : std::nullopt;
        if (!time || !timeZoneToEnd(text, at))
            return refusal("la data e ora", text, element,
                           QStringLiteral("non è una data e ora valida (AAAA-MM-GGThh:mm:ss)"));
        // "2024-03-31T24:00:00" becomes 2024-04-01 at 00:00.
        return SimpleValue(QDateTime(endOfDay ? date.addDays(1) : date, *time));
    }
    case T::Amount2:
    case T::Amount8:
    case T::Rate:
    case T::Quantity:
    case T::Weight: {
        // Every type in this group has a form, so the pointer is never null here.
        const DecimalForm& form = *decimalForm(type);
        const QString text = collapsed(lexical);
        if (std::optional<Decimal> d = decimalOf(text, form))
            return SimpleValue(*d);
        return refusal(form.noun, text, element,
                       QStringLiteral("non è un numero valido (%1)").arg(QString::fromUtf8(form.allowed)));
    }
    case T::LineNumber:
    case T::Days:
    case T::Phase: {
        // Line numbers run from 1 to 9999, days from 0 to 999, and phases from 1 to 999.
        const int least = type == T::Days ? 0 : 1, most = type == T::LineNumber ? 9999 : 999;
        const QString text = collapsed(lexical);
        if (std::optional<int> n = integerOf(text, least, most))
            return SimpleValue(*n);
        return refusal("il numero", text, element,
                       QStringLiteral("non è un numero intero da %1 a %2").arg(least).arg(most));
    }
    case T::Binary:
        // The raw text goes in, since binaryOf skips blanks anywhere itself.
        if (std::optional<QByteArray> bytes = binaryOf(lexical))
            return SimpleValue(*bytes);
        return QStringLiteral("il contenuto di %1 non è in base64").arg(element.toString());
    }
    // Reached only for a type value outside the cases above.
    return QString();
}

std::span<const ElementType> elementTypes() {
    return kElements;
}

std::optional<SimpleType> typeOf(QStringView parent, QStringView element) {
    struct Index {
        QHash<QStringView, SimpleType> alone;
        QHash<QString, SimpleType> underParent;
        QSet<QStringView> parentNeeded; // the names whose type depends on their parent
    };
    // Built once, on the first call, and afterwards only read.
    static const Index index = [] {
        Index i;
        for (const ElementType& e : kElements) {
            const qsizetype slash = e.element.indexOf(u'/');
            if (slash < 0) {
                i.alone.insert(e.element, e.type);
                continue;
            }
            i.underParent.insert(e.element.toString(), e.type);
            // The bare name is recorded so that lookups know to try the qualified form first.
            i.parentNeeded.insert(e.element.mid(slash + 1));
        }
        return i;
    }();
    // For "Arrotondamento" under "DatiRiepilogo" the qualified key gives Amount8; a "Data" under a
    // parent not in the table falls back to the bare lookup, which has no "Data", and gets
    // nothing.
    if (index.parentNeeded.contains(element)) {
        const QString qualified = parent.toString() + u'/' + element.toString();
        const auto found = index.underParent.constFind(qualified);
        if (found != index.underParent.constEnd())
            return *found;
    }
    const auto found = index.alone.constFind(element);
    if (found == index.alone.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<SimpleValue> Fields::value(QStringView path, bool required) const {
    const qsizetype slash = path.lastIndexOf(u'/');
    // A path splits at its last slash: "DatiGeneraliDocumento/Data" finds the parent by the
    // prefix, then its child "Data", whose parent name selects InvoiceDate in typeOf.
    const XmlNode* parent = slash < 0 ? &m_node : m_node.at(path.left(slash));
    const XmlNode* node = parent ? parent->child(path.mid(slash + 1)) : nullptr;
    if (!node) {
        // A missing parent counts as a missing element, with the same message for the whole path.
        if (required)
            throw Unreadable{QStringLiteral("manca l'elemento obbligatorio %1").arg(path.toString())};
        return std::nullopt;
    }
    return valueOf(*parent, *node, path, required);
}

std::optional<SimpleValue> Fields::valueOf(const XmlNode& parent, const XmlNode& node, QStringView path,
                                           bool required) const {
    const std::optional<SimpleType> type = typeOf(parent.name, node.name);
    // Said, never guessed: a reader that takes an element without naming its type is at fault.
    if (!type)
        throw Unreadable{QStringLiteral("l'elemento %1 non ha un tipo nella tabella del lettore").arg(path.toString())};
    // A file of no bytes is still a file: only the other types read blanks as nothing.
    const bool blank = std::all_of(node.text.begin(), node.text.end(), isBlank);
    // An empty text is blank too, so an empty Attachment reaches binaryOf and reads as no bytes,
    // while any other empty element is absent.
    if (blank && type != T::Binary) {
        if (required)
            throw Unreadable{QStringLiteral("l'elemento obbligatorio %1 è vuoto").arg(path.toString())};
        return std::nullopt;
    }
    std::variant<SimpleValue, QString> read = readSimple(*type, node.text, node.name);
    // A refused value always throws, even for an optional element: only absence and blankness give
    // nothing.
    if (const QString* reason = std::get_if<QString>(&read))
        throw Unreadable{*reason};
    return std::get<SimpleValue>(std::move(read));
}

template <class V> QList<V> Fields::every(QStringView name) const {
    QList<V> out;
    // Each match is read with m_node as its parent, so qualified types follow this node's name;
    // blank values and values of another alternative are skipped, but a refused value still
    // throws.
    for (const XmlNode* node : m_node.all(name))
        if (std::optional<SimpleValue> v = valueOf(m_node, *node, name, false))
            if (const V* got = std::get_if<V>(&*v))
                out.append(*got);
    return out;
}

QStringList Fields::texts(QStringView name) const {
    return every<QString>(name);
}

std::vector<int> Fields::integers(QStringView name) const {
    const QList<int> numbers = every<int>(name);
    // Copies the QList into a vector, keeping the order the nodes were found in.
    return {numbers.begin(), numbers.end()};
}

template <class V> std::optional<V> Fields::as(QStringView path, bool required) const {
    std::optional<SimpleValue> v = value(path, required);
    if (!v)
        return std::nullopt;
    V* got = std::get_if<V>(&*v);
    // The table fixes the variant's alternative, so asking for another type is treated as a reader
    // fault rather than a file fault.
    if (!got)
        throw Unreadable{
            QStringLiteral("l'elemento %1 è letto come un tipo diverso da quello della tabella del lettore")
                .arg(path.toString())};
    return std::move(*got);
}

QString Fields::text(QStringView path) const {
    // An absent or blank element gives an empty string.
    return as<QString>(path, false).value_or(QString());
}

QString Fields::requiredText(QStringView path) const {
    // With required set, value throws instead of returning nothing, so the fallback is never
    // reached.
    return as<QString>(path, true).value_or(QString());
}

std::optional<QDate> Fields::date(QStringView path) const {
    return as<QDate>(path, false);
}

QDate Fields::requiredDate(QStringView path) const {
    // The fallback is never used: absence and blankness already threw.
    return as<QDate>(path, true).value_or(QDate());
}

std::optional<QDateTime> Fields::dateTime(QStringView path) const {
    return as<QDateTime>(path, false);
}

std::optional<Decimal> Fields::decimal(QStringView path) const {
    return as<Decimal>(path, false);
}

Decimal Fields::requiredDecimal(QStringView path) const {
    // As with requiredDate, a missing or blank element has thrown before the fallback.
    return as<Decimal>(path, true).value_or(Decimal());
}

std::optional<int> Fields::integer(QStringView path) const {
    // Used for the line number, days and phase types, whose ranges readSimple has already checked.
    return as<int>(path, false);
}

std::optional<QByteArray> Fields::binary(QStringView path) const {
    // An empty element gives an empty byte array, never nothing, since blank binaries are read.
    return as<QByteArray>(path, false);
}

} // namespace tallivo::einvoice
