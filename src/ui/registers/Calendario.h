#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace tallivo {

// The date picker of the operation cards: the chosen day goes, as dd/mm/yyyy, into the date field its
// tag names, on the single instance of the card that tag names.
class TfrmCalendario : public FixedDialog {
public:
    TfrmCalendario(AppContext& ctx, QWidget* owner);

    QLabel* lblTitolo;
    QCalendarWidget* calAppuntamenti;
    QPushButton* btnImportaData;
    QPushButton* btnAnnulla;
    QLabel* lblMemory; // the target tag, hidden

private:
    void btnImportaDataClick();

    AppContext& m_ctx;
};

} // namespace tallivo
