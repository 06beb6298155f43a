/*
 * Exercises the contact card's archive commands, navigation, new, save, duplicate and exit,
 * together with their failure paths against a real archive file in a temporary folder. Each test
 * builds records with the fixture, appends them directly, presses buttons by name and checks the
 * position label, the name field, the platform's messages and the bytes left in the file. Failure
 * cases hold the archive under a lock, put a folder in its place, shorten it, cap the file size or
 * drop privileges, then check that file and card are left as they were. The backup tests install
 * the daily backup on the app context and steer the day through the platform clock.
 */
#include "ContactCardFixture.h"
#include "support/TestMain.h"

#include "ui/base/PictureButton.h"
#include "ui/shell/Backups.h"

#include <QProgressDialog>

#include <fcntl.h>
#include <unistd.h>

using namespace tallivo;
using namespace tallivo::test;

class ContactCardTest : public QObject {
    Q_OBJECT
private slots:
    void navigation_data();
    void navigation();
    void showAndFillAreOneMapping_data() { addProfiles(); }
    void showAndFillAreOneMapping();
    void profileNamesRealControls_data() { addProfiles(); }
    void profileNamesRealControls();
    void blankCard_data() { addProfiles(); }
    void blankCard();
    void saveNew_data();
    void saveNew();
    void saveOverStoredCard_data() { addProfiles(); }
    void saveOverStoredCard();
    void saveOverShortenedArchive_data() { addProfiles(); }
    void saveOverShortenedArchive();
    void saveWithoutName_data() { addProfiles(); }
    void saveWithoutName();
    void duplicate_data() { addProfiles(); }
    void duplicate();
    void unknownFlagLeavesCheckBox_data() { addProfiles(); }
    void unknownFlagLeavesCheckBox();
    void archiveFailure_data();
    void archiveFailure();
    void openedAndClosedThroughRegistry_data() { addProfiles(); }
    void openedAndClosedThroughRegistry();
    void dailyBackupBeforeTheFirstSave();
    void dailyBackupBarCountsAndStays();
    void fullDiskDuringSave();
    void archiveMadeReadOnlyBetweenTwoSaves();
};

void ContactCardTest::navigation_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<int>("records"); // -1: no archive file
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("shown"); // the name on the card afterwards
    QTest::addColumn<bool>("emptyNotice");

    struct Case {
        const char* tag;
        int records;
        const char* start;
        const char* command;
        const char* position;
        const char* shown;
        bool emptyNotice;
    };
    // "prima" is what the card showed before the command.
    const Case cases[] = {
        {"missing, first", -1, "", "cmdPrimo", "", "prima", true},
        {"missing, last", -1, "", "cmdUltimo", "", "prima", true},
        {"missing, previous", -1, "", "cmdIndietro", "", "prima", true},
        {"missing, next", -1, "", "cmdAvanti", "", "prima", true},
        {"empty, first", 0, "2", "cmdPrimo", "2", "prima", true},
        {"empty, last", 0, "2", "cmdUltimo", "2", "prima", true},
        {"empty, previous", 0, "2", "cmdIndietro", "2", "prima", true},
        {"empty, next empties the number", 0, "2", "cmdAvanti", "", "prima", true},
        {"three, first", 3, "2", "cmdPrimo", "1", "Scheda 1", false},
        {"three, last", 3, "", "cmdUltimo", "3", "Scheda 3", false},
        {"three, next from blank", 3, "", "cmdAvanti", "1", "Scheda 1", false},
        {"three, previous from blank", 3, "", "cmdIndietro", "1", "Scheda 1", false},
        {"three, next", 3, "1", "cmdAvanti", "2", "Scheda 2", false},
        {"three, previous", 3, "3", "cmdIndietro", "2", "Scheda 2", false},
        {"three, next on the last", 3, "3", "cmdAvanti", "3", "prima", false},
        {"three, previous on the first", 3, "1", "cmdIndietro", "1", "prima", false},
    };
    // Example rows: on an empty archive starting at 2, first, last and previous keep "2" while
    // next clears it; on three records, next on the last keeps position 3 and the card unchanged.
    for (bool supplier : {false, true})
        for (const Case& c : cases)
            QTest::addRow("%s: %s", supplier ? "fornitori" : "clienti", c.tag)
                << supplier << c.records << c.start << c.command << c.position << c.shown << c.emptyNotice;
}
void ContactCardTest::navigation() {
    QFETCH(bool, supplier);
    QFETCH(int, records);
    QFETCH(QString, start);
    QFETCH(QString, command);
    QFETCH(QString, position);
    QFETCH(QString, shown);
    QFETCH(bool, emptyNotice);

    Card card(supplier);
    if (records >= 0)
        card.appendNames(records);
    // "prima" marks the card as it was, so a command that loads nothing leaves this name.
    card.name()->setText(QStringLiteral("prima"));
    // Setting the label directly stands for having shown card number start.
    card.window->lblPosizione->setText(start);

    click(card.get(command));
    QCOMPARE(card.messages(), emptyNotice ? notice(kEmpty) : Messages{});
    QCOMPARE(card.window->lblPosizione->text(), position);
    QCOMPARE(card.name()->text(), shown);
    // A missing archive is created empty by the first action.
    QVERIFY(QFileInfo::exists(card.file));
    // Three records give three layout sizes in bytes; -1 and 0 both expect an existing empty file.
    QCOMPARE(QFileInfo(card.file).size(), qint64(records > 0 ? records : 0) * card.layout().size());
}
void ContactCardTest::showAndFillAreOneMapping() {
    QFETCH(bool, supplier);
    Card card(supplier);
    // Every field at full capacity with a text of its own.
    Record full(card.layout());
    // Each field gets its name, " è " and 250 x's cut to its capacity, so all are full and
    // distinct; Ricontatta gets kYes for the check box.
    for (int i = 0; i < card.layout().fieldCount(); ++i) {
        const QString name = card.layout().fieldName(i);
        full.setText(
            i, name == QLatin1String("Ricontatta")
                   ? kYes
                   : (name + QStringLiteral(" è ") + QString(250, QLatin1Char('x'))).left(card.layout().capacity(i)));
    }
    card.window->showRecord(full, 5);
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("5"));
    QVERIFY(card.window->chkRicontatta->isChecked());
    QCOMPARE(card.window->lblDesc03->text(), full.text(QStringLiteral("Desc03")));
    // The filler text is not a list code, so no list item is selected.
    QCOMPARE(card.window->txtProvRes->currentIndex(), -1);
    // A byte-for-byte round trip shows that showing and filling use the same bindings.
    QCOMPARE(card.window->fillRecord().bytes(), full.bytes());
    // Texts wider than their fields show from their beginning.
    for (const FieldBinding& b : card.window->profile().bindings)
        if (auto* edit = card.window->edit(b.control))
            QVERIFY2(edit->cursorPosition() == 0, qPrintable(b.control));
    // The province combo's line edit is checked separately since edit() covers only plain edits.
    QCOMPARE(card.window->txtProvRes->lineEdit()->cursorPosition(), 0);
}
void ContactCardTest::profileNamesRealControls() {
    QFETCH(bool, supplier);
    Card card(supplier);
    QCOMPARE(card.window->missingControls(), QStringList());
    // A typo in a binding or a hint is caught, not silently dropped on save.
    ContactProfile typo = card.window->profile();
    // Renames the third binding and adds a hint for a missing button; missingControls lists
    // bindings first, then hints.
    typo.bindings[2].control = QStringLiteral("txtCmuneNasc");
    typo.hints.push_back({QStringLiteral("cmdSalv"), QStringLiteral("Salva.")});
    QCOMPARE(card.window->missingControls(typo), (QStringList{"txtCmuneNasc", "cmdSalv"}));
}
void ContactCardTest::blankCard() {
    QFETCH(bool, supplier);
    Card card(supplier);
    // Both routes, prepare() as on opening and the cmdNuovo button, must leave the same blank
    // card.
    for (bool byCommand : {false, true}) {
        Record r = card.record(QStringLiteral("Rossi"));
        r.setText(QStringLiteral("Ricontatta"), kYes);
        r.setText(QStringLiteral("ProvRes"), QStringLiteral("MI"));
        r.setText(QStringLiteral("File02"), QStringLiteral("contratto.pdf"));
        card.window->showRecord(r, 4);
        card.window->txtProvRes->setCurrentIndex(3);
        card.window->txtNote->setFocus();
        if (byCommand)
            card.press("cmdNuovo");
        else
            card.window->prepare();
        // A fresh record with only the flag set to kNo is what a blank card must fill.
        Record blank(card.layout());
        blank.setText(QStringLiteral("Ricontatta"), kNo);
        QCOMPARE(card.window->fillRecord().bytes(), blank.bytes());
        QCOMPARE(card.window->lblPosizione->text(), QString());
        QCOMPARE(card.window->txtProvRes->currentIndex(), -1);
        QVERIFY(card.name()->hasFocus());
    }
    QCOMPARE(card.messages(), Messages{});
    // Clearing the card never creates the archive file.
    QVERIFY(!QFileInfo::exists(card.file));
}
void ContactCardTest::saveNew_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<int>("records");
    for (bool supplier : {false, true})
        for (int records : {0, 7})
            QTest::addRow("%s into %d", supplier ? "fornitori" : "clienti", records) << supplier << records;
}
void ContactCardTest::saveNew() {
    QFETCH(bool, supplier);
    QFETCH(int, records);
    Card card(supplier);
    if (records)
        card.appendNames(records);
    // The spaces around the name are dropped on save: "  Bianchi Srl  " is stored as "Bianchi
    // Srl".
    type(card.name(), QStringLiteral("  Bianchi Srl  "));
    type(card.window->txtNote, QStringLiteral("chiamare lunedì"));
    card.window->chkRicontatta->setChecked(true);
    card.window->lblFile01->setText(QStringLiteral("offerta.pdf"));

    card.press("cmdSalva");
    QCOMPARE(card.messages(), notice(kInserted));
    // The new card goes at the end: with 7 records stored it becomes number 8.
    QCOMPARE(card.window->lblPosizione->text(), QString::number(records + 1));
    const auto all = card.stored();
    QCOMPARE(int(all.size()), records + 1);
    const Record& saved = all.back();
    QCOMPARE(saved.text(card.nameField()), QStringLiteral("Bianchi Srl"));
    QCOMPARE(saved.text(QStringLiteral("Note")), QStringLiteral("chiamare lunedì"));
    QCOMPARE(saved.text(QStringLiteral("Ricontatta")), kYes);
    QCOMPARE(saved.text(QStringLiteral("File01")), QStringLiteral("offerta.pdf"));

    // Saved once, the card is stored: a second save overwrites it.
    card.press("cmdSalva");
    QCOMPARE(card.messages(), notice(kSaved));
    // The second save rewrites the same record, so the count stays records + 1.
    QCOMPARE(int(card.stored().size()), records + 1);
}
void ContactCardTest::saveOverStoredCard() {
    QFETCH(bool, supplier);
    Card card(supplier);
    card.appendNames(5);
    const auto before = card.stored();
    const qint64 length = QFileInfo(card.file).size();
    // First, then next twice, reaches card 3.
    card.press("cmdPrimo");
    card.press("cmdAvanti");
    card.press("cmdAvanti");
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("3"));
    card.name()->setText(QStringLiteral("Scheda tre rinominata"));

    card.press("cmdSalva");
    QCOMPARE(card.messages(), notice(kSaved));
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("3"));
    // Overwriting in place keeps the file length.
    QCOMPARE(QFileInfo(card.file).size(), length);
    const auto after = card.stored();
    for (int i : {0, 1, 3, 4})
        QCOMPARE(after[i].bytes(), before[i].bytes());
    QCOMPARE(after[2].text(card.nameField()), QStringLiteral("Scheda tre rinominata"));
    // Only the name was edited, so the e-mail from record() survives.
    QCOMPARE(after[2].text(QStringLiteral("Email")), QStringLiteral("scheda 3@esempio.it"));
}
void ContactCardTest::saveOverShortenedArchive() {
    // An older copy of the archive put back while card 3 is shown: saving must not write past the
    // end, which would leave a record without a name in between.
    QFETCH(bool, supplier);
    Card card(supplier);
    card.appendNames(3);
    card.press("cmdUltimo");
    // Cuts the file to one record while card 3 is shown.
    QFile::resize(card.file, card.layout().size());
    // Discards the messages of the navigation before the save.
    card.messages();
    card.press("cmdSalva");
    QCOMPARE(card.messages(), (Messages{{MessageKind::Error, kArchiveErrorText}}));
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("3"));
    // The save leaves the file at one record.
    QCOMPARE(QFileInfo(card.file).size(), card.layout().size());
}

void ContactCardTest::saveWithoutName() {
    QFETCH(bool, supplier);
    Card card(supplier);
    // A name of spaces only counts as missing, even with another field filled.
    type(card.name(), QStringLiteral("   "));
    type(card.window->txtTelCasa, QStringLiteral("02 1234567"));
    card.press("cmdSalva");
    // The warning comes from the required-field rule; the focus goes back to the name and no file
    // is created.
    QCOMPARE(card.messages(), (Messages{{MessageKind::Warning, cardRules(card.kind).required.front().warning}}));
    QVERIFY(card.name()->hasFocus());
    QCOMPARE(card.window->lblPosizione->text(), QString());
    QVERIFY(!QFileInfo::exists(card.file));
}
void ContactCardTest::duplicate() {
    QFETCH(bool, supplier);
    Card card(supplier);
    // Not yet stored: nothing to duplicate.
    type(card.name(), QStringLiteral("Nuovo"));
    card.press("cmdDuplica");
    QCOMPARE(card.messages(), (Messages{{MessageKind::Warning,
                                         QStringLiteral("Attenzione: la duplicazione di una scheda può avvenire "
                                                        "soltanto dopo che questa è stata inserita in archivio.")}}));
    QCOMPARE(card.name()->text(), QStringLiteral("Nuovo"));

    Record second = card.record(QStringLiteral("Scheda 2"));
    second.setText(QStringLiteral("File01"), QStringLiteral("preventivo.pdf"));
    second.setText(QStringLiteral("Desc01"), QStringLiteral("Preventivo"));
    second.setText(QStringLiteral("Ricontatta"), kYes);
    // The second card carries an attachment, its description and the flag set to kYes.
    card.append({card.record(QStringLiteral("Scheda 1")), second, card.record(QStringLiteral("Scheda 3"))});
    card.press("cmdPrimo");
    card.press("cmdAvanti");
    card.window->txtNote->setFocus();

    card.press("cmdDuplica");
    QCOMPARE(card.messages(), notice(kDuplicated));
    // The duplicate clears the position and the attachment labels and puts the focus on the name.
    QCOMPARE(card.window->lblPosizione->text(), QString());
    QCOMPARE(card.window->lblFile01->text(), QString());
    QCOMPARE(card.window->lblDesc01->text(), QString());
    QVERIFY(card.name()->hasFocus());

    card.name()->setText(QStringLiteral("Scheda 2 bis"));
    card.press("cmdSalva");
    QCOMPARE(card.messages(), notice(kInserted));
    // Saved as a new card at the end: position 4.
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("4"));
    const auto all = card.stored();
    QCOMPARE(int(all.size()), 4);
    // The original second card is left byte for byte as appended.
    QCOMPARE(all[1].bytes(), second.bytes());
    Record expected = second;
    expected.setText(card.nameField(), QStringLiteral("Scheda 2 bis"));
    expected.setText(QStringLiteral("File01"), QString());
    expected.setText(QStringLiteral("Desc01"), QString());
    // The copy keeps every field of the original except the new name and the cleared attachment
    // fields.
    QCOMPARE(all[3].bytes(), expected.bytes());
}
void ContactCardTest::unknownFlagLeavesCheckBox() {
    QFETCH(bool, supplier);
    Card card(supplier);
    Record yes = card.record(QStringLiteral("Uno"));
    yes.setText(QStringLiteral("Ricontatta"), kYes);
    // An empty flag and a lower-case "no" follow on a card with kYes.
    Record foreign = card.record(QStringLiteral("Due"));
    foreign.setText(QStringLiteral("Ricontatta"), QString());
    Record lower = card.record(QStringLiteral("Tre"));
    lower.setText(QStringLiteral("Ricontatta"), QStringLiteral("no"));
    card.append({yes, foreign, lower, card.record(QStringLiteral("Quattro"))});

    // Trace: Uno checks the box, Due and Tre leave it checked as Uno set it, and only Quattro,
    // built with kNo, clears it.
    card.press("cmdPrimo");
    QVERIFY(card.window->chkRicontatta->isChecked());
    card.press("cmdAvanti");
    QCOMPARE(card.name()->text(), QStringLiteral("Due"));
    QVERIFY(card.window->chkRicontatta->isChecked());
    card.press("cmdAvanti");
    QVERIFY(card.window->chkRicontatta->isChecked());
    card.press("cmdAvanti");
    QVERIFY(!card.window->chkRicontatta->isChecked());
}
void ContactCardTest::archiveFailure_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("busy");
    for (bool supplier : {false, true}) {
        const char* p = supplier ? "fornitori" : "clienti";
        // Each command meets both faults: the archive held by another writer, and a folder where
        // the file should be.
        for (bool busy : {true, false}) {
            const char* fault = busy ? "in use" : "folder in its place";
            for (const char* command : {"cmdPrimo", "cmdUltimo", "cmdAvanti", "cmdIndietro", "cmdSalva"})
                QTest::addRow("%s, %s: %s", p, fault, command) << supplier << command << "2" << busy;
            // Duplicating empties the number before it opens the archive.
            QTest::addRow("%s, %s: cmdDuplica", p, fault) << supplier << "cmdDuplica"
                                                          << "" << busy;
        }
    }
}
void ContactCardTest::archiveFailure() {
    QFETCH(bool, supplier);
    QFETCH(QString, command);
    QFETCH(QString, position);
    QFETCH(bool, busy);
    // A 20 ms wait makes a held archive fail at once.
    Card card(supplier, std::chrono::milliseconds(20));
    card.appendNames(3);
    // Last, then previous, leaves card 2 shown, the position every command but cmdDuplica must
    // keep.
    card.press("cmdUltimo");
    card.press("cmdIndietro");
    card.name()->setText(QStringLiteral("Scheda 2 modificata"));
    const QString file = archiveInfo(card.kind).fileName;
    const QByteArray before = card.app.tmp.read(file);

    if (busy) {
        // Another program holds the archive for writing longer than the card waits for it: the file is
        // busy, which is not a matter of rights.
        withArchive(card.app.tmp.folder(), card.kind, Access::Write, [&](RecordFile&) { click(card.get(command)); });
        QCOMPARE(card.messages(), (Messages{{MessageKind::Error, kArchiveBusyText}}));
        QCOMPARE(card.app.tmp.read(file), before);
    } else {
        // Replaces the archive file with a folder of the same name.
        QVERIFY(QFile::remove(card.app.path(file)));
        QVERIFY(QDir().mkdir(card.app.path(file)));
        click(card.get(command));
        QCOMPARE(card.messages(), (Messages{{MessageKind::Error, notRegularText(file)}}));
        QVERIFY(QFileInfo(card.app.path(file)).isDir());
    }
    // A failed command keeps both the position and the edited name.
    QCOMPARE(card.window->lblPosizione->text(), position);
    QCOMPARE(card.name()->text(), QStringLiteral("Scheda 2 modificata"));
}
void ContactCardTest::openedAndClosedThroughRegistry() {
    QFETCH(bool, supplier);
    TestApp app;
    // Builds every window, so the card is reached through the registry like the menu does.
    app.createAll();
    auto* card = dynamic_cast<ContactCard*>(app.windows.byName(supplier ? "TfrmFornitori" : "TfrmClienti"));
    QVERIFY(card);
    for (bool byExit : {true, false}) {
        // What the last use left is gone when the card opens again.
        card->txtNote->setText(QStringLiteral("rimasto"));
        card->lblPosizione->setText(QStringLiteral("3"));
        card->chkRicontatta->setChecked(true);
        // Opening clears the notes, position and flag left from the last use.
        app.windows.open(card, app.windows.menu());
        QVERIFY(card->isVisible());
        QCOMPARE(card->txtNote->text(), QString());
        QCOMPARE(card->lblPosizione->text(), QString());
        QVERIFY(!card->chkRicontatta->isChecked());
        // Both the exit button and closing the window hide the card and show the menu again.
        if (byExit)
            click(card->cmdEsci);
        else
            card->close();
        QVERIFY(!card->isVisible());
        QVERIFY(app.windows.menu()->isVisible());
    }
}
// The day comes from the platform's clock; a backup that cannot be made is a warning, once, and the saves go on.
void ContactCardTest::dailyBackupBeforeTheFirstSave() {
    // A client card, the kind appended with layouts::client().
    Card card(false);
    installDailyBackup(card.app.ctx);
    // One stored record, so the day's first save has an archive to back up.
    card.append({Record(layouts::client())});
    type(card.name(), QStringLiteral("Rossi Mario"));
    card.press("cmdSalva");
    // The backup copy made before the first save sits under the day's folder.
    QCOMPARE(card.app.tmp.size(QStringLiteral("Backup/2026-03-14/Contatti.pro")), 3482);
    card.messages();

    // The next day calls for a new backup.
    card.app.platform.clock = card.app.platform.clock.addDays(1);
    QVERIFY(QDir(card.app.path(QStringLiteral("Backup"))).removeRecursively());
    // A file named Backup takes the folder's place, so that day's backup cannot be made.
    card.app.tmp.write(QStringLiteral("Backup"), "un file al posto della cartella");
    card.press("cmdNuovo");
    type(card.name(), QStringLiteral("Bianchi Anna"));
    card.press("cmdSalva");
    card.press("cmdNuovo");
    type(card.name(), QStringLiteral("Verdi Luca"));
    card.press("cmdSalva");
    // Two saves on the failing day give one warning between them.
    const Messages messages = card.messages();
    QCOMPARE(std::count_if(messages.begin(), messages.end(),
                           [](const Message& m) { return m.kind == MessageKind::Warning; }),
             1);
    QVERIFY(messages.front().text.contains(QStringLiteral("salvataggio di sicurezza")));
    // All saves still reached the archive: one appended plus three saved gives four records.
    QCOMPARE(card.app.tmp.size(QStringLiteral("Contatti.pro")), 4 * 3482);
}

// The day's backup, held up here by another copy of the program holding the archive, shows its bar with the share
// of the bytes copied and what the card waits for; neither Esc nor closing hides it while the copy runs, and the save
// goes on once the copy is whole.
void ContactCardTest::dailyBackupBarCountsAndStays() {
    // A 10 s wait lets the save wait out the held lock.
    Card card(false, std::chrono::milliseconds(10000));
    card.appendNames(3);
    installDailyBackup(card.app.ctx);
    // Opens the archive and takes an open-file-description write lock over the whole file, since a
    // zeroed flock means offset 0 to the end.
    const int held = ::open(QFile::encodeName(card.file).constData(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    QVERIFY(held >= 0 && ::fcntl(held, F_OFD_SETLK, &lock) == 0);
    // Watches the first Show of the progress dialog named dlgAvanzamento; the queued call runs
    // once it is on screen, reads its state, tries Esc and close, records whether it stayed, then
    // closes the descriptor to release the lock so the copy can finish.
    struct BarWatch : QObject {
        int held;
        bool seen = false, stayed = false;
        int maximum = -1, value = -1;
        QString label;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* bar = qobject_cast<QProgressDialog*>(watched);
            if (event->type() != QEvent::Show || !bar || bar->objectName() != QLatin1String("dlgAvanzamento") || seen)
                return false;
            seen = true;
            QMetaObject::invokeMethod(
                bar,
                [this, bar] {
                    maximum = bar->maximum();
                    value = bar->value();
                    label = bar->labelText();
                    QTest::keyClick(bar, Qt::Key_Escape);
                    bar->close();
                    stayed = bar->isVisible();
                    ::close(held);
                },
                Qt::QueuedConnection);
            // Returning false lets the Show reach the dialog.
            return false;
        }
    } watch;
    watch.held = held;
    // Installed on the application so it sees the dialog however it is created, and removed once
    // the save returns.
    qApp->installEventFilter(&watch);
    type(card.name(), QStringLiteral("Rossi Mario"));
    card.press("cmdSalva");
    qApp->removeEventFilter(&watch);
    QVERIFY(watch.seen);
    QVERIFY(watch.stayed);
    QCOMPARE(watch.maximum, 1000);
    QCOMPARE(watch.value, 0);
    QVERIFY(watch.label.contains(QStringLiteral("I dati verranno salvati appena la copia sarà completa")));
    // The backup holds the three records as they were before the save.
    QCOMPARE(card.app.tmp.size(QStringLiteral("Backup/2026-03-14/Contatti.pro")), 3 * 3482);
    QCOMPARE(card.messages(), notice(kInserted));
    QCOMPARE(card.app.tmp.size(QStringLiteral("Contatti.pro")), 4 * 3482);
}

// A save that the disk refuses (a file-size limit): the message of that cause, the archive as it was,
// the card as the user left it.
void ContactCardTest::fullDiskDuringSave() {
    Card card(false);
    card.appendNames(2);
    const QByteArray before = card.app.tmp.read(archiveInfo(card.kind).fileName);
    type(card.name(), QStringLiteral("Nuovo cliente"));
    {
        // The limit is scoped to the press and lifted at the end of the block.
        const test::FileSizeLimit limit(before.size() + 100);
        card.press("cmdSalva");
    }
    QCOMPARE(card.messages(), (Messages{{MessageKind::Error, ArchiveError::textFor(ArchiveError::Cause::TooLarge)}}));
    QCOMPARE(card.app.tmp.read(archiveInfo(card.kind).fileName), before);
    // A failed save keeps both the empty position and the typed name.
    QCOMPARE(card.window->lblPosizione->text(), QString());
    QCOMPARE(card.name()->text(), QStringLiteral("Nuovo cliente"));
}

// Root ignores permissions, so the window works as an unprivileged user; the archive turns read-only
// after a first save has gone through.
void ContactCardTest::archiveMadeReadOnlyBetweenTwoSaves() {
    // Changing the effective user and back needs root.
    if (::geteuid() != 0)
        TALLIVO_SKIP("needs root to change to an unprivileged user and back");
    Card card(false);
    card.appendNames(1);
    // Lets the unprivileged user reach the temporary folder.
    test::openToEveryone(card.app.tmp.dir());
    // The group is dropped first, while root may still change it; after seteuid a setegid would
    // fail.
    QVERIFY(::setegid(65534) == 0 && ::seteuid(65534) == 0);
    // Restores the user first, since setegid(0) needs root back.
    const auto asRoot = qScopeGuard([] { (void)::seteuid(0), (void)::setegid(0); });
    type(card.name(), QStringLiteral("Primo"));
    card.press("cmdSalva");
    QCOMPARE(card.messages(), notice(kInserted));
    QCOMPARE(card.stored().size(), size_t(2));

    // Back to root only to make the file read-only, then down again.
    QVERIFY(::seteuid(0) == 0);
    QFile::setPermissions(card.file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(::seteuid(65534) == 0);
    const QByteArray before = card.app.tmp.read(archiveInfo(card.kind).fileName);
    card.press("cmdNuovo");
    type(card.name(), QStringLiteral("Secondo"));
    card.press("cmdSalva");
    // The refused save reports the archive error, leaves the file as it was and keeps the typed
    // name.
    QCOMPARE(card.messages(), (Messages{{MessageKind::Error, kArchiveErrorText}}));
    QCOMPARE(card.app.tmp.read(archiveInfo(card.kind).fileName), before);
    QCOMPARE(card.name()->text(), QStringLiteral("Secondo"));
}

TALLIVO_TEST_MAIN(ContactCardTest)
#include "ContactCardTest.moc"
