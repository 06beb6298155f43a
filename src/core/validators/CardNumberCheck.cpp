#include "core/validators/CardNumberCheck.h"

#include "core/base/Text.h"

#include <optional>

namespace tallivo {
namespace {

// Blanks, dashes and any other character are dropped; characters after the 20th are not read.
QString digitString(const QString& text) {
    QString digits;
    for (QChar c : QStringView(text).left(20))
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digits += c;
    return digits;
}

bool passesLuhn(const QString& digits) {
    if (digits.isEmpty())
        return false;
    return digits.back().unicode() - u'0' == luhnCheckDigit(QStringView(digits).chopped(1));
}

// The type by the first digit of the number and, for 3, the first two characters of the text.
// Empty when no type can be named; nullopt for first digits no card type begins with.
std::optional<QString> cardType(QChar firstDigit, QStringView prefix) {
    switch (firstDigit.unicode()) {
    case u'3':
        if (prefix == u"30" || prefix == u"36" || prefix == u"38")
            return QStringLiteral("Diner's Club / Carte Blanche");
        if (prefix == u"34" || prefix == u"37")
            return QStringLiteral("American Express");
        if (prefix == u"31" || prefix == u"33" || prefix == u"35")
            return QStringLiteral("JCB");
        return QString();
    case u'4':
        return QStringLiteral("Visa");
    case u'5':
        return QStringLiteral("MasterCard");
    case u'6':
        return QStringLiteral("Discover");
    default:
        return std::nullopt;
    }
}

} // namespace

int luhnCheckDigit(QStringView digits) {
    int sum = 0;
    bool doubled = true; // the digit just left of the check digit is always doubled
    for (qsizetype i = digits.size() - 1; i >= 0; --i, doubled = !doubled) {
        int value = digits.at(i).unicode() - u'0';
        if (doubled) {
            value *= 2;
            if (value > 9)
                value -= 9;
        }
        sum += value;
    }
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

Verdict checkCardNumber(const QString& text) {
    const QString written = trimmed(text);
    if (written.isEmpty())
        return {Verdict::Outcome::InputWarning,
                QStringLiteral("Attenzione: immettere il numero di carta di credito prima di premere il pulsante di "
                               "controllo.")};

    const Verdict invalid{Verdict::Outcome::Invalid,
                          QStringLiteral("Attenzione: il numero digitato risulta ERRATO!\r\n\r\nNon è quindi possibile "
                                         "fornire informazioni relative al tipo di carta di credito.")};
    const QString digits = digitString(text);
    if (!passesLuhn(digits))
        return invalid;
    const std::optional<QString> type = cardType(digits.at(0), QStringView(written).left(2));
    if (!type)
        return invalid;
    const QString valid =
        QStringLiteral("Il numero di carta di credito ") + written + QStringLiteral(" risulta valido.");
    // A number that passes but whose type cannot be named is still reported, rather than closing in silence.
    if (type->isEmpty())
        return {Verdict::Outcome::Valid,
                valid + QStringLiteral("\r\n\r\nNon è possibile determinare il tipo della carta di credito.")};
    return {Verdict::Outcome::Valid,
            valid + QStringLiteral("\r\n\r\nLa carta di credito è del tipo ") + *type + QLatin1Char('.')};
}

} // namespace tallivo
