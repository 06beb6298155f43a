/*
 * The receipts card: an OperationCard built on the receipts profile.
 */
#include "ui/registers/Registro.h"

namespace tallivo {

TfrmRegistro::TfrmRegistro(AppContext& ctx) : OperationCard(ctx, receiptsProfile()) {}

} // namespace tallivo
