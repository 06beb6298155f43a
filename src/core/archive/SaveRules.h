#pragma once

#include "core/archive/Archive.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tallivo {

inline const QString kYes = QStringLiteral("Sì");
inline const QString kNo = QStringLiteral("No");

// A field that a card refuses to save empty, with the warning its window shows.
struct RequiredField {
    QString field;
    QString warning;
};

// What saving a card of an archive checks and normalises, shared by the card windows and the imports.
struct CardRules {
    ArchiveKind kind;
    std::vector<RequiredField> required;
    QStringList flagFields; // "Sì" or "No"
};

const CardRules& cardRules(ArchiveKind kind);

// "Sì" for a set flag, "No" otherwise.
inline QString flagText(bool set) {
    return set ? kYes : kNo;
}

} // namespace tallivo
