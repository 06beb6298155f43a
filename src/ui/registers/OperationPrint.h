#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QLabel;
class QPushButton;

namespace tallivo {

class OperationCard;

// The confirmation before an operation card is printed: "Stampa" prints the card as it stands on
// screen, "Annulla" prints nothing. A failure of the printer leaves the window open.
class OperationPrint : public FixedDialog {
public:
    QLabel* lblTitolo;
    QLabel* lblSpiegazione;
    QLabel* lblIstruzioni;
    QPushButton* btnStampa;
    QPushButton* btnAnnulla;

protected:
    OperationPrint(AppContext& ctx, OperationCard& card, const QString& windowName);

private:
    void btnStampaClick();

    AppContext& m_ctx;
    OperationCard& m_card;
};

// The confirmation of the receipts card.
class TfrmStampaRegistro : public OperationPrint {
public:
    TfrmStampaRegistro(AppContext& ctx, OperationCard& card);
};

// The confirmation of the payments card.
class TfrmStampaRegPagamenti : public OperationPrint {
public:
    TfrmStampaRegPagamenti(AppContext& ctx, OperationCard& card);
};

} // namespace tallivo
