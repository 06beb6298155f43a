/*
 * Builds the contact card in a fixed order: the layout creates the controls by name, findControls
 * binds the typed members to them, wireFields sets the Enter and Tab paths and connects the
 * commands, then finishBuild shows the ready message. Each step uses what the earlier ones set up,
 * so this order must be kept.
 */
#include "ui/contacts/ContactCard.h"

#include "ui/base/EnterChain.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/PictureButton.h"
#include "ui/export/ExportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tallivo {

ContactCard::ContactCard(AppContext& ctx, const ContactProfile& profile)
    : SectionedCard(ctx, profile), m_profile(profile) {
    buildLayout();
    findControls();
    wireFields();
    finishBuild(QStringLiteral("Pronto per archiviare una nuova scheda..."));
}

void ContactCard::findControls() {
    const auto get = [this](auto*& member, const char* name) {
        // Each member is looked up by its own name and cast to its declared type; a control that
        // is missing or of another type leaves the member null and trips the assert in debug
        // builds.
        member = dynamic_cast<std::remove_reference_t<decltype(*member)>*>(control(QLatin1String(name)));
        Q_ASSERT_X(member, "ContactCard", name);
    };
    get(txtRecapito, "txtRecapito");
    get(txtIndirizzoRes, "txtIndirizzoRes");
    get(txtProvRes, "txtProvRes");
    get(txtComuneRes, "txtComuneRes");
    get(txtCapRes, "txtCapRes");
    get(txtTelCasa, "txtTelCasa");
    get(txtTelUff, "txtTelUff");
    get(txtTelCel, "txtTelCel");
    get(txtFax, "txtFax");
    get(txtEmail, "txtEmail");
    get(txtCodFisc, "txtCodFisc");
    get(txtCarta, "txtCarta");
    get(txtScadeCarta, "txtScadeCarta");
    get(txtPartitaIva, "txtPartitaIva");
    get(txtIban, "txtIban");
    get(txtQuestioni, "txtQuestioni");
    get(txtNote, "txtNote");
    get(chkRicontatta, "chkRicontatta");
    get(icoEmail, "icoEmail");
    get(cmdNuovo, "cmdNuovo");
    get(cmdDuplica, "cmdDuplica");
    get(cmdFile, "cmdFile");
    get(cmdSalva, "cmdSalva");
    get(cmdTrova, "cmdTrova");
    get(cmdAnteprima, "cmdAnteprima");
    get(cmdStampa, "cmdStampa");
    get(cmdPDF, "cmdPDF");
    get(cmdRicontatta, "cmdRicontatta");
    get(cmdEsporta, "cmdEsporta");
    get(cmdGuida, "cmdGuida");
    get(cmdEsci, "cmdEsci");
    get(cmdPrimo, "cmdPrimo");
    get(cmdIndietro, "cmdIndietro");
    get(cmdAvanti, "cmdAvanti");
    get(cmdUltimo, "cmdUltimo");
    get(cmdAssocia, "cmdAssocia");
    get(btnCodFisc, "btnCodFisc");
    get(btnPartitaIva, "btnPartitaIva");
    get(btnCarta, "btnCarta");
    get(btnIban, "btnIban");
    get(btnEmail, "btnEmail");
}

void ContactCard::wireFields() {
    QList<QWidget*> ring;
    // The ring follows the profile's section fields in order, without asides, so chkRicontatta is
    // not in it.
    for (const QString& name : m_profile.enterRing())
        ring.append(control(name));
    new EnterChain(this, ring);

    // Tab visits the check box between the questions and the notes; Enter does not.
    QList<QWidget*> tabs = ring;
    // txtNote is a field of the notes section, so indexOf finds it and the check box is placed
    // just before it.
    tabs.insert(tabs.indexOf(txtNote), chkRicontatta);
    // The order is chained pair by pair, A→B then B→C, which gives one path through the whole
    // list.
    for (qsizetype i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs[i], tabs[i + 1]);

    on(QStringLiteral("btnCodFisc"), &ContactCard::btnCodFiscClick);
    on(QStringLiteral("btnPartitaIva"), &ContactCard::btnPartitaIvaClick);
    on(QStringLiteral("btnCarta"), &ContactCard::btnCartaClick);
    on(QStringLiteral("btnIban"), &ContactCard::btnIbanClick);
    on(QStringLiteral("btnEmail"), &ContactCard::btnEmailClick);
    on(QStringLiteral("cmdStampa"), &ContactCard::cmdStampaClick);
    on(QStringLiteral("cmdAnteprima"), &ContactCard::cmdAnteprimaClick);
    on(QStringLiteral("cmdPDF"), &ContactCard::cmdPDFClick);
    on(QStringLiteral("cmdTrova"), &ContactCard::cmdTrovaClick);
    on(QStringLiteral("cmdRicontatta"), &ContactCard::cmdRicontattaClick);
    // Export needs the archive as an argument, so it is wired through a lambda rather than to a
    // member.
    onClick(cmdEsporta, this, m_ctx.platform, [this] { openExportWindow(m_ctx, this, m_profile.archive); });

    on(QStringLiteral("cmdAssocia"), &ContactCard::cmdAssociaClick);
}

} // namespace tallivo
