#pragma once

#include "core/archive/Archive.h"

#include <QColor>
#include <QString>

namespace tallivo {

// What differs between the income and the expense statement (selection window and view), and nothing else.
struct StatementProfile {
    ArchiveKind archive;
    QString menuWindow; // "TfrmMenuRiepCosti"
    QString viewWindow; // "TfrmRiepCosti"
    QString caption;
    QString title; // on the banners
    QColor gradient;
    QString partyControl; // "txtCliente" / "txtFornitore"
    QString partyLabel;
    QString firstLine; // the explanatory lines over the filters
    QString secondLine;
    QString partyHeader; // "Cliente selezionato:"
    QString helpTitle;
    QString helpTopic;
};

const StatementProfile& incomeProfile();
const StatementProfile& expenseProfile();

} // namespace tallivo
