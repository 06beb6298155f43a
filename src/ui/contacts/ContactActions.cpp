#include "ui/contacts/ContactCard.h"

#include "core/archive/Text.h"
#include "ui/validators/Carta.h"
#include "ui/validators/CodFisc.h"
#include "ui/validators/Iban.h"
#include "ui/validators/PartitaIva.h"

#include <QLineEdit>

namespace tallivo {
namespace {

// A check window gets the code in its field and returns nothing to the card.
template <class Window> void runCheck(AppContext& ctx, QWidget* owner, QLineEdit* Window::*field, const QString& code) {
    Window window(ctx, owner);
    (window.*field)->setText(code);
    ctx.platform.runModal(window);
}

} // namespace

void ContactCard::btnCodFiscClick() {
    // A company's codice fiscale is its partita IVA: only digits.
    const QString code = trimmed(txtCodFisc->text());
    if (isDigitsOnly(code))
        runCheck(m_ctx, this, &TfrmPartitaIva::txtPartitaIva, code);
    else
        runCheck(m_ctx, this, &TfrmCodFisc::txtCodFisc, code);
}

void ContactCard::btnPartitaIvaClick() {
    runCheck(m_ctx, this, &TfrmPartitaIva::txtPartitaIva, trimmed(txtPartitaIva->text()));
}

void ContactCard::btnCartaClick() {
    runCheck(m_ctx, this, &TfrmCarta::txtNumero, trimmed(txtCarta->text()));
}

void ContactCard::btnIbanClick() {
    runCheck(m_ctx, this, &TfrmIban::txtIban, trimmed(txtIban->text()));
}

void ContactCard::btnEmailClick() {
    m_ctx.platform.shellOpen(QStringLiteral("\"mailto:") + trimmed(txtEmail->text()) + QLatin1Char('"'));
}

} // namespace tallivo
