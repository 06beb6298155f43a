/*
 * Runs the contact card's commands that reach beyond the card: code check windows, mail, search
 * and recontact lists, the associated folder, and printing, preview or PDF of the page. Each of
 * the three outputs goes through preparedPage, which builds the card's report from the controls'
 * texts at the current time.
 */
#include "ui/contacts/ContactCard.h"

#include "core/base/Text.h"
#include "ui/attachments/AllegaCartella.h"
#include "ui/base/FileDialogs.h"
#include "ui/lists/ListWindow.h"
#include "ui/printing/ReportPreview.h"
#include "ui/validators/Carta.h"
#include "ui/validators/CodFisc.h"
#include "ui/validators/Iban.h"
#include "ui/validators/PartitaIva.h"

#include <QLabel>
#include <QLineEdit>

namespace tallivo {
namespace {

// A check window gets the code in its field and returns nothing to the card.
template <class Window> void runCheck(AppContext& ctx, QWidget* owner, QLineEdit* Window::*field, const QString& code) {
    // The window lives in this stack frame and is gone once its modal run ends; the code reaches
    // it through a pointer to the window's field member.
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

report::PreparedReport ContactCard::preparedPage(CardOutput output) const {
    const QDateTime now = m_ctx.platform.now();
    // One time value both stamps the report and prepares it, so the page shows a single moment.
    return contactCardReport(m_profile.archive, controlTexts(), output, now).prepare(now);
}

void ContactCard::cmdTrovaClick() {
    openListWindow(m_ctx, this, m_profile.searchWindow, m_profile.searchTag);
}

void ContactCard::cmdRicontattaClick() {
    openListWindow(m_ctx, this, m_profile.recontactWindow);
}

void ContactCard::cmdAssociaClick() {
    const QString number = trimmed(lblPosizione->text());
    // A card that is not yet stored has no number, and a folder can only be tied to a stored card.
    if (number.isEmpty()) {
        m_ctx.platform.warning(this, m_profile.associateWarning);
        return;
    }
    std::unique_ptr<CardFolderWindow> window;
    // Clients get TfrmCartella and suppliers TfrmCartellaFor; either one receives the card's
    // number in lblMemory.
    if (m_profile.archive == ArchiveKind::Clienti)
        window = std::make_unique<TfrmCartella>(m_ctx, this);
    else
        window = std::make_unique<TfrmCartellaFor>(m_ctx, this);
    window->lblMemory->setText(number);
    m_ctx.platform.runModal(*window);
}

void ContactCard::cmdStampaClick() {
    m_ctx.platform.print(this, preparedPage(CardOutput::Print));
}

void ContactCard::cmdAnteprimaClick() {
    // The preview is prepared as for Print, so it shows what Stampa would send.
    ReportPreview preview(m_ctx, this, preparedPage(CardOutput::Print));
    m_ctx.platform.runModal(preview);
}

void ContactCard::cmdPDFClick() {
    // Replaced without asking; a failure reaches the default error report and asks nothing.
    const QString path = m_ctx.folder.file(contactPdfName(m_profile.archive));
    // The PDF is written before the question is asked, so the offer to open the file comes only
    // after the write has returned.
    report::writePdf(preparedPage(CardOutput::Pdf), path, contactPdfInfo());
    if (m_ctx.platform.question(
            this, writtenFileText(QStringLiteral("L'esportazione della scheda in PDF è terminata con successo."), path,
                                  QStringLiteral("Si vuole aprire il file?"))))
        m_ctx.platform.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
}

} // namespace tallivo
