/*
 * Drives the attachment window of client, supplier and register cards through the fake platform.
 * Each test scripts the file choices and answers, opens a card, and clicks the card's attach
 * button; its modal window is handed to a handler that clicks inside it. Afterwards the test
 * checks the card's labels, the files in Documenti_Allegati, the texts handed to shell-open and
 * the messages shown. cardFolder checks the window that opens a card's own folder in the same way.
 */
#include "core/archive/RecordActions.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/attachments/AllegaCartella.h"
#include "ui/base/PictureButton.h"
#include "ui/contacts/Clienti.h"
#include "ui/contacts/Fornitori.h"
#include "ui/registers/Registro.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// The question asked when a file with the chosen name already sits among the attachments; the
// "\r\n" pairs must match the window's text exactly.
const QString kOverwrite = QStringLiteral("Attenzione: nella cartella dei documenti allegati è presente un file con lo "
                                          "stesso nome.\r\n\r\nSi vuole sovrascrivere il file esistente?");

struct Attach {
    TestApp app;
    Attach() {
        app.createAll();
        // "scelti" holds the files the user picks, outside Documenti_Allegati, so attaching one
        // really has to copy it.
        QDir().mkpath(app.path(QStringLiteral("scelti")));
    }
    template <class Card> Card* open() {
        Card* card = app.window<Card>();
        // Opens the card from the registry's menu, as the user would, so its buttons act as they
        // do in use.
        app.windows.open(card, app.windows.menu());
        return card;
    }
    // A file of the user's, outside the program folder's attachments.
    QString file(const QString& name, const QByteArray& content) {
        app.tmp.write(QStringLiteral("scelti/") + name, content);
        return app.path(QStringLiteral("scelti/") + name);
    }
    QByteArray stored(const QString& name) { return app.tmp.read(QStringLiteral("Documenti_Allegati/") + name); }
    // takeMessages empties the list, so each call returns only the messages shown since the
    // previous one.
    Messages messages() { return app.platform.takeMessages(); }
};

} // namespace

class AttachmentsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void attachOnABlankCardAndSave();
    void overwriteQuestionAndEmptySlot();
    void cancelKeepsTheCard();
    void failingCopyKeepsTheSlot();
    void storedNameWithFoldersOpensInside();
    void cardFolder();
};

// Three files attached on a blank client card: copied, named in the slots, "Apri" there; applied and saved
// with the new record, the description cut to its 250 characters.
void AttachmentsWindowTest::attachOnABlankCardAndSave() {
    Attach a;
    auto* card = a.open<TfrmClienti>();
    card->nameEdit()->setText(QStringLiteral("Rossi Mario"));
    // The three scripted paths are taken in order by the three Sfoglia clicks, so slot n gets
    // chosen[n].
    const QString chosen[] = {a.file("fattura.pdf", "F"), a.file("contratto.doc", "C"), a.file("foto.jpg", "J")};
    for (const QString& c : chosen)
        a.app.platform.chooseNext(c);
    // Both flags start at the opposite of what is expected, so the checks after the click also
    // prove that the handler ran.
    bool apriBefore = true, apriAfter = false;
    a.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmAllegaCartella&>(d);
        QCOMPARE(w.lblMemory->text(), QStringLiteral("clienti"));
        apriBefore = w.btnApri[0]->isEnabled();
        for (int n = 0; n < 3; ++n)
            click(w.btnSfoglia[n]);
        apriAfter = w.btnApri[0]->isEnabled() && w.btnApri[2]->isEnabled();
        // 260 characters are typed here; the saved description is expected to be 250 characters
        // long.
        w.txtDesc[0]->setText(QString(260, QLatin1Char('d')));
        w.txtDesc[1]->setText(QStringLiteral("  Contratto annuale "));
        // Apri of slot 2 is expected to open the copy in Documenti_Allegati, quoted, not the
        // original in scelti.
        click(w.btnApri[1]);
        click(w.btnApplica);
    });
    // runModal calls the handler inside this click, so all of the handler's checks and clicks are
    // done once it returns.
    click(card->cmdFile);
    QVERIFY(!apriBefore);
    QVERIFY(apriAfter);
    QCOMPARE(a.stored(QStringLiteral("foto.jpg")), QByteArray("J"));
    QCOMPARE(a.app.platform.opened,
             QStringList{QLatin1Char('"') + a.app.path(QStringLiteral("Documenti_Allegati/contratto.doc")) +
                         QLatin1Char('"')});
    QCOMPARE(card->lblFile02->text(), QStringLiteral("contratto.doc"));
    QCOMPARE(card->lblDesc02->text(), QStringLiteral("Contratto annuale"));
    click(card->cmdSalva);
    // Record 1 is the first card stored in an archive that started out empty.
    const Record r = readRecord(a.app.tmp.folder(), ArchiveKind::Clienti, 1);
    QCOMPARE(r.text(u"File01"), QStringLiteral("fattura.pdf"));
    QCOMPARE(r.text(u"File03"), QStringLiteral("foto.jpg"));
    QCOMPARE(r.text(u"Desc01").size(), 250);
}

void AttachmentsWindowTest::overwriteQuestionAndEmptySlot() {
    Attach a;
    auto* card = a.open<TfrmRegistro>();
    // The preset label is expected to show up in slot 1 of the window, as txtFile[0] is checked
    // inside the handler.
    card->lblFile01->setText(QStringLiteral("vecchio.pdf"));
    card->lblDesc01->setText(QStringLiteral("Documento precedente"));
    QDir().mkpath(a.app.path(QStringLiteral("Documenti_Allegati")));
    a.app.tmp.write(QStringLiteral("Documenti_Allegati/ricevuta.pdf"), "archiviata");
    a.app.platform.chooseNext(a.file("ricevuta.pdf", "nuova"));
    // No answers the overwrite question, so the archived "archiviata" content must survive.
    a.app.platform.answerNext(Answer::No);
    a.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmAllegaCartella&>(d);
        QCOMPARE(w.lblMemory->text(), QStringLiteral("registro"));
        QCOMPARE(w.txtFile[0]->text(), QStringLiteral("vecchio.pdf"));
        click(w.btnSfoglia[1]);
        // Emptying slot 1 must disable its Apri button, and after Applica the card's description
        // for that slot stays.
        click(w.imgCancella[0]);
        QVERIFY(!w.btnApri[0]->isEnabled());
        click(w.btnApplica);
    });
    click(card->cmdFile);
    // No keeps the stored file and names it; the emptied slot keeps its description.
    QCOMPARE(a.messages(), (Messages{{MessageKind::Question, kOverwrite}}));
    QCOMPARE(a.stored(QStringLiteral("ricevuta.pdf")), QByteArray("archiviata"));
    QCOMPARE(card->lblFile02->text(), QStringLiteral("ricevuta.pdf"));
    QCOMPARE(card->lblFile01->text(), QString());
    QCOMPARE(card->lblDesc01->text(), QStringLiteral("Documento precedente"));
}

void AttachmentsWindowTest::cancelKeepsTheCard() {
    Attach a;
    auto* card = a.open<TfrmFornitori>();
    // Only one path is scripted, so the second Sfoglia finds the file queue empty and behaves as a
    // cancelled dialog.
    a.app.platform.chooseNext(a.file("listino.xls", "L"));
    a.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmAllegaCartella&>(d);
        click(w.btnSfoglia[0]);
        click(w.btnSfoglia[1]); // the dialog cancelled: nothing happens
        QCOMPARE(w.txtFile[1]->text(), QString());
        click(w.btnAnnulla);
    });
    click(card->cmdFile);
    QCOMPARE(card->lblFile01->text(), QString());
    // After Annulla the copied file is still stored, so the copy is made when the file is chosen,
    // not when the window is applied.
    QCOMPARE(a.stored(QStringLiteral("listino.xls")), QByteArray("L"));
    QVERIFY(a.messages().empty());
}

void AttachmentsWindowTest::failingCopyKeepsTheSlot() {
    Attach a;
    auto* card = a.open<TfrmClienti>();
    card->lblFile01->setText(QStringLiteral("primo.pdf"));
    // A plain file where the attachments folder should be makes the copy fail.
    a.app.tmp.write(QStringLiteral("Documenti_Allegati"), "un file al posto della cartella");
    a.app.platform.chooseNext(a.file("secondo.pdf", "S"));
    QString slot;
    a.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmAllegaCartella&>(d);
        click(w.btnSfoglia[0]);
        // The handler leaves the window open; runModal then rejects it.
        slot = w.txtFile[0]->text();
    });
    click(card->cmdFile);
    QCOMPARE(slot, QStringLiteral("primo.pdf"));
    QCOMPARE(a.messages(), (Messages{{MessageKind::Warning, QStringLiteral("Attenzione: non è stato possibile copiare "
                                                                           "il file nella cartella dei documenti "
                                                                           "allegati.")}}));
}

void AttachmentsWindowTest::storedNameWithFoldersOpensInside() {
    Attach a;
    auto* card = a.open<TfrmClienti>();
    // A stored name with backslashed parent-folder parts is expected to open inside
    // Documenti_Allegati under its last part, "x.exe".
    card->lblFile03->setText(QStringLiteral("..\\..\\Windows\\x.exe"));
    a.app.platform.onModal([&](QDialog& d) { click(dynamic_cast<TfrmAllegaCartella&>(d).btnApri[2]); });
    click(card->cmdFile);
    QCOMPARE(a.app.platform.opened,
             QStringList{QLatin1Char('"') + a.app.path(QStringLiteral("Documenti_Allegati/x.exe")) + QLatin1Char('"')});
}

void AttachmentsWindowTest::cardFolder() {
    Attach a;
    auto* card = a.open<TfrmClienti>();
    // With no position the card has not been stored yet, so the folder window is not opened and
    // only a warning is shown.
    click(card->cmdAssocia);
    QCOMPARE(a.messages(), (Messages{{MessageKind::Warning,
                                      QStringLiteral("Attenzione: l'associazione di una cartella ad un cliente può "
                                                     "avvenire soltanto dopo che la scheda è stata inserita in "
                                                     "archivio.")}}));
    // Position 12 names the folder Cliente_12, which Apri Cartella must create and hand to
    // shell-open.
    card->lblPosizione->setText(QStringLiteral("12"));
    a.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<CardFolderWindow&>(d);
        QCOMPARE(w.objectName(), QStringLiteral("TfrmCartella"));
        QCOMPARE(w.lblMemory->text(), QStringLiteral("12"));
        click(w.btnApriCartella);
    });
    click(card->cmdAssocia);
    QVERIFY(QFileInfo(a.app.path(QStringLiteral("Cliente_12"))).isDir());
    QCOMPARE(a.app.platform.opened,
             QStringList{QLatin1Char('"') + a.app.path(QStringLiteral("Cliente_12")) + QLatin1Char('"')});
    // A supplier folder that cannot be made: the failure's own text, the window still open.
    auto* suppliers = a.open<TfrmFornitori>();
    suppliers->lblPosizione->setText(QStringLiteral("3"));
    // A plain file named Fornitore_3 keeps the folder from being made; the error is expected to
    // name it while the window stays visible.
    a.app.tmp.write(QStringLiteral("Fornitore_3"), "un file");
    bool stillOpen = false;
    a.app.platform.onModal([&](QDialog& d) {
        click(dynamic_cast<CardFolderWindow&>(d).btnApriCartella);
        stillOpen = d.isVisible();
    });
    click(suppliers->cmdAssocia);
    QVERIFY(stillOpen);
    const Messages m = a.messages();
    QCOMPARE(m.size(), std::size_t(1));
    QCOMPARE(m.front().kind, MessageKind::Error);
    QVERIFY(m.front().text.contains(QStringLiteral("Fornitore_3")));
}

// The program's exit code reports any skipped test as skipped rather than passed.
TALLIVO_TEST_MAIN(AttachmentsWindowTest)
#include "AttachmentsWindowTest.moc"
