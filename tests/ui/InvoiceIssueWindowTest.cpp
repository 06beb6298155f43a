/*
 * Tests the window that issues an e-invoice from a receipts entry, and the windows around it: the
 * business's data, the list of issued invoices, the accountant's package, credit notes and
 * resending a rejected invoice. Each test builds a Sale (a program folder with the business,
 * client cards and one receipts entry, the card shown on entry 1 and the clock set to 14/03/2026
 * 10:30). It registers modal handlers that act on the dialogs as a user would, triggers a card
 * action, and then checks the messages, the files written, the issued register and the card's
 * fields. Each handler has to be registered before the action that opens its dialog, because the
 * dialog runs inside that action. Grid cells are found by header text, so reordering the columns
 * does not break the tests.
 */
#include "core/archive/RecordActions.h"
#include "core/base/DateText.h"
#include "core/fatturapa/InvoiceDocument.h"
#include "core/incoming/InvoiceImport.h"
#include "core/issuing/Business.h"
#include "core/issuing/IssuedRegister.h"
#include "core/issuing/Recipients.h"
#include "support/IssueFixture.h"
#include "support/Schema.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/contacts/Clienti.h"
#include "ui/einvoice/Azienda.h"
#include "ui/einvoice/EmettiFattura.h"
#include "ui/einvoice/FattureEmesse.h"
#include "ui/einvoice/Pacchetto.h"
#include "ui/registers/Registro.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// The client of the default sale; the entry, the client's card and the checks use these same
// values, so the card is found by name and VAT number.
const QString kCompany = QStringLiteral("Officina Nord Srl");
const QString kCompanyVat = QStringLiteral("09876543217");
// The first invoice issued in a fresh folder; later ones in the same folder end in _00002, and so
// on.
const QString kFile = QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml");

// The receipts card open on entry 1, in a folder holding what `lay` puts there.
struct Sale {
    // Owns the temporary program folder and the platform that records messages, modals and dialog
    // choices; declared before card, which the constructor takes from it.
    TestApp app;
    // The receipts card, shown on entry 1 by the constructor.
    TfrmRegistro* card;

    // createAll comes first, so the archives exist before records are appended. std::nullopt
    // writes no business data, to test how it is asked for. The clock is set last; the dates the
    // windows propose follow from it, for example 14/03/2026 for a credit note.
    Sale(const std::optional<einvoice::Business>& business, const std::vector<Record>& clients, const Record& entry) {
        app.createAll();
        if (business)
            einvoice::writeBusiness(app.tmp.folder(), *business);
        appendRecords(app.tmp.folder(), ArchiveKind::Clienti, clients);
        appendRecords(app.tmp.folder(), ArchiveKind::Incassi, std::vector<Record>{entry});
        card = app.window<TfrmRegistro>();
        app.windows.open(card, app.windows.menu());
        card->showRecord(readRecord(app.tmp.folder(), ArchiveKind::Incassi, 1), 1);
        app.platform.clock = QDateTime(QDate(2026, 3, 14), QTime(10, 30));
    }
    // Triggers the card's issue action; the handlers registered beforehand run while it is in
    // progress.
    void emetti() { card->actEmettiFattura->trigger(); }
};

// Receipt number 15 for the test client; the due defaults to 1220,00, which is 1000,00 plus 22%
// VAT.
Record sale(const QString& due = QStringLiteral("1220,00")) {
    return receipt(QStringLiteral("15"), kCompany, kCompanyVat, due);
}

// The cell of a line under the column headed `header`, as the user finds it.
QTableWidgetItem* cell(QTableWidget* grid, int row, const QString& header) {
    for (int column = 0; column < grid->columnCount(); ++column)
        if (grid->horizontalHeaderItem(column)->text() == header)
            return grid->item(row, column);
    return nullptr;
}

void setCell(QTableWidget* grid, int row, const QString& header, const QString& text) {
    cell(grid, row, header)->setText(text);
}

} // namespace

class InvoiceIssueWindowTest : public QObject {
    Q_OBJECT
private slots:
    void issuesFromTheReceiptsCard();
    void typedMistakesAreNamedAndNothingIsWritten();
    void whatIsMissingIsNamedWithAWayToFillItIn();
    void businessDataFromTheMenu();
    void pecBesideACodeIsSaidUnused();
    void withholdingLeavesWhatTheClientPays();
    void stampDutyIsSaidWithItsReason();
    void administrationWithItsOrder();
    void clientWithoutCodesIsAskedItsCountry();
    void creditNoteOfPartOfAnInvoice();
    void rejectedInvoiceCorrectedAndSentAgain();
    void issuedInvoicesWindow();
    void packageForTheAccountant();
    void deferredWithUnitsDiscountsAndDeliveryNotes();
};

// The window comes filled from the entry, the card and the business; a line added moves the totals as it is typed;
// the invoice made is valid, attached to the entry (whose due follows the total when the user agrees) and said.
void InvoiceIssueWindowTest::issuesFromTheReceiptsCard() {
    // A card with the entry's name and VAT number, so the client check passes and the window
    // opens.
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    // Collects the values proposed before any edit; they are compared once the window has closed.
    QStringList seen;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        seen << w.lblCliente->text() << w.txtNumero->text() << w.txtData->text() << w.txtCausale->text()
             << w.lblTotale->text() << w.lblImporto->text() << w.txtScadenza->text();
        QCOMPARE(w.grdRighe->rowCount(), 1);
        QCOMPARE(cell(w.grdRighe, 0, QStringLiteral("Prezzo unitario"))->text(), QStringLiteral("1000,00"));
        QCOMPARE(cell(w.grdRighe, 0, QStringLiteral("IVA % o natura"))->text(), QStringLiteral("22"));
        // Empty because no recipient was stored for this VAT number yet.
        QVERIFY(w.txtCodiceDestinatario->text().isEmpty()); // asked the first time
        // Typed in lowercase; the recipients file is later expected to hold "ABC1234", so the code
        // is stored in upper case.
        type(w.txtCodiceDestinatario, QStringLiteral("abc1234"));
        // The new line: 2 × 25 = 50,00; taxable 1000,00 + 50,00 = 1050,00, VAT at 22% is 231,00,
        // and the total is 1281,00, recomputed as the cells change.
        click(w.btnAggiungiRiga);
        setCell(w.grdRighe, 1, QStringLiteral("Descrizione"), QStringLiteral("Trasferta"));
        setCell(w.grdRighe, 1, QStringLiteral("Quantità"), QStringLiteral("2"));
        setCell(w.grdRighe, 1, QStringLiteral("Prezzo unitario"), QStringLiteral("25"));
        QCOMPARE(cell(w.grdRighe, 1, QStringLiteral("Totale"))->text(), QStringLiteral("50,00"));
        QCOMPARE(w.lblTotale->text(), QStringLiteral("Totale documento: 1281,00"));
        QCOMPARE(w.grdRiepilogo->item(0, 1)->text(), QStringLiteral("1050,00"));
        QCOMPARE(w.grdRiepilogo->item(0, 2)->text(), QStringLiteral("231,00"));
        // The total now differs from the entry's 1220,00, so a question follows. No answer is
        // queued, and the card is then expected to show 1281,00.
        click(w.btnCrea);
    });
    s.emetti();
    // The date and reason come from the entry; the due date 09/04/2026 is 30 days after
    // 10/03/2026.
    QCOMPARE(seen, (QStringList{"Officina Nord Srl - Corso Buenos Aires 5, 20124 Milano (MI) - partita IVA 09876543217",
                                "15", "10/03/2026", "Intervento del 9 marzo, come da preventivo n. 4",
                                "Totale documento: 1220,00", "Importo: 1220,00", "09/04/2026"}));
    const QString path = s.app.path(kFile);
    QCOMPARE(
        Messages(s.app.platform.takeMessages()),
        (Messages{{MessageKind::Question, "Il totale della fattura (1281,00) è diverso dal totale dovuto della "
                                          "scheda (1220,00). Aggiornare la scheda con il totale della fattura?"}}));
    // The invoice made is shown as a page at once: the courtesy copy to print; the status line says where it is.
    QCOMPARE(s.app.platform.modals.last(), QStringLiteral("frmAnteprima"));
    QCOMPARE(s.card->panInfo->text(), QStringLiteral("Fattura elettronica creata: ") + path);
    // When schemaVerdicts gives no result, value_or turns it into {false}, so the test fails
    // instead of passing unchecked.
    QCOMPARE(schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    QCOMPARE(s.card->txtDovuto->text(), QStringLiteral("1281,00"));
    QCOMPARE(s.card->txtSaldo->text(), QStringLiteral("1281,00"));
    // The file's name is stored in the entry's File01 field, and the card's own fillRecord gives
    // the same, so card and register agree.
    const Record stored = readRecord(s.app.tmp.folder(), ArchiveKind::Incassi, 1);
    QCOMPARE(stored.text(u"File01"), QStringLiteral("IT01234567897_00001.xml"));
    QCOMPARE(s.card->fillRecord().text(u"File01"), stored.text(u"File01"));
    // The recipient code is kept per client VAT number and proposed the next time.
    QCOMPARE(einvoice::readRecipient(s.app.tmp.folder(), kCompanyVat)->code, QStringLiteral("ABC1234"));

    // The second time, the code is kept; the same entry again is asked about, and a No writes nothing.
    QString code;
    // No answers the question about the invoice already issued; the window stays open and the
    // register keeps one invoice.
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        code = w.txtCodiceDestinatario->text();
        s.app.platform.answerNext(Answer::No);
        click(w.btnCrea);
        QVERIFY(w.isVisible());
    });
    s.emetti();
    QCOMPARE(code, QStringLiteral("ABC1234"));
    QCOMPARE(Messages(s.app.platform.takeMessages()),
             (Messages{{MessageKind::Question, "Per questa scheda è già stata emessa la fattura elettronica "
                                               "IT01234567897_00001.xml. Emettere comunque la fattura?"}}));
    QCOMPARE(einvoice::readIssued(s.app.tmp.folder()).size(), std::size_t(1));
}

// What does not read, and what the exchange system would reject, is said at once, every item, and nothing is written.
void InvoiceIssueWindowTest::typedMistakesAreNamedAndNothingIsWritten() {
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    // The receipts archive before Crea, to prove the refused attempt writes nothing.
    const QByteArray entry = s.app.tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        // "0000000" is not among the mistakes expected below.
        w.txtCodiceDestinatario->setText(QStringLiteral("0000000"));
        w.txtNumero->clear();
        w.txtData->setText(QStringLiteral("31/02/2026"));
        // Rate 0 with no nature is one of the mistakes expected below.
        setCell(w.grdRighe, 0, QStringLiteral("IVA % o natura"), QStringLiteral("0"));
        // A quantity that is not a number turns the line's total into "?" at once.
        setCell(w.grdRighe, 0, QStringLiteral("Quantità"), QStringLiteral("uno"));
        setCell(w.grdRighe, 0, QStringLiteral("Descrizione"), QStringLiteral("Consulenza 🔌"));
        QCOMPARE(cell(w.grdRighe, 0, QStringLiteral("Totale"))->text(), QStringLiteral("?"));
        click(w.btnCrea);
        QVERIFY(w.isVisible());
    });
    s.emetti();
    // Every problem comes in one warning, one per line. Their order (quantity, number, date,
    // description, rate) differs from the order of the edits, so it is the window's checking order
    // that decides it.
    QCOMPARE(Messages(s.app.platform.takeMessages()),
             (Messages{{MessageKind::Warning, "Attenzione: la fattura non si può emettere.\n"
                                              "Riga 1: la quantità \"uno\" non è un numero valido.\n"
                                              "Manca il numero della fattura.\n"
                                              "La data della fattura manca o non è una data valida (gg/mm/aaaa).\n"
                                              "Riga 1: la descrizione contiene caratteri che la fattura elettronica "
                                              "non può contenere (🔌): toglierli o sostituirli.\n"
                                              "Riga 1: con aliquota IVA 0 va indicata la natura dell'operazione (per "
                                              "esempio N2.2 o N4)."}}));
    QCOMPARE(s.app.tmp.read(QStringLiteral("Operazioni_Incassi.pro")), entry);
    // Neither the attachments folder nor the recipients file exists, so the code typed is not kept
    // when the invoice is refused.
    QVERIFY(!QFileInfo::exists(s.app.path(QStringLiteral("Documenti_Allegati"))));
    QVERIFY(!QFileInfo::exists(s.app.path(einvoice::kRecipientsFile)));
}

// The business's data, the client's card and the entry itself are looked at before the window opens: what is
// missing is named, with the window that fills it in.
void InvoiceIssueWindowTest::whatIsMissingIsNamedWithAWayToFillItIn() {
    {
        // The entry's client without a CAP. A card named "Altro" comes before it, so it sits at
        // position 2, and the clients window must open on the right card.
        Record noCap = clientCard(kCompany, kCompanyVat, {});
        noCap.setText(u"CapRes", QString());
        Sale s(sampleBusiness(), {clientCard(QStringLiteral("Altro"), {}, QStringLiteral("RSSMRA85T10A562S")), noCap},
               sale());
        // No handler is registered and no answer queued; after the question the test expects the
        // clients window to be open on position 2.
        s.emetti();
        QCOMPARE(Messages(s.app.platform.takeMessages()),
                 (Messages{{MessageKind::Question, "Nella scheda del cliente \"Officina Nord Srl\" mancano: il CAP. "
                                                   "Aprire la scheda del cliente?"}}));
        auto* clients = s.app.window<TfrmClienti>();
        QVERIFY(clients->isVisible());
        QCOMPARE(clients->lblPosizione->text(), QStringLiteral("2"));
        // Completed and closed, the card gives way to the same entry and its issuing window.
        clients->edit(QStringLiteral("txtCapRes"))->setText(QStringLiteral("20100"));
        click(clients->findChild<QWidget*>(QStringLiteral("cmdSalva")));
        // Discards what saving the card said, so that later message checks start empty.
        s.app.platform.takeMessages();
        QString shown;
        // Registered before the clients window is closed; the issuing window may open only after
        // the close, so the test waits for the title to arrive.
        s.app.platform.onModal([&](QDialog& d) { shown = dynamic_cast<TfrmEmettiFattura&>(d).windowTitle(); });
        click(clients->cmdEsci);
        QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty(); }));
        QVERIFY(s.card->isVisible() && !clients->isVisible());
        QCOMPARE(s.card->lblPosizione->text(), QStringLiteral("1"));
        // Only the issuing window counts as a modal; the earlier question does not appear here.
        QCOMPARE(s.app.platform.modals, QStringList{"TfrmEmettiFattura"});
        // Leaving it the way the user chose, the menu comes back as after any card.
        s.app.windows.open(clients, s.card);
        click(clients->cmdEsci);
        QVERIFY(s.app.windows.menu()->isVisible());
    }
    {
        // No client cards at all: the question names the code from the entry, and the clients
        // window opens on a new card prefilled with the name and code, at no position.
        Sale s(sampleBusiness(), {}, sale());
        s.emetti();
        QCOMPARE(s.app.platform.takeMessages().front().text,
                 QStringLiteral("Il cliente \"Officina Nord Srl\" (codice fiscale 09876543217) non è nell'anagrafica "
                                "clienti: per emettere la fattura inserirne la scheda con indirizzo, CAP, comune e "
                                "partita IVA o codice fiscale. Aprire l'anagrafica clienti?"));
        auto* clients = s.app.window<TfrmClienti>();
        QCOMPARE(clients->edit(QStringLiteral("txtCliente"))->text(), kCompany);
        QCOMPARE(clients->edit(QStringLiteral("txtCodFisc"))->text(), kCompanyVat);
        QVERIFY(clients->lblPosizione->text().isEmpty());
    }
    {
        // Without the business's data they are asked for, and the invoice goes on from there.
        Sale s(std::nullopt, {clientCard(kCompany, kCompanyVat, {})}, sale());
        // The first handler fills the business data; the second, registered after it, reads the
        // client line of the issuing window that follows; the modals list shows this order.
        s.app.platform.onModal([](QDialog& d) {
            auto& w = dynamic_cast<TfrmAzienda&>(d);
            const einvoice::Business b = sampleBusiness();
            // Sets the required fields from sampleBusiness; the regime is chosen below by its
            // code.
            for (const auto& [edit, text] : {std::pair{w.txtPartitaIva, b.vat},
                                             {w.txtNome, b.name},
                                             {w.txtIndirizzo, b.address},
                                             {w.txtCap, b.postCode},
                                             {w.txtComune, b.town}})
                edit->setText(text);
            w.cboRegime->setCurrentIndex(w.cboRegime->findData(QStringLiteral("RF01")));
            click(w.btnSalva);
        });
        QString client;
        s.app.platform.onModal([&](QDialog& d) { client = dynamic_cast<TfrmEmettiFattura&>(d).lblCliente->text(); });
        s.emetti();
        QCOMPARE(s.app.platform.modals, (QStringList{"TfrmAzienda", "TfrmEmettiFattura"}));
        QCOMPARE(s.app.platform.takeMessages().front().text,
                 QStringLiteral("Per emettere la fattura elettronica mancano dati dell'azienda: la partita IVA "
                                "dell'azienda, la denominazione dell'azienda (o nome e cognome del titolare), "
                                "l'indirizzo della sede, il CAP della sede, il comune della sede, il regime fiscale. "
                                "Inserirli ora?"));
        QVERIFY(client.startsWith(kCompany));
    }
    {
        // An entry changed on screen and not saved: the invoice would not be what the register keeps.
        Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
        // A due edited on screen and not saved: the warning is given and no window opens.
        s.card->txtDovuto->setText(QStringLiteral("999,00"));
        s.emetti();
        QCOMPARE(Messages(s.app.platform.takeMessages()),
                 (Messages{{MessageKind::Warning, "La scheda ha modifiche non salvate: salvarla prima di emettere la "
                                                  "fattura elettronica."}}));
        QVERIFY(s.app.platform.modals.isEmpty());
    }
    {
        // An amount an older installation stored without decimals is no change.
        Record older = sale();
        // Stored as "1220" while the card shows "1220,00"; the test expects the issuing window to
        // open all the same.
        older.setText(u"Dovuto", QStringLiteral("1220"));
        Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, older);
        s.emetti();
        QCOMPARE(s.app.platform.modals, QStringList{"TfrmEmettiFattura"});
    }
}

// The Fatture menu opens the business's data at any time: every value given is checked, the first wrong one takes
// the focus, and the choices in words are kept as their codes.
void InvoiceIssueWindowTest::businessDataFromTheMenu() {
    Sale s(sampleBusiness(), {}, sale());
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmAzienda&>(d);
        // The IBAN from sampleBusiness, shown as stored.
        QCOMPARE(w.txtIban->text(), QStringLiteral("IT60X0542811101000000123456"));
        // Makes the dialog the active window, so hasFocus can report the field that took the
        // focus.
        QApplication::setActiveWindow(&w);
        // Both values are wrong, a 3-digit CAP and a 1-letter province; the warning lists both,
        // and the focus goes to the CAP, the first of them.
        w.txtCap->setText(QStringLiteral("001"));
        w.txtProvincia->setText(QStringLiteral("R"));
        click(w.btnSalva);
        QVERIFY(w.isVisible());
        QVERIFY(w.txtCap->hasFocus());
        w.txtCap->setText(QStringLiteral("00185"));
        w.txtProvincia->setText(QStringLiteral("RM"));
        // The choices are made by their stored codes, not by the texts shown, so they match the
        // codes read back below.
        w.cboRegime->setCurrentIndex(w.cboRegime->findData(QStringLiteral("RF19")));
        w.cboIva->setCurrentIndex(w.cboIva->findData(QStringLiteral("N2.2")));
        w.cboBollo->setCurrentIndex(w.cboBollo->findData(QStringLiteral("cliente")));
        w.cboRitenuta->setCurrentIndex(w.cboRitenuta->findData(QStringLiteral("RT01")));
        w.txtAliquotaRitenuta->setText(QStringLiteral("20"));
        w.cboCausaleRitenuta->setCurrentIndex(w.cboCausaleRitenuta->findData(QStringLiteral("A")));
        // Mensile is what the window shows for the business's stored settlement before it is
        // changed.
        QCOMPARE(w.cboLiquidazione->currentText(), QStringLiteral("Mensile"));
        w.cboLiquidazione->setCurrentIndex(w.cboLiquidazione->findData(QStringLiteral("trimestrale")));
        click(w.btnSalva);
    });
    s.card->actAzienda->trigger();
    QCOMPARE(Messages(s.app.platform.takeMessages()),
             (Messages{{MessageKind::Warning, "Il CAP della sede deve essere di 5 cifre.\nLa provincia della sede va "
                                              "indicata con la sigla di 2 lettere (per esempio RM)."}}));
    const einvoice::Business b = *einvoice::readBusiness(s.app.tmp.folder());
    // The rate comes back empty once nature N2.2 is chosen. The withholding type, rate and reason
    // are stored as one value joined by colons, "RT01:20:A".
    QCOMPARE((QStringList{b.postCode, b.regime, b.rate, b.nature, b.stamp, b.withholding, b.iban, b.settlement}),
             (QStringList{"00185", "RF19", "", "N2.2", "cliente", "RT01:20:A", "IT60X0542811101000000123456",
                          "trimestrale"}));
}

// The window says as they are typed that a PEC beside a code is not used; the file then names none, and the PEC
// stays kept for the client.
void InvoiceIssueWindowTest::pecBesideACodeIsSaidUnused() {
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    QStringList said;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        // For each code the PEC is set again and the label read: "0000000" and the empty code give
        // no text, "ufe1a2" and "m5uxcr1" a notice with the code in upper case. Clearing the PEC
        // afterwards empties the label.
        for (const char* code : {"0000000", "ufe1a2", "", "m5uxcr1"}) {
            w.txtCodiceDestinatario->setText(QString::fromLatin1(code));
            w.txtPec->setText(QStringLiteral("officina@pec.it"));
            said << w.lblPec->text();
        }
        w.txtPec->clear();
        said << w.lblPec->text();
        // Crea runs with code M5UXCR1 and a PEC, so the file carries no PECDestinatario while the
        // PEC is still kept for the client.
        w.txtPec->setText(QStringLiteral("officina@pec.it"));
        click(w.btnCrea);
    });
    s.emetti();
    QCOMPARE(said, (QStringList{{},
                                "La PEC officina@pec.it non è usata: il cliente ha il codice destinatario UFE1A2, al "
                                "quale la fattura è recapitata (la PEC vale solo con 0000000).",
                                {},
                                "La PEC officina@pec.it non è usata: il cliente ha il codice destinatario M5UXCR1, al "
                                "quale la fattura è recapitata (la PEC vale solo con 0000000).",
                                {}}));
    const QString path = s.app.path(kFile);
    QCOMPARE(schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    QVERIFY(!s.app.tmp.read(kFile).contains("PECDestinatario"));
    QCOMPARE(einvoice::readRecipient(s.app.tmp.folder(), kCompanyVat)->pec, QStringLiteral("officina@pec.it"));
}

// With a withholding the entry's due the user agrees to is what the client pays, not the invoice's total.
void InvoiceIssueWindowTest::withholdingLeavesWhatTheClientPays() {
    einvoice::Business b = sampleBusiness();
    // RT01 at 20% with reason A, in the same colon-joined form the business data stores.
    b.withholding = QStringLiteral("RT01:20:A");
    Sale s(b, {clientCard(kCompany, kCompanyVat, {})}, sale());
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        type(w.txtCodiceDestinatario, QStringLiteral("0000000"));
        click(w.btnCrea);
    });
    // 20% of the 1000,00 taxable is 200,00, so the client pays 1220,00 − 200,00 = 1020,00; the
    // question offers this net amount as the entry's due.
    s.emetti();
    QCOMPARE(Messages(s.app.platform.takeMessages()),
             (Messages{{MessageKind::Question, "Il netto a pagare della fattura (1020,00, il totale 1220,00 meno la "
                                               "ritenuta) è diverso dal totale dovuto della scheda (1220,00). "
                                               "Aggiornare la scheda con il netto a pagare?"}}));
    QCOMPARE(schemaVerdicts({s.app.path(kFile)}).value_or(QList<bool>{false}), QList<bool>{true});
    // No answer is queued; both the due and the balance are expected to follow the net amount.
    QCOMPARE(s.card->txtDovuto->text(), QStringLiteral("1020,00"));
    QCOMPARE(s.card->txtSaldo->text(), QStringLiteral("1020,00"));
}

// The window says whether the stamp duty is due and why, as the lines' natures and amounts are typed; who bears it
// only moves the total.
void InvoiceIssueWindowTest::stampDutyIsSaidWithItsReason() {
    einvoice::Business b = sampleBusiness();
    // No rate and nature N4: the single line of 100,00 is exempt and carries no VAT, so the total
    // equals the line.
    b.rate.clear();
    b.nature = QStringLiteral("N4");
    Sale s(b, {clientCard(kCompany, kCompanyVat, {})}, sale(QStringLiteral("100,00")));
    QStringList said;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        // Two choices for who bears the stamp duty; choosing the client adds its 2,00 to the
        // total, 100,00 to 102,00.
        QCOMPARE(w.cboBollo->count(), 2);
        said << w.lblBollo->text() << w.lblTotale->text();
        w.cboBollo->setCurrentIndex(w.cboBollo->findData(int(einvoice::StampDuty::Client)));
        said << w.lblTotale->text();
        // With N5 the duty is not due, and the total goes back to 100,00 though the client is
        // still chosen.
        setCell(w.grdRighe, 0, QStringLiteral("IVA % o natura"), QStringLiteral("N5"));
        said << w.lblBollo->text() << w.lblTotale->text();
        setCell(w.grdRighe, 0, QStringLiteral("IVA % o natura"), QStringLiteral("N2.2"));
        // N2.2 at 70,00 stays within 77,47, so the duty is not due and the label says by how much.
        setCell(w.grdRighe, 0, QStringLiteral("Prezzo unitario"), QStringLiteral("70"));
        said << w.lblBollo->text();
        // Rejecting closes the window without creating anything; only the texts seen are checked.
        d.reject();
    });
    s.emetti();
    QCOMPARE(said,
             (QStringList{"Dovuta: 2,00 € (operazioni esenti oltre 77,47 €)", "Totale documento: 100,00",
                          "Totale documento: 102,00", "Non dovuta: le operazioni N5 non sono soggette al bollo",
                          "Totale documento: 100,00", "Non dovuta: operazioni esenti per 70,00 €, non oltre 77,47 €"}));
}

// An administration's office code proposes split payment; its order, CIG and CUP are written, and the entry's due
// becomes the taxable amount, which is what the administration pays the business.
void InvoiceIssueWindowTest::administrationWithItsOrder() {
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    QStringList seen;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        // Before the code is typed the VAT falls due immediately ("I"); an administration's code
        // changes it to split payment ("S").
        seen << w.cboEsigibilita->currentData().toString();
        type(w.txtCodiceDestinatario, QStringLiteral("ufe1a2"));
        // With split payment the net is 1220,00 minus the 220,00 VAT, 1000,00, which becomes the
        // entry's due.
        seen << w.cboEsigibilita->currentData().toString() << w.lblDaPagare->text();
        type(w.txtOrdineNumero, QStringLiteral("ORD-7"));
        type(w.txtOrdineData, QStringLiteral("20/02/2026"));
        // The CIG is typed in lowercase and expected in the file in upper case.
        type(w.txtCig, QStringLiteral("z1a2b3c4d5"));
        type(w.txtCup, QStringLiteral("J31B12000150007"));
        click(w.btnCrea);
    });
    s.emetti();
    QCOMPARE(
        seen,
        (QStringList{"I", "S", "Netto a pagare: 1000,00 (il totale 1220,00 meno l'IVA versata dall'amministrazione)"}));
    QCOMPARE(Messages(s.app.platform.takeMessages()),
             (Messages{{MessageKind::Question, "Il netto a pagare della fattura (1000,00, il totale 1220,00 meno l'IVA "
                                               "versata dall'amministrazione) è diverso dal totale dovuto della scheda "
                                               "(1220,00). Aggiornare la scheda con il netto a pagare?"}}));
    const QString path = s.app.path(kFile);
    QCOMPARE(schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QByteArray xml = s.app.tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml"));
    // The order date typed as 20/02/2026 is written as 2026-02-20.
    for (const char* written : {"<EsigibilitaIVA>S</EsigibilitaIVA>", "<CodiceCIG>Z1A2B3C4D5</CodiceCIG>",
                                "<CodiceCUP>J31B12000150007</CodiceCUP>", "<Data>2026-02-20</Data>"})
        QVERIFY2(xml.contains(written), written);
    QCOMPARE(s.card->txtDovuto->text(), QStringLiteral("1000,00"));
}

// A client whose card has no codes is taken as a business abroad: its country and identifier are asked (a Crea
// without them is refused with the reason), XXXXXXX proposed, and the goods the business sells go to the nature of
// the country typed; the file carries the country and the identifier, and both are kept for the next invoice.
void InvoiceIssueWindowTest::clientWithoutCodesIsAskedItsCountry() {
    einvoice::Business business = sampleBusiness();
    business.rate.clear();
    business.nature = QStringLiteral("N3.2");
    const QString client = QStringLiteral("Uhrwerk AG");
    // A card with no VAT number and no tax code; its foreign CAP is not what the file carries,
    // which is 00000.
    Record card = clientCard(client, {}, {});
    card.setText(u"CapRes", QStringLiteral("8001"));
    card.setText(u"ComuneRes", QStringLiteral("Zürich"));
    card.setText(u"ProvRes", QStringLiteral("ZH"));
    // The code on the entry is foreign, and the card has none.
    Sale s(business, {card}, receipt(QStringLiteral("15"), client, QStringLiteral("CHE123456789"), "800,00"));
    QStringList seen;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        // Both fields are enabled before anything is typed, since the card has no codes.
        QVERIFY(w.txtPaese->isEnabled() && w.txtIdEstero->isEnabled());
        seen << w.txtCodiceDestinatario->text() << cell(w.grdRighe, 0, QStringLiteral("IVA % o natura"))->text();
        // Crea without the country and identifier is refused with the warning checked below, and
        // the window stays open.
        click(w.btnCrea);
        QVERIFY(w.isVisible());
        // Typed in lowercase; the file and the kept value are CH. Typing it changes the proposed
        // nature from N3.2 to N3.1 and fills the notice.
        type(w.txtPaese, QStringLiteral("ch"));
        seen << cell(w.grdRighe, 0, QStringLiteral("IVA % o natura"))->text() << w.lblEstero->text();
        type(w.txtIdEstero, QStringLiteral("CHE-123.456.789"));
        click(w.btnCrea);
    });
    s.emetti();
    QCOMPARE(seen, (QStringList{
                       "XXXXXXX", "N3.2", "N3.1",
                       "Cliente estero: natura proposta N3.1, esportazione di beni fuori dall'UE; per servizi N2.1."}));
    QCOMPARE(Messages(s.app.platform.takeMessages()),
             (Messages{{MessageKind::Warning, "Attenzione: la fattura non si può emettere.\nNella scheda del cliente "
                                              "\"Uhrwerk AG\" mancano: la partita IVA o il codice fiscale (per un "
                                              "cliente estero il paese e l'identificativo fiscale)."}}));
    const QString path = s.app.path(kFile);
    QCOMPARE(schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QString xml = QString::fromUtf8(s.app.tmp.read(kFile));
    for (const char* written : {"<IdPaese>CH</IdPaese>", "<IdCodice>CHE-123.456.789</IdCodice>", "<CAP>00000</CAP>",
                                "<Nazione>CH</Nazione>", "<Natura>N3.1</Natura>"})
        QVERIFY2(xml.contains(QLatin1String(written)), written);

    // The next time the country and identifier kept are proposed.
    QStringList kept;
    // A second issue for the same client: the kept country and identifier come back, along with
    // the nature derived from the country.
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        kept << w.txtPaese->text() << w.txtIdEstero->text()
             << cell(w.grdRighe, 0, QStringLiteral("IVA % o natura"))->text();
    });
    s.emetti();
    QCOMPARE(kept, (QStringList{"CH", "CHE-123.456.789", "N3.1"}));
}

// The Fatture menu offers a credit note on the entry of an issued invoice; the window comes as a TD04 linked to the
// invoice with its lines, of which the user credits a part. "Crea" adds a new entry with the negative due, shown on
// the card, and its note is valid and imported by the client.
void InvoiceIssueWindowTest::creditNoteOfPartOfAnInvoice() {
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    // Emitting aboutToShow makes the menu refresh which actions are enabled before one is read.
    const auto offered = [&] {
        emit s.card->mnuFatture->aboutToShow();
        return s.card->actEmettiNota->isEnabled();
    };
    // The entry has no issued invoice yet, so there is nothing to credit.
    QVERIFY(!offered());
    // The invoice: the sale, and two days of travel at 25,00.
    const ProgramFolder& folder = s.app.tmp.folder();
    const Record entry = readRecord(folder, ArchiveKind::Incassi, 1);
    einvoice::IssueRequest invoice =
        einvoice::draftRequest(sampleBusiness(), entry, 1, clientCard(kCompany, kCompanyVat, {}),
                               einvoice::Recipient{QStringLiteral("ABC1234"), {}});
    // Quantity, price and rate in hundredths: 2 × 25,00 at 22%, which with the sale gives the
    // 1281,00 total the window shows.
    einvoice::OutLine travel;
    travel.description = QStringLiteral("Trasferta");
    travel.quantity = 200;
    travel.unitPrice = 2500;
    travel.rate = 2200;
    invoice.invoice.lines.push_back(travel);
    // Makes the entry's due follow the invoice total, 1281,00, which stays on entry 1 after the
    // note.
    invoice.updateTotal = true;
    einvoice::issueInvoice(folder, invoice, s.app.platform.today());
    s.card->showRecord(readRecord(folder, ArchiveKind::Incassi, 1), 1);
    QVERIFY(offered());

    QStringList seen;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        // The note proposes number 16 after invoice 15, the clock's date 14/03/2026, and the
        // linked invoice's number and date; its type is fixed.
        seen << w.windowTitle() << w.cboTipo->currentData().toString() << w.txtNumero->text() << w.txtData->text()
             << w.txtCollegataNumero->text() << w.txtCollegataData->text() << w.txtCausale->text()
             << w.lblTotale->text();
        QVERIFY(!w.cboTipo->isEnabled());
        QCOMPARE(w.grdRighe->rowCount(), 2);
        QCOMPARE(cell(w.grdRighe, 1, QStringLiteral("Descrizione"))->text(), QStringLiteral("Trasferta"));
        // Only one day of travel is credited.
        w.grdRighe->setCurrentCell(0, 0);
        click(w.btnEliminaRiga);
        setCell(w.grdRighe, 0, QStringLiteral("Quantità"), QStringLiteral("1"));
        seen << w.lblTotale->text();
        click(w.btnCrea);
    });
    s.card->actEmettiNota->trigger();
    QCOMPARE(seen, (QStringList{" Emetti nota di credito", "TD04", "16", "14/03/2026", "15", "10/03/2026",
                                "Nota di credito sulla fattura n. 15 del 10/03/2026", "Totale documento: 1281,00",
                                "Totale documento: 30,50"}));
    // Issuing a note asks nothing: the new entry is created without a question about totals.
    QCOMPARE(Messages(s.app.platform.takeMessages()), Messages{});
    const QString path = s.app.path(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml"));
    QCOMPARE(s.card->lblPosizione->text(), QStringLiteral("2"));
    // The card now shows the new entry, at position 2, with the negative due.
    QCOMPARE(s.card->txtDovuto->text(), QStringLiteral("-30,50"));
    QVERIFY(!offered()); // a credit note is not credited again
    QCOMPARE(s.card->panInfo->text(), QStringLiteral("Fattura elettronica creata: ") + path);
    QCOMPARE(s.app.platform.modals.last(), QStringLiteral("frmAnteprima"));
    const Record note = readRecord(folder, ArchiveKind::Incassi, 2);
    QCOMPARE((QStringList{note.text(u"Cliente"), note.text(u"NumDoc"), note.text(u"Dovuto"), note.text(u"File01")}),
             (QStringList{kCompany, "16", "-30,50", "IT01234567897_00002.xml"}));
    QCOMPARE(readRecord(folder, ArchiveKind::Incassi, 1).text(u"Dovuto"), QStringLiteral("1281,00"));

    QCOMPARE(schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QByteArray xml = s.app.tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml"));
    for (const char* written : {"<TipoDocumento>TD04</TipoDocumento>",
                                "<DatiFattureCollegate><IdDocumento>15</IdDocumento><Data>2026-03-10</Data>",
                                "<ImportoTotaleDocumento>30.50</ImportoTotaleDocumento>"})
        QVERIFY2(compactXml(xml).contains(QLatin1String(written)), written);
    TempFolder theirs;
    einvoice::InvoiceImporter importer(theirs.folder(), {kCompanyVat, {}, {}});
    // Imported on the client's side, with the client's VAT number as its own, the note becomes
    // payments record 1 with supplier 1, and keeps the number and the negative amount.
    QCOMPARE(importer.importFile(path).front().line(),
             path + QStringLiteral("#1\tregistrata\tpagamenti\t1\tfornitori\t1\tnuova"));
    importer.commit();
    const Record payment = readRecord(theirs.folder(), ArchiveKind::Pagamenti, 1);
    QCOMPARE((QStringList{payment.text(u"NumDoc"), payment.text(u"Dovuto")}), (QStringList{"16", "-30,50"}));
}

// A deferred invoice shows the delivery note of each line; the units, discounts and notes typed reach the file.
void InvoiceIssueWindowTest::deferredWithUnitsDiscountsAndDeliveryNotes() {
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    QStringList seen;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        // Tells whether the column headed `header` is shown; a header not found counts as hidden.
        const auto shown = [&](const QString& header) {
            for (int column = 0; column < w.grdRighe->columnCount(); ++column)
                if (w.grdRighe->horizontalHeaderItem(column)->text() == header)
                    return !w.grdRighe->isColumnHidden(column);
            return false;
        };
        seen << QString::number(shown(QStringLiteral("DDT n.")));
        type(w.txtCodiceDestinatario, QStringLiteral("ABC1234"));
        // Changing the document type to TD24 shows both delivery note columns, hidden before.
        w.cboTipo->setCurrentIndex(w.cboTipo->findData(QStringLiteral("TD24")));
        seen << QString::number(shown(QStringLiteral("DDT n."))) << QString::number(shown(QStringLiteral("DDT del")));
        setCell(w.grdRighe, 0, QStringLiteral("U.M."), QStringLiteral("h"));
        // 1000,00 less 10% is 900,00.
        setCell(w.grdRighe, 0, QStringLiteral("Sconto %"), QStringLiteral("10"));
        setCell(w.grdRighe, 0, QStringLiteral("DDT n."), QStringLiteral("D-5"));
        setCell(w.grdRighe, 0, QStringLiteral("DDT del"), QStringLiteral("05/03/2026"));
        seen << cell(w.grdRighe, 0, QStringLiteral("Totale"))->text();
        click(w.btnAggiungiRiga);
        // The new line starts with the previous line's delivery note number.
        seen << cell(w.grdRighe, 1, QStringLiteral("DDT n."))->text();
        setCell(w.grdRighe, 1, QStringLiteral("Descrizione"), QStringLiteral("Ricambi"));
        setCell(w.grdRighe, 1, QStringLiteral("Quantità"), QStringLiteral("2"));
        setCell(w.grdRighe, 1, QStringLiteral("U.M."), QStringLiteral("pz"));
        setCell(w.grdRighe, 1, QStringLiteral("Prezzo unitario"), QStringLiteral("50"));
        setCell(w.grdRighe, 1, QStringLiteral("DDT n."), QStringLiteral("D-6"));
        setCell(w.grdRighe, 1, QStringLiteral("DDT del"), QStringLiteral("09/03/2026"));
        // 900,00 + 2 × 50,00 = 1000,00 taxable, plus 22% VAT gives 1220,00.
        seen << w.lblTotale->text();
        click(w.btnCrea);
    });
    s.emetti();
    QCOMPARE(seen, (QStringList{"0", "1", "1", "900,00", "D-5", "Totale documento: 1220,00"}));
    const QString path = s.app.path(kFile);
    QCOMPARE(schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    // Reads the written file back through the invoice reader, so the values are checked as parsed,
    // with decimal points.
    const auto document = einvoice::readInvoiceDocumentFile(path);
    QVERIFY(std::holds_alternative<einvoice::InvoiceDocument>(document));
    const einvoice::InvoiceBody& body = std::get<einvoice::InvoiceDocument>(document).bodies.front();
    QCOMPARE(body.type, QStringLiteral("TD24"));
    QStringList written;
    for (const einvoice::Line& l : body.lines)
        written << l.unit + QLatin1Char(' ') +
                       (l.discounts.empty() ? QStringLiteral("-") : l.discounts.front().percent->text) +
                       QLatin1Char(' ') + l.total->text;
    // Each delivery note is written with the line numbers it covers; the check reads its single
    // line, or 0 when there are several.
    for (const einvoice::DeliveryNote& n : body.deliveryNotes)
        written << n.number + QLatin1Char(' ') + dateText(*n.date) + QLatin1Char(' ') +
                       QString::number(n.lines.size() == 1 ? n.lines.front() : 0);
    QCOMPARE(written, (QStringList{"h 10.00 900.00", "pz - 100.00", "D-5 05/03/2026 1", "D-6 09/03/2026 2"}));
}

// An invoice the exchange system rejected is offered to correct and send again: the window has its number and date and
// says the errors; the corrected file is attached to the same entry and the rejected one is marked replaced.
void InvoiceIssueWindowTest::rejectedInvoiceCorrectedAndSentAgain() {
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    // As in the credit note test, aboutToShow refreshes the menu before the action's state is
    // read.
    const auto offered = [&] {
        emit s.card->mnuFatture->aboutToShow();
        return s.card->actReinvia->isEnabled();
    };
    const ProgramFolder& folder = s.app.tmp.folder();
    einvoice::IssueRequest invoice = einvoice::draftRequest(
        sampleBusiness(), readRecord(folder, ArchiveKind::Incassi, 1), 1, clientCard(kCompany, kCompanyVat, {}),
        einvoice::Recipient{QStringLiteral("ABC1234"), {}});
    einvoice::issueInvoice(folder, invoice, s.app.platform.today());
    s.card->showRecord(readRecord(folder, ArchiveKind::Incassi, 1), 1);
    QVERIFY(!offered());
    // Appends a Rejected state line to the issued register, as a rejection notice received for the
    // first invoice would record it.
    const QByteArray register_ = s.app.tmp.read(einvoice::kIssuedFile);
    s.app.tmp.write(einvoice::kIssuedFile,
                    register_ + einvoice::stateLine(register_, einvoice::readIssued(folder).front(),
                                                    {einvoice::InvoiceState::Rejected,
                                                     QStringLiteral("NS"),
                                                     QStringLiteral("2026-03-13T09:00:00"),
                                                     QStringLiteral("222"),
                                                     {QStringLiteral("00404 Fattura duplicata")},
                                                     QStringLiteral("IT01234567897_00001_NS_001.xml")}));
    QVERIFY(offered());
    // The card says where the entry's invoice stands, under its "Fatture" button.
    s.card->showRecord(readRecord(folder, ArchiveKind::Incassi, 1), 1);
    // The card shows the entry's invoice state once the entry is shown again.
    QVERIFY(!s.card->lblStatoFattura->isHidden());
    QCOMPARE(s.card->lblStatoFattura->text(), QStringLiteral("Scartata"));

    QStringList seen;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        // The window keeps the rejected invoice's number and date and names the errors; the button
        // text says that it sends again.
        seen << w.txtNumero->text() << w.txtData->text() << w.lblScarto->text() << w.btnCrea->text();
        click(w.btnCrea);
    });
    s.card->actReinvia->trigger();
    QCOMPARE(seen, (QStringList{"15", "10/03/2026",
                                "Scartata dal Sistema di Interscambio (IT01234567897_00001.xml): 00404 Fattura "
                                "duplicata",
                                "Crea e reinvia"}));
    // The rejected invoice is marked Replaced, and the new file keeps number 15 and goes into the
    // entry's File02, beside File01.
    const std::vector<einvoice::IssuedInvoice> issued = einvoice::readIssued(folder);
    QCOMPARE(issued.size(), std::size_t(2));
    QCOMPARE(int(issued[0].state()), int(einvoice::InvoiceState::Replaced));
    QCOMPARE(issued[1].file, QStringLiteral("IT01234567897_00002.xml"));
    QCOMPARE(issued[1].number, QStringLiteral("15"));
    QCOMPARE(readRecord(folder, ArchiveKind::Incassi, 1).text(u"File02"), issued[1].file);
    QVERIFY(!offered());
    QCOMPARE(s.card->lblStatoFattura->text(), QStringLiteral("Da inviare"));
    // A new blank card hides the state label, since no invoice belongs to it.
    s.card->cmdNuovo->click();
    QVERIFY(s.card->lblStatoFattura->isHidden());
}

// "Fatture emesse": every issued invoice with its state, the rejected one standing out and filtered by its state;
// "Correggi e reinvia" on it shows its entry and opens the issuing window that sends it again.
void InvoiceIssueWindowTest::issuedInvoicesWindow() {
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    const ProgramFolder& folder = s.app.tmp.folder();
    appendRecords(folder, ArchiveKind::Incassi, std::vector<Record>{sale(QStringLiteral("300,00"))});
    // Two entries with numbers 15 and 16 (14 + n), each issued at once; the second is then marked
    // rejected.
    for (qint64 n : {1, 2}) {
        Record entry = readRecord(folder, ArchiveKind::Incassi, n);
        entry.setText(u"NumDoc", QString::number(14 + n));
        einvoice::IssueRequest r =
            einvoice::draftRequest(sampleBusiness(), entry, n, clientCard(kCompany, kCompanyVat, {}),
                                   einvoice::Recipient{QStringLiteral("ABC1234"), {}});
        einvoice::issueInvoice(folder, r, s.app.platform.today());
    }
    const QByteArray register_ = s.app.tmp.read(einvoice::kIssuedFile);
    s.app.tmp.write(einvoice::kIssuedFile,
                    register_ + einvoice::stateLine(register_, einvoice::readIssued(folder).at(1),
                                                    {einvoice::InvoiceState::Rejected,
                                                     QStringLiteral("NS"),
                                                     QStringLiteral("2026-03-13T09:00:00"),
                                                     QStringLiteral("222"),
                                                     {QStringLiteral("00404 Fattura duplicata")},
                                                     QStringLiteral("IT01234567897_00002_NS_001.xml")}));
    QStringList seen;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmFattureEmesse&>(d);
        // Waits up to 10 seconds for both rows to reach the model before reading them.
        QVERIFY(QTest::qWaitFor([&] { return w.model()->rowCount() == 2; }, 10000));
        seen << w.model()->rowTexts(0).join(QLatin1Char('|')) << w.model()->rowTexts(1).join(QLatin1Char('|'))
             << w.lblRiepilogo->text();
        // The rejected row's state column stands out in its own colour; the other row sets none.
        QCOMPARE(w.model()->data(w.model()->index(1, 5), Qt::ForegroundRole).value<QColor>(), QColor(0xB0, 0x1E, 0x1E));
        QVERIFY(!w.model()->data(w.model()->index(0, 5), Qt::ForegroundRole).isValid());
        // Filtering by Scartata leaves one row; resending stays disabled until that row is
        // selected.
        w.cboStato->setCurrentIndex(w.cboStato->findText(QStringLiteral("Scartata")));
        QCOMPARE(w.model()->rowCount(), 1);
        QVERIFY(!w.btnReinvia->isEnabled());
        w.grdEmesse->selectRow(0);
        QVERIFY(w.btnReinvia->isEnabled());
        click(w.btnReinvia);
    });
    // The second handler serves the issuing window that resending opens from the list.
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmEmettiFattura&>(d);
        seen << w.txtNumero->text() << w.lblScarto->text();
        click(w.btnCrea);
    });
    s.card->actFattureEmesse->trigger();
    QCOMPARE(seen,
             (QStringList{"15|10/03/2026|Officina Nord Srl|1220,00|IT01234567897_00001.xml|Da inviare|",
                          "16|10/03/2026|Officina Nord Srl|300,00|IT01234567897_00002.xml|Scartata|00404 Fattura "
                          "duplicata",
                          "2 fatture, 1 scartate", "16",
                          "Scartata dal Sistema di Interscambio (IT01234567897_00002.xml): 00404 Fattura duplicata"}));
    // Resending showed the rejected invoice's entry, position 2, on the card.
    QCOMPARE(s.card->lblPosizione->text(), QStringLiteral("2"));
    const std::vector<einvoice::IssuedInvoice> issued = einvoice::readIssued(folder);
    // A third invoice is added and the second is marked Replaced, while the first is left as it
    // was.
    QCOMPARE(issued.size(), std::size_t(3));
    QCOMPARE(int(issued[1].state()), int(einvoice::InvoiceState::Replaced));
}

// "Pacchetto per il commercialista": the month before proposed, the zip written where chosen and its path said; a
// period without invoices says so and writes nothing.
void InvoiceIssueWindowTest::packageForTheAccountant() {
    Sale s(sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})}, sale());
    const ProgramFolder& folder = s.app.tmp.folder();
    einvoice::issueInvoice(folder,
                           einvoice::draftRequest(sampleBusiness(), readRecord(folder, ArchiveKind::Incassi, 1), 1,
                                                  clientCard(kCompany, kCompanyVat, {}),
                                                  einvoice::Recipient{QStringLiteral("ABC1234"), {}}),
                           s.app.platform.today());
    const QString zip = s.app.path(QStringLiteral("marzo.zip"));
    QStringList seen;
    s.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmPacchetto&>(d);
        // With the clock at 14/03/2026, the whole of February is proposed.
        seen << w.txtDal->text() << w.txtAl->text();
        click(w.btnCrea); // February: nothing
        w.txtDal->clear();
        type(w.txtDal, QStringLiteral("01/03/2026"));
        w.txtAl->clear();
        type(w.txtAl, QStringLiteral("31/03/2026"));
        s.app.platform.chooseNext(zip);
        click(w.btnCrea);
    });
    // A file choice queued before the window opens; February has no invoices, and the test expects
    // no file at that path.
    s.app.platform.chooseNext(s.app.path(QStringLiteral("febbraio.zip")));
    s.card->actPacchetto->trigger();
    QCOMPARE(seen, (QStringList{"01/02/2026", "28/02/2026"}));
    const Messages said = Messages(s.app.platform.takeMessages());
    // One message for the empty February, one for March, with the counts of invoices issued,
    // received and notifications.
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].text.startsWith(QStringLiteral("Attenzione: Nessuna fattura elettronica")),
             qPrintable(said[0].text));
    QCOMPARE(said[1].text, QStringLiteral("Il pacchetto è stato salvato nel file:\r\n%1\r\n\r\n1 fatture emesse, 0 "
                                          "ricevute, 0 notifiche.")
                               .arg(zip));
    QVERIFY(QFileInfo::exists(zip));
    QVERIFY(!QFileInfo::exists(s.app.path(QStringLiteral("febbraio.zip"))));
}

TALLIVO_TEST_MAIN(InvoiceIssueWindowTest)
#include "InvoiceIssueWindowTest.moc"
