#pragma once

#include "ui/contacts/ContactCard.h"

namespace tallivo {

// The client card, over Contatti.pro.
class TfrmClienti : public ContactCard {
public:
    explicit TfrmClienti(AppContext& ctx);
};

} // namespace tallivo
