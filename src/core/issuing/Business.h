#pragma once

#include "core/archive/Archive.h"
#include "core/base/Durability.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace tallivo::einvoice {

inline const QString kBusinessFile = QStringLiteral("Azienda.ini");
// Who bears the stamp duty.
inline const QString kStampByBusiness = QStringLiteral("azienda");
inline const QString kStampByClient = QStringLiteral("cliente");
// How often the VAT is settled (Liquidazione in Azienda.ini).
inline const QString kMonthly = QStringLiteral("mensile");
inline const QString kQuarterly = QStringLiteral("trimestrale");

// Everything Azienda.ini keeps: the identity that tells a sale from a purchase, the seller's part of an outgoing
// invoice, the defaults of a new one, and the sending counter. Values are kept as typed; the checks below say
// what a value may be.
struct Business {
    QString vat;        // partita IVA, eleven digits
    QString fiscalCode; // codice fiscale, when it differs
    QString name;       // Denominazione
    QString firstName;  // a sole trader's name and surname, in place of the Denominazione
    QString lastName;
    QString address, streetNumber, postCode, town, province; // the seat, in Italy
    QString regime;                                          // RegimeFiscale, "RF01"
    QString reaOffice, reaNumber;                            // IscrizioneREA, optional
    QString email, phone;
    QString rate;        // the VAT rate of a new invoice ("22"), or empty when a nature takes its place
    QString nature;      // "N2.2"
    QString natureWords; // the law behind the nature, written beside its summary
    QString stamp;       // who bears the stamp duty when the law makes it due: "azienda" or "cliente"
    QString withholding; // "RT01:20:A": type, rate, reason; empty for none
    QString payment;     // ModalitaPagamento, "MP05"
    QString iban;
    QString days;       // days from the invoice to its due date
    QString settlement; // how often the VAT is settled: "mensile" or "trimestrale" (monthly when empty)
    QString counter;    // the last ProgressivoInvio used: five characters 0-9 A-Z
};

// One value of the business: where Azienda.ini keeps it, the option of `tallivo-cli azienda` that sets it, and its
// name in the messages ("il CAP dell'azienda").
struct BusinessField {
    QString Business::*member;
    QLatin1StringView key;
    QLatin1StringView option;
    QString label;   // "CAP", as the window and the printout name it
    QString subject; // "il CAP dell'azienda"
};
// Every value but the counter, in the order of the window and of the printout.
std::span<const BusinessField> businessFields();

// A value that may not be kept, with the key of its field.
struct FieldProblem {
    QLatin1StringView key;
    QString text;
};

// Nothing when no file is there (or it holds no partita IVA). Throws ArchiveError when a link or a folder stands
// at the name.
std::optional<Business> readBusiness(const ProgramFolder& folder);
// Written whole; throws OutputError. The counter is never lowered: a counter on disk past the one given (another
// copy issued an invoice meanwhile) is kept.
void writeBusiness(const ProgramFolder& folder, const Business& business);
// Reserves the sending counter after the one on disk and keeps it there, read and written under the one lock every
// write of the file takes, so that a counter once handed out is never handed out again, whatever writes the file
// meanwhile. `fallback`: the business when no file is there. Nothing when the counter is spent ("ZZZZZ") or
// unreadable, and the file is left as it was. Throws OutputError.
std::optional<QString> reserveCounter(const ProgramFolder& folder, const Business& fallback,
                                      Durability durability = Durability::Now);

// The values as they are kept: trimmed, codes in capitals, blanks out of the IBAN, the stamp setting in small
// letters. The stamp settings of older files, "si" and "no", are read as "azienda": the law decides whether the
// stamp duty is due, the setting only who bears it.
Business normalisedBusiness(Business business);

// What is wrong with the values given, each once; empty when they may all be kept. A partita IVA is always
// needed; every other value may be empty, and is checked as the cards check theirs when it is not.
std::vector<FieldProblem> businessProblems(const Business& business);
// What an outgoing invoice needs of the seller and is missing, each named ("l'indirizzo della sede").
QStringList sellerGaps(const Business& business);

// The withholding "RT01:20:A" taken apart; nothing when it is empty or malformed.
struct WithholdingSetting {
    QString type;   // TipoRitenuta
    int rate = 0;   // hundredths of a percent
    QString reason; // CausalePagamento
};
std::optional<WithholdingSetting> withholdingOf(const QString& text);

// The natures an invoice of today may carry (the codes withdrawn in 2021 are left out).
bool isCurrentNature(const QString& code);

// The counter after `last` ("00009" -> "0000A", "" -> "00001"); nothing past "ZZZZZ".
std::optional<QString> nextProgressive(const QString& last);

} // namespace tallivo::einvoice
