/*
 * Turns a saved receipts entry into an electronic invoice, a corrected resend of a rejected one,
 * or a credit note. The free functions check that the card shows its entry as saved, and that the
 * business data and the client's card are complete. They offer TfrmAzienda or the clients card
 * where not, with a resume callback that restarts the flow afterwards. In the window, fill() loads
 * the draft, and each edit runs recompute(), which rebuilds the request through typed(), guarded
 * by m_filling. Crea checks, confirms and issues; showMade then shows the result.
 */
#include "ui/einvoice/EmettiFattura.h"

#include "core/archive/RecordActions.h"
#include "core/base/DateText.h"
#include "core/base/Text.h"
#include "core/issuing/CreditNote.h"
#include "core/issuing/InvoiceChecks.h"
#include "core/issuing/IssuedTable.h"
#include "core/rules/Amounts.h"
#include "core/rules/SaveRules.h"
#include "core/validators/ForeignVatCheck.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Palette.h"
#include "ui/base/Windows.h"
#include "ui/cards/SectionedCard.h"
#include "ui/einvoice/Azienda.h"
#include "ui/einvoice/FatturaView.h"
#include "ui/einvoice/FormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tallivo {
namespace {

using namespace einvoice;

// The columns of grdRighe. kColumns is their count and sizes the table, so a new column must be
// added before it.
enum Column {
    kDescription,
    kCode,
    kQuantity,
    kUnit,
    kPrice,
    kDiscount,
    kVat,
    kWithholding,
    kDeliveryNumber,
    kDeliveryDate,
    kTotal,
    kColumns
};
// The role on each description cell that holds the index into m_proposed of the drafted line the
// row came from, or -1 for a row added by hand.
constexpr int kProposedRole = Qt::UserRole + 1;

// A cell with no item reads as an empty string, so reading a row never needs a null check.
QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// The one-line client description for lblCliente: name, then seat, then codes. A foreign
// identifier is listed only for a buyer abroad that has one, prefixed by its country, and a buyer
// with no code at all is said to have none.
QString seatOf(const Buyer& b) {
    QString text = QStringLiteral("%1, %2 %3").arg(b.address, b.postCode, b.town);
    if (!b.province.isEmpty())
        text += QStringLiteral(" (%1)").arg(b.province);
    QStringList codes;
    if (b.abroad() && !b.foreignId.isEmpty())
        codes.append(QStringLiteral("identificativo fiscale %1%2").arg(b.country, b.foreignId));
    if (!b.vat.isEmpty())
        codes.append(QStringLiteral("partita IVA %1").arg(b.vat));
    if (!b.fiscalCode.isEmpty())
        codes.append(QStringLiteral("codice fiscale %1").arg(b.fiscalCode));
    if (codes.isEmpty())
        codes.append(QStringLiteral("senza partita IVA né codice fiscale"));
    return b.name + QStringLiteral(" - ") + text + QStringLiteral(" - ") + codes.join(QStringLiteral(", "));
}

// Whether the card shows the entry as it is stored: an invoice is made only of what is saved. Both are taken as
// saving would leave them, so that an amount an older installation stored as "1220" matches the card's "1220,00".
bool showsStored(const SectionedCard& card, const Record& stored) {
    // Only the fields of the stored record's layout are compared, one by one; the first difference
    // means unsaved changes.
    const Record shown = checkForStore(ArchiveKind::Incassi, card.fillRecord()).record;
    const Record kept = checkForStore(ArchiveKind::Incassi, stored).record;
    for (int field = 0; field < kept.layout().fieldCount(); ++field)
        if (shown.text(field) != kept.text(field))
            return false;
    return true;
}

// The client's card, to complete it: the one found, or a new one with the entry's name and codice fiscale. Once
// it is closed, the receipts card comes back and `resume` takes the user where they were.
void openClientCard(AppContext& ctx, SectionedCard& from, const std::optional<ClientCard>& client, const Record& entry,
                    std::function<void()> resume) {
    // Without a window registry, or when the clients window is not a SectionedCard, nothing opens.
    // The caller returns false in any case, so the flow just stops.
    auto* card =
        ctx.windows ? dynamic_cast<SectionedCard*>(ctx.windows->byName(QStringLiteral("TfrmClienti"))) : nullptr;
    if (!card)
        return;
    // The callback holds ctx and from by reference, so both must outlive the clients card's
    // session. resume runs once that card returns to the receipts card.
    ctx.windows->openReturning(card, &from,
                               [&ctx, &from, resume = std::move(resume)] { runGuarded(ctx.platform, &from, resume); });
    if (client) {
        // A found client is shown at its own card and number.
        card->showRecord(client->card, client->number);
    } else {
        // A client not found is started as a new card holding only the entry's name and codice
        // fiscale.
        card->edit(QStringLiteral("txtCliente"))->setText(entry.text(u"Cliente"));
        card->edit(QStringLiteral("txtCodFisc"))->setText(entry.text(u"CodFisc"));
    }
}

// The business's data complete for an invoice, asked for when they are not; nothing when the user gives up.
std::optional<Business> sellerData(AppContext& ctx, QWidget* owner) {
    // A missing file is judged as an empty Business, so its gaps list everything a complete file
    // would need.
    std::optional<Business> business = readBusiness(ctx.folder);
    const QStringList gaps = business ? sellerGaps(*business) : sellerGaps(Business());
    if (gaps.isEmpty())
        return business;
    if (!ctx.platform.question(owner, QStringLiteral("Per emettere la fattura elettronica mancano dati dell'azienda: "
                                                     "%1. Inserirli ora?")
                                          .arg(gaps.join(QStringLiteral(", ")))))
        return std::nullopt;
    // Accepted alone is not enough: the file is read and checked again, since TfrmAzienda saves as
    // soon as its own checks pass, and seller gaps may still be open then.
    TfrmAzienda window(ctx, owner);
    if (ctx.platform.runModal(window) != QDialog::Accepted)
        return std::nullopt;
    business = readBusiness(ctx.folder);
    if (!business || !sellerGaps(*business).isEmpty()) {
        ctx.platform.warning(owner, QStringLiteral("Per emettere la fattura elettronica mancano ancora dati "
                                                   "dell'azienda: %1.")
                                        .arg(sellerGaps(business.value_or(Business())).join(QStringLiteral(", "))));
        return std::nullopt;
    }
    return business;
}

} // namespace

// A credit draft makes this a credit-note window, with its own title, button text and a locked
// type. draft.replaces names the rejected file that a resend corrects.
TfrmEmettiFattura::TfrmEmettiFattura(AppContext& ctx, QWidget* owner, IssueRequest draft, Record entry,
                                     std::optional<CreditDraft> credit)
    : FixedDialog(owner, QStringLiteral("TfrmEmettiFattura"),
                  credit ? QStringLiteral(" Emetti nota di credito") : QStringLiteral(" Emetti fattura elettronica"),
                  {980, 754}),
      m_ctx(ctx), m_draft(std::move(draft)), m_entry(std::move(entry)), m_credit(std::move(credit)) {
    QWidget* sheet = formSheet(
        this, m_credit ? QStringLiteral("Emetti nota di credito") : QStringLiteral("Emetti fattura elettronica"), 980,
        754);
    buildParties(sheet);
    buildLines(sheet);
    buildTotals(sheet);
    btnAnnulla = pushButton(sheet, QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), {16, 698, 130, 32});
    btnCrea = pushButton(sheet, QStringLiteral("btnCrea"), QStringLiteral("Crea fattura"), {810, 698, 150, 32});
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    onClick(btnCrea, this, m_ctx.platform, [this] { btnCreaClick(); });
    lblScarto = shownValue(sheet, QStringLiteral("lblScarto"), {160, 690, 636, 48});
    lblScarto->setWordWrap(true);
    lblScarto->setStyleSheet(QStringLiteral("color: #b00000;"));
    // For a resend, the label shows the errors of the last history step of the issued invoice
    // whose file is the one replaced. If several match, the last in readIssued's order wins; if
    // none match, nothing follows the colon.
    if (!m_draft.replaces.isEmpty()) {
        QStringList errors;
        for (const IssuedInvoice& i : readIssued(m_ctx.folder))
            if (i.file == m_draft.replaces && !i.history.empty())
                errors = i.history.back().errors;
        lblScarto->setText(QStringLiteral("Scartata dal Sistema di Interscambio (%1): %2")
                               .arg(m_draft.replaces, errors.join(QStringLiteral("; "))));
        lblScarto->setToolTip(errors.join(QLatin1Char('\n')));
        btnCrea->setText(QStringLiteral("Crea e reinvia"));
    }
    // fill must come after every build call: it writes into all the controls and ends with
    // typeChanged and its recompute.
    fill();
    // A credit note stays one: its new entry's due is negative.
    if (m_credit) {
        // Disabled only after fill, so the type shown is the one the credit draft set.
        cboTipo->setEnabled(false);
        btnCrea->setText(QStringLiteral("Crea nota di credito"));
    }
}

void TfrmEmettiFattura::buildParties(QWidget* sheet) {
    caption(sheet, QStringLiteral("Cliente"), {16, 66, 200, 20}, true);
    lblCliente = shownValue(sheet, QStringLiteral("lblCliente"), {16, 86, 944, 20});
    caption(sheet, QStringLiteral("Cliente estero, paese:"), {436, 64, 140, 20});
    txtPaese = lineEdit(sheet, QStringLiteral("txtPaese"), {578, 60, 40, 24}, 2, InputRule::TrimmedUpper);
    txtPaese->setToolTip(QStringLiteral("Il codice di 2 lettere del paese (DE, AT, FR, CH...)"));
    caption(sheet, QStringLiteral("identificativo fiscale:"), {630, 64, 140, 20});
    // Foreign identifiers are taken without the country prefix; typed() joins them to the country
    // only through Buyer, and upper-cases them.
    txtIdEstero = lineEdit(sheet, QStringLiteral("txtIdEstero"), {772, 60, 188, 24}, 28, InputRule::TrimmedUpper);
    txtIdEstero->setToolTip(QStringLiteral("La partita IVA del cliente senza il prefisso del paese (per l'Austria "
                                           "U12345678)"));

    caption(sheet, QStringLiteral("Codice destinatario:"), {16, 114, 130, 20});
    txtCodiceDestinatario =
        lineEdit(sheet, QStringLiteral("txtCodiceDestinatario"), {150, 110, 90, 26}, 7, InputRule::TrimmedUpper);
    // The placeholder shows kNoRecipientCode as the value an empty code stands for.
    txtCodiceDestinatario->setPlaceholderText(kNoRecipientCode);
    txtCodiceDestinatario->setToolTip(QStringLiteral("7 caratteri; 0000000 se il cliente non ne ha uno (la fattura "
                                                     "va nella sua area riservata); 6 per l'ufficio di una pubblica "
                                                     "amministrazione"));
    caption(sheet, QStringLiteral("PEC:"), {256, 114, 40, 20});
    txtPec = lineEdit(sheet, QStringLiteral("txtPec"), {300, 110, 250, 26}, 256, InputRule::Trimmed);
    lblFormato = shownValue(sheet, QStringLiteral("lblFormato"), {566, 114, 394, 20});
    lblPec = shownValue(sheet, QStringLiteral("lblPec"), {256, 138, 704, 18});

    caption(sheet, QStringLiteral("Documento"), {16, 146, 200, 20}, true);
    caption(sheet, QStringLiteral("Tipo:"), {16, 170, 60, 20});
    cboTipo = comboBox(sheet, QStringLiteral("cboTipo"), {60, 166, 180, 26});
    for (const QString& type :
         {QStringLiteral("TD01"), QStringLiteral("TD06"), QStringLiteral("TD24"), QStringLiteral("TD04")})
        cboTipo->addItem(type + QStringLiteral(" - ") + wordsOf(CodeList::TipoDocumento, type), type);
    caption(sheet, QStringLiteral("Numero:"), {256, 170, 60, 20});
    txtNumero = lineEdit(sheet, QStringLiteral("txtNumero"), {316, 166, 120, 26}, 20);
    caption(sheet, QStringLiteral("Data:"), {452, 170, 40, 20});
    txtData = dateEdit(sheet, QStringLiteral("txtData"), {492, 166, 96, 26});
    caption(sheet, QStringLiteral("Causale:"), {604, 170, 60, 20});
    txtCausale = lineEdit(sheet, QStringLiteral("txtCausale"), {664, 166, 296, 26}, 250);
    caption(sheet, QStringLiteral("Nota di credito sulla fattura n.:"), {16, 204, 200, 20});
    txtCollegataNumero = lineEdit(sheet, QStringLiteral("txtCollegataNumero"), {220, 200, 120, 26}, 20);
    caption(sheet, QStringLiteral("del:"), {352, 204, 30, 20});
    txtCollegataData = dateEdit(sheet, QStringLiteral("txtCollegataData"), {384, 200, 96, 26});
    caption(sheet, QStringLiteral("Esigibilità IVA:"), {496, 204, 100, 20});
    cboEsigibilita = comboBox(sheet, QStringLiteral("cboEsigibilita"), {600, 200, 360, 26});
    fillCodes(cboEsigibilita, CodeList::EsigibilitaIVA);
    // The order or contract a public administration names its purchase by, with its CIG and CUP.
    caption(sheet, QStringLiteral("Ordine d'acquisto n.:"), {16, 238, 130, 20});
    txtOrdineNumero = lineEdit(sheet, QStringLiteral("txtOrdineNumero"), {150, 234, 120, 26}, 20);
    caption(sheet, QStringLiteral("del:"), {282, 238, 30, 20});
    txtOrdineData = dateEdit(sheet, QStringLiteral("txtOrdineData"), {314, 234, 96, 26});
    chkContratto = named(new QCheckBox(QStringLiteral("è un contratto"), sheet), QStringLiteral("chkContratto"));
    chkContratto->setGeometry(422, 234, 110, 26);
    caption(sheet, QStringLiteral("CIG:"), {540, 238, 32, 20});
    txtCig = lineEdit(sheet, QStringLiteral("txtCig"), {574, 234, 120, 26}, 10, InputRule::TrimmedUpper);
    caption(sheet, QStringLiteral("CUP:"), {708, 238, 34, 20});
    txtCup = lineEdit(sheet, QStringLiteral("txtCup"), {744, 234, 216, 26}, 15, InputRule::TrimmedUpper);
    // A new chargeability choice recomputes the summary and totals from the request rebuilt with
    // it.
    connect(cboEsigibilita, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    connect(txtCodiceDestinatario, &QLineEdit::textChanged, this, [this] {
        // Only the trimmed code decides the format label; the second member of the recipient
        // passed to formatOf is left empty.
        lblFormato->setText(formatOf({txtCodiceDestinatario->text().trimmed(), {}}) == QLatin1String("FPA12")
                                ? QStringLiteral("Formato FPA12: fattura a una pubblica amministrazione")
                                : QStringLiteral("Formato FPR12: fattura tra privati"));
    });
    // The PEC note depends on both the code and the PEC, so it is connected to both fields'
    // textChanged.
    const auto showPecUse = [this] {
        lblPec->setText(unusedPecText({txtCodiceDestinatario->text().trimmed().toUpper(), txtPec->text().trimmed()})
                            .value_or(QString()));
    };
    connect(txtCodiceDestinatario, &QLineEdit::textChanged, this, showPecUse);
    // An administration's office code proposes split payment, unless the invoice carries a withholding; another code
    // takes back what the business proposes.
    connect(txtCodiceDestinatario, &QLineEdit::textEdited, this, [this] {
        IssueRequest r = m_draft;
        r.recipient.code = txtCodiceDestinatario->text();
        showCode(cboEsigibilita, proposedChargeability(m_draft.seller, r));
    });
    connect(txtPec, &QLineEdit::textChanged, this, showPecUse);
    // Also on textEdited only, so filling the country from the draft does not rewrite any row's
    // VAT.
    connect(txtPaese, &QLineEdit::textEdited, this, [this] { countryChanged(); });
    connect(cboTipo, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
}

void TfrmEmettiFattura::buildLines(QWidget* sheet) {
    caption(sheet, QStringLiteral("Righe"), {16, 270, 200, 20}, true);
    // Why the lines of a client abroad have the nature they were proposed with.
    lblEstero = shownValue(sheet, QStringLiteral("lblEstero"), {90, 272, 870, 18});
    grdRighe = named(new QTableWidget(0, kColumns, sheet), QStringLiteral("grdRighe"));
    grdRighe->setGeometry(16, 292, 944, 180);
    grdRighe->setHorizontalHeaderLabels(
        {QStringLiteral("Descrizione"), QStringLiteral("Codice"), QStringLiteral("Quantità"), QStringLiteral("U.M."),
         QStringLiteral("Prezzo unitario"), QStringLiteral("Sconto %"), QStringLiteral("IVA % o natura"),
         QStringLiteral("Ritenuta"), QStringLiteral("DDT n."), QStringLiteral("DDT del"), QStringLiteral("Totale")});
    // Wide enough for each header in the bold of the selected row's; the description takes what is left.
    for (const auto& [column, width] : {std::pair{kCode, 76},
                                        {kQuantity, 64},
                                        {kUnit, 46},
                                        {kPrice, 108},
                                        {kDiscount, 72},
                                        {kVat, 106},
                                        {kWithholding, 64},
                                        {kDeliveryNumber, 70},
                                        {kDeliveryDate, 82},
                                        {kTotal, 84}})
        grdRighe->setColumnWidth(column, width);
    grdRighe->horizontalHeaderItem(kUnit)->setToolTip(QStringLiteral("Unità di misura (pz, kg, h...), al più 10 "
                                                                     "caratteri"));
    grdRighe->horizontalHeaderItem(kDiscount)->setToolTip(QStringLiteral("Sconto in percentuale sul prezzo unitario"));
    grdRighe->horizontalHeaderItem(kDeliveryNumber)
        ->setToolTip(QStringLiteral("Numero del documento di trasporto con cui la merce è stata consegnata"));
    grdRighe->horizontalHeaderItem(kDeliveryDate)->setToolTip(QStringLiteral("Data del documento di trasporto"));
    grdRighe->horizontalHeader()->setSectionResizeMode(kDescription, QHeaderView::Stretch);
    grdRighe->verticalHeader()->setDefaultSectionSize(24);
    grdRighe->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Decided once from the draft; typeChanged leaves this column alone, so a draft without
    // withholding never shows it.
    grdRighe->setColumnHidden(kWithholding, !m_draft.invoice.withholding);
    btnAggiungiRiga =
        pushButton(sheet, QStringLiteral("btnAggiungiRiga"), QStringLiteral("Aggiungi riga"), {16, 478, 130, 28});
    btnEliminaRiga =
        pushButton(sheet, QStringLiteral("btnEliminaRiga"), QStringLiteral("Elimina riga"), {152, 478, 130, 28});
    // Every cell edit, including a ticked withholding box, recomputes. addLine and recompute set
    // m_filling, so their own writes into items do not call this back.
    connect(grdRighe, &QTableWidget::itemChanged, this, [this] { recompute(); });
    onClick(btnAggiungiRiga, this, m_ctx.platform, [this] {
        // The cap holds for rows added here; fill adds the draft's lines without checking it.
        if (grdRighe->rowCount() >= kMostLines) {
            m_ctx.platform.warning(this, QStringLiteral("La fattura può avere al più %1 righe.").arg(kMostLines));
            return;
        }
        OutLine line;
        // A new row copies the rate, nature and withholding of the first drafted line, not of the
        // current grid, so edits made in the grid are not carried over.
        if (!m_draft.invoice.lines.empty()) {
            line.rate = m_draft.invoice.lines.front().rate;
            line.nature = m_draft.invoice.lines.front().nature;
            line.withholding = m_draft.invoice.lines.front().withholding;
        }
        line.unitPrice = 0;
        // Goods of one delivery often take several lines: a new line starts on the delivery note of the last.
        if (const int last = grdRighe->rowCount() - 1; last >= 0) {
            line.deliveryNumber = cellText(grdRighe, last, kDeliveryNumber);
            line.deliveryDate = parseDateText(cellText(grdRighe, last, kDeliveryDate));
        }
        // -1 marks the row as added by hand, so typed() passes no drafted line for it to
        // lineFromTexts.
        addLine(line, -1);
        grdRighe->setCurrentCell(grdRighe->rowCount() - 1, kDescription);
        // The new row's description opens for editing at once.
        grdRighe->editItem(grdRighe->item(grdRighe->rowCount() - 1, kDescription));
    });
    onClick(btnEliminaRiga, this, m_ctx.platform, [this] {
        const int row = grdRighe->currentRow();
        if (row < 0)
            return;
        // removeRow does not emit itemChanged, so the totals are recomputed explicitly.
        grdRighe->removeRow(row);
        recompute();
    });
}

void TfrmEmettiFattura::buildTotals(QWidget* sheet) {
    caption(sheet, QStringLiteral("Riepilogo IVA"), {16, 514, 200, 20}, true);
    // Read-only; recompute rebuilds its rows from the totals every time.
    grdRiepilogo = named(new QTableWidget(0, 4, sheet), QStringLiteral("grdRiepilogo"));
    grdRiepilogo->setGeometry(16, 536, 560, 100);
    grdRiepilogo->setHorizontalHeaderLabels({QStringLiteral("IVA"), QStringLiteral("Imponibile"),
                                             QStringLiteral("Imposta"), QStringLiteral("Riferimento normativo")});
    grdRiepilogo->horizontalHeader()->setStretchLastSection(true);
    grdRiepilogo->verticalHeader()->hide();
    grdRiepilogo->verticalHeader()->setDefaultSectionSize(22);
    grdRiepilogo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    caption(sheet, QStringLiteral("Imposta di bollo:"), {596, 518, 110, 20});
    cboBollo = comboBox(sheet, QStringLiteral("cboBollo"), {710, 514, 250, 26});
    // Items carry the StampDuty value as an int. fill selects it with findData and typed() casts
    // it back, so both must use the same values.
    cboBollo->addItem(QStringLiteral("A carico dell'azienda"), int(StampDuty::Business));
    cboBollo->addItem(QStringLiteral("Addebitata al cliente"), int(StampDuty::Client));
    lblBollo = shownValue(sheet, QStringLiteral("lblBollo"), {596, 542, 364, 20});
    lblRitenuta = shownValue(sheet, QStringLiteral("lblRitenuta"), {596, 564, 364, 20});
    lblTotale = shownValue(sheet, QStringLiteral("lblTotale"), {596, 588, 364, 22});
    lblTotale->setStyleSheet(lblTotale->styleSheet() + QStringLiteral("font-weight: bold;"));
    // Two lines: the net to pay and why it is not the total.
    lblDaPagare = shownValue(sheet, QStringLiteral("lblDaPagare"), {596, 612, 364, 34});
    lblDaPagare->setWordWrap(true);
    lblDaPagare->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(cboBollo, &QComboBox::currentIndexChanged, this, [this] { recompute(); });

    caption(sheet, QStringLiteral("Pagamento"), {16, 644, 200, 20}, true);
    cboPagamento = comboBox(sheet, QStringLiteral("cboPagamento"), {16, 664, 250, 26});
    fillCodes(cboPagamento, CodeList::ModalitaPagamento);
    caption(sheet, QStringLiteral("IBAN:"), {280, 668, 40, 20});
    txtIban = lineEdit(sheet, QStringLiteral("txtIban"), {320, 664, 250, 26}, 34, InputRule::TrimmedUpper);
    caption(sheet, QStringLiteral("Scadenza:"), {584, 668, 64, 20});
    txtScadenza = dateEdit(sheet, QStringLiteral("txtScadenza"), {648, 664, 96, 26});
    lblImporto = shownValue(sheet, QStringLiteral("lblImporto"), {756, 668, 204, 20});
}

void TfrmEmettiFattura::fill() {
    // Set for the whole fill, so the many setText and addLine calls trigger no recompute; the
    // single one comes from typeChanged at the end.
    m_filling = true;
    const OutInvoice& inv = m_draft.invoice;
    lblCliente->setText(seatOf(m_draft.buyer));
    // Asked only of a client whose card has no codes; a card's own identifier abroad is shown as it is.
    txtPaese->setText(m_draft.buyer.country);
    txtIdEstero->setText(m_draft.buyer.foreignId);
    // A buyer whose card carries its own codes cannot have them changed here.
    txtPaese->setEnabled(!m_draft.buyer.codesOnCard);
    txtIdEstero->setEnabled(!m_draft.buyer.codesOnCard);
    // A buyer whose card has no codes gets a proposed nature too, because a country may still be
    // typed for it here. For any other buyer, m_natureAbroad stays empty and no label shows.
    if (m_draft.buyer.abroad() || !m_draft.buyer.codesOnCard)
        m_natureAbroad = natureAbroad(m_draft.seller.nature, m_draft.buyer.country).nature;
    txtCodiceDestinatario->setText(m_draft.recipient.code);
    txtPec->setText(m_draft.recipient.pec);
    // setText emits nothing when the text does not change, for instance an empty code, so the
    // signal is raised by hand and both labels are set on opening.
    emit txtCodiceDestinatario->textChanged(txtCodiceDestinatario->text());
    showCode(cboTipo, inv.type);
    txtNumero->setText(inv.number);
    txtData->setText(inv.date.isValid() ? dateText(inv.date) : QString());
    txtCausale->setText(inv.causale);
    txtCausale->setCursorPosition(0);
    txtCollegataNumero->setText(inv.linkedNumber);
    txtCollegataData->setText(inv.linkedDate.isValid() ? dateText(inv.linkedDate) : QString());
    // Kept so typed() can hand lineFromTexts the line each row came from, by the index in
    // kProposedRole; row i of the draft gets index i.
    m_proposed = inv.lines;
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        addLine(inv.lines[i], int(i));
    // findData gives -1 for a value not in the combo, and setCurrentIndex(-1) then leaves nothing
    // selected.
    cboBollo->setCurrentIndex(cboBollo->findData(int(inv.stamp)));
    showCode(cboEsigibilita, inv.chargeability);
    if (inv.order) {
        txtOrdineNumero->setText(inv.order->number);
        txtOrdineData->setText(inv.order->date.isValid() ? dateText(inv.order->date) : QString());
        chkContratto->setChecked(inv.order->contract);
        txtCig->setText(inv.order->cig);
        txtCup->setText(inv.order->cup);
    }
    if (inv.payment) {
        showCode(cboPagamento, inv.payment->method);
        txtIban->setText(inv.payment->iban);
        txtScadenza->setText(inv.payment->due.isValid() ? dateText(inv.payment->due) : QString());
    }
    m_filling = false;
    // Run after m_filling is cleared, so typeChanged's recompute really happens.
    showNatureAbroad();
    typeChanged();
}

void TfrmEmettiFattura::showNatureAbroad() {
    // The reason shown follows the country typed now, while m_natureAbroad only decides whether
    // the label shows at all.
    lblEstero->setText(m_natureAbroad.isEmpty() ? QString()
                                                : QStringLiteral("Cliente estero: natura proposta %1.")
                                                      .arg(natureAbroad(m_draft.seller.nature, typedCountry()).why));
}

QString TfrmEmettiFattura::typedCountry() const {
    return countryOfPrefix(txtPaese->text().trimmed().toUpper());
}

// A line still of the nature proposed for the client abroad follows the country typed: goods go to N3.2 in the
// Union and N3.1 outside.
void TfrmEmettiFattura::countryChanged() {
    const QString proposed = natureAbroad(m_draft.seller.nature, typedCountry()).nature;
    // Only rows whose VAT text equals the last proposal follow. With N3.2 proposed and two rows,
    // one N3.2 and one at 22, typing a country outside the Union changes just the first.
    for (int row = 0; row < grdRighe->rowCount(); ++row)
        if (cellText(grdRighe, row, kVat) == m_natureAbroad)
            grdRighe->item(row, kVat)->setText(proposed);
    m_natureAbroad = proposed;
    showNatureAbroad();
}

void TfrmEmettiFattura::addLine(const OutLine& line, int proposed) {
    const bool filling = std::exchange(m_filling, true);
    const int row = grdRighe->rowCount();
    grdRighe->insertRow(row);
    const LineTexts t = lineTexts(line);
    for (const auto& [column, text] : {std::pair{kDescription, t.description},
                                       {kCode, t.code},
                                       {kQuantity, t.quantity},
                                       {kUnit, t.unit},
                                       {kPrice, t.unitPrice},
                                       {kDiscount, t.discount},
                                       {kVat, t.vat},
                                       {kDeliveryNumber, t.deliveryNumber},
                                       {kDeliveryDate, t.deliveryDate}}) {
        auto* item = new QTableWidgetItem(text);
        // Numeric columns, the VAT one included, are right-aligned.
        if (column == kQuantity || column == kPrice || column == kDiscount || column == kVat)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdRighe->setItem(row, column, item);
    }
    // The loop above always creates the description item, so this cell, and the one typed() reads,
    // is never null.
    grdRighe->item(row, kDescription)->setData(kProposedRole, proposed);
    auto* withholding = new QTableWidgetItem();
    // Without ItemIsEditable, the withholding cell is changed only through its check box; its text
    // stays empty.
    withholding->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    withholding->setCheckState(line.withholding ? Qt::Checked : Qt::Unchecked);
    grdRighe->setItem(row, kWithholding, withholding);
    auto* total = new QTableWidgetItem();
    // The total is not editable; recompute writes its text.
    total->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grdRighe->setItem(row, kTotal, total);
    m_filling = filling;
    recompute();
}

// Rebuilds the request from the controls over a copy of the draft. Parsing problems are appended
// to problems: recompute discards them, btnCreaClick shows them. Seller, buyer and anything else
// the form does not show stay as drafted.
IssueRequest TfrmEmettiFattura::typed(QStringList& problems) const {
    IssueRequest r = m_draft;
    r.recipient.code = txtCodiceDestinatario->text().trimmed().toUpper();
    r.recipient.pec = txtPec->text().trimmed();
    // A buyer with codes on the card keeps its own country and identifier; the disabled boxes are
    // not read.
    if (!m_draft.buyer.codesOnCard) {
        r.buyer.country = typedCountry();
        r.buyer.foreignId = txtIdEstero->text().trimmed().toUpper();
        if (r.buyer.country.isEmpty() && !r.buyer.foreignId.isEmpty())
            problems.append(QStringLiteral("Indicare il paese del cliente estero (2 lettere, per esempio DE) accanto "
                                           "al suo identificativo fiscale."));
    }
    OutInvoice& inv = r.invoice;
    inv.type = chosenCode(cboTipo);
    inv.number = trimmed(txtNumero->text());
    inv.date = parseDateText(trimmed(txtData->text()));
    inv.causale = trimmed(txtCausale->text());
    inv.linkedNumber = trimmed(txtCollegataNumero->text());
    inv.linkedDate = parseDateText(trimmed(txtCollegataData->text()));
    inv.stamp = StampDuty(cboBollo->currentData().toInt());
    inv.chargeability = chosenCode(cboEsigibilita);
    // An order is made only when a number, date, CIG or CUP is typed; the contract box alone does
    // not make one.
    inv.order.reset();
    const QString orderDate = trimmed(txtOrdineData->text());
    if (!trimmed(txtOrdineNumero->text()).isEmpty() || !orderDate.isEmpty() || !txtCig->text().trimmed().isEmpty() ||
        !txtCup->text().trimmed().isEmpty()) {
        inv.order = PublicOrder{trimmed(txtOrdineNumero->text()), parseDateText(orderDate), chkContratto->isChecked(),
                                txtCig->text().trimmed().toUpper(), txtCup->text().trimmed().toUpper()};
        if (!orderDate.isEmpty() && !inv.order->date.isValid())
            problems.append(
                QStringLiteral("La data dell'ordine \"%1\" non è una data valida (gg/mm/aaaa).").arg(orderDate));
    }
    inv.lines.clear();
    for (int row = 0; row < grdRighe->rowCount(); ++row) {
        const int proposed = grdRighe->item(row, kDescription)->data(kProposedRole).toInt();
        // Filled by position, so the texts follow the field order of LineTexts, not the order of
        // the grid's columns.
        LineTexts t{cellText(grdRighe, row, kDescription),
                    cellText(grdRighe, row, kCode),
                    cellText(grdRighe, row, kQuantity),
                    cellText(grdRighe, row, kPrice),
                    cellText(grdRighe, row, kVat),
                    grdRighe->item(row, kWithholding)->checkState() == Qt::Checked,
                    cellText(grdRighe, row, kUnit),
                    cellText(grdRighe, row, kDiscount),
                    {},
                    {}};
        // The delivery notes belong to a deferred invoice: another type leaves them hidden and unwritten.
        if (inv.type == QLatin1String("TD24")) {
            t.deliveryNumber = cellText(grdRighe, row, kDeliveryNumber);
            t.deliveryDate = cellText(grdRighe, row, kDeliveryDate);
        }
        // row + 1 numbers the lines from 1 in the messages. A row that came from the draft passes
        // its drafted line to lineFromTexts.
        inv.lines.push_back(
            lineFromTexts(t, row + 1, proposed >= 0 ? &m_proposed[std::size_t(proposed)] : nullptr, problems));
    }
    // A credit note (TD04) carries no payment. For any other type, the drafted payment is the
    // base, so its members not on the form survive, and the IBAN loses all its spaces.
    if (inv.type == QLatin1String("TD04")) {
        inv.payment.reset();
    } else {
        OutPayment p = m_draft.invoice.payment.value_or(OutPayment());
        p.method = chosenCode(cboPagamento);
        p.iban = txtIban->text().remove(QLatin1Char(' ')).toUpper();
        const QString due = trimmed(txtScadenza->text());
        p.due = parseDateText(due);
        if (!due.isEmpty() && !p.due.isValid())
            problems.append(
                QStringLiteral("La scadenza del pagamento \"%1\" non è una data valida (gg/mm/aaaa).").arg(due));
        inv.payment = p;
    }
    return r;
}

void TfrmEmettiFattura::recompute() {
    // Skips the work while filling. It sets the flag itself because writing totals into grid items
    // emits itemChanged, which would call back here.
    if (m_filling)
        return;
    m_filling = true;
    QStringList problems;
    const IssueRequest r = typed(problems);
    const Totals t = totalsOf(r.invoice);
    for (int row = 0; row < grdRighe->rowCount(); ++row) {
        QStringList rowProblems;
        // typed() pushes one line per grid row, so indexing by row stays in range.
        const OutLine& line = r.invoice.lines[std::size_t(row)];
        // Each row's numeric texts are parsed again on their own to learn whether that row has a
        // problem; a row with one shows ? as its total. Description, code and unit are left empty,
        // so only quantity, price, VAT and discount decide.
        lineFromTexts({{},
                       {},
                       cellText(grdRighe, row, kQuantity),
                       cellText(grdRighe, row, kPrice),
                       cellText(grdRighe, row, kVat),
                       false,
                       {},
                       cellText(grdRighe, row, kDiscount),
                       {},
                       {}},
                      row + 1, nullptr, rowProblems);
        grdRighe->item(row, kTotal)->setText(rowProblems.isEmpty() ? shownAmount(line.total()) : QStringLiteral("?"));
    }
    // One row per rate or nature in the totals, all recreated on every call.
    grdRiepilogo->setRowCount(int(t.rates.size()));
    for (int i = 0; i < int(t.rates.size()); ++i) {
        const RateTotal& rate = t.rates[std::size_t(i)];
        // A nature shows as its code, a rate as the rate followed by %.
        const QStringList texts = {rate.nature.isEmpty() ? shownRate(rate.rate) + QLatin1Char('%') : rate.nature,
                                   shownAmount(rate.taxable), shownAmount(rate.tax), rate.words};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column == 1 || column == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdRiepilogo->setItem(i, column, item);
        }
    }
    lblBollo->setText(stampDutyText(r.invoice));
    lblRitenuta->setText(r.invoice.withholding
                             ? QStringLiteral("Ritenuta %1 al %2% (causale %3): %4")
                                   .arg(r.invoice.withholding->type, shownRate(r.invoice.withholding->rate),
                                        r.invoice.withholding->reason, shownAmount(t.withholding))
                             : QString());
    lblTotale->setText(QStringLiteral("Totale documento: %1").arg(shownAmount(t.total)));
    // The net line shows only when payableReason gives a text, the same test btnCreaClick uses to
    // choose its question.
    lblDaPagare->setText(payableReason(t).isEmpty()
                             ? QString()
                             : QStringLiteral("Netto a pagare: %1 (%2)").arg(shownAmount(t.payable), payableReason(t)));
    // The amount is shown only when a payment exists, so never for TD04.
    lblImporto->setText(r.invoice.payment ? QStringLiteral("Importo: %1").arg(shownAmount(t.toPay)) : QString());
    m_filling = false;
}

void TfrmEmettiFattura::typeChanged() {
    // The linked-invoice fields are enabled only for TD04 and the payment fields for every other
    // type. The delivery-note columns show only for TD24, just as typed() reads them only then.
    const bool credit = chosenCode(cboTipo) == QLatin1String("TD04");
    for (QWidget* w : std::initializer_list<QWidget*>{txtCollegataNumero, txtCollegataData})
        w->setEnabled(credit);
    for (QWidget* w : std::initializer_list<QWidget*>{cboPagamento, txtIban, txtScadenza})
        w->setEnabled(!credit);
    const bool deferred = chosenCode(cboTipo) == QLatin1String("TD24");
    grdRighe->setColumnHidden(kDeliveryNumber, !deferred);
    grdRighe->setColumnHidden(kDeliveryDate, !deferred);
    recompute();
}

void TfrmEmettiFattura::btnCreaClick() {
    QStringList problems;
    IssueRequest r = typed(problems);
    // A credit note's entry is made with it: its due is what the note gives back.
    if (m_credit)
        m_entry = einvoice::creditEntry(*m_credit, r);
    problems += issueProblems(r, m_entry, m_ctx.platform.today());
    if (!problems.isEmpty()) {
        // typed() and issueProblems may report the same text, so duplicates are dropped before the
        // single warning.
        problems.removeDuplicates();
        m_ctx.platform.warning(this, QStringLiteral("Attenzione: la fattura non si può emettere.\n") +
                                         problems.join(QLatin1Char('\n')));
        return;
    }
    // Warnings, unlike problems, can be overridden by the user.
    if (const QStringList warnings = issueWarnings(r); !warnings.isEmpty())
        if (!m_ctx.platform.question(this, QStringLiteral("Attenzione:\n") + warnings.join(QLatin1Char('\n')) +
                                               QStringLiteral("\nEmettere comunque la fattura?")))
            return;
    const Totals totals = totalsOf(r.invoice);
    // The entry's due in cents, or 0 when unreadable. A credit note's payable is compared with the
    // negated due: an entry due of -122,00 matches a payable of 122,00.
    const Cents due = amounts::hundredths(m_entry.text(u"Dovuto")).value_or(0);
    // Declining leaves updateTotal false and issuing goes on. With a payable reason, the question
    // names the net and that reason rather than the total.
    if (totals.payable != (r.invoice.type == QLatin1String("TD04") ? -due : due))
        r.updateTotal = m_ctx.platform.question(
            this, payableReason(totals).isEmpty()
                      ? QStringLiteral("Il totale della fattura (%1) è diverso dal totale dovuto della scheda (%2). "
                                       "Aggiornare la scheda con il totale della fattura?")
                            .arg(shownAmount(totals.total), m_entry.text(u"Dovuto"))
                      : QStringLiteral("Il netto a pagare della fattura (%1, %2) è diverso dal totale dovuto della "
                                       "scheda (%3). Aggiornare la scheda con il netto a pagare?")
                            .arg(shownAmount(totals.payable), payableReason(totals), m_entry.text(u"Dovuto")));
    // A confirmed repeat is marked with again; declining stops here with the window still open.
    if (const std::optional<QString> repeat = repeatOf(m_ctx.folder, r, m_entry)) {
        if (!m_ctx.platform.question(this, *repeat + QStringLiteral(" Emettere comunque la fattura?")))
            return;
        r.again = true;
    }
    // Only IssueRefused is caught; it is shown and the window stays open. Any other exception
    // leaves this function.
    try {
        if (m_credit) {
            const CreditIssued made = issueCreditNote(m_ctx.folder, *m_credit, r, m_ctx.platform.today());
            // The credit note's new entry number, which emettiNotaDiCredito passes to showMade.
            m_creditEntry = made.entry;
            m_issued = made.issued;
        } else {
            m_issued = issueInvoice(m_ctx.folder, r, m_ctx.platform.today());
        }
    } catch (const IssueRefused& e) {
        m_ctx.platform.warning(this, e.userText());
        return;
    }
    // Reached only after issuing succeeds, so issued() is set whenever the window was accepted
    // here.
    accept();
}

namespace {

// The entry the card shows, as stored, when it is saved and has no changes pending; nothing after saying why not.
std::optional<Record> savedEntry(AppContext& ctx, SectionedCard& card, qint64 number, const QString& action) {
    // number comes from lblPosizione, and toLongLong gives 0 for unreadable text, so an unsaved
    // card and an unreadable label both stop here.
    if (number <= 0) {
        ctx.platform.warning(&card, QStringLiteral("Per %1 salvare prima la scheda dell'incasso.").arg(action));
        return std::nullopt;
    }
    Record entry = readRecord(ctx.folder, ArchiveKind::Incassi, number);
    // The card must show exactly what is stored, since the invoice is built from the stored
    // record, not from the card.
    if (!showsStored(card, entry)) {
        ctx.platform.warning(&card,
                             QStringLiteral("La scheda ha modifiche non salvate: salvarla prima di %1.").arg(action));
        return std::nullopt;
    }
    return entry;
}

// Whether the client's card is there and complete; when it is not, the user may open it to complete it. `buyer`: the
// client as the invoice names it, a client abroad with the country and identifier kept for it.
bool clientReady(AppContext& ctx, SectionedCard& card, const std::optional<ClientCard>& client, const Record& entry,
                 const Buyer& buyer, const std::function<void()>& resume) {
    // Without a client, the only offer is the clients card with a new client. false is returned
    // whatever the answer, and resume restarts the flow once that card closes.
    if (!client) {
        if (ctx.platform.question(&card, clientNotFoundText(entry) + QStringLiteral(" Aprire l'anagrafica clienti?")))
            openClientCard(ctx, card, client, entry, resume);
        return false;
    }
    QStringList gaps = buyerGaps(buyer);
    // A card without codes is a client abroad's: the window asks its country and identifier.
    if (!buyerOf(client->card).hasCodes()) {
        gaps.removeAll(kCodesGap);
        // The CAP is not asked of such a client either; the window has no field for it.
        gaps.removeAll(QStringLiteral("il CAP"));
    }
    if (!gaps.isEmpty()) {
        if (ctx.platform.question(&card, QStringLiteral("Nella scheda del cliente \"%1\" mancano: %2. Aprire la scheda "
                                                        "del cliente?")
                                             .arg(buyer.name, gaps.join(QStringLiteral(", ")))))
            openClientCard(ctx, card, client, entry, resume);
        // Any other gap stops the flow, with the same offer to open the client's card.
        return false;
    }
    return true;
}

// The card shows the entry as saved with its invoice, and the invoice made.
void showMade(AppContext& ctx, SectionedCard& card, const Issued& issued, qint64 number) {
    // The card is refreshed with the entry as issuing stored it.
    card.showRecord(issued.entry, number);
    // Where the file is, for the intermediary or the exchange system it goes to next.
    if (card.panInfo)
        card.panInfo->setText(QStringLiteral("Fattura elettronica creata: %1").arg(issued.path));
    // The invoice just made, as a page: what the client will read, and the courtesy copy to print.
    showInvoice(ctx, &card, issued.path);
}

} // namespace

namespace {

// The window on the entry shown, once the business's data and the client's card are there; `replaces` the rejected
// invoice it corrects.
void issueWindow(AppContext& ctx, SectionedCard& card, const Record& entry, qint64 number, const QString& replaces) {
    // Asked before anything else, so the user never completes a client's card only to be stopped
    // by the business's data.
    const std::optional<Business> business = sellerData(ctx, &card);
    if (!business)
        return;
    const std::optional<ClientCard> client = findClient(ctx.folder, entry);
    std::optional<IssueRequest> draft;
    // Without a client, draft stays empty and clientReady gets a default Buyer. It then returns
    // false, so draft is dereferenced below only when a client was found.
    if (client)
        draft = draftRequest(*business, entry, number, client->card,
                             readRecipient(ctx.folder, recipientKeyOf(buyerOf(client->card))));
    // Back from completing the client's card: the same entry, read again, and its window.
    const auto resume = [&ctx, &card, number, replaces] {
        // resume holds number and replaces by value and reads the entry again, so it does not
        // depend on this call's entry after it returns.
        const Record again = readRecord(ctx.folder, ArchiveKind::Incassi, number);
        card.showRecord(again, number);
        issueWindow(ctx, card, again, number, replaces);
    };
    if (!clientReady(ctx, card, client, entry, draft ? draft->buyer : Buyer(), resume))
        return;
    // Set after draftRequest, so an empty replaces means a first issue and a file name means a
    // resend.
    draft->replaces = replaces;
    TfrmEmettiFattura window(ctx, &card, *draft, entry);
    // The dialog's result is not read; only issued() says whether an invoice was made.
    ctx.platform.runModal(window);
    if (window.issued())
        showMade(ctx, card, *window.issued(), number);
}

} // namespace

void emettiFattura(AppContext& ctx, SectionedCard& card) {
    // A first issue passes an empty replaces.
    const qint64 number = trimmed(card.lblPosizione->text()).toLongLong();
    if (const std::optional<Record> entry =
            savedEntry(ctx, card, number, QStringLiteral("emettere la fattura elettronica")))
        issueWindow(ctx, card, *entry, number, {});
}

void reinviaFattura(AppContext& ctx, SectionedCard& card) {
    const qint64 number = trimmed(card.lblPosizione->text()).toLongLong();
    const std::optional<Record> entry = savedEntry(ctx, card, number, QStringLiteral("reinviare la fattura"));
    if (!entry)
        return;
    const std::optional<IssuedInvoice> rejected = issuedFor(ctx.folder, number);
    // Only an invoice whose state is Rejected can be resent; any other state, or no invoice at
    // all, stops here.
    if (!rejected || rejected->state() != InvoiceState::Rejected) {
        ctx.platform.warning(&card, QStringLiteral("Attenzione: la fattura di questa scheda non risulta scartata dal "
                                                   "Sistema di Interscambio: si reinvia solo una fattura scartata."));
        return;
    }
    // After kResendDays the user must confirm keeping the same number; declining stops before any
    // window opens.
    if (tooLateToResend(*rejected, ctx.platform.today()) &&
        !ctx.platform.question(&card, QStringLiteral("Attenzione: la fattura %1 è stata scartata da oltre %2 giorni: "
                                                     "per il Sistema di Interscambio va ora emessa come nuovo "
                                                     "documento, con un nuovo numero e una nuova data. Reinviarla "
                                                     "comunque con lo stesso numero?")
                                          .arg(rejected->file)
                                          .arg(kResendDays)))
        return;
    // The rejected file becomes replaces, so the window shows its errors and its button reads Crea
    // e reinvia.
    issueWindow(ctx, card, *entry, number, rejected->file);
}

void emettiNotaDiCredito(AppContext& ctx, SectionedCard& card) {
    const qint64 number = trimmed(card.lblPosizione->text()).toLongLong();
    const std::optional<Record> entry = savedEntry(ctx, card, number, QStringLiteral("emettere la nota di credito"));
    // Only whether the business data are complete matters here; the Business returned is not kept.
    if (!entry || !sellerData(ctx, &card))
        return;
    std::optional<CreditDraft> draft;
    try {
        draft = draftCreditNote(ctx.folder, number, ctx.platform.today());
    } catch (const IssueRefused& e) {
        // A note the draft refuses is explained and nothing opens.
        ctx.platform.warning(&card, e.userText());
        return;
    }
    const auto resume = [&ctx, &card, number] {
        // resume calls this function again, so the saved entry, the seller data and the draft are
        // all checked afresh after the client's card closes.
        card.showRecord(readRecord(ctx.folder, ArchiveKind::Incassi, number), number);
        emettiNotaDiCredito(ctx, card);
    };
    // The client is looked up from the entry being credited, while the buyer's data come from the
    // credit draft.
    if (!clientReady(ctx, card, findClient(ctx.folder, *entry), *entry, draft->request.buyer, resume))
        return;
    // Passing the whole draft makes this a credit-note window; its request and entry are the ones
    // the draft proposed.
    TfrmEmettiFattura window(ctx, &card, draft->request, draft->entry, draft);
    ctx.platform.runModal(window);
    if (window.issued())
        showMade(ctx, card, *window.issued(), window.creditEntry());
}

} // namespace tallivo
