/*
 * Holds the exact texts the code-check windows show for fiscal codes, VAT numbers, card numbers
 * and IBANs, so that every test compares against the same copy.
 */
#pragma once

#include <QString>

// The messages of the code checks, as the check windows show them: written once for the tests of the
// checks, of their windows and of tallivo-cli.
namespace tallivo::test {

inline const QString kCfValid = QStringLiteral("Il codice fiscale digitato è VALIDO.");
inline const QString kCfWrong = QStringLiteral("Attenzione: il codice fiscale digitato è ERRATO.");
// The lengths named in these texts are fixed: 16 characters for a fiscal code, 11 digits for a VAT
// number, 27 for an IBAN.
inline const QString kCfLength =
    QStringLiteral("Attenzione: il codice fiscale deve essere composto da 16 caratteri alfanumerici.");

// Stops right after "Comune di ", so it holds only the fixed start of the message; the tests have
// to supply or match whatever the window shows after it.
inline const QString kPivaValid = QStringLiteral(
    "Il numero di partita IVA digitato risulta VALIDO.\r\n\r\nE' stato rilasciato dall'Ufficio IVA del Comune di ");
// The line breaks are "\r\n" pairs, as the windows show them, so a text built with "\n" alone does
// not compare equal.
inline const QString kPivaWrong =
    QStringLiteral("Attenzione: il numero di partita IVA digitato risulta ERRATO!\r\n\r\nNon è quindi possibile "
                   "fornire informazioni relative all'Ufficio IVA che lo ha rilasciato.");
inline const QString kPivaLength =
    QStringLiteral("Attenzione: la partita IVA deve essere composta da 11 caratteri numerici.");

inline const QString kCardWrong =
    QStringLiteral("Attenzione: il numero digitato risulta ERRATO!\r\n\r\nNon è quindi possibile "
                   "fornire informazioni relative al tipo di carta di credito.");
inline const QString kCardEmpty =
    QStringLiteral("Attenzione: immettere il numero di carta di credito prima di premere il pulsante di controllo.");
inline const QString kIbanValid = QStringLiteral("L'IBAN digitato è VALIDO.");
inline const QString kIbanWrong = QStringLiteral("Attenzione: l'IBAN digitato è ERRATO!");
inline const QString kIbanLength =
    QStringLiteral("Attenzione: l'IBAN deve essere composto da 27 caratteri alfanumerici.");

} // namespace tallivo::test
