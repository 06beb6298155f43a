#pragma once

#include "core/issuing/Business.h"
#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

#include <QLatin1StringView>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tallivo {

// The business's data (Azienda.ini): the partita IVA that tells a sale from a purchase, asked the first time
// invoices are imported, and what the header of an outgoing invoice needs with the values a new one proposes.
// Reachable from the "Fatture" menu at any time. Only the partita IVA is required; every value given is checked.
class TfrmAzienda : public FixedDialog {
public:
    TfrmAzienda(AppContext& ctx, QWidget* owner);

    QLineEdit *txtPartitaIva, *txtCodFisc, *txtNome, *txtNomeTitolare, *txtCognomeTitolare, *txtIndirizzo, *txtCivico,
        *txtCap, *txtComune, *txtProvincia, *txtUfficioRea, *txtNumeroRea, *txtEmail, *txtTelefono;
    QComboBox *cboRegime, *cboIva, *cboBollo, *cboRitenuta, *cboCausaleRitenuta, *cboPagamento, *cboLiquidazione;
    QLineEdit *txtRiferimento, *txtAliquotaRitenuta, *txtIban, *txtGiorni;
    QPushButton *btnSalva, *btnAnnulla;

private:
    void buildLeft(QWidget* sheet);
    void buildRight(QWidget* sheet);
    void showBusiness(const einvoice::Business& business);
    einvoice::Business typed() const;
    void btnSalvaClick();

    AppContext& m_ctx;
    einvoice::Business m_read; // as read: the counter goes back as it came
    // The control of each field, for the focus after a refusal.
    std::vector<std::pair<QLatin1StringView, QWidget*>> m_controls;
};

} // namespace tallivo
