/*
 * Runs one check on one line of text in a fixed 500 by 250 dialog, shaped by a CheckProfile that
 * the window copies. The constructor builds the logo, the instruction, the edit and the buttons.
 * showEvent sets the length limit, raised to fit any longer text the opener filled in. While the
 * user types, eventFilter drops non-digit keys where the profile asks, editTyping trims and
 * upper-cases, and editChanged lowers the limit as a long filled-in text shrinks. Controlla shows
 * the profile check's verdict.
 */
#include "ui/validators/CheckWindow.h"

#include "ui/base/DigitKeys.h"
#include "ui/base/ErrorReport.h"

#include "core/base/Text.h"
#include "ui/base/Conventions.h"
#include "ui/base/EnterChain.h"
#include "ui/base/Panel.h"
#include "ui/base/SvgPicture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace tallivo {
namespace {

// Only a Notice verdict becomes a notice message; every other kind is shown as a warning.
MessageKind messageKind(VerdictKind kind) {
    return kind == VerdictKind::Notice ? MessageKind::Notice : MessageKind::Warning;
}

const QColor kInk(0x1F, 0x3A, 0x68);

} // namespace

CheckWindow::CheckWindow(AppContext& ctx, QWidget* owner, const CheckProfile& profile)
    : FixedDialog(owner, profile.windowName, profile.caption, {500, 250}), m_ctx(ctx), m_profile(profile) {
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, QColor(0xC9, 0xDB, 0xEE), 6);
    sheet->setGeometry(6, 6, 488, 238);

    imgLogo = named(new SvgPicture(QStringLiteral(":/images/logo.svg"), this), QStringLiteral("imgLogo"));
    imgLogo->setGeometry(20, 14, 200, 50);

    auto* rule = new Panel(QStringLiteral("shpRiga"), QColor(0xC9, 0xDB, 0xEE), this);
    rule->setGeometry(24, 72, 452, 3);

    lblTitolo = named(new QLabel(profile.title, this), QStringLiteral("lblTitolo"));
    lblTitolo->setGeometry(24, 80, 452, 40);
    lblTitolo->setWordWrap(true);
    lblTitolo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTitolo->setFont(QFont(QStringLiteral("Verdana"), 9));
    lblTitolo->setStyleSheet(QStringLiteral("color: %1;").arg(kInk.name()));

    // No length limit yet: a longer text filled in by the opener must reach the check whole, so
    // that it gets the length warning instead of being cut to size (see showEvent).
    m_edit = named(new QLineEdit(this), profile.editName);
    m_edit->setGeometry(24, 126, 452, 40);
    m_edit->setFont(profile.font);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; padding: 0 6px; }").arg(kInk.name()));
    // The window filters the edit's events, so eventFilter sees each key press before the edit
    // does.
    m_edit->installEventFilter(this);
    // textEdited fires on user edits only, not on setText, so editTyping's own setText does not
    // call it again.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { editTyping(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { editChanged(text); });

    btnControlla = named(new QPushButton(QStringLiteral("Controlla"), this), QStringLiteral("btnControlla"));
    btnControlla->setGeometry(268, 192, 100, 34);
    onClick(btnControlla, this, m_ctx.platform, [this] { btnControllaClick(); });

    btnChiudi = named(new QPushButton(QStringLiteral("Chiudi"), this), QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(376, 192, 100, 34);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);

    enterMovesTo(m_edit, btnControlla);
    setTabOrder(m_edit, btnControlla);
    setTabOrder(btnControlla, btnChiudi);
    m_edit->setFocus();
}

void CheckWindow::showEvent(QShowEvent* event) {
    // From now on typing stops at the limit; a longer filled-in text can only get shorter.
    m_limitTyping = true;
    // The larger of the profile's limit and the filled-in text's length, so no filled-in character
    // is cut.
    m_edit->setMaxLength(std::max(m_profile.maxLength, int(m_edit->text().size())));
    m_edit->setFocus();
    FixedDialog::showEvent(event);
}

bool CheckWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress && m_profile.digitKeysOnly)
        return !isDigitFieldKey(static_cast<QKeyEvent*>(event));
    return FixedDialog::eventFilter(watched, event);
}

void CheckWindow::editTyping() {
    if (!m_profile.trimUpperTyping)
        return;
    const QString before = m_edit->text();
    const QString after = upperAZ(trimmed(before));
    if (after == before)
        return;
    // The caret stays by the character it was next to.
    int lead = 0;
    // Counts the leading characters with code 32 or less. For "  ab" with the caret at 4, lead is
    // 2, the text becomes "AB" and the caret goes to 2, still after the b.
    while (lead < before.size() && before.at(lead).unicode() <= 32)
        ++lead;
    // Clamped because dropping trailing spaces can leave the old position past the end of the new
    // text.
    const int caret = std::clamp(m_edit->cursorPosition() - lead, 0, int(after.size()));
    m_edit->setText(after);
    m_edit->setCursorPosition(caret);
}

void CheckWindow::editChanged(const QString& text) {
    // With a limit of 27 and a 30-character filled-in text, deleting down to 28 gives max(27, 28)
    // = 28, which is under 30, so the limit drops to 28. From 27 characters down, the limit stays
    // at 27.
    const int limit = std::max(m_profile.maxLength, int(text.size()));
    // Nothing changes before the first show, and the limit only goes down, never up.
    if (!m_limitTyping || limit >= m_edit->maxLength())
        return;
    const int caret = m_edit->cursorPosition();
    m_edit->setMaxLength(limit);
    m_edit->setCursorPosition(caret);
}

void CheckWindow::btnControllaClick() {
    const Verdict verdict = m_profile.check(m_edit->text());
    m_ctx.platform.message(this, messageKind(verdict.kind()), verdict.message);
    // A verdict that closes the window accepts it; otherwise the focus goes back to the edit for a
    // correction.
    if (verdict.closesWindow()) {
        accept();
        return;
    }
    m_edit->setFocus();
}

} // namespace tallivo
