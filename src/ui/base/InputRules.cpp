#include "ui/base/InputRules.h"

#include "ui/base/DigitKeys.h"

#include "core/base/Text.h"
#include "core/rules/Amounts.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace tallivo {
namespace {

QString transform(InputRule rule, const QString& text) {
    switch (rule) {
    case InputRule::Upper:
        return upperAZ(text);
    case InputRule::Trimmed:
        return trimmed(text);
    case InputRule::TrimmedUpper:
    case InputRule::Province:
        return upperAZ(trimmed(text));
    case InputRule::Amount:
        return amounts::normalised(text);
    case InputRule::None:
    case InputRule::Digits:
        break;
    }
    return text;
}

bool isReturningFocus(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

class RuleFilter : public QObject {
public:
    RuleFilter(QWidget* control, InputRule rule, RuleTiming timing, bool resetSelection)
        : QObject(control), m_combo(qobject_cast<QComboBox*>(control)), m_rule(rule), m_timing(timing),
          m_resetSelection(resetSelection) {
        m_edit = m_combo ? m_combo->lineEdit() : qobject_cast<QLineEdit*>(control);
        control->installEventFilter(this);
        if (m_rule != InputRule::Digits && m_rule != InputRule::Amount && m_timing == RuleTiming::EachCharacter)
            connect(m_edit, &QLineEdit::textEdited, this, [this] { apply(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (m_rule == InputRule::Digits)
                return !isDigitFieldKey(static_cast<QKeyEvent*>(event));
            if (m_rule == InputRule::Amount)
                return !isDigitFieldKey(static_cast<QKeyEvent*>(event)) &&
                       static_cast<QKeyEvent*>(event)->text() != QLatin1String(",");
            break;
        case QEvent::KeyRelease:
            if (m_timing == RuleTiming::EachKeyRelease && m_rule != InputRule::Amount)
                apply();
            break;
        case QEvent::MouseButtonPress:
            // The click that brought the focus into an amount field selects its whole text, as Tab does: what is
            // typed then replaces "0,00" instead of landing inside it. (The toolkit moves the focus just before it
            // hands the press over.)
            if (m_clickFocused) {
                m_clickFocused = false;
                m_edit->selectAll();
                return true;
            }
            break;
        case QEvent::FocusIn:
            m_clickFocused =
                m_rule == InputRule::Amount && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            // (Tab already selects a field's whole text.) Only when the field takes the focus from another control: not
            // when the window comes back to the front or the combo's own list closes (which would forget the item just
            // picked).
            if (m_resetSelection && m_combo && !isReturningFocus(static_cast<QFocusEvent*>(event)->reason())) {
                const QString text = m_combo->currentText();
                m_combo->setCurrentIndex(-1);
                m_combo->setEditText(text);
            }
            break;
        case QEvent::FocusOut:
            if (m_rule == InputRule::Trimmed || m_rule == InputRule::Province)
                apply();
            // An amount is normalised when the user leaves the field for another control, not when a
            // message or another window comes to the front: the field still shows what was typed.
            if (m_rule == InputRule::Amount && !isReturningFocus(static_cast<QFocusEvent*>(event)->reason()))
                apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void apply() {
        const QString before = m_edit->text();
        const QString after = transform(m_rule, before);
        if (after == before)
            return;
        // The caret stays by the character it was next to.
        int lead = 0;
        while (lead < before.size() && before.at(lead).unicode() <= 32)
            ++lead;
        if (m_rule == InputRule::Upper)
            lead = 0;
        const int caret = std::clamp(m_edit->cursorPosition() - lead, 0, int(after.size()));
        m_edit->setText(after);
        m_edit->setCursorPosition(caret);
    }

    QComboBox* m_combo;
    QLineEdit* m_edit = nullptr;
    InputRule m_rule;
    RuleTiming m_timing;
    bool m_resetSelection;
    bool m_clickFocused = false;
};

} // namespace

void installInputRule(QWidget* control, InputRule rule, RuleTiming timing, bool resetSelection) {
    if (rule == InputRule::None && !resetSelection)
        return;
    new RuleFilter(control, rule, timing, resetSelection);
}

} // namespace tallivo
