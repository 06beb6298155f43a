/*
 * Checks and shapes the text an outgoing FatturaPA carries. vatProblem and fiscalCodeProblem turn
 * the validators' verdicts into Italian messages, and the is* functions test plain formats.
 * schemaText and unwritableCharacters both decide each character through writtenAs, so the
 * characters schemaText would write as "?" are exactly those that unwritableCharacters reports.
 * writtenAs keeps a character the charset holds, turns control characters into spaces, then tries
 * the kPlain table, then the letter without its accent.
 */
#include "core/fatturapa/OutgoingText.h"

#include "core/base/Text.h"
#include "core/validators/CodiceFiscaleCheck.h"
#include "core/validators/PartitaIvaCheck.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace tallivo::einvoice {
namespace {

// True only for exactly `count` ASCII digits. Other Unicode digits fail.
bool isDigits(const QString& text, int count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Characters that have a plain equivalent the schema takes.
constexpr std::pair<char16_t, const char*> kPlain[] = {
    {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},  {0x201B, "'"},   {0x2032, "'"},   {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x00AB, "\""}, {0x00BB, "\""}, {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},  {0x2013, "-"},
    {0x2014, "-"},  {0x2212, "-"},  {0x2022, "-"},  {0x2026, "..."}, {0x20AC, "EUR"}, {0x00A0, " "},  {0x2007, " "},
    {0x202F, " "},  {0x00DF, "ss"}, {0x00E6, "ae"}, {0x00C6, "AE"},  {0x0152, "OE"},  {0x0153, "oe"}, {0x00D8, "O"},
    {0x00F8, "o"},  {0x0141, "L"},  {0x0142, "l"},  {0x0110, "D"},   {0x0111, "d"},
};

// A linear scan of the table; an empty result tells writtenAs that no plain equivalent exists.
QString plainFor(QChar c) {
    for (const auto& [from, to] : kPlain)
        if (c.unicode() == from)
            return QString::fromLatin1(to);
    return {};
}

char16_t lastOf(Charset charset) {
    // The highest code unit the charset writes as itself.
    return charset == Charset::BasicLatin ? 0x7E : 0xFF;
}

// What one character becomes in the file; empty when nothing stands for it.
QString writtenAs(QChar c, char16_t last) {
    // Control characters, DEL and the C1 range become a space, which the simplified() in
    // schemaText then merges with its neighbours.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
        return QStringLiteral(" ");
    // The no-break space falls inside Latin-1 but is sent on to the table rather than kept.
    if (c.unicode() <= last && c.unicode() != 0xA0)
        return QString(c);
    if (const QString plain = plainFor(c); !plain.isEmpty())
        return plain;
    // An accented letter without its accent, where the type does not take it.
    const QString bare = QString(c).normalized(QString::NormalizationForm_D);
    // Canonical decomposition puts the base letter first, so a letter outside the charset keeps
    // its base when that base is itself writable.
    if (!bare.isEmpty() && bare.front().unicode() <= last && bare.front().unicode() >= 0x20)
        return QString(bare.front());
    return {};
}

} // namespace

std::optional<QString> vatProblem(const QString& vat, const QString& whose) {
    // An input warning, and any outcome the switch does not return for, ends at the length
    // message; `whose` fills the %1 of each message.
    switch (checkPartitaIva(vat).outcome) {
    case Verdict::Outcome::Valid:
        return std::nullopt;
    case Verdict::Outcome::Invalid:
        return QStringLiteral("La partita IVA %1 non è valida: controllare le cifre.").arg(whose);
    case Verdict::Outcome::InputWarning:
        break;
    }
    return QStringLiteral("La partita IVA %1 deve essere di 11 cifre.").arg(whose);
}

std::optional<QString> fiscalCodeProblem(const QString& code, const QString& whose) {
    // A company's codice fiscale is eleven digits, checked as a partita IVA is.
    if (isDigits(code, 11)) {
        if (checkPartitaIva(code).outcome == Verdict::Outcome::Valid)
            return std::nullopt;
        return QStringLiteral("Il codice fiscale %1 non è valido: controllare le cifre.").arg(whose);
    }
    switch (checkCodiceFiscale(code).outcome) {
    case Verdict::Outcome::Valid:
        return std::nullopt;
    case Verdict::Outcome::Invalid:
        return QStringLiteral("Il codice fiscale %1 non è valido: controllare i caratteri.").arg(whose);
    case Verdict::Outcome::InputWarning:
        break;
    }
    return QStringLiteral("Il codice fiscale %1 deve essere di 16 caratteri (11 cifre per una società).").arg(whose);
}

bool isPostCode(const QString& text) {
    return isDigits(text, 5);
}

bool isBasicLatin(const QString& text, int maxLength) {
    // An empty text, one longer than maxLength, or one with anything outside printable ASCII (0x20
    // to 0x7E) fails.
    return !text.isEmpty() && text.size() <= maxLength &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

bool isContactEmail(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return text.size() >= 7 && text.size() <= 256 && pattern.match(text).hasMatch();
}

bool isCertifiedEmail(const QString& text) {
    // The schema's dot-atom form on both sides of the @.
    static const QRegularExpression pattern(QStringLiteral("^[!#-'*+/-9=?A-Z^-~-]+(\\.[!#-'*+/-9=?A-Z^-~-]+)*@"
                                                           "[!#-'*+/-9=?A-Z^-~-]+(\\.[!#-'*+/-9=?A-Z^-~-]+)*$"));
    // No lower length bound is set here; the pattern alone needs at least one character on each
    // side of the @.
    return text.size() <= 256 && pattern.match(text).hasMatch();
}

QString schemaText(const QString& text, int length, Charset charset) {
    const char16_t last = lastOf(charset);
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QString written = writtenAs(c, last);
        // A character with no written form becomes "?" rather than vanishing, and the result is
        // then simplified and passed to fittedText with `length`.
        out += written.isEmpty() ? QStringLiteral("?") : written;
    }
    return fittedText(out.simplified(), length);
}

QStringList unwritableCharacters(const QString& text, Charset charset) {
    const char16_t last = lastOf(charset);
    QStringList found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString character(text[i]);
        // A character past the first 65536 (an emoji) is two halves, shown whole.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            character += text[++i];
        else if (!writtenAs(text[i], last).isEmpty())
            continue;
        // Each character is listed once, in the order it first appears.
        if (!found.contains(character))
            found.append(character);
    }
    return found;
}

std::optional<QString> unwritableProblem(const QString& what, const QString& text, Charset charset) {
    const QStringList found = unwritableCharacters(text, charset);
    if (found.isEmpty())
        return std::nullopt;
    // The characters found are joined by spaces into the message after `what`.
    return QStringLiteral("%1 contiene caratteri che la fattura elettronica non può contenere (%2): toglierli o "
                          "sostituirli.")
        .arg(what, found.join(QStringLiteral(" ")));
}

} // namespace tallivo::einvoice
