#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tallivo {

inline const QString kYes = QStringLiteral("Sì");
inline const QString kNo = QStringLiteral("No");

// A field that a card refuses to save empty, with the warning its window shows.
struct RequiredField {
    QString field;
    QString warning;
};

// What saving a card of an archive checks and normalises.
struct CardRules {
    ArchiveKind kind;
    std::vector<RequiredField> required; // checked in this order
    QStringList flagFields;              // "Sì" or "No"
    QStringList upperFields;             // upper-cased as they are typed (letters a to z)
    QStringList digitFields;             // typed as the digits 0 to 9 only
};

const CardRules& cardRules(ArchiveKind kind);

// The first rule a card breaks: the warning its window shows and the record field whose control
// takes the focus.
struct SaveViolation {
    QString field;
    QString warning;
};

struct SaveCheck {
    // The record as it will be stored: flags written. When a rule is broken it holds whatever the
    // rules before it already settled, so a window can show it.
    Record record;
    std::optional<SaveViolation> violation;
};

// The save rules of a card, shared by its window's Salva and the imports: takes the record the card
// would write and returns it ready to store, or the first violation. An operation has its amounts
// checked and its balance computed first; the required fields follow, in their order.
SaveCheck checkForStore(ArchiveKind kind, Record record);

// The warnings of an amount field ("Dovuto", "Acconto", "Saldo") that does not read as a number, or
// whose well-formed text is longer than a record keeps.
QString invalidAmountWarning(const QString& field);
QString tooLargeAmountWarning(const QString& field);

// "Sì" for a set flag, "No" otherwise.
inline QString flagText(bool set) {
    return set ? kYes : kNo;
}

} // namespace tallivo
