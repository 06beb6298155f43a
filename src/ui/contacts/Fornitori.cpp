/*
 * The supplier card is the shared contact card run with the supplier profile.
 */
#include "ui/contacts/Fornitori.h"

namespace tallivo {

TfrmFornitori::TfrmFornitori(AppContext& ctx) : ContactCard(ctx, supplierProfile()) {}

} // namespace tallivo
