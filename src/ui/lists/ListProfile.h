#pragma once

#include "core/archive/Archive.h"

#include <QString>

#include <vector>

namespace tallivo {

// One criterion of a search: a label above an edit, over a record field. Column 0 or 1, or -1 for a
// row of its own across both columns.
struct CriterionSpec {
    QString label;
    QString control;
    QString field;
    int row;
    int column;
};

// What a double-click does for a target tag (empty: the window's only target): the whole record into a
// card, or only a party's name and codice fiscale into an operation card.
struct HandOver {
    QString tag;
    QString window;
    bool partyOnly = false;
    QString nameField{}; // the party's name, for partyOnly
};

// What differs between the eight list windows, and nothing else.
struct ListProfile {
    QString windowName; // "TfrmTrovaClienti"
    QString caption;
    ArchiveKind archive;
    QString closingField; // the contact lines' last column
    bool sorted;
    QString flagField;                   // the lists of marked records: "Ricontatta" or "DaSaldare"
    std::vector<CriterionSpec> criteria; // the searches' ten criteria, in their Enter order
    QString printTitle;
    std::vector<HandOver> handOvers;

    bool isSearch() const { return !criteria.empty(); }
};

// The profile of a list window by its class name; null for a name that is none of them.
const ListProfile* listProfile(const QString& windowName);
const std::vector<ListProfile>& listProfiles();

} // namespace tallivo
