/*
 * A fixed-size dialog for the business's data, with the identity and address on the left and the
 * values proposed for new invoices on the right. The constructor builds both columns, reads the
 * stored Business into m_read, or keeps a default one, and shows it. On Salva, typed() starts from
 * m_read, overwrites each member the form edits and normalises the result. businessProblems then
 * either stops the save with one warning and focuses the first problem's control, found through
 * m_controls, or writeBusiness stores the data and the dialog is accepted. The withholding is kept
 * as one colon-joined text, split when shown and joined when saved.
 */
#include "ui/einvoice/Azienda.h"

#include "core/archive/ArchiveError.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Palette.h"
#include "ui/einvoice/FormParts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallivo {
namespace {

using einvoice::Business;
using einvoice::CodeList;

// Every row of both columns sits at kTop + i * kStep: row 0 at 134, row 9 at 134 + 9 * 34 = 440,
// which leaves room above the buttons at 500.
constexpr int kTop = 134;
constexpr int kStep = 34;

} // namespace

TfrmAzienda::TfrmAzienda(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmAzienda"), QStringLiteral(" Dati dell'azienda"), {800, 560}), m_ctx(ctx) {
    // All labels, fields and buttons are created as children of this sheet rather than of the
    // dialog itself.
    QWidget* sheet = formSheet(this, QStringLiteral("Dati dell'azienda"), 800, 560);
    auto* intro =
        named(new QLabel(QStringLiteral("La partita IVA, la sola obbligatoria, distingue le vendite dagli acquisti "
                                        "nelle fatture elettroniche importate. Gli altri dati compaiono nelle "
                                        "fatture emesse; a destra, i valori proposti per ogni nuova fattura."),
                         sheet),
              QStringLiteral("lblSpiegazione"));
    intro->setGeometry(16, 64, 756, 40);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    // Both columns must exist before the buttons and before showBusiness, which writes into every
    // field pointer they set; buildRight also fills m_controls, which btnSalvaClick needs for the
    // focus.
    buildLeft(sheet);
    buildRight(sheet);
    btnAnnulla = pushButton(sheet, QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), {16, 500, 130, 32});
    btnSalva = pushButton(sheet, QStringLiteral("btnSalva"), QStringLiteral("Salva"), {642, 500, 130, 32});
    // As the default button of a QDialog, Salva is the one pressed when Enter is hit in a line
    // edit.
    btnSalva->setDefault(true);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // Unlike Annulla, which rejects at once, Salva runs btnSalvaClick, and that closes the dialog
    // only once the data pass the checks and have been written.
    onClick(btnSalva, this, m_ctx.platform, [this] { btnSalvaClick(); });
    try {
        // A missing file gives an empty optional and so a default Business. On an ArchiveError,
        // m_read keeps the default value it was constructed with.
        m_read = einvoice::readBusiness(m_ctx.folder).value_or(Business());
    } catch (const ArchiveError&) {
        // A link or a folder at the file's name: the form starts empty, and saving says what stands there.
    }
    // Shown whether the read succeeded or not, so that even an empty form gets its combo defaults:
    // rate 22, stamp by the business, MP05 and monthly settlement.
    showBusiness(m_read);
}

// Builds the identity column: captions at x 16, 132 wide, and fields from x 150 up to 376. A row
// holding several fields splits the same band with 4 px gaps. In row 5, the CAP spans 150 to 210,
// the town 214 to 332 and the province 336 to 376.
void TfrmAzienda::buildLeft(QWidget* sheet) {
    caption(sheet, QStringLiteral("Anagrafica e sede"), {16, 108, 360, 20}, true);
    // row sets its caption 4 px below the row's top, so a 20-high caption lines up with a 26-high
    // field. at gives a field's rectangle in row i, from x, w wide.
    const auto row = [&](int i, const QString& text) { caption(sheet, text, {16, kTop + i * kStep + 4, 132, 20}); };
    const auto at = [](int i, int x, int w) { return QRect(x, kTop + i * kStep, w, 26); };
    row(0, QStringLiteral("Partita IVA:"));
    txtPartitaIva = lineEdit(sheet, QStringLiteral("txtPartitaIva"), at(0, 150, 130), 11, InputRule::Digits);
    row(1, QStringLiteral("Codice fiscale:"));
    txtCodFisc = lineEdit(sheet, QStringLiteral("txtCodFisc"), at(1, 150, 180), 16, InputRule::TrimmedUpper);
    row(2, QStringLiteral("Denominazione:"));
    txtNome = lineEdit(sheet, QStringLiteral("txtNome"), at(2, 150, 226), 80);
    row(3, QStringLiteral("o nome e cognome:"));
    txtNomeTitolare = lineEdit(sheet, QStringLiteral("txtNomeTitolare"), at(3, 150, 108), 60);
    // Name and surname share row 3 with the Denominazione above them, which the caption "o nome e
    // cognome" offers as the alternative.
    txtCognomeTitolare = lineEdit(sheet, QStringLiteral("txtCognomeTitolare"), at(3, 262, 114), 60);
    row(4, QStringLiteral("Indirizzo e n. civico:"));
    txtIndirizzo = lineEdit(sheet, QStringLiteral("txtIndirizzo"), at(4, 150, 170), 60);
    txtCivico = lineEdit(sheet, QStringLiteral("txtCivico"), at(4, 324, 52), 8);
    row(5, QStringLiteral("CAP, comune e prov.:"));
    txtCap = lineEdit(sheet, QStringLiteral("txtCap"), at(5, 150, 60), 5, InputRule::Digits);
    txtComune = lineEdit(sheet, QStringLiteral("txtComune"), at(5, 214, 118), 60);
    txtProvincia = lineEdit(sheet, QStringLiteral("txtProvincia"), at(5, 336, 40), 2, InputRule::Province);
    row(6, QStringLiteral("Regime fiscale:"));
    cboRegime = comboBox(sheet, QStringLiteral("cboRegime"), at(6, 150, 226));
    fillCodes(cboRegime, CodeList::RegimeFiscale, QString(QLatin1String("")));
    row(7, QStringLiteral("Iscrizione REA:"));
    // The REA office uses the same two-character rule as the province. RM is only a placeholder
    // hint and is never saved unless typed.
    txtUfficioRea = lineEdit(sheet, QStringLiteral("txtUfficioRea"), at(7, 150, 40), 2, InputRule::Province);
    txtNumeroRea = lineEdit(sheet, QStringLiteral("txtNumeroRea"), at(7, 194, 182), 20);
    row(8, QStringLiteral("E-mail:"));
    txtEmail = lineEdit(sheet, QStringLiteral("txtEmail"), at(8, 150, 226), 256, InputRule::Trimmed);
    row(9, QStringLiteral("Telefono:"));
    txtTelefono = lineEdit(sheet, QStringLiteral("txtTelefono"), at(9, 150, 130), 12);
    txtUfficioRea->setPlaceholderText(QStringLiteral("RM"));
    txtNomeTitolare->setPlaceholderText(QStringLiteral("Nome"));
    txtCognomeTitolare->setPlaceholderText(QStringLiteral("Cognome"));
}

// Builds the column of proposed values: captions at x 400, fields from 552. It then records
// m_controls, whose keys must match those businessProblems reports, or a refused save leaves the
// focus where it was.
void TfrmAzienda::buildRight(QWidget* sheet) {
    caption(sheet, QStringLiteral("Proposti per ogni nuova fattura"), {400, 108, 372, 20}, true);
    const auto row = [&](int i, const QString& text) { caption(sheet, text, {400, kTop + i * kStep + 4, 150, 20}); };
    const auto at = [](int i, int x, int w) { return QRect(x, kTop + i * kStep, w, 26); };
    row(0, QStringLiteral("IVA:"));
    cboIva = comboBox(sheet, QStringLiteral("cboIva"), at(0, 552, 220));
    // The rates come first, each carrying its own number as item data; the nature codes follow in
    // the same combo, so one choice is either a rate or a nature.
    for (const char* rate : {"22", "10", "5", "4"})
        cboIva->addItem(QStringLiteral("Aliquota %1%").arg(QLatin1String(rate)), QLatin1String(rate));
    // typed() tells a nature from a rate only by a leading N, so every code this combo holds must
    // begin with N and no rate may.
    fillCodes(cboIva, CodeList::Natura, {}, {QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N6")});
    row(1, QStringLiteral("Riferimento normativo:"));
    txtRiferimento = lineEdit(sheet, QStringLiteral("txtRiferimento"), at(1, 552, 220), 100);
    txtRiferimento->setPlaceholderText(QStringLiteral("per la natura, facoltativo"));
    row(2, QStringLiteral("Imposta di bollo:"));
    cboBollo = comboBox(sheet, QStringLiteral("cboBollo"), at(2, 552, 220));
    // Each stamp choice carries its einvoice constant as item data, and showBusiness and typed()
    // go through those same constants.
    cboBollo->addItem(QStringLiteral("A carico dell'azienda"), einvoice::kStampByBusiness);
    cboBollo->addItem(QStringLiteral("Addebitata al cliente"), einvoice::kStampByClient);
    row(3, QStringLiteral("Ritenuta:"));
    cboRitenuta = comboBox(sheet, QStringLiteral("cboRitenuta"), at(3, 552, 220));
    fillCodes(cboRitenuta, CodeList::TipoRitenuta, QStringLiteral("Nessuna"));
    row(4, QStringLiteral("Aliquota ritenuta %:"));
    // Read back as the middle part of the withholding text, trimmed, and saved only when a
    // withholding type is chosen.
    txtAliquotaRitenuta = lineEdit(sheet, QStringLiteral("txtAliquotaRitenuta"), at(4, 552, 60), 6, InputRule::Amount);
    row(5, QStringLiteral("Causale della ritenuta:"));
    cboCausaleRitenuta = comboBox(sheet, QStringLiteral("cboCausaleRitenuta"), at(5, 552, 220));
    fillCodes(cboCausaleRitenuta, CodeList::CausalePagamento, QString(QLatin1String("")), {QStringLiteral("Z")});
    row(6, QStringLiteral("Modalità di pagamento:"));
    cboPagamento = comboBox(sheet, QStringLiteral("cboPagamento"), at(6, 552, 220));
    fillCodes(cboPagamento, CodeList::ModalitaPagamento, QString(QLatin1String("")));
    row(7, QStringLiteral("IBAN:"));
    txtIban = lineEdit(sheet, QStringLiteral("txtIban"), at(7, 552, 220), 34, InputRule::TrimmedUpper);
    row(8, QStringLiteral("Giorni alla scadenza:"));
    // The number of days to the due date, kept as text in Business and copied back unchanged by
    // typed().
    txtGiorni = lineEdit(sheet, QStringLiteral("txtGiorni"), at(8, 552, 60), 3, InputRule::Digits);
    row(9, QStringLiteral("Liquidazione IVA:"));
    cboLiquidazione = comboBox(sheet, QStringLiteral("cboLiquidazione"), at(9, 552, 220));
    cboLiquidazione->addItem(QStringLiteral("Mensile"), einvoice::kMonthly);
    cboLiquidazione->addItem(QStringLiteral("Trimestrale"), einvoice::kQuarterly);

    // key wraps a string literal, which has static storage, so the views kept in m_controls stay
    // valid for as long as the dialog lives.
    const auto key = [](const char* k) { return QLatin1StringView(k); };
    // cboIva stands under both AliquotaIVA and Natura, since one combo carries both. The rate and
    // reason of the withholding have no key of their own, so only a problem reported as Ritenuta
    // moves the focus to cboRitenuta.
    m_controls = {
        {key("PartitaIva"), txtPartitaIva},
        {key("CodiceFiscale"), txtCodFisc},
        {key("Nome"), txtNome},
        {key("NomeTitolare"), txtNomeTitolare},
        {key("CognomeTitolare"), txtCognomeTitolare},
        {key("Indirizzo"), txtIndirizzo},
        {key("NumeroCivico"), txtCivico},
        {key("CAP"), txtCap},
        {key("Comune"), txtComune},
        {key("Provincia"), txtProvincia},
        {key("RegimeFiscale"), cboRegime},
        {key("UfficioREA"), txtUfficioRea},
        {key("NumeroREA"), txtNumeroRea},
        {key("Email"), txtEmail},
        {key("Telefono"), txtTelefono},
        {key("AliquotaIVA"), cboIva},
        {key("Natura"), cboIva},
        {key("RiferimentoNormativo"), txtRiferimento},
        {key("Bollo"), cboBollo},
        {key("Ritenuta"), cboRitenuta},
        {key("Pagamento"), cboPagamento},
        {key("IBAN"), txtIban},
        {key("GiorniScadenza"), txtGiorni},
        {key("Liquidazione"), cboLiquidazione},
    };
}

// Copies each text member straight into its line edit, then sets the combos, putting a default in
// place of any empty value. Those defaults reach the file only if the user saves.
void TfrmAzienda::showBusiness(const Business& b) {
    for (const auto& [field, text] : {std::pair{txtPartitaIva, b.vat},
                                      {txtCodFisc, b.fiscalCode},
                                      {txtNome, b.name},
                                      {txtNomeTitolare, b.firstName},
                                      {txtCognomeTitolare, b.lastName},
                                      {txtIndirizzo, b.address},
                                      {txtCivico, b.streetNumber},
                                      {txtCap, b.postCode},
                                      {txtComune, b.town},
                                      {txtProvincia, b.province},
                                      {txtUfficioRea, b.reaOffice},
                                      {txtNumeroRea, b.reaNumber},
                                      {txtEmail, b.email},
                                      {txtTelefono, b.phone},
                                      {txtRiferimento, b.natureWords},
                                      {txtIban, b.iban},
                                      {txtGiorni, b.days}})
        field->setText(text);
    showCode(cboRegime, b.regime);
    // A stored nature wins over a rate. With nature N3 the combo shows N3 whatever the rate; with
    // rate 10 and no nature it shows 10; with neither it shows 22.
    showCode(cboIva, b.nature.isEmpty() ? (b.rate.isEmpty() ? QStringLiteral("22") : b.rate) : b.nature);
    showCode(cboBollo, b.stamp.isEmpty() ? einvoice::kStampByBusiness : b.stamp);
    // The stored withholding is type, rate and reason joined by colons. value() gives an empty
    // string for a missing part, so an empty text shows no type, rate or reason, and a two-part
    // text leaves the reason empty.
    const QStringList withholding = b.withholding.split(QLatin1Char(':'));
    showCode(cboRitenuta, withholding.value(0));
    txtAliquotaRitenuta->setText(withholding.value(1));
    showCode(cboCausaleRitenuta, withholding.value(2));
    showCode(cboPagamento, b.payment.isEmpty() ? QStringLiteral("MP05") : b.payment);
    showCode(cboLiquidazione, b.settlement.isEmpty() ? einvoice::kMonthly : b.settlement);
}

// Starts from m_read, so any Business member the form does not edit goes back exactly as it was
// read.
Business TfrmAzienda::typed() const {
    Business b = m_read;
    for (const auto& [text, field] : {std::pair{&b.vat, txtPartitaIva},
                                      {&b.fiscalCode, txtCodFisc},
                                      {&b.name, txtNome},
                                      {&b.firstName, txtNomeTitolare},
                                      {&b.lastName, txtCognomeTitolare},
                                      {&b.address, txtIndirizzo},
                                      {&b.streetNumber, txtCivico},
                                      {&b.postCode, txtCap},
                                      {&b.town, txtComune},
                                      {&b.province, txtProvincia},
                                      {&b.reaOffice, txtUfficioRea},
                                      {&b.reaNumber, txtNumeroRea},
                                      {&b.email, txtEmail},
                                      {&b.phone, txtTelefono},
                                      {&b.natureWords, txtRiferimento},
                                      {&b.iban, txtIban},
                                      {&b.days, txtGiorni}})
        *text = field->text();
    b.regime = chosenCode(cboRegime);
    const QString vat = chosenCode(cboIva);
    // A chosen code starting with N becomes the nature and clears the rate. Any other choice
    // becomes the rate and clears the nature, so choosing 10 saves rate 10 with no nature.
    b.nature = vat.startsWith(QLatin1Char('N')) ? vat : QString();
    b.rate = b.nature.isEmpty() ? vat : QString();
    b.stamp = chosenCode(cboBollo);
    const QString type = chosenCode(cboRitenuta);
    // With no type chosen, the withholding is saved empty even if a rate or reason was filled in.
    // Otherwise the three parts are joined in the order showBusiness splits them.
    b.withholding = type.isEmpty()
                        ? QString()
                        : QStringList{type, txtAliquotaRitenuta->text().trimmed(), chosenCode(cboCausaleRitenuta)}.join(
                              QLatin1Char(':'));
    b.payment = chosenCode(cboPagamento);
    b.settlement = chosenCode(cboLiquidazione);
    // The data are normalised before the save checks, so btnSalvaClick judges and writes the
    // normalised form, not the raw field texts.
    return einvoice::normalisedBusiness(b);
}

// Every problem is shown in one warning, one per line, and the focus goes to the control of the
// first problem only.
void TfrmAzienda::btnSalvaClick() {
    const Business b = typed();
    const std::vector<einvoice::FieldProblem> problems = einvoice::businessProblems(b);
    if (!problems.empty()) {
        QStringList texts;
        for (const einvoice::FieldProblem& p : problems)
            texts.append(p.text);
        m_ctx.platform.warning(this, texts.join(QLatin1Char('\n')));
        // The keys in m_controls are distinct, so at most one control gets the focus; a key with
        // no control leaves the focus unchanged.
        for (const auto& [key, control] : m_controls)
            if (key == problems.front().key)
                control->setFocus();
        return;
    }
    einvoice::writeBusiness(m_ctx.folder, b); // a failure reaches the default error report; the window stays
    // Reached only once writeBusiness has returned. sellerData reads the file again after
    // Accepted, so accepting before the write would leave it checking stale data.
    accept();
}

} // namespace tallivo
