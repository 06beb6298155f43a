#pragma once

#include "core/archive/Record.h"
#include "core/issuing/CreditNote.h"
#include "core/issuing/Issuing.h"
#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tallivo {

class SectionedCard;

// The electronic invoice of a receipts entry, filled from the entry, the client's card and the business's data:
// the recipient, the document, the lines (the VAT summary, the withholding, the stamp duty and the total follow
// them as they are typed) and the payment. "Crea fattura" writes the file, attaches it to the entry and shows it.
// For a credit note (`credit`) the entry is a new one, made by "Crea" with the note's amount as a negative due.
class TfrmEmettiFattura : public FixedDialog {
public:
    TfrmEmettiFattura(AppContext& ctx, QWidget* owner, einvoice::IssueRequest draft, Record entry,
                      std::optional<einvoice::CreditDraft> credit = std::nullopt);

    // The request the controls make; what of them does not read goes into `problems`.
    einvoice::IssueRequest typed(QStringList& problems) const;
    // The invoice made, once "Crea fattura" made it.
    const std::optional<einvoice::Issued>& issued() const { return m_issued; }
    // The entry a credit note was made with, once made.
    qint64 creditEntry() const { return m_creditEntry; }

    QLabel *lblCliente, *lblFormato, *lblPec;
    // The country and identifier of a client abroad: asked when the card has no codes, shown when its codice fiscale
    // field carries them.
    QLineEdit *txtPaese, *txtIdEstero;
    QLabel* lblEstero;
    QLineEdit *txtCodiceDestinatario, *txtPec;
    QComboBox* cboTipo;
    QLineEdit *txtNumero, *txtData, *txtCausale, *txtCollegataNumero, *txtCollegataData;
    QComboBox* cboEsigibilita;
    QLineEdit *txtOrdineNumero, *txtOrdineData, *txtCig, *txtCup;
    QCheckBox* chkContratto;
    QTableWidget* grdRighe;
    QPushButton *btnAggiungiRiga, *btnEliminaRiga;
    QTableWidget* grdRiepilogo;
    QComboBox* cboBollo;
    QLabel *lblBollo, *lblRitenuta, *lblTotale, *lblDaPagare;
    QComboBox* cboPagamento;
    QLineEdit *txtIban, *txtScadenza;
    QLabel* lblImporto;
    QPushButton *btnCrea, *btnAnnulla;
    QLabel* lblScarto; // why the exchange system rejected the invoice this one corrects

private:
    void buildParties(QWidget* sheet);
    void buildLines(QWidget* sheet);
    void buildTotals(QWidget* sheet);
    void fill();
    void addLine(const einvoice::OutLine& line, int proposed);
    void recompute();
    void typeChanged();
    void countryChanged();
    void showNatureAbroad();
    QString typedCountry() const;
    void btnCreaClick();

    AppContext& m_ctx;
    einvoice::IssueRequest m_draft;
    Record m_entry;
    std::vector<einvoice::OutLine> m_proposed; // the lines the window was filled with
    std::optional<einvoice::Issued> m_issued;
    std::optional<einvoice::CreditDraft> m_credit;
    qint64 m_creditEntry = 0;
    bool m_filling = false;
    QString m_natureAbroad; // the nature proposed for the client abroad, which a line keeps until the user changes it
};

// "Emetti fattura elettronica" of the receipts card: the entry shown (saved, without changes pending), the
// business's data and the client's card are looked at first, each missing datum named with a way to fill it in;
// then the window. The card shows the entry as saved with its invoice.
void emettiFattura(AppContext& ctx, SectionedCard& card);
// "Emetti nota di credito" of the receipts card, on the entry of an issued invoice: the window as a credit note
// linked to that invoice, with its lines; the card then shows the new entry with its note.
void emettiNotaDiCredito(AppContext& ctx, SectionedCard& card);
// "Correggi e reinvia fattura scartata" of the receipts card, on the entry of an invoice the exchange system
// rejected: the window with the same number and date and the errors said, which writes the corrected file with a new
// counter and marks the rejected one replaced.
void reinviaFattura(AppContext& ctx, SectionedCard& card);

} // namespace tallivo
