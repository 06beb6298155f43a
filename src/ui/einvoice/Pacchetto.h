#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallivo {

// "Pacchetto per il commercialista" of the Fatture menu: the period (the month before by default), then the zip of
// its invoices written beside the window where the user chooses, and its path said.
class TfrmPacchetto : public FixedDialog {
public:
    TfrmPacchetto(AppContext& ctx, QWidget* owner);

    QLineEdit *txtDal, *txtAl;
    QLabel* lblSpiegazione;
    QPushButton *btnCrea, *btnAnnulla;

private:
    void btnCreaClick();

    AppContext& m_ctx;
};

} // namespace tallivo
