#pragma once

#include "ui/cards/SectionedCard.h"
#include "ui/contacts/ContactProfile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tallivo {

class PictureButton;

// The card of a contact archive: five sections of fields, the command column, the navigation strip
// and the status line. The client and supplier cards are this window with their profiles.
class ContactCard : public SectionedCard {
public:
    ContactCard(AppContext& ctx, const ContactProfile& profile);

    const ContactProfile& profile() const { return m_profile; }
    // txtCliente or txtDitta.
    QLineEdit* nameEdit() const { return edit(m_profile.firstFocus); }

    // Controls that both cards have. The others (txtCliente, txtDitta, txtProvNasc, …) are reached
    // through control().
    QLineEdit *txtRecapito, *txtIndirizzoRes, *txtComuneRes, *txtCapRes;
    QComboBox* txtProvRes;
    QLineEdit *txtTelCasa, *txtTelUff, *txtTelCel, *txtFax, *txtEmail;
    QLineEdit *txtCodFisc, *txtCarta, *txtScadeCarta, *txtPartitaIva, *txtIban;
    QLineEdit *txtQuestioni, *txtNote;
    QCheckBox* chkRicontatta;
    QLabel* icoEmail;

    PictureButton *cmdNuovo, *cmdDuplica, *cmdFile, *cmdSalva, *cmdTrova, *cmdAnteprima, *cmdStampa, *cmdPDF,
        *cmdRicontatta, *cmdEsporta, *cmdGuida, *cmdEsci;
    PictureButton *cmdPrimo, *cmdIndietro, *cmdAvanti, *cmdUltimo;
    PictureButton* cmdAssocia;
    PictureButton *btnCodFisc, *btnPartitaIva, *btnCarta, *btnIban, *btnEmail;

private:
    // ContactCardLayout.cpp
    void buildLayout();
    void findControls();
    void wireFields();

    // ContactActions.cpp
    void btnCodFiscClick();
    void btnPartitaIvaClick();
    void btnCartaClick();
    void btnIbanClick();
    void btnEmailClick();
    void cmdStampaClick();
    void cmdAnteprimaClick();
    void cmdPDFClick();
    void cmdTrovaClick();
    void cmdRicontattaClick();
    void cmdAssociaClick();
    // The card's page as it stands on screen, ready for an output.
    report::PreparedReport preparedPage(CardOutput output) const;

    const ContactProfile& m_profile;
};

} // namespace tallivo
