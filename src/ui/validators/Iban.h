#pragma once

#include "ui/validators/CheckWindow.h"

namespace tallivo {

// Checks the check digits of an Italian IBAN.
class TfrmIban : public CheckWindow {
public:
    TfrmIban(AppContext& ctx, QWidget* owner);

    QLineEdit* txtIban;
};

} // namespace tallivo
