#pragma once

#include "core/archive/Archive.h"
#include "ui/widgets/InputRules.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tallivo {

// One field of a card section. A field with the province rule is a combo edit with the province
// list; every other field is a plain edit.
struct FieldSpec {
    QString control; // "txtCliente"
    QString label;   // shown above the field
    int maxLength;   // 0: no maximum
    InputRule rule = InputRule::None;
    int row = 0;   // row inside the section
    int width = 0; // design width; 0 takes what the row leaves
};

// A pale band of the card with its icon; its fields are listed in the order of the Enter ring.
struct SectionSpec {
    QString icon;
    std::vector<FieldSpec> fields;
};

// A record field and the control that shows it, the same in both directions (show and fill).
struct FieldBinding {
    QString field;
    QString control;
};

// What differs between the client and the supplier card, and nothing else.
struct ContactProfile {
    ArchiveKind archive;
    QString windowName; // "TfrmClienti"
    QString caption;
    QColor gradient;
    QString nameControl; // required for saving, focused on a blank card
    std::vector<SectionSpec> sections;
    RuleTiming ruleTiming;
    bool provinceSelectionReset;
    std::vector<std::pair<QString, QString>> hints; // control -> status-line hint
    QString associateWarning;
    QString helpTitle;
    QString helpTopic; // resources/help/<topic>.txt

    // The windows that the search, re-contact, export, folder and attachment commands open, with the
    // word each is told in its lblMemory.
    QString searchWindow;
    QString searchTag;
    QString recontactWindow;
    QString exportWindow;
    QString folderWindow;
    QString attachmentsTag;

    // Every field of the record and its control, derived from the record layout.
    std::vector<FieldBinding> bindings;

    // The fields in the order of the Enter ring.
    QStringList enterRing() const;
    const FieldSpec* field(const QString& control) const;
};

const ContactProfile& clientProfile();
const ContactProfile& supplierProfile();

// The province codes offered by the province combos, in their order.
const QStringList& provinceCodes();

// Field F is shown by control "txt" + F, except the flag (a check box) and the attachments (hidden
// labels).
std::vector<FieldBinding> contactBindings(const RecordLayout& layout);

} // namespace tallivo
