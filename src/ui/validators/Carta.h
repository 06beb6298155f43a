#pragma once

#include "ui/validators/CheckWindow.h"

namespace tallivo {

// Checks a payment-card number and names the card type.
class TfrmCarta : public CheckWindow {
public:
    TfrmCarta(AppContext& ctx, QWidget* owner);

    QLineEdit* txtNumero;
};

} // namespace tallivo
