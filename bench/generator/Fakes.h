#pragma once

#include "ItalianData.h"
#include "Rng.h"

#include <QDate>
#include <QString>

namespace tallivo::gen {

QString utf8(const char* text);
QString pickText(Rng& rng, std::span<const char* const> texts);

// "dd/mm/yyyy", as the date picker writes dates.
QString dateText(const QDate& date);
QDate randomDate(Rng& rng, const QDate& first, const QDate& last);
// "1250,00", "-35,50": digits, a comma and two decimals, as amount normalisation writes them.
QString amountText(qint64 cents);

QString randomDigits(Rng& rng, int count);
QString randomLetters(Rng& rng, int count);

struct Person {
    QString surname;
    QString name;
    bool female = false;
    QDate birth;
    const Town* birthTown = nullptr;
    QString codiceFiscale;
    // "Rossi Mario": surname first, as a card's name is written.
    QString fullName() const { return surname + QLatin1Char(' ') + name; }
};
Person randomPerson(Rng& rng);

struct Company {
    QString name;     // "Rossi Costruzioni Srl"
    QString mailName; // "rossicostruzioni"
    QString partitaIva;
};
Company randomCompany(Rng& rng, const Town& town);

QString partitaIva(Rng& rng, const Town& town);
QString landline(Rng& rng, const Town& town);
QString mobile(Rng& rng);
QString streetAddress(Rng& rng);
QString personalEmail(Rng& rng, const Person& person);
QString cardNumber(Rng& rng);
QString cardExpiry(Rng& rng);
QString iban(Rng& rng);

struct IdentityDocument {
    QString document; // type and number
    QString issuer;
    QString issued;
};
IdentityDocument identityDocument(Rng& rng, const Town& town);

} // namespace tallivo::gen
