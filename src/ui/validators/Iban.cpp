/*
 * Opens the check window for an IBAN: up to 27 characters, any key accepted, typed text trimmed
 * and upper-cased, and the result judged by checkIban. txtIban points at the base's edit.
 */
#include "ui/validators/Iban.h"

#include "core/validators/IbanCheck.h"

namespace tallivo {
namespace {

CheckProfile ibanProfile() {
    return {
        .windowName = QStringLiteral("TfrmIban"),
        .caption = QStringLiteral(" Controllo IBAN"),
        .title = QStringLiteral("Immettere l'IBAN e premere il pulsante di controllo."),
        .editName = QStringLiteral("txtIban"),
        .maxLength = 27,
        .font = QFont(QStringLiteral("Verdana"), 14, QFont::Bold),
        .digitKeysOnly = false,
        .trimUpperTyping = true,
        .check = checkIban,
    };
}

} // namespace

TfrmIban::TfrmIban(AppContext& ctx, QWidget* owner) : CheckWindow(ctx, owner, ibanProfile()), txtIban(edit()) {}

} // namespace tallivo
