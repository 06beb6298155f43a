/*
 * Describes the client and supplier cards as data: sections of fields with their labels, maximum
 * lengths, input rules and check buttons, the hints for each command, the help and window names,
 * and the bindings between the controls and the archive's record layout. The contacts, codes and
 * notes sections are shared; each profile adds its own first and fourth sections. Each profile is
 * built once and kept for the whole program, and ContactCard takes its layout, Enter ring and
 * wiring from it.
 */
#include "ui/contacts/ContactProfile.h"

#include "ui/base/Palette.h"

namespace tallivo {
namespace {

using R = InputRule;

// One picture serves all four code check buttons.
const QString kCheckSvg = QStringLiteral("btn_verifica.svg");

// Sections 2, 3 and 5 are the same on both cards.
SectionSpec contactsSection() {
    // Telephones and fax take any text up to 30 characters; the e-mail is trimmed and has the mail
    // button and the at icon beside it.
    return {QStringLiteral("sez_contatti.svg"),
            {
                {QStringLiteral("txtTelCasa"), QStringLiteral("Tel. casa:"), 30, R::None, 0, 100},
                {QStringLiteral("txtTelUff"), QStringLiteral("Tel. ufficio:"), 30, R::None, 0, 100},
                {QStringLiteral("txtTelCel"), QStringLiteral("Tel. cellulare:"), 30, R::None, 0, 100},
                {QStringLiteral("txtFax"), QStringLiteral("Fax:"), 30, R::None, 0, 100},
                {QStringLiteral("txtEmail"), QStringLiteral("E-mail:"), 50, R::Trimmed, 0, 0, Qt::AlignLeft,
                 QStringLiteral("btnEmail"), QStringLiteral("btn_email.svg"), QStringLiteral("icoEmail"),
                 QStringLiteral("at.svg")},
            }};
}

SectionSpec codesSection() {
    // The maximum lengths follow the codes: 16 characters for a codice fiscale, 11 digits for a
    // partita IVA and 27 for an Italian IBAN. Codes with letters are trimmed and raised to upper
    // case, while the card number and the partita IVA take digits only.
    return {QStringLiteral("sez_codici.svg"),
            {
                {QStringLiteral("txtCodFisc"), QStringLiteral("Codice fiscale:"), 16, R::TrimmedUpper, 0, 180,
                 Qt::AlignLeft, QStringLiteral("btnCodFisc"), kCheckSvg},
                {QStringLiteral("txtCarta"), QStringLiteral("Carta di credito n."), 30, R::Digits, 0, 230,
                 Qt::AlignLeft, QStringLiteral("btnCarta"), kCheckSvg},
                {QStringLiteral("txtScadeCarta"), QStringLiteral("Scadenza:"), 30, R::None, 0, 0},
                {QStringLiteral("txtPartitaIva"), QStringLiteral("Partita IVA:"), 11, R::Digits, 1, 180, Qt::AlignLeft,
                 QStringLiteral("btnPartitaIva"), kCheckSvg},
                {QStringLiteral("txtIban"), QStringLiteral("IBAN:"), 27, R::TrimmedUpper, 1, 0, Qt::AlignLeft,
                 QStringLiteral("btnIban"), kCheckSvg},
            }};
}

// The check box and the folder command sit at the right of the notes.
SectionSpec notesSection() {
    SectionSpec s{QStringLiteral("sez_note.svg"),
                  {
                      {QStringLiteral("txtQuestioni"), QStringLiteral("Questioni in sospeso:"), 250, R::None, 0, 0},
                      {QStringLiteral("txtNote"), QStringLiteral("Note:"), 250, R::None, 1, 0},
                  }};
    // The aside's last value matches the fields' row numbers, putting the check box with the
    // questions (0) and the folder command with the notes (1).
    s.aside = {
        {AsideSpec::Kind::CheckBox, QStringLiteral("chkRicontatta"), QStringLiteral("Da ricontattare"), {}, 0},
        {AsideSpec::Kind::Command, QStringLiteral("cmdAssocia"), QStringLiteral("CARTELLA ASSOCIATA"),
         QStringLiteral("cartella.svg"), 1},
    };
    // The width kept at the right of the notes for the two asides.
    s.asideWidth = 212;
    return s;
}

// Hints that are the same words on both cards.
std::vector<std::pair<QString, QString>> commonHints() {
    // Both profiles start from these hints and then append the ones they word differently.
    return {
        {QStringLiteral("cmdNuovo"), QStringLiteral("Prepara la schermata per la registrazione di una nuova scheda.")},
        {QStringLiteral("cmdDuplica"),
         QStringLiteral("Prepara la schermata per la registrazione di una nuova scheda duplicando i dati correnti.")},
        {QStringLiteral("cmdTrova"), QStringLiteral("Trova una scheda in archivio.")},
        {QStringLiteral("cmdPDF"), QStringLiteral("Esporta la scheda in formato PDF.")},
        {QStringLiteral("cmdEsporta"), QStringLiteral("Esporta le schede in archivio in un file di Microsoft Excel.")},
        {QStringLiteral("cmdPrimo"), QStringLiteral("Visualizza la prima scheda in archivio.")},
        {QStringLiteral("cmdIndietro"), QStringLiteral("Visualizza la scheda precedente in archivio.")},
        {QStringLiteral("cmdAvanti"), QStringLiteral("Visualizza la scheda successiva in archivio.")},
        {QStringLiteral("cmdUltimo"), QStringLiteral("Visualizza l'ultima scheda in archivio.")},
        {QStringLiteral("cmdAssocia"), QStringLiteral("Gestisci la cartella associata alla scheda.")},
        {QStringLiteral("btnEmail"), QStringLiteral("Invia una e-mail all'indirizzo indicato.")},
    };
}

// The client card: personal data and place of birth come first and residence on the next row, with
// documents, services, tariff and membership card in the fourth section.
ContactProfile makeClient() {
    ContactProfile p;
    p.archive = ArchiveKind::Clienti;
    p.windowName = QStringLiteral("TfrmClienti");
    p.caption = QStringLiteral(" Tallivo - Anagrafica Clienti");
    p.gradient = palette::kSteelBlue;
    // nameEdit() returns this edit, which gets the focus on a blank card and after duplication.
    p.firstFocus = QStringLiteral("txtCliente");
    // This check box stands for the record's Ricontatta flag through the bindings made below.
    p.flagControl = QStringLiteral("chkRicontatta");
    p.sections = {
        {QStringLiteral("sez_anagrafica.svg"),
         {
             {QStringLiteral("txtCliente"), QStringLiteral("Cognome e nome o ragione sociale:"), 50, R::None, 0, 270},
             {QStringLiteral("txtDataNasc"), QStringLiteral("Data di nascita:"), 30, R::None, 0, 110},
             {QStringLiteral("txtComuneNasc"), QStringLiteral("Comune di nascita:"), 50, R::None, 0, 0},
             {QStringLiteral("txtProvNasc"), QStringLiteral("Prov."), 2, R::Province, 0, 64},
             {QStringLiteral("txtSesso"), QStringLiteral("Sesso:"), 1, R::Upper, 0, 56},
             {QStringLiteral("txtRecapito"), QStringLiteral("Telefono preferenziale:"), 50, R::None, 1, 170},
             {QStringLiteral("txtIndirizzoRes"), QStringLiteral("Indirizzo e numero civico:"), 50, R::None, 1, 0},
             {QStringLiteral("txtProvRes"), QStringLiteral("Prov."), 2, R::Province, 1, 64},
             {QStringLiteral("txtComuneRes"), QStringLiteral("Comune di residenza:"), 50, R::None, 1, 170},
             {QStringLiteral("txtCapRes"), QStringLiteral("CAP:"), 5, R::Upper, 1, 70},
             {QStringLiteral("txtEstremi"), QStringLiteral("Modalità di pagamento:"), 250, R::None, 2, 0},
         }},
        contactsSection(),
        codesSection(),
        {QStringLiteral("sez_documenti.svg"),
         {
             {QStringLiteral("txtDocumento"), QStringLiteral("Tipo e numero documento:"), 120, R::None, 0, 280},
             {QStringLiteral("txtEnteRil"), QStringLiteral("Ente di rilascio:"), 50, R::None, 0, 0},
             {QStringLiteral("txtDataRil"), QStringLiteral("Data di rilascio:"), 50, R::None, 0, 160},
             {QStringLiteral("txtServizi"), QStringLiteral("Prodotti o servizi abitualmente richiesti:"), 250, R::None,
              1, 0},
             {QStringLiteral("txtTariffa"), QStringLiteral("Tariffa applicata:"), 120, R::None, 2, 0},
             {QStringLiteral("txtTessera"), QStringLiteral("Tessera n."), 30, R::None, 2, 160},
         }},
        notesSection(),
    };
    // Clients apply input rules at each character and suppliers at each key release; only the
    // client profile sets the province selection reset.
    p.ruleTiming = RuleTiming::EachCharacter;
    p.provinceSelectionReset = true;
    p.hints = commonHints();
    // Client wording for the remaining commands; the supplier list covers the same controls in
    // other words.
    p.hints.insert(
        p.hints.end(),
        {
            {QStringLiteral("cmdFile"), QStringLiteral("Allega file alla scheda.")},
            {QStringLiteral("cmdSalva"), QStringLiteral("Salva la scheda in archivio.")},
            {QStringLiteral("cmdAnteprima"), QStringLiteral("Visualizza l'anteprima di stampa della scheda.")},
            {QStringLiteral("cmdStampa"), QStringLiteral("Stampa la scheda.")},
            {QStringLiteral("cmdRicontatta"), QStringLiteral("Visualizza il riepilogo delle persone da ricontattare.")},
            {QStringLiteral("cmdGuida"), QStringLiteral("Visualizza la guida in linea.")},
            {QStringLiteral("cmdEsci"), QStringLiteral("Esci dalla schermata di lavoro corrente.")},
            {QStringLiteral("btnCodFisc"), QStringLiteral("Verifica il codice fiscale.")},
            {QStringLiteral("btnPartitaIva"), QStringLiteral("Verifica il numero di partita IVA.")},
            {QStringLiteral("btnCarta"), QStringLiteral("Verifica il numero di carta di credito.")},
            {QStringLiteral("btnIban"), QStringLiteral("Verifica l'IBAN.")},
            {QStringLiteral("chkRicontatta"),
             QStringLiteral("Spunta questa casella per indicare che il cliente è da ricontattare per "
                            "questioni in sospeso.")},
        });
    // Shown by cmdAssocia when the card has no number yet.
    p.associateWarning = QStringLiteral("Attenzione: l'associazione di una cartella ad un cliente può avvenire "
                                        "soltanto dopo che la scheda è stata inserita in archivio.");
    p.helpTitle = QStringLiteral("Applicazione Anagrafica Clienti.");
    p.helpTopic = QStringLiteral("clienti");
    p.searchWindow = QStringLiteral("TfrmTrovaClienti");
    p.searchTag = QStringLiteral("clienti");
    p.recontactWindow = QStringLiteral("TfrmRicontatta");
    p.folderWindow = QStringLiteral("TfrmCartella");
    p.attachmentsTag = QStringLiteral("clienti");
    // Bindings are made from the archive's record layout, with the Ricontatta field tied to the
    // flag control; ContactCard's blanking and saving both walk through them.
    p.bindings = standardBindings(archiveInfo(p.archive).layout, QStringLiteral("Ricontatta"), p.flagControl);
    return p;
}

// The supplier card: the firm's name and its holder take the place of birth data, the CAP has no
// input rule, and the fourth section describes supplies instead of documents.
ContactProfile makeSupplier() {
    ContactProfile p;
    p.archive = ArchiveKind::Fornitori;
    p.windowName = QStringLiteral("TfrmFornitori");
    p.caption = QStringLiteral(" Tallivo - Anagrafica Fornitori");
    // The supplier card's gradient is given as an explicit colour rather than a palette name.
    p.gradient = QColor(0x43, 0x6C, 0xCA);
    p.firstFocus = QStringLiteral("txtDitta");
    p.flagControl = QStringLiteral("chkRicontatta");
    p.sections = {
        {QStringLiteral("sez_anagrafica.svg"),
         {
             {QStringLiteral("txtDitta"), QStringLiteral("Denominazione Ditta:"), 50, R::None, 0, 320},
             {QStringLiteral("txtTitolare"), QStringLiteral("Titolare o responsabile:"), 120, R::None, 0, 0},
             {QStringLiteral("txtRecapito"), QStringLiteral("Recapito preferenziale:"), 50, R::None, 1, 170},
             {QStringLiteral("txtIndirizzoRes"), QStringLiteral("Via / Piazza e numero civico:"), 50, R::None, 1, 0},
             // No maximum here: what does not fit is cut to two characters when the card is stored.
             {QStringLiteral("txtProvRes"), QStringLiteral("Prov."), 0, R::Province, 1, 64},
             {QStringLiteral("txtComuneRes"), QStringLiteral("Città:"), 50, R::None, 1, 170},
             {QStringLiteral("txtCapRes"), QStringLiteral("CAP:"), 5, R::None, 1, 70},
             {QStringLiteral("txtPagamento"), QStringLiteral("Modalità di pagamento:"), 250, R::None, 2, 0},
         }},
        contactsSection(),
        codesSection(),
        {QStringLiteral("sez_fornitura.svg"),
         {
             {QStringLiteral("txtArticoli"), QStringLiteral("Articoli forniti:"), 250, R::None, 0, 0},
             {QStringLiteral("txtOfferte"), QStringLiteral("Offerte e sconti:"), 250, R::None, 1, 0},
             {QStringLiteral("txtOrdine"), QStringLiteral("Modalità di ordine merce:"), 250, R::None, 2, 0},
         }},
        notesSection(),
    };
    p.ruleTiming = RuleTiming::EachKeyRelease;
    p.provinceSelectionReset = false;
    p.hints = commonHints();
    p.hints.insert(
        p.hints.end(),
        {
            {QStringLiteral("cmdFile"), QStringLiteral("Allega file alla scheda corrente.")},
            {QStringLiteral("cmdSalva"), QStringLiteral("Salva la scheda corrente in archivio.")},
            {QStringLiteral("cmdAnteprima"), QStringLiteral("Visualizza l'anteprima di stampa.")},
            {QStringLiteral("cmdStampa"), QStringLiteral("Stampa la scheda corrente.")},
            {QStringLiteral("cmdRicontatta"), QStringLiteral("Visualizza l'elenco dei fornitori da ricontattare.")},
            {QStringLiteral("cmdGuida"), QStringLiteral("Visualizza la pagina della guida sensibile al contesto.")},
            {QStringLiteral("cmdEsci"), QStringLiteral("Esci da questa schermata di lavoro.")},
            {QStringLiteral("btnCodFisc"), QStringLiteral("Controlla il codice fiscale.")},
            {QStringLiteral("btnPartitaIva"), QStringLiteral("Controlla il numero di partita IVA.")},
            {QStringLiteral("btnCarta"), QStringLiteral("Controlla il numero di carta di credito.")},
            {QStringLiteral("btnIban"), QStringLiteral("Controlla l'IBAN.")},
            {QStringLiteral("chkRicontatta"),
             QStringLiteral("Spunta questa casella per annotare che il fornitore è da ricontattare per "
                            "questioni in sospeso.")},
        });
    p.associateWarning = QStringLiteral("Attenzione: l'associazione di una cartella ad un fornitore può avvenire "
                                        "soltanto dopo che la scheda è stata inserita in archivio.");
    p.helpTitle = QStringLiteral("Applicazione Anagrafica Fornitori.");
    p.helpTopic = QStringLiteral("fornitori");
    p.searchWindow = QStringLiteral("TfrmTrovaFornitori");
    p.searchTag = QStringLiteral("fornitori");
    p.recontactWindow = QStringLiteral("TfrmRicontattaFor");
    p.folderWindow = QStringLiteral("TfrmCartellaFor");
    p.attachmentsTag = QStringLiteral("fornitori");
    p.bindings = standardBindings(archiveInfo(p.archive).layout, QStringLiteral("Ricontatta"), p.flagControl);
    return p;
}

} // namespace

// Only section fields are included, in section order and in the order listed within each; for
// clients the ring begins txtCliente, txtDataNasc and ends txtQuestioni, txtNote, and aside
// controls stay out.
QStringList ContactProfile::enterRing() const {
    QStringList ring;
    for (const SectionSpec& s : sections)
        for (const FieldSpec& f : s.fields)
            ring.append(f.control);
    return ring;
}

const ContactProfile& clientProfile() {
    // Built on the first call only and kept for the whole program; ContactCard holds a reference
    // to it, so it must outlive every card.
    static const ContactProfile profile = makeClient();
    return profile;
}

// The supplier profile is built and kept in the same way.
const ContactProfile& supplierProfile() {
    static const ContactProfile profile = makeSupplier();
    return profile;
}

} // namespace tallivo
