/*
 * Builds a harness around one contact card window, client or supplier, on a temporary program
 * folder made by TestApp. Card builds the app first so the window can be constructed from its
 * context, takes the archive kind from the window's profile, then prepares, shows and activates
 * the window. It then offers helpers to reach controls by name, build sample records, append them
 * straight into the archive file and read back everything stored. Both card test files include it
 * for the expected notice texts and for addProfiles, notice and textOf, and run each profile case
 * from a bool "supplier" column.
 */
#pragma once

#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "core/rules/SaveRules.h"
#include "support/ui/TestApp.h"
#include "ui/contacts/Clienti.h"
#include "ui/contacts/Fornitori.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace tallivo::test {

inline const QString kEmpty = QStringLiteral("L'archivio non contiene nessuna scheda.");
inline const QString kInserted = QStringLiteral("La scheda corrente è stata inserita in archivio.");
inline const QString kSaved =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
inline const QString kDuplicated =
    QStringLiteral("E' ora possibile apportare le proprie modifiche alla scheda corrente."
                   "\n\r\n\rAl termine premere Salva per inserire la scheda in archivio.");

// One card on a temporary program folder, shown and active as after opening it from the menu.
struct Card {
    // Declared before window, so it is built first and destroyed last; the window is constructed
    // from app.ctx.
    TestApp app;
    std::unique_ptr<ContactCard> window;
    ArchiveKind kind;
    QString file;

    // lockWait goes to TestApp: archiveFailure passes 20 ms so a held archive is reported as busy
    // at once, and the backup test passes 10 s so the save outlasts its held lock.
    explicit Card(bool supplier, std::chrono::milliseconds lockWait = TempFolder::kLockWait) : app(lockWait) {
        if (supplier)
            window = std::make_unique<TfrmFornitori>(app.ctx);
        else
            window = std::make_unique<TfrmClienti>(app.ctx);
        // kind and file come from the window's own profile, so the path the tests check is the one
        // that profile uses.
        kind = window->profile().archive;
        file = app.path(archiveInfo(kind).fileName);
        window->prepare();
        window->show();
        // Focus checks in the tests need the window active; a failing QVERIFY returns from the
        // constructor and marks the test failed.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    const RecordLayout& layout() const { return archiveInfo(kind).layout; }
    // The first required field in the rules for this kind is the name field; record() and the
    // tests write and read the name through it.
    QString nameField() const { return cardRules(kind).required.front().field; }
    QLineEdit* name() const { return window->nameEdit(); }
    QWidget* get(const QString& name) const { return control(window.get(), name); }
    void press(const QString& name) { click(get(name)); }

    Record record(const QString& name) const {
        Record r(layout());
        r.setText(nameField(), name);
        r.setText(QStringLiteral("Email"), name.toLower() + QStringLiteral("@esempio.it"));
        r.setText(QStringLiteral("Ricontatta"), kNo);
        return r;
    }
    // Writes straight into the archive in the temporary folder, without going through the window.
    void append(const std::vector<Record>& records) const { appendRecords(app.tmp.folder(), kind, records); }
    // n = 3 appends "Scheda 1", "Scheda 2", "Scheda 3", so position k on the card shows "Scheda
    // k".
    void appendNames(int n) const {
        std::vector<Record> records;
        for (int i = 1; i <= n; ++i)
            records.push_back(record(QStringLiteral("Scheda %1").arg(i)));
        append(records);
    }
    // Opens the archive for reading through withArchive and reads one layout-sized record at a
    // time until atEnd.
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
    // The tests also call it on its own, discarding what earlier steps produced before the step
    // they check.
    Messages messages() { return app.platform.takeMessages(); }
};

// Two rows: "clienti" with supplier false and "fornitori" with supplier true.
inline void addProfiles() {
    QTest::addColumn<bool>("supplier");
    QTest::newRow("clienti") << false;
    QTest::newRow("fornitori") << true;
}

inline Messages notice(const QString& text) {
    return {{MessageKind::Notice, text}};
}

// Province fields are combo boxes; any other control passed here is taken to be a QLineEdit.
inline QString textOf(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    return qobject_cast<QLineEdit*>(w)->text();
}

} // namespace tallivo::test
