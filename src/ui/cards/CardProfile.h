#pragma once

#include "core/archive/Archive.h"
#include "ui/base/InputRules.h"
#include "ui/base/Platform.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tallivo {

// One field of a card section: a plain edit, or a combo edit with the province list for the
// province rule.
struct FieldSpec {
    QString control; // "txtCliente"
    QString label;
    int maxLength; // 0: no maximum
    InputRule rule = InputRule::None;
    int row = 0;   // row inside the section
    int width = 0; // design width; 0 takes what the row leaves
    Qt::Alignment align = Qt::AlignLeft;
    QString button{}; // a small picture button right of the field ("btnCodFisc"), if any
    QString buttonSvg{};
    QString leadingIcon{}; // a picture left of the field ("icoEmail"), if any
    QString leadingSvg{};
};

// A control at the right end of a section band: a check box or a command with its caption.
struct AsideSpec {
    enum class Kind { CheckBox, Command };
    Kind kind;
    QString control;
    QString caption;
    QString svg{}; // commands only
    int row = 0;
};

enum class LabelPlacement {
    Above, // each label above its field
    Left,  // a column of labels left of the fields, one field per row
};

// A pale band of a card with its picture, its fields (in the order of the Tab ring) and its aside.
struct SectionSpec {
    QString icon;
    std::vector<FieldSpec> fields{};
    std::vector<AsideSpec> aside{};
    int asideWidth = 0;
    QColor asideFill{}; // a band of its own behind the aside, when valid
    LabelPlacement labels = LabelPlacement::Above;
    int labelWidth = 0; // the label column, for LabelPlacement::Left
    int rowPitch = 50;
    int iconSize = 36;
};

// A command picture with its caption.
struct CommandSpec {
    QString control;
    QString svg;
    QString caption;
};

// A record field and the control that shows it, the same in both directions (show and fill).
struct FieldBinding {
    QString field;
    int index; // of the field in the record layout
    QString control;
};

// How a field shows that it has the focus: a yellow frame behind it, or its own background.
enum class FocusLook { Frame, Fill };

// What a card of an archive is, apart from the look of its family.
struct CardProfile {
    ArchiveKind archive;
    QString windowName; // "TfrmClienti"
    QString caption;
    QColor gradient;
    std::vector<SectionSpec> sections;
    QString firstFocus;  // the field a blank card focuses
    QString flagControl; // the check box of the record's flag
    FocusLook focusLook = FocusLook::Frame;
    RuleTiming ruleTiming = RuleTiming::EachCharacter;
    bool provinceSelectionReset = false;            // a province combo forgets its list selection when entered
    std::vector<std::pair<QString, QString>> hints; // control -> status-line hint
    QString helpTitle;
    QString helpTopic; // resources/help/<topic>.txt
    // The word the attachment window is told in its lblMemory: "clienti", "fornitori", "registro" or
    // "regpagamenti".
    QString attachmentsTag;
    // Duplicating tells a failure to reach the archive as an error on some cards, a warning on others.
    MessageKind duplicateFailure = MessageKind::Error;
    // Every field of the record and its control.
    std::vector<FieldBinding> bindings;

    const FieldBinding& binding(const QString& field) const;
};

// The province codes offered by the province combos, in their order.
const QStringList& provinceCodes();

// Field F is shown by control "txt" + F, except the flag (check box `flagControl`) and the attachments
// (hidden labels "lbl" + F).
std::vector<FieldBinding> standardBindings(const RecordLayout& layout, const QString& flagField,
                                           const QString& flagControl);

} // namespace tallivo
