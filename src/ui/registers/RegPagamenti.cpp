/*
 * The payments card: an OperationCard built on the payments profile.
 */
#include "ui/registers/RegPagamenti.h"

namespace tallivo {

TfrmRegPagamenti::TfrmRegPagamenti(AppContext& ctx) : OperationCard(ctx, paymentsProfile()) {}

} // namespace tallivo
