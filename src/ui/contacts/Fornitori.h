#pragma once

#include "ui/contacts/ContactCard.h"

namespace tallivo {

// The supplier card, over Fornitori.pro.
class TfrmFornitori : public ContactCard {
public:
    explicit TfrmFornitori(AppContext& ctx);
};

} // namespace tallivo
