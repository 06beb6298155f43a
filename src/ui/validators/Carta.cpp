/*
 * Opens the check window for a card number: up to 30 characters, only digit keys accepted, typed
 * text trimmed and upper-cased, and the result judged by checkCardNumber.
 */
#include "ui/validators/Carta.h"

#include "core/validators/CardNumberCheck.h"

namespace tallivo {
namespace {

CheckProfile cartaProfile() {
    return {
        .windowName = QStringLiteral("TfrmCarta"),
        .caption = QStringLiteral(" Controllo carta di credito"),
        .title = QStringLiteral("Immettere il numero di carta di credito e premere il pulsante di controllo."),
        .editName = QStringLiteral("txtNumero"),
        .maxLength = 30,
        .font = QFont(QStringLiteral("Verdana"), 14, QFont::Bold),
        .digitKeysOnly = true,
        .trimUpperTyping = true,
        .check = checkCardNumber,
    };
}

} // namespace

// txtNumero is set after the base constructor has built the edit, so edit() is not null here.
TfrmCarta::TfrmCarta(AppContext& ctx, QWidget* owner) : CheckWindow(ctx, owner, cartaProfile()), txtNumero(edit()) {}

} // namespace tallivo
