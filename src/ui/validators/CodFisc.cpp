/*
 * Opens the check window for a codice fiscale: up to 16 characters, any key accepted, typed text
 * trimmed and upper-cased in a large monospaced font, and the result judged by checkCodiceFiscale.
 */
#include "ui/validators/CodFisc.h"

#include "core/validators/CodiceFiscaleCheck.h"

namespace tallivo {
namespace {

CheckProfile codFiscProfile() {
    return {
        .windowName = QStringLiteral("TfrmCodFisc"),
        .caption = QStringLiteral(" Controllo codice fiscale"),
        .title = QStringLiteral("Immettere il codice fiscale e premere il pulsante di controllo."),
        .editName = QStringLiteral("txtCodFisc"),
        .maxLength = 16,
        .font = QFont(QStringLiteral("Courier New"), 20, QFont::Bold),
        .digitKeysOnly = false,
        .trimUpperTyping = true,
        .check = checkCodiceFiscale,
    };
}

} // namespace

// txtCodFisc points at the edit once CheckWindow has built it.
TfrmCodFisc::TfrmCodFisc(AppContext& ctx, QWidget* owner)
    : CheckWindow(ctx, owner, codFiscProfile()), txtCodFisc(edit()) {}

} // namespace tallivo
