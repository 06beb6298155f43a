#pragma once

#include "ui/validators/CheckWindow.h"

namespace tallivo {

// Checks a partita IVA and names the VAT office that issued it.
class TfrmPartitaIva : public CheckWindow {
public:
    TfrmPartitaIva(AppContext& ctx, QWidget* owner);

    QLineEdit* txtPartitaIva;
};

} // namespace tallivo
