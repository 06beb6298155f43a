#pragma once

#include "core/issuing/IssuedTable.h"
#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"
#include "ui/base/RowsModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tallivo {

class SectionedCard;

// The issued invoices, a row each, as the window's table shows them.
class IssuedModel : public RowsModel<einvoice::IssuedRow> {
public:
    explicit IssuedModel(QObject* parent);
    QStringList rowTexts(int row) const override;

protected:
    QVariant styleOf(const einvoice::IssuedRow& row, int column, int role) const override;
};

// "Fatture emesse" of the receipts card's Fatture menu: every invoice issued here with its state, the rejected ones
// standing out with the exchange system's errors; filtered by state and period. The register and the invoices' totals
// are read beside the window. A double click or "Apri scheda" shows the invoice's entry on the card, "Visualizza" its
// page, "Apri cartella" the folder that holds the files, and "Correggi e reinvia" sends a rejected one again.
class TfrmFattureEmesse : public FixedDialog {
public:
    TfrmFattureEmesse(AppContext& ctx, SectionedCard& card);

    // Reads the register again with the filters as typed.
    void refresh();
    IssuedModel* model() const { return m_model; }
    // "Correggi e reinvia" was asked for the entry now shown on the card: done once the window closed.
    bool resendAsked() const { return m_resend; }

    QComboBox* cboStato;
    QLineEdit *txtDal, *txtAl;
    QTableView* grdEmesse;
    QLabel* lblRiepilogo;
    QPushButton *btnApri, *btnVisualizza, *btnCartella, *btnReinvia, *btnChiudi;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const einvoice::IssuedRow* selected() const;
    void selectionChanged();
    void btnApriClick();
    void btnVisualizzaClick();
    void btnReinviaClick();

    AppContext& m_ctx;
    SectionedCard& m_card;
    IssuedModel* m_model;
    bool m_shown = false;
    bool m_resend = false;
};

// Opens the window from the receipts card, and sends a rejected invoice again when the window asked for it.
void fattureEmesse(AppContext& ctx, SectionedCard& card);

} // namespace tallivo
