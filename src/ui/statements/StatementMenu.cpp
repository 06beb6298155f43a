/*
 * Builds and runs the statement menu shared by the income and the expense summary windows, which
 * differ only in the StatementProfile they pass. The user gives a year, an optional party and
 * product code, and a start and an end day and month chosen from lists. Visualizza riepilogo
 * checks the period with statements::checkPeriod and opens a StatementView modally, while
 * Andamento opens the year chart. prepare resets the form to an empty period in the current year,
 * and the event filter keeps the year field to the keys isDigitFieldKey accepts and the date boxes
 * to values from their lists.
 */
#include "ui/statements/StatementMenu.h"

#include "core/base/Text.h"
#include "core/charts/YearFigures.h"
#include "core/statements/Statement.h"
#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/DigitKeys.h"
#include "ui/base/EnterChain.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/charts/Andamento.h"
#include "ui/statements/StatementView.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallivo {
namespace {

// Places a named label at a fixed geometry; callers keep the pointer only where they need it
// again.
QLabel* label(const QString& name, const QString& text, QRect geometry, QWidget* parent) {
    auto* l = named(new QLabel(text, parent), name);
    l->setGeometry(geometry);
    return l;
}

// Starts from 10-point Verdana, then sets the fractional size, so boldFont(12) is 12-point bold
// Verdana.
QFont boldFont(double size) {
    QFont f(QStringLiteral("Verdana"), 10);
    f.setPointSizeF(size);
    f.setBold(true);
    return f;
}

} // namespace

StatementMenu::StatementMenu(AppContext& ctx, const StatementProfile& profile)
    : WorkspaceWindow(ctx, profile.menuWindow, profile.caption, profile.gradient), m_profile(profile) {
    build();
}

void StatementMenu::build() {
    QWidget* root = panContainer();
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(10);
    // Tahoma 10 on the container is inherited by every child that sets no font of its own.
    root->setFont(font);
    // The sheet covers the whole design area and parents the other controls, so they all paint
    // over it.
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, root, palette::kBandBorder, 10);
    sheet->setGeometry(0, 0, kDesignSize.width(), kDesignSize.height());
    auto* banner = new Banner(QStringLiteral("imgLogo"), m_profile.title, sheet);
    banner->setGeometry(12, 12, 971, 60);

    label(QStringLiteral("lblRigo01"), m_profile.firstLine, {40, 92, 915, 22}, sheet);
    label(QStringLiteral("lblRigo02"), m_profile.secondLine, {40, 114, 915, 22}, sheet);

    // Builds a label and an edit side by side. The label's name drops the first three letters of
    // the edit's name, so txtAnno gets lblAnno. Labels are right-aligned between 40 and 280, and
    // edits start at 292.
    const auto field = [&](const QString& name, const QString& caption, int y, int width) {
        auto* l = label(QStringLiteral("lbl") + name.mid(3), caption, {40, y, 240, 30}, sheet);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = named(new QLineEdit(sheet), name);
        edit->setGeometry(292, y, width, 30);
        edit->setFont(boldFont(12));
        return edit;
    };
    txtAnno = field(QStringLiteral("txtAnno"), QStringLiteral("Anno:"), 152, 90);
    // At most four characters, and eventFilter decides which keys reach the field.
    txtAnno->setMaxLength(4);
    // The party field's object name and caption come from the profile, so each window names it
    // after its own kind of party.
    txtParty = field(m_profile.partyControl, m_profile.partyLabel, 196, 560);
    txtCodice = field(QStringLiteral("txtCodice"), QStringLiteral("Codice prodotto / servizio:"), 240, 360);

    label(QStringLiteral("lblRigo03"),
          QStringLiteral("Indicare l'intervallo di tempo relativo al periodo da riepilogare in base alla data delle "
                         "operazioni."),
          {40, 300, 915, 22}, sheet);

    // Builds one date group. The boxes and the year label come back through the references into
    // the window's members, and suffix keeps the object names apart, for example txtGiornoInizio
    // and txtGiornoFine.
    const auto group = [&](const QString& title, int x, QComboBox*& day, QComboBox*& month, QLabel*& year,
                           const QString& suffix) {
        auto* box = named(new QGroupBox(title, sheet), QStringLiteral("grp") + suffix);
        box->setGeometry(x, 336, 440, 170);
        box->setFont(boldFont(10));
        label(QStringLiteral("lblGiorno") + suffix, QStringLiteral("Giorno:"), {24, 36, 120, 22}, box);
        label(QStringLiteral("lblMese") + suffix, QStringLiteral("Mese:"), {154, 36, 160, 22}, box);
        day = named(new QComboBox(box), QStringLiteral("txtGiorno") + suffix);
        day->setGeometry(24, 62, 110, 34);
        day->addItems(statements::dayTexts());
        month = named(new QComboBox(box), QStringLiteral("txtMese") + suffix);
        month->setGeometry(154, 62, 170, 34);
        month->addItems(statements::monthNames());
        for (QComboBox* c : {day, month}) {
            // Editable so a text can be shown, but NoInsert and the missing completer keep typed
            // text out of the list. Both the box and its inner line edit are watched, and
            // eventFilter maps either one back to the box.
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setCompleter(nullptr);
            c->setMaxVisibleItems(12);
            c->setFont(boldFont(12));
            c->installEventFilter(this);
            c->lineEdit()->installEventFilter(this);
        }
        day->lineEdit()->setMaxLength(2);
        month->lineEdit()->setMaxLength(9);
        // The year is not chosen here: yearChanged copies it from txtAnno.
        year = named(new QLabel(box), QStringLiteral("lblAnno") + suffix);
        year->setGeometry(340, 56, 90, 44);
        year->setFont(boldFont(20));
        year->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
        QFont note(QStringLiteral("Tahoma"), 9);
        note.setBold(false);
        label(QStringLiteral("lblNota") + suffix, QStringLiteral("Scegliere giorno e mese dall'elenco a cascata."),
              {24, 116, 400, 22}, box)
            ->setFont(note);
    };
    // The two groups sit side by side at x 40 and x 515, each 440 wide, with a 35-pixel gap
    // between them.
    group(QStringLiteral(" Data inizio intervallo: "), 40, txtGiornoInizio, txtMeseInizio, lblAnnoInizio,
          QStringLiteral("Inizio"));
    group(QStringLiteral(" Data fine intervallo: "), 515, txtGiornoFine, txtMeseFine, lblAnnoFine,
          QStringLiteral("Fine"));

    btnEsci = named(new QPushButton(QStringLiteral("Esci"), sheet), QStringLiteral("btnEsci"));
    btnEsci->setGeometry(40, 620, 170, 40);
    btnVisualizza =
        named(new QPushButton(QStringLiteral("Visualizza riepilogo"), sheet), QStringLiteral("btnVisualizza"));
    btnVisualizza->setGeometry(785, 620, 170, 40);
    btnAndamento = named(new QPushButton(QStringLiteral("Andamento"), sheet), QStringLiteral("btnAndamento"));
    btnAndamento->setGeometry(600, 620, 170, 40);
    lblAttendere = label(QStringLiteral("lblAttendere"), QStringLiteral("Caricamento riepilogo in corso. Attendere..."),
                         {230, 628, 355, 24}, sheet);
    lblAttendere->setAlignment(Qt::AlignCenter);
    lblAttendere->setStyleSheet(QStringLiteral("color: #008B8B;"));
    // Hidden until Visualizza riepilogo is pressed.
    lblAttendere->hide();

    txtAnno->installEventFilter(this);
    // Lists the same controls as the tab order below, up to Visualizza riepilogo. eventFilter lets
    // Return and Enter through so the date boxes take part.
    new EnterChain(
        this, {txtAnno, txtParty, txtCodice, txtGiornoInizio, txtMeseInizio, txtGiornoFine, txtMeseFine, btnVisualizza},
        false);
    QWidget* order[] = {txtAnno,       txtParty,    txtCodice,     txtGiornoInizio, txtMeseInizio,
                        txtGiornoFine, txtMeseFine, btnVisualizza, btnAndamento,    btnEsci};
    // Each call links one control to the next: ten controls give nine links.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(txtAnno, &QLineEdit::textChanged, this, [this] { yearChanged(); });
    // On pressed, before the click: the notice is shown and repainted at once, because the
    // statement is built inside the click handler before control returns to the event loop.
    connect(btnVisualizza, &QPushButton::pressed, this, [this] {
        lblAttendere->show();
        lblAttendere->repaint();
    });
    onClick(btnVisualizza, this, m_ctx.platform, [this] {
        // Whatever goes wrong, the notice does not stay on; the failure itself reaches the default report
        // with its own message.
        const struct HideNotice {
            QLabel* notice;
            // The destructor also runs while an exception unwinds out of the lambda, before
            // runGuarded's catch reports it.
            ~HideNotice() { notice->hide(); }
        } hide{lblAttendere};
        btnVisualizzaClick();
    });
    onClick(btnAndamento, this, m_ctx.platform, [this] { btnAndamentoClick(); });
    // Closing needs no guarded handler, so Esci is connected to close directly.
    connect(btnEsci, &QPushButton::clicked, this, &QWidget::close);
}

// Resets the form for a new use: party and code empty, the four date boxes with no item and no
// text, the year set to the current one, and focus on the party field. The year reaches both year
// labels through yearChanged whenever the text changes.
void StatementMenu::prepare() {
    for (QLineEdit* e : {txtParty, txtCodice})
        e->clear();
    for (QComboBox* c : {txtGiornoInizio, txtMeseInizio, txtGiornoFine, txtMeseFine}) {
        c->setCurrentIndex(-1);
        c->clearEditText();
    }
    txtAnno->setText(QString::number(m_ctx.platform.today().year()));
    lblAttendere->hide();
    txtParty->setFocus();
}

void StatementMenu::yearChanged() {
    // Both groups show the trimmed year as typed, valid or not; checkPeriod and charts::yearOf do
    // the checking later.
    const QString year = trimmed(txtAnno->text());
    lblAnnoInizio->setText(year);
    lblAnnoFine->setText(year);
}

// Runs when a date box loses focus. A day is kept only if its trimmed text is one of dayTexts, and
// a month only if monthNumber gives a non-zero value. Anything else is emptied.
void StatementMenu::checkBox(QComboBox* box) {
    const bool day = box == txtGiornoInizio || box == txtGiornoFine;
    const bool known = day ? statements::dayTexts().contains(trimmed(box->currentText()))
                           : statements::monthNumber(box->currentText()) != 0;
    if (!known) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

bool StatementMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtAnno) {
        if (event->type() == QEvent::KeyPress)
            return !isDigitFieldKey(static_cast<QKeyEvent*>(event));
        return false;
    }
    auto* box = qobject_cast<QComboBox*>(watched);
    // A key or focus event may arrive at the line edit inside a box, so the box is found as its
    // parent.
    if (!box)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            box = qobject_cast<QComboBox*>(edit->parentWidget());
    if (!box)
        return WorkspaceWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Typed characters never reach a date box: a value comes only from its list.
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // Backspace and Delete empty the whole box at once instead of removing one character.
            box->setCurrentIndex(-1);
            box->clearEditText();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            // These pass on to the box: Enter for the chain, F4 for the box's own list.
            return false;
        // Plain Up and Down would step through the items, so they are swallowed and the value
        // changes only from the opened list.
        case Qt::Key_Down:
        case Qt::Key_Up:
            return !(key->modifiers() & Qt::AltModifier); // Alt+Down opens the list
        default:
            return true;
        }
    }
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Runs only when the user enters the box, not when the window is activated or the list
        // closes. setCurrentIndex(-1) also clears the edit text, so the text is saved first and
        // put back.
        if (watched == box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const QString text = box->currentText();
            box->setCurrentIndex(-1);
            box->setEditText(text);
        }
        return false;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The same two reasons are ignored on leaving, so switching windows or opening the list
        // does not check the box.
        if (watched == box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            checkBox(box);
        return false;
    }
    default:
        return false;
    }
}

void StatementMenu::btnVisualizzaClick() {
    // checkPeriod gets the raw texts and returns either Ok with a start and an end, or a warning
    // or plain message, with the object name of the control to focus when it gives one.
    const statements::PeriodCheck check =
        statements::checkPeriod({txtAnno->text(), txtGiornoInizio->currentText(), txtMeseInizio->currentText(),
                                 txtGiornoFine->currentText(), txtMeseFine->currentText()});
    if (check.kind != statements::PeriodCheck::Kind::Ok) {
        // The notice was shown on press; it is hidden before the message so it does not stay on
        // behind it.
        lblAttendere->hide();
        m_ctx.platform.message(
            this, check.kind == statements::PeriodCheck::Kind::Warning ? MessageKind::Warning : MessageKind::Plain,
            check.message);
        if (!check.focus.isEmpty())
            if (auto* w = findChild<QWidget*>(check.focus))
                w->setFocus();
        return;
    }
    // Party and code go into the query as typed, without trimming.
    const statements::Query query{m_profile.archive, check.start, check.end, txtParty->text(), txtCodice->text()};
    // The view lives on the stack for the length of the modal run.
    StatementView view(m_ctx, this, m_profile, query);
    m_ctx.platform.runModal(view);
}

void StatementMenu::btnAndamentoClick() {
    // The chart needs only the year; the period's days and months are the statement's.
    const std::optional<int> year = charts::yearOf(txtAnno->text());
    if (!year) {
        m_ctx.platform.warning(this, statements::kYearWarningText);
        txtAnno->setFocus();
        return;
    }
    // The filters narrow both registers, as from the terminal: a difference of all receipts less one supplier's
    // payments would mean nothing.
    TfrmAndamento window(m_ctx, this, charts::YearQuery::both(*year, {txtParty->text(), txtCodice->text()}),
                         m_profile.gradient);
    m_ctx.platform.runModal(window);
}

// The income window: the shared menu with incomeProfile().
TfrmMenuRiepCosti::TfrmMenuRiepCosti(AppContext& ctx) : StatementMenu(ctx, incomeProfile()) {}

// The expense window: the shared menu with expenseProfile().
TfrmMenuRiepPagamenti::TfrmMenuRiepPagamenti(AppContext& ctx) : StatementMenu(ctx, expenseProfile()) {}

} // namespace tallivo
