#include "archive/ArchiveError.h"
#include "archive/CardRules.h"
#include "contacts/Clienti.h"
#include "contacts/Fornitori.h"
#include "shell/PictureButton.h"
#include "support/ui/TestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <memory>

using namespace tallivo;
using namespace tallivo::test;

namespace {

const QString kEmpty = QStringLiteral("L'archivio non contiene nessuna scheda.");
const QString kInserted = QStringLiteral("La scheda corrente è stata inserita in archivio.");
const QString kSaved = QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
const QString kDuplicated = QStringLiteral("E' ora possibile apportare le proprie modifiche alla scheda corrente."
                                           "\n\r\n\rAl termine premere Salva per inserire la scheda in archivio.");

// One card on a temporary program folder, shown and active as after opening it from the menu.
struct Card {
    TestApp app;
    std::unique_ptr<ContactCard> window;
    ArchiveKind kind;
    QString file;

    explicit Card(bool supplier) {
        if (supplier)
            window = std::make_unique<TfrmFornitori>(app.ctx);
        else
            window = std::make_unique<TfrmClienti>(app.ctx);
        kind = window->profile().archive;
        file = app.path(archiveInfo(kind).fileName);
        window->prepare();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    const RecordLayout& layout() const { return archiveInfo(kind).layout; }
    QString nameField() const { return cardRules(kind).required.front().field; }
    QLineEdit* name() const { return window->nameEdit(); }
    QWidget* get(const char* control) const { return window->control(QLatin1String(control)); }
    void press(const char* control) { click(get(control)); }

    Record record(const QString& name) const {
        Record r(layout());
        r.setText(nameField(), name);
        r.setText(QStringLiteral("Email"), name.toLower() + QStringLiteral("@esempio.it"));
        r.setText(QStringLiteral("Ricontatta"), kNo);
        return r;
    }
    void append(const std::vector<Record>& records) const {
        withArchive(app.tmp.folder(), kind, Access::Write, [&](RecordFile& f) {
            f.seek(f.count());
            for (const Record& r : records)
                f.write(r);
        });
    }
    void appendNames(int n) const {
        std::vector<Record> records;
        for (int i = 1; i <= n; ++i)
            records.push_back(record(QStringLiteral("Scheda %1").arg(i)));
        append(records);
    }
    std::vector<Record> stored() const {
        return withArchive(app.tmp.folder(), kind, Access::Read, [&](RecordFile& f) {
            std::vector<Record> all;
            while (!f.atEnd()) {
                Record r(layout());
                f.read(r);
                all.push_back(r);
            }
            return all;
        });
    }
    Messages messages() { return app.platform.takeMessages(); }
};

void addProfiles() {
    QTest::addColumn<bool>("supplier");
    QTest::newRow("clienti") << false;
    QTest::newRow("fornitori") << true;
}

Messages notice(const QString& text) { return {{MessageKind::Notice, text}}; }

} // namespace

class ContactCardTest : public QObject {
    Q_OBJECT
private slots:
    void navigation_data();
    void navigation();
    void showAndFillAreOneMapping_data() { addProfiles(); }
    void showAndFillAreOneMapping();
    void blankCard_data() { addProfiles(); }
    void blankCard();
    void saveNew_data();
    void saveNew();
    void saveOverStoredCard_data() { addProfiles(); }
    void saveOverStoredCard();
    void saveWithoutName_data() { addProfiles(); }
    void saveWithoutName();
    void duplicate_data() { addProfiles(); }
    void duplicate();
    void unknownFlagLeavesCheckBox_data() { addProfiles(); }
    void unknownFlagLeavesCheckBox();
    void typingRules_data();
    void typingRules();
    void digitsOnlyKeepsEditingKeys_data() { addProfiles(); }
    void digitsOnlyKeepsEditingKeys();
    void provinceLeftAndEntered_data() { addProfiles(); }
    void provinceLeftAndEntered();
    void archiveFailure_data();
    void archiveFailure();
    void statusLine_data() { addProfiles(); }
    void statusLine();
    void enterRingAndTabOrder_data() { addProfiles(); }
    void enterRingAndTabOrder();
    void emailAndHelp_data() { addProfiles(); }
    void emailAndHelp();
    void checkButtons_data();
    void checkButtons();
    void openedAndClosedThroughRegistry_data() { addProfiles(); }
    void openedAndClosedThroughRegistry();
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
    card.name()->setText(QStringLiteral("prima"));
    card.window->lblPosizione->setText(start);

    click(card.window->control(command));
    QCOMPARE(card.messages(), emptyNotice ? notice(kEmpty) : Messages{});
    QCOMPARE(card.window->lblPosizione->text(), position);
    QCOMPARE(card.name()->text(), shown);
    // A missing archive is created empty by the first action.
    QVERIFY(QFileInfo::exists(card.file));
    QCOMPARE(QFileInfo(card.file).size(), qint64(records > 0 ? records : 0) * card.layout().size());
}

void ContactCardTest::showAndFillAreOneMapping() {
    QFETCH(bool, supplier);
    Card card(supplier);
    // Every field at full capacity with a text of its own.
    Record full(card.layout());
    for (int i = 0; i < card.layout().fieldCount(); ++i) {
        const QString name = card.layout().fieldName(i);
        full.setText(i, name == QLatin1String("Ricontatta")
                            ? kYes
                            : (name + QStringLiteral(" è ") + QString(250, QLatin1Char('x'))).left(card.layout().capacity(i)));
    }
    card.window->showRecord(full, 5);
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("5"));
    QVERIFY(card.window->chkRicontatta->isChecked());
    QCOMPARE(card.window->lblDesc03->text(), full.text(QStringLiteral("Desc03")));
    QCOMPARE(card.window->txtProvRes->currentIndex(), -1);
    QCOMPARE(card.window->fillRecord().bytes(), full.bytes());
}

void ContactCardTest::blankCard() {
    QFETCH(bool, supplier);
    Card card(supplier);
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
        Record blank(card.layout());
        blank.setText(QStringLiteral("Ricontatta"), kNo);
        QCOMPARE(card.window->fillRecord().bytes(), blank.bytes());
        QCOMPARE(card.window->lblPosizione->text(), QString());
        QCOMPARE(card.window->txtProvRes->currentIndex(), -1);
        QVERIFY(card.name()->hasFocus());
    }
    QCOMPARE(card.messages(), Messages{});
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
    type(card.name(), QStringLiteral("  Bianchi Srl  "));
    type(card.window->txtNote, QStringLiteral("chiamare lunedì"));
    card.window->chkRicontatta->setChecked(true);
    card.window->lblFile01->setText(QStringLiteral("offerta.pdf"));

    card.press("cmdSalva");
    QCOMPARE(card.messages(), notice(kInserted));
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
    QCOMPARE(int(card.stored().size()), records + 1);
}

void ContactCardTest::saveOverStoredCard() {
    QFETCH(bool, supplier);
    Card card(supplier);
    card.appendNames(5);
    const auto before = card.stored();
    const qint64 length = QFileInfo(card.file).size();
    card.press("cmdPrimo");
    card.press("cmdAvanti");
    card.press("cmdAvanti");
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("3"));
    card.name()->setText(QStringLiteral("Scheda tre rinominata"));

    card.press("cmdSalva");
    QCOMPARE(card.messages(), notice(kSaved));
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("3"));
    QCOMPARE(QFileInfo(card.file).size(), length);
    const auto after = card.stored();
    for (int i : {0, 1, 3, 4})
        QCOMPARE(after[i].bytes(), before[i].bytes());
    QCOMPARE(after[2].text(card.nameField()), QStringLiteral("Scheda tre rinominata"));
    QCOMPARE(after[2].text(QStringLiteral("Email")), QStringLiteral("scheda 3@esempio.it"));
}

void ContactCardTest::saveWithoutName() {
    QFETCH(bool, supplier);
    Card card(supplier);
    type(card.name(), QStringLiteral("   "));
    type(card.window->txtTelCasa, QStringLiteral("02 1234567"));
    card.press("cmdSalva");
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
    QCOMPARE(card.messages(),
             (Messages{{MessageKind::Warning, QStringLiteral("Attenzione: la duplicazione di una scheda può avvenire "
                                                             "soltanto dopo che questa è stata inserita in archivio.")}}));
    QCOMPARE(card.name()->text(), QStringLiteral("Nuovo"));

    Record second = card.record(QStringLiteral("Scheda 2"));
    second.setText(QStringLiteral("File01"), QStringLiteral("preventivo.pdf"));
    second.setText(QStringLiteral("Desc01"), QStringLiteral("Preventivo"));
    second.setText(QStringLiteral("Ricontatta"), kYes);
    card.append({card.record(QStringLiteral("Scheda 1")), second, card.record(QStringLiteral("Scheda 3"))});
    card.press("cmdPrimo");
    card.press("cmdAvanti");
    card.window->txtNote->setFocus();

    card.press("cmdDuplica");
    QCOMPARE(card.messages(), notice(kDuplicated));
    QCOMPARE(card.window->lblPosizione->text(), QString());
    QCOMPARE(card.window->lblFile01->text(), QString());
    QCOMPARE(card.window->lblDesc01->text(), QString());
    QVERIFY(card.name()->hasFocus());

    card.name()->setText(QStringLiteral("Scheda 2 bis"));
    card.press("cmdSalva");
    QCOMPARE(card.messages(), notice(kInserted));
    QCOMPARE(card.window->lblPosizione->text(), QStringLiteral("4"));
    const auto all = card.stored();
    QCOMPARE(int(all.size()), 4);
    QCOMPARE(all[1].bytes(), second.bytes());
    Record expected = second;
    expected.setText(card.nameField(), QStringLiteral("Scheda 2 bis"));
    expected.setText(QStringLiteral("File01"), QString());
    expected.setText(QStringLiteral("Desc01"), QString());
    QCOMPARE(all[3].bytes(), expected.bytes());
}

void ContactCardTest::unknownFlagLeavesCheckBox() {
    QFETCH(bool, supplier);
    Card card(supplier);
    Record yes = card.record(QStringLiteral("Uno"));
    yes.setText(QStringLiteral("Ricontatta"), kYes);
    Record foreign = card.record(QStringLiteral("Due"));
    foreign.setText(QStringLiteral("Ricontatta"), QString());
    Record lower = card.record(QStringLiteral("Tre"));
    lower.setText(QStringLiteral("Ricontatta"), QStringLiteral("no"));
    card.append({yes, foreign, lower, card.record(QStringLiteral("Quattro"))});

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

void ContactCardTest::typingRules_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    struct Case {
        const char* tag;
        int cards; // 1 client, 2 supplier, 3 both
        const char* control;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"sex upper-cased, one letter", 1, "txtSesso", "mf", "M"},
        {"postal code upper-cased", 1, "txtCapRes", "ab12cd", "AB12C"},
        {"postal code as typed", 2, "txtCapRes", "ab12c", "ab12c"},
        {"codice fiscale trimmed, upper, 16", 3, "txtCodFisc", " rss mra 80a01 h501u xyz", "RSSMRA80A01H501U"},
        {"iban trimmed, upper, 27", 3, "txtIban", "it60 x0542811101000000123456789", "IT60X0542811101000000123456"},
        {"e-mail trimmed only", 3, "txtEmail", " Mario Rossi@Esempio.it ", "MarioRossi@Esempio.it"},
        {"card digits only", 3, "txtCarta", "4111-1111 abc 1111.1111", "4111111111111111"},
        {"partita iva digits, 11", 3, "txtPartitaIva", "IT 0123456789012", "01234567890"},
        {"province of birth", 1, "txtProvNasc", " mix ", "MI"},
        {"province of residence, two", 1, "txtProvRes", "rm x", "RM"},
        {"province of residence, no maximum", 2, "txtProvRes", " rmx", "RMX"},
        {"notes as typed", 3, "txtNote", "Più però ", "Più però "},
        {"accented letters stay", 1, "txtSesso", "é", "é"},
    };
    for (const Case& c : cases)
        for (bool supplier : {false, true})
            if (c.cards & (supplier ? 2 : 1))
                QTest::addRow("%s: %s", supplier ? "fornitori" : "clienti", c.tag)
                    << supplier << c.control << c.typed << c.shown;
}

void ContactCardTest::typingRules() {
    QFETCH(bool, supplier);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Card card(supplier);
    QWidget* w = card.window->control(control);
    QVERIFY(w);
    w->setFocus();
    type(w, typed);
    auto* combo = qobject_cast<QComboBox*>(w);
    QCOMPARE(combo ? combo->currentText() : qobject_cast<QLineEdit*>(w)->text(), shown);
}

void ContactCardTest::digitsOnlyKeepsEditingKeys() {
    QFETCH(bool, supplier);
    Card card(supplier);
    QLineEdit* carta = card.window->txtCarta;
    carta->setFocus();
    type(carta, QStringLiteral("1234"));
    QTest::keyClick(carta, Qt::Key_Left);
    QTest::keyClick(carta, Qt::Key_Left);
    QTest::keyClick(carta, Qt::Key_Backspace);
    QTest::keyClick(carta, Qt::Key_Delete);
    type(carta, QStringLiteral("x"));
    QTest::keyClick(carta, Qt::Key_Right);
    type(carta, QStringLiteral("9"));
    QCOMPARE(carta->text(), QStringLiteral("149"));
    QTest::keyClick(carta, Qt::Key_Return);
    QVERIFY(card.window->txtScadeCarta->hasFocus());
}

void ContactCardTest::provinceLeftAndEntered() {
    QFETCH(bool, supplier);
    Card card(supplier);
    QComboBox* prov = card.window->txtProvRes;
    // Text that arrives other than by typing is trimmed and upper-cased when the field is left.
    prov->setFocus();
    prov->setEditText(supplier ? QStringLiteral(" to ") : QStringLiteral("to"));
    card.window->txtComuneRes->setFocus();
    QCOMPARE(prov->currentText(), QStringLiteral("TO"));

    // The client card forgets the list selection as the combo takes the focus; the text stays.
    prov->setCurrentIndex(provinceCodes().indexOf(QStringLiteral("AO")));
    prov->setFocus();
    QCOMPARE(prov->currentIndex(), supplier ? provinceCodes().indexOf(QStringLiteral("AO")) : -1);
    QCOMPARE(prov->currentText(), QStringLiteral("AO"));
    QCOMPARE(prov->count(), 112);
}

void ContactCardTest::archiveFailure_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("position");
    for (bool supplier : {false, true}) {
        const char* p = supplier ? "fornitori" : "clienti";
        for (const char* command : {"cmdPrimo", "cmdUltimo", "cmdAvanti", "cmdIndietro", "cmdSalva"})
            QTest::addRow("%s: %s", p, command) << supplier << command << "2";
        // Duplicating empties the number before it opens the archive.
        QTest::addRow("%s: cmdDuplica", p) << supplier << "cmdDuplica" << "";
    }
}

void ContactCardTest::archiveFailure() {
    QFETCH(bool, supplier);
    QFETCH(QString, command);
    QFETCH(QString, position);
    Card card(supplier);
    card.appendNames(3);
    card.press("cmdUltimo");
    card.press("cmdIndietro");
    card.name()->setText(QStringLiteral("Scheda 2 modificata"));
    const QByteArray before = card.app.tmp.read(archiveInfo(card.kind).fileName);

    // Another program holds the archive for writing longer than the card waits for it.
    withArchive(card.app.tmp.folder(), card.kind, Access::Write,
                [&](RecordFile&) { click(card.window->control(command)); });
    QCOMPARE(card.messages(), (Messages{{MessageKind::Error, kArchiveErrorText}}));
    QCOMPARE(card.window->lblPosizione->text(), position);
    QCOMPARE(card.name()->text(), QStringLiteral("Scheda 2 modificata"));
    QCOMPARE(card.app.tmp.read(archiveInfo(card.kind).fileName), before);
}

void ContactCardTest::statusLine() {
    QFETCH(bool, supplier);
    Card card(supplier);
    QLabel* info = card.window->panInfo;
    QCOMPARE(info->text(), QStringLiteral("Pronto per archiviare una nuova scheda..."));
    QTest::mouseMove(card.get("cmdSalva"), QPoint(20, 10));
    QCOMPARE(info->text(), supplier ? QStringLiteral("Salva la scheda corrente in archivio.")
                                    : QStringLiteral("Salva la scheda in archivio."));
    QTest::mouseMove(card.window->txtNote, QPoint(5, 5));
    QCOMPARE(info->text(), supplier ? QStringLiteral("Salva la scheda corrente in archivio.")
                                    : QStringLiteral("Salva la scheda in archivio."));
    QTest::mouseMove(card.window->chkRicontatta, QPoint(5, 5));
    QVERIFY(info->text().startsWith(QStringLiteral("Spunta questa casella per")));
    QTest::mouseMove(card.window->findChild<QWidget*>(QStringLiteral("shpSezione2")), QPoint(70, 3));
    QCOMPARE(info->text(), QString());
    QTest::mouseMove(card.get("btnIban"), QPoint(5, 5));
    QCOMPARE(info->text(), supplier ? QStringLiteral("Controlla l'IBAN.") : QStringLiteral("Verifica l'IBAN."));
    QTest::mouseMove(card.window->lblPosizione, QPoint(5, 5));
    QCOMPARE(info->text(), QString());
}

void ContactCardTest::enterRingAndTabOrder() {
    QFETCH(bool, supplier);
    Card card(supplier);
    const QStringList ring =
        supplier ? QStringList{"txtDitta",     "txtTitolare",   "txtRecapito",   "txtIndirizzoRes", "txtProvRes",
                               "txtComuneRes", "txtCapRes",     "txtPagamento",  "txtTelCasa",      "txtTelUff",
                               "txtTelCel",    "txtFax",        "txtEmail",      "txtCodFisc",      "txtCarta",
                               "txtScadeCarta", "txtPartitaIva", "txtIban",      "txtArticoli",     "txtOfferte",
                               "txtOrdine",    "txtQuestioni",  "txtNote"}
                 : QStringList{"txtCliente",   "txtDataNasc",   "txtComuneNasc", "txtProvNasc",     "txtSesso",
                               "txtRecapito",  "txtIndirizzoRes", "txtProvRes",  "txtComuneRes",    "txtCapRes",
                               "txtEstremi",   "txtTelCasa",    "txtTelUff",     "txtTelCel",       "txtFax",
                               "txtEmail",     "txtCodFisc",    "txtCarta",      "txtScadeCarta",   "txtPartitaIva",
                               "txtIban",      "txtDocumento",  "txtEnteRil",    "txtDataRil",      "txtServizi",
                               "txtTariffa",   "txtTessera",    "txtQuestioni",  "txtNote"};
    QStringList entered{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < ring.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        entered.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(entered, ring + QStringList{ring.first()});

    // Tab visits the check box between the questions and the notes.
    QStringList tabbed;
    card.window->txtQuestioni->setFocus();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(tabbed, (QStringList{"chkRicontatta", "txtNote", ring.first()}));
    // Every field shows its yellow frame while it has the focus.
    for (const QString& name : ring) {
        card.window->control(name)->setFocus();
        auto* frame = card.window->findChild<QWidget*>(QStringLiteral("eff") + name.mid(3));
        QVERIFY2(frame && frame->isVisible(), qPrintable(name));
    }
}

void ContactCardTest::emailAndHelp() {
    QFETCH(bool, supplier);
    Card card(supplier);
    card.window->txtEmail->setText(QStringLiteral("info@esempio.it"));
    card.press("btnEmail");
    QCOMPARE(card.app.platform.opened, QStringList{QStringLiteral("\"mailto:info@esempio.it\"")});
    QString title;
    card.app.platform.onModal([&](QDialog& d) {
        title = d.findChild<QLabel*>(QStringLiteral("lblTitolo"))->text();
    });
    card.press("cmdGuida");
    QCOMPARE(card.app.platform.modals, QStringList{QStringLiteral("TfrmGuida")});
    QCOMPARE(title, supplier ? QStringLiteral("Applicazione Anagrafica Fornitori.")
                             : QStringLiteral("Applicazione Anagrafica Clienti."));
}

void ContactCardTest::checkButtons_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("handed");
    struct Case {
        const char* tag;
        const char* field;
        const char* text;
        const char* button;
        const char* window;
        const char* edit;
        const char* handed;
    };
    const Case cases[] = {
        {"company code to partita IVA", "txtCodFisc", " 01234567890 ", "btnCodFisc", "TfrmPartitaIva", "txtPartitaIva",
         "01234567890"},
        {"personal code", "txtCodFisc", "RSSMRA70C12F205X", "btnCodFisc", "TfrmCodFisc", "txtCodFisc",
         "RSSMRA70C12F205X"},
        {"digits with a letter", "txtCodFisc", "0123456789X", "btnCodFisc", "TfrmCodFisc", "txtCodFisc", "0123456789X"},
        {"empty code", "txtCodFisc", "", "btnCodFisc", "TfrmCodFisc", "txtCodFisc", ""},
        {"partita IVA", "txtPartitaIva", "01234567890", "btnPartitaIva", "TfrmPartitaIva", "txtPartitaIva",
         "01234567890"},
        {"card", "txtCarta", "4111111111111111", "btnCarta", "TfrmCarta", "txtNumero", "4111111111111111"},
        {"iban", "txtIban", "IT60X0542811101000000123456", "btnIban", "TfrmIban", "txtIban",
         "IT60X0542811101000000123456"},
    };
    for (bool supplier : {false, true})
        for (const Case& c : cases)
            QTest::addRow("%s: %s", supplier ? "fornitori" : "clienti", c.tag)
                << supplier << c.field << c.text << c.button << c.window << c.edit << c.handed;
}

void ContactCardTest::checkButtons() {
    QFETCH(bool, supplier);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, edit);
    QFETCH(QString, handed);
    Card card(supplier);
    card.window->edit(field)->setText(text);
    QString seen = QStringLiteral("(no field)");
    QWidget* owner = nullptr;
    card.app.platform.onModal([&](QDialog& d) {
        if (auto* e = d.findChild<QLineEdit*>(edit))
            seen = e->text();
        owner = d.parentWidget();
    });
    click(card.window->control(button));
    QCOMPARE(card.app.platform.modals, QStringList{window});
    QCOMPARE(seen, handed);
    QCOMPARE(owner, card.window.get());
    QCOMPARE(card.window->edit(field)->text(), text);
    QCOMPARE(card.messages(), Messages{});
}

void ContactCardTest::openedAndClosedThroughRegistry() {
    QFETCH(bool, supplier);
    TestApp app;
    app.createAll();
    auto* card = dynamic_cast<ContactCard*>(app.windows.byName(supplier ? "TfrmFornitori" : "TfrmClienti"));
    QVERIFY(card);
    for (bool byExit : {true, false}) {
        // What the last use left is gone when the card opens again.
        card->txtNote->setText(QStringLiteral("rimasto"));
        card->lblPosizione->setText(QStringLiteral("3"));
        card->chkRicontatta->setChecked(true);
        app.windows.open(card, app.windows.menu());
        QVERIFY(card->isVisible());
        QCOMPARE(card->txtNote->text(), QString());
        QCOMPARE(card->lblPosizione->text(), QString());
        QVERIFY(!card->chkRicontatta->isChecked());
        if (byExit)
            click(card->cmdEsci);
        else
            card->close();
        QVERIFY(!card->isVisible());
        QVERIFY(app.windows.menu()->isVisible());
    }
}

QTEST_MAIN(ContactCardTest)
#include "ContactCardTest.moc"
