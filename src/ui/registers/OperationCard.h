#pragma once

#include "core/issuing/IssuedRegister.h"
#include "ui/cards/SectionedCard.h"
#include "ui/registers/OperationProfile.h"

class QAction;
class QCheckBox;
class QMenu;
class QLineEdit;

namespace tallivo {

class PictureButton;

// The card of an operation register: the toolbar, the document band, the operation panel with the
// amounts, the notes band with the flag, and the status line. The receipts and payments cards are this
// window with their profiles.
class OperationCard : public SectionedCard {
public:
    OperationCard(AppContext& ctx, const OperationProfile& profile);

    const OperationProfile& profile() const { return m_profile; }

    void takeParty(const QString& name, const QString& codiceFiscale) override;

    QLineEdit *txtNumDoc, *txtDataDoc, *txtParty, *txtCodFisc, *txtData, *txtCodice, *txtTipologia, *txtServizi,
        *txtDettagli, *txtDovuto, *txtAcconto, *txtSaldo, *txtNote;
    QCheckBox* chkDaSaldare;
    PictureButton *cmdNuovo, *cmdDuplica, *cmdSalva, *cmdTrova, *cmdFile, *cmdFatture, *cmdStampa, *cmdEsporta,
        *cmdListino, *cmdGuida, *cmdEsci;
    // The menu of "Fatture": the e-invoices in and, on the receipts card, out.
    QMenu* mnuFatture;
    QAction *actImportaFatture, *actImportaCartella, *actVisualizzaFattura, *actRegistriIva, *actPacchetto, *actAzienda;
    QAction* actEmettiFattura = nullptr; // the receipts card's only
    QAction* actEmettiNota = nullptr;    // the same
    QAction* actReinvia = nullptr;       // the same
    QAction* actFattureEmesse = nullptr; // the same
    // Under the "Fatture" button on the receipts card: where the entry's invoice stands with the exchange system.
    QLabel* lblStatoFattura = nullptr;
    PictureButton *cmdPrimo, *cmdIndietro, *cmdAvanti, *cmdUltimo;
    PictureButton *btnImpEsame, *btnCalcola;

protected:
    void blankCard() override;
    void recordShown(qint64 number) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void findControls();
    void wireFields();

    void btnCalcolaClick();
    void buildInvoiceMenu();
    // The card's attachments that are e-invoices, by their stored names.
    QStringList attachedInvoices() const;
    // Whether the entry shown has an invoice issued here (not a credit note), which a credit note can be made of.
    bool hasIssuedInvoice() const;
    // Whether the entry shown has an invoice the exchange system rejected, to be corrected and sent again.
    bool hasRejectedInvoice() const;
    void cmdStampaClick();
    // Opens the date picker for a date field, told which field by its tag.
    void openDatePicker(const QString& tag);

    const OperationProfile& m_profile;
    einvoice::EntryStates m_states;
};

} // namespace tallivo
