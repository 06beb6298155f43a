/*
 * The client card: the contact card built over clientProfile().
 */
#include "ui/contacts/Clienti.h"

namespace tallivo {

TfrmClienti::TfrmClienti(AppContext& ctx) : ContactCard(ctx, clientProfile()) {}

} // namespace tallivo
