/*
 * Opens the check window for a partita IVA: up to 11 characters, only digit keys accepted. With
 * trimUpperTyping off, the text reaches checkPartitaIva as typed or filled in.
 */
#include "ui/validators/PartitaIva.h"

#include "core/validators/PartitaIvaCheck.h"

namespace tallivo {
namespace {

CheckProfile partitaIvaProfile() {
    return {
        .windowName = QStringLiteral("TfrmPartitaIva"),
        .caption = QStringLiteral(" Controllo partita IVA"),
        .title = QStringLiteral("Immettere il numero di partita IVA e premere il pulsante di controllo."),
        .editName = QStringLiteral("txtPartitaIva"),
        .maxLength = 11,
        .font = QFont(QStringLiteral("Verdana"), 14, QFont::Bold),
        .digitKeysOnly = true,
        .trimUpperTyping = false,
        .check = checkPartitaIva,
    };
}

} // namespace

// txtPartitaIva points at the edit that the base constructor built.
TfrmPartitaIva::TfrmPartitaIva(AppContext& ctx, QWidget* owner)
    : CheckWindow(ctx, owner, partitaIvaProfile()), txtPartitaIva(edit()) {}

} // namespace tallivo
