/*
 * Builds and runs a card window for one archive, driven by a CardProfile. The build methods lay
 * out section bands, the command column, the navigation arrows, the status line and the hidden
 * attachment labels on panContainer, registering every control by name. finishBuild must come
 * last: it checks the profile against those names, installs input rules, wires the command
 * buttons, starts the StatusLine on panInfo and blanks the card, which needs lblPosizione. Records
 * pass through the profile's bindings: showRecord writes a record into controls and fillRecord
 * reads it back. lblPosizione holds the shown record's number, empty for an unstored card, and
 * saving, navigating and duplicating all read it.
 */
#include "ui/cards/SectionedCard.h"

#include "core/archive/ArchiveError.h"
#include "core/base/Text.h"
#include "core/rules/SaveRules.h"
#include "ui/attachments/AllegaCartella.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/FocusFrame.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/StatusLine.h"
#include "ui/help/Guida.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tallivo {
namespace {

// Inside a section band.
constexpr int kSquareX = 8;
// Padding around a section's picture inside its white square, so the square is iconSize + 16 wide.
constexpr int kSquarePad = 8;
// Gap between the picture square and the first label or field.
constexpr int kFieldsGap = 16;
constexpr int kFieldsRight = 12;
constexpr int kPadTop = 8;
constexpr int kLabelHeight = 16;
// With labels above, the edit starts 21 below the row top, under the 16-high label.
constexpr int kEditTop = 21;
constexpr int kEditHeight = 24;
constexpr int kGap = 12;
// Picture buttons and leading icons are 24 square and sit 4 from their edit.
constexpr int kSmallButton = 24;
constexpr int kSmallGap = 4;

using namespace palette;

// The notice after saving: this one for a card that had no record number, kSavedText for one
// already stored.
const QString kInsertedText = QStringLiteral("La scheda corrente è stata inserita in archivio.");
const QString kSavedText =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
const QString kDuplicatedText = QStringLiteral("E' ora possibile apportare le proprie modifiche alla scheda corrente."
                                               "\n\r\n\rAl termine premere Salva per inserire la scheda in archivio.");
// Shown when Duplica is pressed on a card with no record number.
const QString kDuplicateBlankText = QStringLiteral("Attenzione: la duplicazione di una scheda può avvenire soltanto "
                                                   "dopo che questa è stata inserita in archivio.");

// Width a field takes on its row; e.g. an edit 100 wide with both a leading icon and a button
// takes 28 + 100 + 28 = 156.
int fieldSpan(const FieldSpec& f, int editWidth) {
    return (f.leadingIcon.isEmpty() ? 0 : kSmallButton + kSmallGap) + editWidth +
           (f.button.isEmpty() ? 0 : kSmallGap + kSmallButton);
}

// The pixmap is a square of the shorter side of geometry, rendered at the parent's device pixel
// ratio, centred in the label.
QLabel* picture(const QString& name, const QString& svg, QRect geometry, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    const int side = std::min(geometry.width(), geometry.height());
    label->setPixmap(svgPixmap(svg, QSize(side, side), parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(geometry);
    return label;
}

// One past the highest row used by any field or aside, 0 for an empty section; e.g. rows 0 and 2
// give 3, leaving row 1 empty.
int rowsOf(const SectionSpec& s) {
    int rows = 0;
    for (const FieldSpec& f : s.fields)
        rows = std::max(rows, f.row + 1);
    for (const AsideSpec& a : s.aside)
        rows = std::max(rows, a.row + 1);
    return rows;
}

// A field's own background shows its focus: white, yellow while it has it, a sky-blue border.
const QString kFillLook = QStringLiteral("QLineEdit { background: white; border: 1px solid #87CEEB; padding: 0 3px; }"
                                         "QLineEdit:focus { background: #FFFF00; }");

} // namespace

// The content panel's font is inherited by every control built on it that does not set its own.
SectionedCard::SectionedCard(AppContext& ctx, const CardProfile& profile)
    : WorkspaceWindow(ctx, profile.windowName, profile.caption, profile.gradient), m_profile(profile) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    panContainer()->setFont(font);
}

// Null when the named control is not a QLineEdit.
QLineEdit* SectionedCard::edit(const QString& name) const {
    return qobject_cast<QLineEdit*>(control(name));
}

QComboBox* SectionedCard::combo(const QString& name) const {
    return qobject_cast<QComboBox*>(control(name));
}

// A style of 0 or more picks that PictureButton style; otherwise no caption gives a plain picture
// and a caption a command. Registering the name lets control() and on() find it.
PictureButton* SectionedCard::button(const QString& name, const QString& svg, const QString& caption, QRect geometry,
                                     QWidget* parent, int style) {
    const auto look = style >= 0          ? PictureButton::Style(style)
                      : caption.isEmpty() ? PictureButton::Style::Picture
                                          : PictureButton::Style::Command;
    auto* b = new PictureButton(name, svg, caption, look, parent);
    b->setGeometry(geometry);
    m_controls.insert(name, b);
    return b;
}

// E.g. two rows at the default pitch 50: 8 + 100 + 4 = 112.
int SectionedCard::sectionHeight(const SectionSpec& section) {
    return kPadTop + rowsOf(section) * section.rowPitch + 4;
}

// Names of the band and its parts carry index + 1, so section 0 builds shpSezione1, shpIcona1 and
// imgSezione1.
Panel* SectionedCard::buildSection(int index, const SectionSpec& section, QRect band) {
    const QString n = QString::number(index + 1);
    auto* shp = new Panel(QStringLiteral("shpSezione") + n, kBand, panContainer(), kBandBorder, 8);
    shp->setGeometry(band);
    QPalette palette = shp->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    shp->setPalette(palette);
    // As a style sheet on the band, the fill look reaches every edit inside it.
    if (m_profile.focusLook == FocusLook::Fill)
        shp->setStyleSheet(kFillLook);
    const int squareSize = section.iconSize + 2 * kSquarePad;
    auto* square = new Panel(QStringLiteral("shpIcona") + n, Qt::white, shp, kBandBorder, 6);
    // The square is centred vertically in the band.
    square->setGeometry(kSquareX, (band.height() - squareSize) / 2, squareSize, squareSize);
    picture(QStringLiteral("imgSezione") + n, section.icon,
            QRect(kSquarePad, kSquarePad, section.iconSize, section.iconSize), square);

    const bool left = section.labels == LabelPlacement::Left;
    // E.g. iconSize 36 gives a square of 52, labels at 8 + 52 + 16 = 76; with labels on the left,
    // fields start labelWidth further right.
    const int labelsX = kSquareX + squareSize + kFieldsGap;
    const int fieldsX = labelsX + (left ? section.labelWidth : 0);
    const int asideWidth = section.aside.empty() ? 0 : section.asideWidth;
    // What the fields may use: the band's width less their start, the right margin and the aside.
    const int areaWidth = band.width() - fieldsX - kFieldsRight - asideWidth;
    const int rows = rowsOf(section);
    for (int row = 0; row < rows; ++row) {
        std::vector<const FieldSpec*> fields;
        int fixed = 0;
        int fills = 0;
        for (const FieldSpec& f : section.fields) {
            if (f.row != row)
                continue;
            fields.push_back(&f);
            fixed += fieldSpan(f, f.width);
            // A width-0 field adds only its icon and button to the fixed total and shares what the
            // row leaves.
            fills += f.width == 0 ? 1 : 0;
        }
        if (fields.empty())
            continue;
        fixed += kGap * int(fields.size() - 1);
        // E.g. areaWidth 600, one field of span 100 and two filling ones: fixed is 100 + 2 × 12 =
        // 124, each filler gets (600 − 124) / 2 = 238; a row without fillers leaves the rest
        // empty.
        const int fill = fills ? (areaWidth - fixed) / fills : 0;

        const int top = kPadTop + row * section.rowPitch;
        // Labels on the left centre the edit in the row, raised 4 (pitch 50: top + 9); labels
        // above put it at top + 21.
        const int editTop = left ? top + (section.rowPitch - kEditHeight) / 2 - 4 : top + kEditTop;
        int x = fieldsX;
        for (const FieldSpec* f : fields) {
            const int width = f->width ? f->width : fill;
            auto* label = new QLabel(f->label, shp);
            // The label's name is the control's with its first three characters replaced:
            // "txtCliente" gives "lblCliente".
            label->setObjectName(QStringLiteral("lbl") + f->control.mid(3));
            if (left) {
                label->setGeometry(labelsX, editTop, section.labelWidth - kGap, kEditHeight);
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else {
                // An upper label spans the whole field, icon and button included, and sits on the
                // edit.
                label->setGeometry(x, top, fieldSpan(*f, width), kLabelHeight);
                label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            }
            if (!f->leadingIcon.isEmpty()) {
                add(picture(f->leadingIcon, f->leadingSvg, QRect(x, editTop, kSmallButton, kSmallButton), shp),
                    f->leadingIcon);
                x += kSmallButton + kSmallGap;
            }
            QWidget* control;
            // The province rule gets an editable combo over provinceCodes that inserts nothing and
            // completes nothing, so its text stays what was typed.
            if (f->rule == InputRule::Province) {
                auto* combo = add(new QComboBox(shp), f->control);
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                combo->setCompleter(nullptr); // the list only offers choices: typing completes nothing
                combo->setMaxVisibleItems(16);
                combo->addItems(provinceCodes());
                // No selection at first, so a new combo shows empty rather than the first code.
                combo->setCurrentIndex(-1);
                if (f->maxLength > 0)
                    combo->lineEdit()->setMaxLength(f->maxLength);
                control = combo;
            } else {
                auto* edit = add(new QLineEdit(shp), f->control);
                if (f->maxLength > 0)
                    edit->setMaxLength(f->maxLength);
                edit->setAlignment(f->align | Qt::AlignVCenter);
                control = edit;
            }
            control->setGeometry(x, editTop, width, kEditHeight);
            // With the fill look, focus is shown by the band's style sheet instead.
            if (m_profile.focusLook == FocusLook::Frame)
                FocusFrame::attach(control);
            // x advances over the edit, the button and kGap, matching what the fixed total
            // counted.
            x += width;
            if (!f->button.isEmpty()) {
                button(f->button, f->buttonSvg, QString(), QRect(x + kSmallGap, editTop, kSmallButton, kSmallButton),
                       shp);
                x += kSmallGap + kSmallButton;
            }
            x += kGap;
        }
    }

    if (asideWidth > 0) {
        // The aside starts kGap inside the width reserved for it at the right.
        const int asideX = band.width() - kFieldsRight - asideWidth + kGap;
        const int width = asideWidth - kGap;
        if (section.asideFill.isValid()) {
            auto* strip = new Panel(QStringLiteral("shpAside") + n, section.asideFill, shp, QColor(), 6);
            strip->setGeometry(asideX - 6, 6, width + 12, band.height() - 12);
            // Lowered beneath its siblings so it stays a background behind the aside controls.
            strip->lower();
        }
        for (const AsideSpec& a : section.aside) {
            const int top = kPadTop + a.row * section.rowPitch;
            if (a.kind == AsideSpec::Kind::CheckBox) {
                auto* box = add(new QCheckBox(a.caption, shp), a.control);
                // Alone in a one-row band, the box sits in its middle.
                const int boxY = rows == 1 ? (band.height() - kEditHeight) / 2
                                 : left    ? top + (section.rowPitch - kEditHeight) / 2 - 4
                                           : top + kEditTop;
                // Bold caption, inset 4 from the aside's left edge.
                box->setGeometry(asideX + 4, boxY, width - 4, kEditHeight);
                QFont bold = box->font();
                bold.setBold(true);
                box->setFont(bold);
            } else {
                // Aside commands are taller than edits: from 8 above the edit line, 38 high.
                button(a.control, a.svg, a.caption, QRect(asideX, top + kEditTop - 8, width, kEditHeight + 14), shp);
            }
        }
    }
    return shp;
}

// Commands stand 44 high on a pitch of 50, the block centred; e.g. 5 commands in 300 make a block
// of 244, the first at 28.
Panel* SectionedCard::buildCommandColumn(const std::vector<CommandSpec>& commands, QRect area) {
    auto* column = new Panel(QStringLiteral("shpComandi"), Qt::white, panContainer(), kBandBorder, 8);
    column->setGeometry(area);
    constexpr int height = 44;
    constexpr int pitch = 50;
    int y = (area.height() - (int(commands.size()) * pitch - (pitch - height))) / 2;
    for (const CommandSpec& c : commands) {
        button(c.control, c.svg, c.caption, QRect(8, y, area.width() - 16, height), column);
        y += pitch;
    }
    return column;
}

void SectionedCard::buildNavigation(QWidget* parent, QRect area) {
    // Arrows in pairs at both ends, the record number between them.
    const int arrow = std::min(30, area.height());
    const int y = area.top() + (area.height() - arrow) / 2;
    const int left = area.left();
    // One past the area's last pixel, since QRect::right() is left + width − 1.
    const int right = area.right() + 1;
    button(QStringLiteral("cmdPrimo"), QStringLiteral("nav_primo.svg"), {}, QRect(left, y, arrow, arrow), parent);
    button(QStringLiteral("cmdIndietro"), QStringLiteral("nav_indietro.svg"), {},
           QRect(left + arrow + 2, y, arrow, arrow), parent);
    button(QStringLiteral("cmdAvanti"), QStringLiteral("nav_avanti.svg"), {},
           QRect(right - 2 * arrow - 2, y, arrow, arrow), parent);
    button(QStringLiteral("cmdUltimo"), QStringLiteral("nav_ultimo.svg"), {}, QRect(right - arrow, y, arrow, arrow),
           parent);
    // The record number lives in this label; navigating, saving and duplicating all read it back
    // from here.
    lblPosizione = add(new QLabel(parent), QStringLiteral("lblPosizione"));
    const int numberX = left + 2 * arrow + 2;
    // The number fills the width between the two arrow pairs.
    lblPosizione->setGeometry(numberX, y, right - 2 * arrow - 2 - numberX, arrow);
    lblPosizione->setAlignment(Qt::AlignCenter);
    QFont bold = lblPosizione->font();
    bold.setBold(true);
    bold.setPointSizeF(10);
    lblPosizione->setFont(bold);
    QPalette palette = lblPosizione->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    lblPosizione->setPalette(palette);
}

void SectionedCard::buildStatusLine(QRect area) {
    auto* strip = new Panel(QStringLiteral("shpStato"), kSteelBlue, panContainer(), QColor(), 6);
    strip->setGeometry(area);
    // The StatusLine made in finishBuild writes into panInfo, so buildStatusLine must run first.
    panInfo = add(new QLabel(strip), QStringLiteral("panInfo"));
    panInfo->setGeometry(12, 0, area.width() - 24, strip->height());
    panInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panInfo->setStyleSheet(QStringLiteral("color: white;"));
}

void SectionedCard::buildHiddenLabels() {
    // The attachments travel with the card in hidden labels.
    QLabel** labels[] = {&lblFile01, &lblFile02, &lblFile03, &lblDesc01, &lblDesc02, &lblDesc03};
    const char* names[] = {"lblFile01", "lblFile02", "lblFile03", "lblDesc01", "lblDesc02", "lblDesc03"};
    // Registered by name, so the "lbl" controls of standardBindings resolve to these labels.
    for (int i = 0; i < 6; ++i) {
        *labels[i] = add(new QLabel(panContainer()), QLatin1String(names[i]));
        (*labels[i])->hide();
    }
}

// Every name the profile uses that no control on the card has (bindings, hints, first focus, flag
// control), each listed once.
QStringList SectionedCard::missingControls(const CardProfile& profile) const {
    QStringList missing;
    const auto need = [&](const QString& name) {
        if (!control(name) && !missing.contains(name))
            missing.append(name);
    };
    for (const FieldBinding& b : profile.bindings)
        need(b.control);
    for (const auto& [name, hint] : profile.hints)
        need(name);
    need(profile.firstFocus);
    need(profile.flagControl);
    return missing;
}

// Each field's rule uses the profile's timing; province fields also reset their selection when the
// profile asks.
void SectionedCard::installRules() {
    for (const SectionSpec& s : m_profile.sections)
        for (const FieldSpec& f : s.fields)
            installInputRule(control(f.control), f.rule, m_profile.ruleTiming,
                             f.rule == InputRule::Province && m_profile.provinceSelectionReset);
}

void SectionedCard::finishBuild(const QString& startText) {
    // A profile that names a control the card lacks is a programming error: it must never ship.
    Q_ASSERT_X(missingControls().isEmpty(), "SectionedCard", qPrintable(missingControls().join(u' ')));
    // m_flag is what showRecord, fillRecord, controlTexts and blankCard compare each bound control
    // against.
    m_flag = qobject_cast<QCheckBox*>(control(m_profile.flagControl));
    installRules();

    // Each command must exist as a button: on() asserts it in debug builds.
    on(QStringLiteral("cmdNuovo"), &SectionedCard::cmdNuovoClick);
    on(QStringLiteral("cmdDuplica"), &SectionedCard::cmdDuplicaClick);
    on(QStringLiteral("cmdSalva"), &SectionedCard::cmdSalvaClick);
    on(QStringLiteral("cmdPrimo"), &SectionedCard::cmdPrimoClick);
    on(QStringLiteral("cmdIndietro"), &SectionedCard::cmdIndietroClick);
    on(QStringLiteral("cmdAvanti"), &SectionedCard::cmdAvantiClick);
    on(QStringLiteral("cmdUltimo"), &SectionedCard::cmdUltimoClick);
    on(QStringLiteral("cmdGuida"), &SectionedCard::cmdGuidaClick);
    on(QStringLiteral("cmdEsci"), &SectionedCard::cmdEsciClick);
    on(QStringLiteral("cmdFile"), &SectionedCard::cmdFileClick);

    // Kept so prepare can put the start text back at every opening.
    m_startText = startText;
    m_status = new StatusLine(panInfo, startText);
    for (const auto& [name, hint] : m_profile.hints)
        if (QWidget* w = control(name))
            m_status->setHint(w, hint);
    // watch covers children created so far, so it comes after every build call; hinted controls
    // are set first, and watch skips them.
    m_status->watch(this);
    // The card starts blank, which also puts the focus on firstFocus.
    blankCard();
}

void SectionedCard::on(const QString& command, void (SectionedCard::*handler)()) {
    auto* b = qobject_cast<QAbstractButton*>(control(command));
    Q_ASSERT_X(b, "SectionedCard::on", qPrintable(command));
    // The handler runs through onClick with the platform, bound to this card.
    if (b)
        onClick(b, this, m_ctx.platform, [this, handler] { (this->*handler)(); });
}

void SectionedCard::prepare() {
    // Each opening starts from a blank card and the start text, whatever the last use left.
    blankCard();
    panInfo->setText(m_startText);
}

void SectionedCard::setControlText(const QString& name, const QString& text) {
    QWidget* w = control(name);
    // A text wider than its field shows from its beginning, not scrolled to its end.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        e->setCursorPosition(0);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setEditText(text);
        c->lineEdit()->setCursorPosition(0);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        // Labels, such as the hidden attachment ones, take the text as it is.
        l->setText(text);
    }
}

QString SectionedCard::controlText(const QString& name) const {
    QWidget* w = control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    // A control of none of the three kinds, or no control, reads as empty.
    return {};
}

void SectionedCard::showRecord(const Record& record, qint64 number) {
    for (const FieldBinding& b : m_profile.bindings) {
        const QString text = record.text(b.index);
        // The flag is found by comparing the control itself, not by name.
        if (control(b.control) == m_flag) {
            // A flag written by another tool that is neither leaves the box as it was.
            if (text == kYes)
                m_flag->setChecked(true);
            else if (text == kNo)
                m_flag->setChecked(false);
        } else {
            setControlText(b.control, text);
        }
    }
    lblPosizione->setText(QString::number(number));
    // recordShown gets the same number that blankCard passes as 0.
    recordShown(number);
}

Record SectionedCard::fillRecord() const {
    // A fresh record of the archive's layout; each bound field is read from its control, the flag
    // through flagText.
    Record record(archiveInfo(m_profile.archive).layout);
    for (const FieldBinding& b : m_profile.bindings) {
        if (control(b.control) == m_flag)
            record.setText(b.index, flagText(m_flag->isChecked()));
        else
            record.setText(b.index, controlText(b.control));
    }
    return record;
}

// The same texts as fillRecord, keyed by control name instead of field index.
ControlTexts SectionedCard::controlTexts() const {
    ControlTexts texts;
    for (const FieldBinding& b : m_profile.bindings)
        texts.insert(b.control, control(b.control) == m_flag ? flagText(m_flag->isChecked()) : controlText(b.control));
    return texts;
}

void SectionedCard::blankCard() {
    // Clearing lblPosizione as well makes the next save insert a new record.
    for (const FieldBinding& b : m_profile.bindings) {
        QWidget* w = control(b.control);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->clear();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Both index and edit text are cleared, since the index alone leaves typed text
            // behind.
            c->setCurrentIndex(-1);
            c->clearEditText();
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            l->clear();
        }
    }
    m_flag->setChecked(false);
    lblPosizione->clear();
    control(m_profile.firstFocus)->setFocus();
    recordShown(0);
}

void SectionedCard::archiveFailure(const ArchiveError& e) {
    m_ctx.platform.error(this, e.userText());
}

void SectionedCard::navigate(Step move) {
    StepResult result;
    try {
        // step gets the current number text, possibly empty; on an archive error the message is
        // shown and the card stays as it was.
        result = step(m_ctx.folder, m_profile.archive, move, lblPosizione->text());
    } catch (const ArchiveError& e) {
        return archiveFailure(e);
    }
    switch (result.outcome) {
    case StepResult::Outcome::Shown:
        showRecord(*result.record, result.number);
        break;
    case StepResult::Outcome::Empty:
        // An empty archive is announced; the number is cleared only when step asks for it.
        if (result.clearPosition)
            lblPosizione->clear();
        m_ctx.platform.notice(this, kEmptyArchiveText);
        break;
    case StepResult::Outcome::Nothing:
        break;
    }
}

void SectionedCard::cmdNuovoClick() {
    blankCard();
}

void SectionedCard::cmdPrimoClick() {
    navigate(Step::First);
}

void SectionedCard::cmdUltimoClick() {
    navigate(Step::Last);
}

void SectionedCard::cmdAvantiClick() {
    navigate(Step::Next);
}

void SectionedCard::cmdIndietroClick() {
    navigate(Step::Previous);
}

void SectionedCard::cmdSalvaClick() {
    // The record is read from the card, checked, corrected on screen, and stored only when no rule
    // is broken.
    const Record typed = fillRecord();
    const SaveCheck check = checkForStore(m_profile.archive, typed);
    // What the rules settled (a computed balance) shows on the card, even when the save stops.
    for (const FieldBinding& b : m_profile.bindings)
        if (control(b.control) != m_flag && check.record.text(b.index) != typed.text(b.index))
            setControlText(b.control, check.record.text(b.index));
    if (check.violation) {
        m_ctx.platform.warning(this, check.violation->warning);
        // Focus goes to the control bound to the offending field; binding throws when the rules
        // name a field with no binding.
        control(m_profile.binding(check.violation->field).control)->setFocus();
        return;
    }
    // A blank number parses as 0, which storeRecord gets for a new record; e.g. " 12 " gives 12.
    const qint64 stored = trimmed(lblPosizione->text()).toLongLong();
    qint64 number = 0;
    try {
        // check.record is stored rather than typed, so the values the rules settled are the ones
        // saved.
        number = storeRecord(m_ctx.folder, m_profile.archive, check.record, stored);
    } catch (const ArchiveError& e) {
        return archiveFailure(e);
    }
    // The returned number is shown, so the next save updates this record instead of inserting
    // again.
    lblPosizione->setText(QString::number(number));
    m_ctx.platform.notice(this, stored > 0 ? kSavedText : kInsertedText);
}

void SectionedCard::cmdDuplicaClick() {
    if (trimmed(lblPosizione->text()).isEmpty()) {
        m_ctx.platform.warning(this, kDuplicateBlankText);
        return;
    }
    // Fields keep their values; attachments and number are cleared, so the next save inserts a new
    // record.
    for (QLabel* l : {lblFile01, lblFile02, lblFile03, lblDesc01, lblDesc02, lblDesc03, lblPosizione})
        l->clear();
    try {
        // A missing archive is created, and a folder that cannot be written is reported now rather than
        // when the copy is saved.
        touchArchive(m_ctx.folder, m_profile.archive);
    } catch (const ArchiveError& e) {
        // The profile decides whether this failure shows as an error or as a warning.
        m_ctx.platform.message(this, m_profile.duplicateFailure, e.userText());
        return;
    }
    control(m_profile.firstFocus)->setFocus();
    m_ctx.platform.notice(this, kDuplicatedText);
}

void SectionedCard::cmdGuidaClick() {
    showHelp(m_ctx, this, m_profile.helpTitle, m_profile.helpTopic);
}

// The attachments go to the window and come back into the hidden labels; the record changes only when the
// card is saved.
void SectionedCard::cmdFileClick() {
    // The attachment window lives on the stack for this one use and runs modally through the
    // platform.
    TfrmAllegaCartella window(m_ctx, this);
    window.lblMemory->setText(m_profile.attachmentsTag);
    QLabel* files[] = {lblFile01, lblFile02, lblFile03};
    QLabel* descriptions[] = {lblDesc01, lblDesc02, lblDesc03};
    for (int n = 0; n < 3; ++n) {
        // The window gets each attachment trimmed, and its texts are trimmed again on the way
        // back.
        window.txtFile[n]->setText(trimmed(files[n]->text()));
        window.txtDesc[n]->setText(trimmed(descriptions[n]->text()));
    }
    m_ctx.platform.runModal(window);
    // Any result but Accepted leaves the hidden labels as they were.
    if (window.result() != QDialog::Accepted)
        return;
    for (int n = 0; n < 3; ++n) {
        files[n]->setText(trimmed(window.txtFile[n]->text()));
        descriptions[n]->setText(trimmed(window.txtDesc[n]->text()));
    }
}

void SectionedCard::cmdEsciClick() {
    // close() goes through WorkspaceWindow::closeEvent, which hands the window to the registry
    // instead of destroying it.
    close();
}

} // namespace tallivo
