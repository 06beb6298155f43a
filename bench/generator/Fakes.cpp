/*
 * Builds the fake values that the archive and invoice generators write: names, dates, amounts,
 * phones, addresses, e-mails, tax codes, card numbers, IBANs and identity documents. Each function
 * draws only from the Rng it is given and from the fixed lists in data, so a given generator state
 * always yields the same text. Codes that carry a check digit get it from codiceFiscale,
 * partitaIvaCheckDigit, luhnCheckDigit or italianIban, not from the Rng.
 */
#include "Fakes.h"

#include "ItalianCodes.h"

#include "core/validators/CardNumberCheck.h"
#include "core/validators/PartitaIvaCheck.h"

#include <cstdio>

namespace tallivo::gen {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QString pickText(Rng& rng, std::span<const char* const> texts) {
    return utf8(rng.pick(texts));
}

QString dateText(const QDate& date) {
    char text[16];
    // With a four-digit year the output has exactly ten characters, and only those ten are taken.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day(), date.month(), date.year());
    return QString::fromLatin1(text, 10);
}

QDate randomDate(Rng& rng, const QDate& first, const QDate& last) {
    // Both ends are counted, so offsets run from 0 to days - 1 and last itself can be drawn; equal
    // dates give days = 1 and always return first. first must not be after last.
    const qint64 days = first.daysTo(last) + 1;
    return first.addDays(qint64(rng.below(quint32(days))));
}

QString amountText(qint64 cents) {
    // Sign and magnitude are formatted separately, so -3550 gives "-35,50" instead of a negative
    // remainder; n from snprintf sets the length.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%s%lld,%02lld", cents < 0 ? "-" : "", (long long)(magnitude / 100),
                                (long long)(magnitude % 100));
    return QString::fromLatin1(text, n);
}

QString randomDigits(Rng& rng, int count) {
    // The uninitialised buffer is safe to return because every character is overwritten in the
    // loop.
    QString text(count, Qt::Uninitialized);
    for (QChar& c : text)
        c = QChar(u'0' + rng.below(10));
    return text;
}

QString randomLetters(Rng& rng, int count) {
    QString text(count, Qt::Uninitialized);
    for (QChar& c : text)
        c = QChar(u'A' + rng.below(26));
    return text;
}

Person randomPerson(Rng& rng) {
    Person p;
    p.female = rng.percent(48);
    p.surname = pickText(rng, data::surnames());
    p.name = pickText(rng, p.female ? data::femaleNames() : data::maleNames());
    p.birth = randomDate(rng, QDate(1940, 1, 1), QDate(2004, 12, 31));
    p.birthTown = &rng.pick(data::towns());
    p.codiceFiscale = codiceFiscale(p.surname, p.name, p.birth.year(), p.birth.month(), p.birth.day(), p.female,
                                    p.birthTown->cadastral);
    return p;
}

QString partitaIva(Rng& rng, const Town& town) {
    // Seven digits of the firm's number, three of the VAT office, one check digit.
    QString firstTen = QString::number(rng.below(3));
    firstTen += randomDigits(rng, 6);
    firstTen += QLatin1String(town.vatOffice);
    // The check digit is computed over the ten characters built above, so the result is only
    // eleven digits if vatOffice has three.
    return firstTen + QChar(u'0' + partitaIvaCheckDigit(firstTen));
}

Company randomCompany(Rng& rng, const Town& town) {
    const QString surname = pickText(rng, data::surnames());
    const QString activity = pickText(rng, data::activities());
    const QString form = pickText(rng, data::legalForms());
    QString core;
    // Four equally likely name patterns; case 2 draws a second surname, which can equal the first.
    switch (rng.below(4)) {
    case 0:
        core = surname + QLatin1Char(' ') + activity;
        break;
    case 1:
        core = activity + QLatin1Char(' ') + surname + QLatin1String(" & C.");
        break;
    case 2:
        core = surname + QLatin1String(" & ") + pickText(rng, data::surnames());
        break;
    default:
        core = activity + QLatin1Char(' ') + utf8(town.name);
        break;
    }
    Company c;
    c.name = core + QLatin1Char(' ') + form;
    // Built from core, before the legal form is appended, so the form never appears in the mail
    // name; accents are dropped, letters lowered and the result cut to 30 characters.
    c.mailName = plainLetters(core).toLower().left(30);
    c.partitaIva = partitaIva(rng, town);
    return c;
}

QString landline(Rng& rng, const Town& town) {
    // Area code and number together make ten digits.
    const QString area = QLatin1String(town.areaCode);
    QString number = area + QLatin1Char(' ') + QString::number(2 + rng.below(8));
    // For example, a three-digit area code gets one digit from 2 to 9 plus six random digits,
    // giving 3 + 1 + 6 = 10.
    number += randomDigits(rng, 9 - int(area.size()));
    return number;
}

QString mobile(Rng& rng) {
    QString number = pickText(rng, data::mobilePrefixes()) + QLatin1Char(' ');
    number += randomDigits(rng, 7);
    return number;
}

QString streetAddress(Rng& rng) {
    QString text = pickText(rng, data::streets()) + QLatin1String(", ");
    text += QString::number(1 + rng.below(180));
    if (rng.percent(8))
        text += QLatin1Char('/') + QChar(u'A' + rng.below(4));
    return text;
}

QString personalEmail(Rng& rng, const Person& person) {
    const QString surname = plainLetters(person.surname).toLower();
    const QString name = plainLetters(person.name).toLower();
    QString local;
    switch (rng.below(3)) {
    case 0:
        local = name + QLatin1Char('.') + surname;
        break;
    case 1:
        local = name.left(1) + surname + QString::number(rng.between(10, 99));
        break;
    default:
        local = surname + QLatin1Char('.') + name + QString::number(person.birth.year() % 100);
        break;
    }
    return local + QLatin1Char('@') + pickText(rng, data::personalMailDomains());
}

QString cardNumber(Rng& rng) {
    QString number;
    // Issuers are drawn 50 % Visa, 35 % MasterCard and 15 % American Express. Visa is 1 + 14
    // digits plus the check digit, MasterCard 2 + 13 plus it, and Amex 2 + 12 plus it.
    const quint32 kind = rng.below(20);
    if (kind < 10) {
        number = QStringLiteral("4") + randomDigits(rng, 14); // Visa, 16 digits
    } else if (kind < 17) {
        number = QStringLiteral("5") + QString::number(1 + rng.below(5)); // MasterCard, 16 digits
        number += randomDigits(rng, 13);
    } else {
        number = QLatin1String(rng.percent(50) ? "34" : "37"); // American Express, 15 digits
        number += randomDigits(rng, 12);
    }
    return number + QChar(u'0' + luhnCheckDigit(number));
}

QString cardExpiry(Rng& rng) {
    const int month = rng.between(1, 12);
    const int year = rng.between(2024, 2031);
    return QStringLiteral("%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

QString iban(Rng& rng) {
    const std::string abi = rng.pick(data::bankCodes());
    const std::string cab = randomDigits(rng, 5).toStdString();
    std::string account;
    // The account part is always twelve characters: CC plus ten digits in 10 % of cases, otherwise
    // 0000 or 1000 plus eight digits.
    if (rng.percent(10)) {
        account = "CC" + randomDigits(rng, 10).toStdString();
    } else {
        account = rng.percent(50) ? "0000" : "1000";
        account += randomDigits(rng, 8).toStdString();
    }
    return italianIban(abi, cab, account);
}

IdentityDocument identityDocument(Rng& rng, const Town& town) {
    IdentityDocument d;
    const QString place = utf8(town.name);
    // Three document kinds are equally likely, each with an issuer named after the given town; the
    // issue date is drawn independently of the document kind.
    switch (rng.below(3)) {
    case 0:
        d.document = QStringLiteral("Carta d'identità n. ") + randomLetters(rng, 2);
        d.document += randomDigits(rng, 5);
        d.document += randomLetters(rng, 2);
        d.issuer = QStringLiteral("Comune di ") + place;
        break;
    case 1:
        d.document = QStringLiteral("Patente di guida n. ") + QLatin1String(town.province) + randomDigits(rng, 7);
        d.document += randomLetters(rng, 1);
        d.issuer = QStringLiteral("Motorizzazione Civile di ") + place;
        break;
    default:
        d.document = QStringLiteral("Passaporto n. Y") + randomLetters(rng, 1);
        d.document += randomDigits(rng, 7);
        d.issuer = QStringLiteral("Questura di ") + place;
        break;
    }
    d.issued = dateText(randomDate(rng, QDate(2014, 1, 1), QDate(2025, 12, 31)));
    return d;
}

} // namespace tallivo::gen
