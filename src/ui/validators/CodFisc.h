#pragma once

#include "ui/validators/CheckWindow.h"

namespace tallivo {

// Checks the check character of a codice fiscale.
class TfrmCodFisc : public CheckWindow {
public:
    TfrmCodFisc(AppContext& ctx, QWidget* owner);

    QLineEdit* txtCodFisc;
};

} // namespace tallivo
