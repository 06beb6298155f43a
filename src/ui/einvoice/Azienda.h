#pragma once

#include "ui/shell/AppContext.h"
#include "ui/widgets/FixedDialog.h"

class QLineEdit;
class QPushButton;

namespace tallivo {

// The business's own identity, asked the first time invoices are imported: the partita IVA (checked) tells
// a sale from a purchase. Saved into Azienda.ini.
class TfrmAzienda : public FixedDialog {
public:
    TfrmAzienda(AppContext& ctx, QWidget* owner);

    QLineEdit *txtPartitaIva, *txtCodFisc, *txtNome;
    QPushButton *btnSalva, *btnAnnulla;

private:
    void btnSalvaClick();

    AppContext& m_ctx;
};

} // namespace tallivo
