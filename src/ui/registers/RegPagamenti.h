#pragma once

#include "ui/registers/OperationCard.h"

namespace tallivo {

// The payments card, over Operazioni_Pagamenti.pro.
class TfrmRegPagamenti : public OperationCard {
public:
    explicit TfrmRegPagamenti(AppContext& ctx);
};

} // namespace tallivo
