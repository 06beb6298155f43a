#pragma once

class QWidget;

namespace tallivo {

// What a card field does to its text while the user types or leaves it.
enum class InputRule {
    None,
    Upper,        // a to z upper-cased
    Trimmed,      // no leading or trailing blanks; also when the field is left
    TrimmedUpper, // trimmed and upper-cased
    Province,     // trimmed and upper-cased; also when the field is left
    Digits,       // key presses other than 0-9, Backspace, Delete, Left and Right are discarded
    Amount,       // as Digits, the comma let through too; normalised as an amount when the field is left
};

// When the text rules act: after each typed character (the client card) or after each key
// release, whatever the key (the supplier card).
enum class RuleTiming { EachCharacter, EachKeyRelease };

// Installs `rule` on an edit or an editable combo. `resetSelection` clears a combo's list selection
// (keeping its text) just before it takes the focus.
void installInputRule(QWidget* control, InputRule rule, RuleTiming timing, bool resetSelection = false);

} // namespace tallivo
