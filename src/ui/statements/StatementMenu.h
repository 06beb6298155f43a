#pragma once

#include "ui/base/WorkspaceWindow.h"
#include "ui/statements/StatementProfile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tallivo {

// The choice of a statement's period and filters; "Visualizza riepilogo" checks them and opens the
// statement view, "Andamento" opens the chart of the year with the same filters. The income and expense
// selections are this window with their profiles.
class StatementMenu : public WorkspaceWindow {
public:
    StatementMenu(AppContext& ctx, const StatementProfile& profile);

    // Each time it is opened: filters and dates empty, the current year, focus to the party filter.
    void prepare() override;

    QLineEdit* txtAnno;
    QLineEdit* txtParty; // txtCliente / txtFornitore
    QLineEdit* txtCodice;
    QComboBox *txtGiornoInizio, *txtMeseInizio, *txtGiornoFine, *txtMeseFine;
    QLabel *lblAnnoInizio, *lblAnnoFine;
    QPushButton *btnVisualizza, *btnAndamento, *btnEsci;
    QLabel* lblAttendere;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void btnVisualizzaClick();
    void btnAndamentoClick();
    void yearChanged();
    // Empties a day or month box whose text is none of its list's.
    void checkBox(QComboBox* box);

    const StatementProfile& m_profile;
};

class TfrmMenuRiepCosti : public StatementMenu {
public:
    explicit TfrmMenuRiepCosti(AppContext& ctx);
};

class TfrmMenuRiepPagamenti : public StatementMenu {
public:
    explicit TfrmMenuRiepPagamenti(AppContext& ctx);
};

} // namespace tallivo
