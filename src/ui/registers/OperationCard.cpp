/*
 * Runs one register card, for receipts or for payments. The two differ only through their
 * OperationProfile: field names, search windows, date tags, sections and archive kind. The
 * constructor's order matters: buildLayout creates the widgets, findControls resolves the member
 * pointers by object name, and only then can wireFields connect them. The two date fields are
 * read-only, and eventFilter turns their key presses into TfrmCalendario, which writes the date
 * back through the window registry. The Fatture menu resets which actions are enabled each time it
 * opens, and on the receipts card recordShown shows the entry's invoice state under the Fatture
 * button.
 */
#include "ui/registers/OperationCard.h"

#include "core/shell/Preferences.h"
#include "ui/einvoice/Azienda.h"
#include "ui/einvoice/EmettiFattura.h"
#include "ui/einvoice/FatturaView.h"
#include "ui/einvoice/FattureEmesse.h"
#include "ui/einvoice/ImportaFatture.h"
#include "ui/einvoice/Pacchetto.h"
#include "ui/einvoice/RegistriIva.h"

#include "core/archive/ArchiveError.h"
#include "core/attachments/Attachments.h"
#include "core/base/DateText.h"
#include "core/base/Text.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/issuing/CreditNote.h"
#include "core/rules/Amounts.h"
#include "ui/base/Conventions.h"
#include "ui/base/EnterChain.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Palette.h"
#include "ui/base/PictureButton.h"
#include "ui/export/ExportWindow.h"
#include "ui/lists/ListWindow.h"
#include "ui/registers/Calendario.h"
#include "ui/registers/OperationPrint.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace tallivo {

OperationCard::OperationCard(AppContext& ctx, const OperationProfile& profile)
    : SectionedCard(ctx, profile), m_profile(profile) {
    buildLayout();
    findControls();
    wireFields();
    finishBuild(QStringLiteral("Pronto per archiviare una nuova scheda..."));
    // FatturaPA files dropped on the card are imported into the registers.
    acceptInvoiceDrops(ctx, this);
}

void OperationCard::findControls() {
    // Casts the control found by name to the member's own type. Q_ASSERT_X stops a debug build
    // when the name is missing or the type differs; a release build leaves the member null.
    const auto get = [this](auto*& member, const QString& name) {
        member = dynamic_cast<std::remove_reference_t<decltype(*member)>*>(control(name));
        Q_ASSERT_X(member, "OperationCard", qPrintable(name));
    };
    get(txtNumDoc, QStringLiteral("txtNumDoc"));
    get(txtDataDoc, QStringLiteral("txtDataDoc"));
    get(txtParty, m_profile.partyControl);
    get(txtCodFisc, QStringLiteral("txtCodFisc"));
    get(txtData, QStringLiteral("txtData"));
    get(txtCodice, QStringLiteral("txtCodice"));
    get(txtTipologia, QStringLiteral("txtTipologia"));
    get(txtServizi, QStringLiteral("txtServizi"));
    get(txtDettagli, QStringLiteral("txtDettagli"));
    get(txtDovuto, QStringLiteral("txtDovuto"));
    get(txtAcconto, QStringLiteral("txtAcconto"));
    get(txtSaldo, QStringLiteral("txtSaldo"));
    get(txtNote, QStringLiteral("txtNote"));
    get(chkDaSaldare, QStringLiteral("chkDaSaldare"));
    get(cmdNuovo, QStringLiteral("cmdNuovo"));
    get(cmdDuplica, QStringLiteral("cmdDuplica"));
    get(cmdSalva, QStringLiteral("cmdSalva"));
    get(cmdTrova, QStringLiteral("cmdTrova"));
    get(cmdFile, QStringLiteral("cmdFile"));
    get(cmdFatture, QStringLiteral("cmdFatture"));
    get(cmdStampa, QStringLiteral("cmdStampa"));
    get(cmdEsporta, QStringLiteral("cmdEsporta"));
    get(cmdListino, QStringLiteral("cmdListino"));
    get(cmdGuida, QStringLiteral("cmdGuida"));
    get(cmdEsci, QStringLiteral("cmdEsci"));
    get(cmdPrimo, QStringLiteral("cmdPrimo"));
    get(cmdIndietro, QStringLiteral("cmdIndietro"));
    get(cmdAvanti, QStringLiteral("cmdAvanti"));
    get(cmdUltimo, QStringLiteral("cmdUltimo"));
    get(btnImpEsame, QStringLiteral("btnImpEsame"));
    get(btnCalcola, QStringLiteral("btnCalcola"));
}

void OperationCard::wireFields() {
    // Enter moves along three chains and never leaves a date field, where it opens the picker.
    enterMovesTo(txtNumDoc, txtDataDoc);
    new EnterChain(this, {txtParty, txtCodFisc, txtData}, false);
    new EnterChain(
        this, {txtCodice, txtTipologia, txtServizi, txtDettagli, txtDovuto, txtAcconto, txtSaldo, txtNote, txtNumDoc},
        false);
    // The loop links each widget to the next, so these 14 widgets give 13 setTabOrder calls and
    // the checkbox comes last.
    const QList<QWidget*> tabs = {txtNumDoc,  txtDataDoc,  txtParty,  txtCodFisc, txtData,  txtCodice, txtTipologia,
                                  txtServizi, txtDettagli, txtDovuto, txtAcconto, txtSaldo, txtNote,   chkDaSaldare};
    for (qsizetype i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs[i], tabs[i + 1]);

    // Read-only keeps typed text out of the date fields. The filter on this card lets eventFilter
    // see their key presses first.
    for (QLineEdit* date : {txtDataDoc, txtData}) {
        date->setReadOnly(true);
        date->installEventFilter(this);
    }
    on(QStringLiteral("btnCalcola"), &OperationCard::btnCalcolaClick);
    on(QStringLiteral("cmdStampa"), &OperationCard::cmdStampaClick);
    // Both the party search and the record search take their window and tag from the profile, so
    // each card opens the windows its own profile names.
    onClick(btnImpEsame, this, m_ctx.platform,
            [this] { openListWindow(m_ctx, this, m_profile.partySearchWindow, m_profile.partySearchTag); });
    onClick(cmdTrova, this, m_ctx.platform,
            [this] { openListWindow(m_ctx, this, m_profile.searchWindow, m_profile.searchTag); });
    onClick(cmdListino, this, m_ctx.platform, [this] { openListWindow(m_ctx, this, m_profile.openBalancesWindow); });
    onClick(cmdEsporta, this, m_ctx.platform, [this] { openExportWindow(m_ctx, this, m_profile.archive); });
    buildInvoiceMenu();
}

QStringList OperationCard::attachedInvoices() const {
    QStringList names;
    // Checks the three attachment labels in order. An empty bare name is skipped, and the others
    // count only if the file at their path in the data folder looks like an invoice. The order is
    // kept, so an index chosen from the result maps back to the same name.
    for (QLabel* file : {lblFile01, lblFile02, lblFile03}) {
        const QString name = attachments::bareName(file->text());
        if (!name.isEmpty() && einvoice::looksLikeInvoiceFile(attachments::filePath(m_ctx.folder, name)))
            names.append(name);
    }
    return names;
}

bool OperationCard::hasIssuedInvoice() const {
    // A blank or non-numeric position gives 0 from toLongLong, which means no saved entry, so the
    // result is false before the register is read. A due that does not parse counts as 0 through
    // value_or, so it does not block the check.
    const qint64 number = trimmed(lblPosizione->text()).toLongLong();
    // A negative due is a credit note itself.
    if (number <= 0 || amounts::hundredths(txtDovuto->text()).value_or(0) < 0)
        return false;
    try {
        return einvoice::issuedFor(m_ctx.folder, number).has_value();
    } catch (const ArchiveError&) {
        return true; // a register that does not read: the command itself says so
    }
}

bool OperationCard::hasRejectedInvoice() const {
    const qint64 number = trimmed(lblPosizione->text()).toLongLong();
    if (number <= 0)
        return false;
    try {
        const std::optional<einvoice::IssuedInvoice> invoice = einvoice::issuedFor(m_ctx.folder, number);
        // False when no invoice is found for the entry, or when it is in any state but Rejected.
        // The due amount is not checked here.
        return invoice && invoice->state() == einvoice::InvoiceState::Rejected;
    } catch (const ArchiveError&) {
        return true; // a register that does not read: the command itself says so
    }
}

void OperationCard::buildInvoiceMenu() {
    mnuFatture = new QMenu(this);
    mnuFatture->setObjectName(QStringLiteral("mnuFatture"));
    actImportaFatture = mnuFatture->addAction(QStringLiteral("Importa fatture elettroniche..."));
    actImportaFatture->setObjectName(QStringLiteral("actImportaFatture"));
    actImportaCartella = mnuFatture->addAction(QStringLiteral("Importa una cartella di fatture elettroniche..."));
    actImportaCartella->setObjectName(QStringLiteral("actImportaCartella"));
    actVisualizzaFattura = mnuFatture->addAction(QStringLiteral("Visualizza fattura elettronica"));
    actVisualizzaFattura->setObjectName(QStringLiteral("actVisualizzaFattura"));
    // Only when one of the card's attachments is an e-invoice.
    connect(mnuFatture, &QMenu::aboutToShow, this,
            [this] { actVisualizzaFattura->setEnabled(!attachedInvoices().isEmpty()); });
    // The issuing actions and the state label exist only on the receipts card. On the payments
    // card their pointers stay null, which the checks further down and recordShown rely on.
    if (m_profile.archive == ArchiveKind::Incassi) {
        mnuFatture->addSeparator();
        actEmettiFattura = mnuFatture->addAction(QStringLiteral("Emetti fattura elettronica..."));
        actEmettiFattura->setObjectName(QStringLiteral("actEmettiFattura"));
        actEmettiNota = mnuFatture->addAction(QStringLiteral("Emetti nota di credito..."));
        actEmettiNota->setObjectName(QStringLiteral("actEmettiNota"));
        actReinvia = mnuFatture->addAction(QStringLiteral("Correggi e reinvia fattura scartata..."));
        actReinvia->setObjectName(QStringLiteral("actReinvia"));
        lblStatoFattura = named(new QLabel(this), QStringLiteral("lblStatoFattura"));
        lblStatoFattura->hide();
        actFattureEmesse = mnuFatture->addAction(QStringLiteral("Fatture emesse..."));
        actFattureEmesse->setObjectName(QStringLiteral("actFattureEmesse"));
        // This is a second aboutToShow slot, so on the receipts card both slots run each time the
        // menu opens. Each check reads the invoice register again.
        connect(mnuFatture, &QMenu::aboutToShow, this, [this] {
            actEmettiNota->setEnabled(hasIssuedInvoice());
            actReinvia->setEnabled(hasRejectedInvoice());
        });
    }
    mnuFatture->addSeparator();
    actRegistriIva = mnuFatture->addAction(QStringLiteral("Registri IVA e liquidazione..."));
    actRegistriIva->setObjectName(QStringLiteral("actRegistriIva"));
    actPacchetto = mnuFatture->addAction(QStringLiteral("Pacchetto per il commercialista..."));
    actPacchetto->setObjectName(QStringLiteral("actPacchetto"));
    actAzienda = mnuFatture->addAction(QStringLiteral("Dati dell'azienda..."));
    actAzienda->setObjectName(QStringLiteral("actAzienda"));
    // Each handler is moved into its connection and runs through runGuarded with the platform, so
    // every command of the menu starts the same way.
    const auto guarded = [this](QAction* action, std::function<void()> handler) {
        connect(action, &QAction::triggered, this,
                [this, handler = std::move(handler)] { runGuarded(m_ctx.platform, this, handler); });
    };
    guarded(actImportaFatture, [this] {
        const QStringList files = m_ctx.platform.chooseFiles(
            this, QStringLiteral("Importa fatture elettroniche"),
            preferences::lastFolder(m_ctx.folder, preferences::Purpose::InvoiceImport),
            QStringLiteral("Fatture elettroniche (*.xml *.XML *.p7m *.P7M);;Tutti i file (*)"));
        // An empty list means the dialog was cancelled: nothing is remembered or imported.
        if (files.isEmpty())
            return;
        preferences::rememberFolder(m_ctx.folder, preferences::Purpose::InvoiceImport, files.front());
        importInvoices(m_ctx, this, files);
    });
    guarded(actImportaCartella, [this] {
        const QString folder =
            m_ctx.platform.chooseFolder(this, QStringLiteral("Importa una cartella di fatture elettroniche"),
                                        preferences::lastFolder(m_ctx.folder, preferences::Purpose::InvoiceImport));
        // An empty path means the choice was cancelled. Otherwise the folder itself goes to
        // importInvoices as a one-item list.
        if (folder.isEmpty())
            return;
        preferences::rememberFolder(m_ctx.folder, preferences::Purpose::InvoiceImport, folder, true);
        importInvoices(m_ctx, this, {folder});
    });
    guarded(actVisualizzaFattura, [this] {
        // The list is read again when the command runs, and an empty one only produces a warning.
        const QStringList invoices = attachedInvoices();
        if (invoices.isEmpty()) {
            m_ctx.platform.warning(this, QStringLiteral("Attenzione: la scheda non ha una fattura elettronica tra i "
                                                        "suoi allegati."));
            return;
        }
        // Several: the user says which.
        int which = 0;
        if (invoices.size() > 1) {
            // ask returns the chosen index into invoices and offers the first entry; a negative
            // result is taken as cancelled.
            which = m_ctx.platform.ask(this, QStringLiteral("Quale fattura elettronica si vuole visualizzare?"),
                                       invoices, 0);
            if (which < 0)
                return;
        }
        // A file of several invoices opens at this entry's.
        showInvoice(m_ctx, this, attachments::filePath(m_ctx.folder, invoices.at(which)), trimmed(txtNumDoc->text()),
                    parseDateText(trimmed(txtDataDoc->text())));
    });
    // These four actions exist only on the receipts card, so each is connected only when its
    // pointer is set.
    if (actEmettiFattura)
        guarded(actEmettiFattura, [this] { emettiFattura(m_ctx, *this); });
    if (actEmettiNota)
        guarded(actEmettiNota, [this] { emettiNotaDiCredito(m_ctx, *this); });
    if (actReinvia)
        guarded(actReinvia, [this] { reinviaFattura(m_ctx, *this); });
    if (actFattureEmesse)
        guarded(actFattureEmesse, [this] { fattureEmesse(m_ctx, *this); });
    guarded(actRegistriIva, [this] {
        // Each of these windows lives on the stack for the length of runModal and is destroyed
        // when it returns.
        TfrmRegistriIva window(m_ctx, this);
        m_ctx.platform.runModal(window);
    });
    guarded(actPacchetto, [this] {
        TfrmPacchetto window(m_ctx, this);
        m_ctx.platform.runModal(window);
    });
    guarded(actAzienda, [this] {
        TfrmAzienda window(m_ctx, this);
        m_ctx.platform.runModal(window);
    });
    // The menu opens under its button, and the window goes on meanwhile.
    onClick(cmdFatture, this, m_ctx.platform,
            [this] { mnuFatture->popup(cmdFatture->mapToGlobal(QPoint(0, cmdFatture->height()))); });
}

bool OperationCard::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the two date fields are handled here. Every other event, and any event
    // on other widgets, goes to SectionedCard.
    if (event->type() != QEvent::KeyPress || (watched != txtDataDoc && watched != txtData))
        return SectionedCard::eventFilter(watched, event);
    auto* field = static_cast<QLineEdit*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Backspace and Delete empty the date and consume the key; clearing is the one edit
        // allowed besides the picker.
        field->clear();
        return true;
    // The keyboard can still leave the field, and a modifier alone is not a key press of its own.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        // Any other key, Enter included, opens the picker with the tag of the field it came from;
        // for example, a key on txtData passes the profile's dataTag. The key is then consumed, so
        // the read-only field never sees it.
        openDatePicker(field == txtDataDoc ? m_profile.dataDocTag : m_profile.dataTag);
        return true;
    }
}

void OperationCard::openDatePicker(const QString& tag) {
    // The picker is modal and lives on the stack. The tag must be written before runModal, because
    // btnImportaDataClick reads it back from lblMemory. The date lands on whichever card instance
    // the registry returns for the tag, not directly on this object.
    TfrmCalendario picker(m_ctx, this);
    picker.lblMemory->setText(tag);
    m_ctx.platform.runModal(picker);
}

void OperationCard::recordShown(qint64 number) {
    // Only the receipts card has the label, so the payments card returns here.
    if (!lblStatoFattura)
        return;
    std::optional<einvoice::InvoiceState> state;
    try {
        // An entry number of 0 or less has no state, and a missing state hides the label.
        state = number > 0 ? m_states.of(m_ctx.folder, number) : std::nullopt;
    } catch (const ArchiveError&) {
        state.reset(); // a register that does not read is said by the commands that need it
    }
    lblStatoFattura->setVisible(state.has_value());
    if (!state)
        return;
    // Rejected and Refused are shown in red; any other state is shown in the palette's navy.
    const bool attention = *state == einvoice::InvoiceState::Rejected || *state == einvoice::InvoiceState::Refused;
    // "Non consegnata (nell'area riservata del cliente)" in full in the tooltip; the label has room for its first
    // words.
    const QString text = einvoice::stateText(*state);
    lblStatoFattura->setText(text.section(QLatin1String(" ("), 0, 0));
    lblStatoFattura->setToolTip(QStringLiteral("Fattura elettronica: ") + text);
    lblStatoFattura->setStyleSheet(QStringLiteral("background: white; border-radius: 4px; padding: 0 4px; color: %1;")
                                       .arg(attention ? QStringLiteral("#b01e1e") : palette::kNavy.name()));
    // The label is centred under the middle of cmdFatture's bottom edge, 12 pixels below it, in
    // the card's coordinates. adjustSize runs first so that the width used for centring fits the
    // new text, and raise keeps the label above its sibling widgets.
    const QPoint below = cmdFatture->mapTo(this, QPoint(cmdFatture->width() / 2, cmdFatture->height()));
    lblStatoFattura->adjustSize();
    lblStatoFattura->move(below.x() - lblStatoFattura->width() / 2, below.y() + 12);
    lblStatoFattura->raise();
}

void OperationCard::blankCard() {
    // The base class clears the card first, so today's operation date and the zero amounts set
    // after it are what a new card starts with.
    SectionedCard::blankCard();
    txtData->setText(dateText(m_ctx.platform.today()));
    for (QLineEdit* amount : {txtDovuto, txtAcconto, txtSaldo})
        amount->setText(QStringLiteral("0,00"));
}

void OperationCard::btnCalcolaClick() {
    // All three amount fields are overwritten with the texts that balance returns.
    const amounts::Balance b = amounts::balance(txtDovuto->text(), txtAcconto->text(), txtSaldo->text());
    txtDovuto->setText(b.dovuto);
    txtAcconto->setText(b.acconto);
    txtSaldo->setText(b.saldo);
}

void OperationCard::cmdStampaClick() {
    // The archive kind picks the confirmation class. Both are OperationPrint and differ only in
    // their window name.
    if (m_profile.archive == ArchiveKind::Incassi) {
        TfrmStampaRegistro confirmation(m_ctx, *this);
        m_ctx.platform.runModal(confirmation);
    } else {
        TfrmStampaRegPagamenti confirmation(m_ctx, *this);
        m_ctx.platform.runModal(confirmation);
    }
}

void OperationCard::takeParty(const QString& name, const QString& codiceFiscale) {
    txtParty->setText(name);
    // Cursor at 0 so a long name is shown from its start.
    txtParty->setCursorPosition(0);
    txtCodFisc->setText(codiceFiscale);
}

} // namespace tallivo
