#pragma once

#include "ui/registers/OperationCard.h"

namespace tallivo {

// The receipts card, over Operazioni_Incassi.pro.
class TfrmRegistro : public OperationCard {
public:
    explicit TfrmRegistro(AppContext& ctx);
};

} // namespace tallivo
