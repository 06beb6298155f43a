/*
 * One dialog serves all eight list windows, steered by its ListProfile. The constructor always
 * builds the list panel; search windows also get a criteria panel, and the list panel stays hidden
 * until btnCercaClick swaps the two. Lists of marked records fill themselves once, from a
 * zero-delay timer after the first show. All reading goes through fill, which runs lists::fill
 * under runLongWork and returns nothing on cancel or stop; showEntries then loads the model. Find,
 * print and double-click work on the model's entries. A double-click hands the record to a card
 * chosen by the tag in the hidden lblMemory, then always closes the window.
 */
#include "ui/lists/ListWindow.h"

#include "ui/base/PrintBeside.h"

#include "core/printing/ListReports.h"

#include "core/archive/ArchiveError.h"
#include "core/base/Text.h"
#include "core/report/Report.h"
#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/EnterChain.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/FocusFrame.h"
#include "ui/base/LongWork.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/SvgPicture.h"
#include "ui/base/Windows.h"
#include "ui/cards/SectionedCard.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace tallivo {
namespace {

constexpr QSize kClientArea{862, 560};
// Both panels use this same rectangle, so the criteria panel and the list panel cover exactly the
// same place and one is shown instead of the other.
constexpr QRect kPanel{14, 15, 833, 529};
const QColor kCrimson(0xDC, 0x14, 0x3C);
const QColor kDarkCyan(0x00, 0x8B, 0x8B);

// The colour is applied through a style sheet only when a valid one was passed. adjustSize comes
// after the text and style, so the label fits its text.
QLabel* label(const QString& name, const QString& text, QPoint at, QWidget* parent, const QColor& colour = QColor()) {
    auto* l = named(new QLabel(text, parent), name);
    l->move(at);
    if (colour.isValid())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    l->adjustSize();
    return l;
}

QPushButton* button(const QString& name, const QString& text, QRect geometry, QWidget* parent) {
    auto* b = named(new QPushButton(text, parent), name);
    b->setGeometry(geometry);
    return b;
}

// Shared by the find box and every criterion edit.
QFont criteriaFont() {
    QFont f(QStringLiteral("Verdana"), 12);
    f.setBold(true);
    return f;
}

} // namespace

// m_profile is kept as a reference, so the profile must outlive the window; the profiles from
// listProfiles live in a static table.
ListWindow::ListWindow(AppContext& ctx, QWidget* owner, const ListProfile& profile)
    : FixedDialog(owner, profile.windowName, profile.caption, kClientArea), m_ctx(ctx), m_profile(profile),
      m_composer(profile.archive, profile.closingField) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    setFont(font);
    // Holds the target tag, which openListWindow sets after construction and lstRecordsDoubleClick
    // reads.
    lblMemory = named(new QLabel(this), QStringLiteral("lblMemory"));
    lblMemory->hide();
    buildListPanel();
    if (m_profile.isSearch()) {
        buildCriteriaPanel();
        // A search opens on its criteria panel; the list appears only after a successful search.
        panContainer->hide();
    }
}

void ListWindow::buildListPanel() {
    auto* pan = new Panel(QStringLiteral("panContainer"), Qt::white, this, palette::kBandBorder, 8);
    panContainer = pan;
    pan->setGeometry(kPanel);
    imgLogo = new Banner(QStringLiteral("imgLogo"), trimmed(m_profile.caption), pan);
    imgLogo->setGeometry(8, 8, 817, 53);
    lblRigo01 = label(QStringLiteral("lblRigo01"),
                      QStringLiteral("Immettere una o più parole consecutive presenti nella scheda in elenco da "
                                     "cercare e premere il pulsante Trova."),
                      {8, 66}, pan);
    lblRigo02 = label(QStringLiteral("lblRigo02"),
                      QStringLiteral("Per spostarsi sulla voce successiva contenente la stessa chiave di ricerca, "
                                     "fare di nuovo clic su Trova."),
                      {8, 82}, pan);
    txtTrova = named(new QLineEdit(pan), QStringLiteral("txtTrova"));
    txtTrova->setFont(criteriaFont());
    txtTrova->setGeometry(112, 120, 593, 30);
    btnTrova = button(QStringLiteral("btnTrova"), QStringLiteral("Trova"), {710, 120, 105, 30}, pan);
    enterMovesTo(txtTrova, btnTrova);

    // Owned by the window through its QObject parent.
    m_model = new LineModel(this);
    lstRecords = lineList(QStringLiteral("lstRecords"), m_model, pan);
    lstRecords->setGeometry(16, 176, 801, 273);

    lblRigo03 = label(QStringLiteral("lblRigo03"),
                      QStringLiteral("Per richiamare i dati di una scheda, selezionarla con un doppio clic."),
                      {16, 456}, pan, kCrimson);
    btnChiudi = button(QStringLiteral("btnChiudi"), QStringLiteral("Chiudi"), {8, 488, 150, 30}, pan);
    // Only search windows have this label. btnCercaClick, its only writer, runs only there.
    if (m_profile.isSearch())
        lblTrovate = label(QStringLiteral("lblTrovate"), QStringLiteral("Il presente elenco contiene 0 schede."),
                           {177, 494}, pan, kDarkCyan);
    btnStampa = button(QStringLiteral("btnStampa"), QStringLiteral("Stampa"), {675, 488, 150, 30}, pan);

    onClick(btnTrova, this, m_ctx.platform, [this] { btnTrovaClick(); });
    onClick(btnStampa, this, m_ctx.platform, [this] { btnStampaClick(); });
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    // The row of the clicked index goes to the handler inside runGuarded.
    connect(lstRecords, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        runGuarded(m_ctx.platform, this, [&] { lstRecordsDoubleClick(index.row()); });
    });
}

void ListWindow::buildCriteriaPanel() {
    auto* pan = new Panel(QStringLiteral("panAvvio"), Qt::white, this, palette::kBandBorder, 8);
    panAvvio = pan;
    pan->setGeometry(kPanel);
    auto* box = new Panel(QStringLiteral("shpIstruzioni"), QColor(0xF3, 0xF8, 0xFD), pan, palette::kBandBorder, 6);
    box->setGeometry(8, 8, 817, 84);
    auto* picture = named(new SvgPicture(QStringLiteral(":/images/cmd_trova.svg"), box), QStringLiteral("imgTrova"));
    picture->setGeometry(12, 16, 52, 52);
    const QString lines[] = {
        QStringLiteral("Immettere nei campi prescelti una o più parole consecutive presenti nelle schede da trovare "
                       "e premere il pulsante Cerca."),
        QStringLiteral("Lasciare in bianco tutti gli altri campi."),
        QStringLiteral("Per ogni ricerca è possibile utilizzare uno o più campi contemporaneamente.")};
    // The three instruction lines stack 20 px apart, at y = 16, 36 and 56.
    for (int i = 0; i < 3; ++i)
        label(QStringLiteral("lblIstruzione%1").arg(i + 1), lines[i], {76, 16 + 20 * i}, box, palette::kNavy);

    QList<QWidget*> chain;
    // Column 1 sits at x=488; columns 0 and -1 sit at x=144. Rows are 62 px apart from y=104, with
    // the edit 20 px below its label; row 4 puts the label at 352 and the edit at 372. A
    // full-width edit of 664 px ends at 808, where a column-1 edit (488 + 320) ends.
    for (const CriterionSpec& c : m_profile.criteria) {
        const int x = c.column == 1 ? 488 : 144;
        const int y = 104 + 62 * c.row;
        // Named "lbl" plus the control name without its "txt", e.g. "txtNote" gives "lblNote".
        auto* l = label(QStringLiteral("lbl") + c.control.mid(3), c.label, {x, y}, pan, palette::kNavy);
        l->setFont(QFont(QStringLiteral("Tahoma"), 9));
        // Sized again because the new font changes the label's extent.
        l->adjustSize();
        auto* edit = named(new QLineEdit(pan), c.control);
        edit->setFont(criteriaFont());
        edit->setGeometry(x, y + 20, c.column < 0 ? 664 : 320, 30);
        FocusFrame::attach(edit);
        chain.append(edit);
    }
    // Both Enter and Tab move through the edits in the profile's criteria order.
    new EnterChain(this, chain);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    btnAnnulla = button(QStringLiteral("btnAnnulla"), QStringLiteral("Chiudi"), {8, 488, 150, 30}, pan);
    lblAttendere = label(QStringLiteral("lblAttendere"), QStringLiteral("Ricerca schede in corso. Attendere..."),
                         {177, 494}, pan, kDarkCyan);
    lblAttendere->hide();
    btnCerca = button(QStringLiteral("btnCerca"), QStringLiteral("Cerca"), {675, 488, 150, 30}, pan);
    // With neither default flag set, Enter in the dialog does not press Cerca.
    btnCerca->setDefault(false);
    btnCerca->setAutoDefault(false);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // The notice is on screen from the moment the button goes down, while the search runs.
    connect(btnCerca, &QPushButton::pressed, this, [this] {
        lblAttendere->show();
        // repaint draws at once, without waiting for the event loop, so the notice is visible
        // before the search starts.
        lblAttendere->repaint();
    });
    onClick(btnCerca, this, m_ctx.platform, [this] { btnCercaClick(); });
}

// Null for marked-record lists, which have no panAvvio. findChild searches every descendant by
// object name.
QLineEdit* ListWindow::criterion(const QString& control) const {
    return panAvvio ? panAvvio->findChild<QLineEdit*>(control) : nullptr;
}

// A vertical black-to-white gradient fills the dialog behind the two panels.
void ListWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::white);
    p.fillRect(rect(), g);
}

void ListWindow::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    // Every show starts with an empty find box and no previous key, so Trova starts again from the
    // top.
    m_lastKey.clear();
    txtTrova->clear();
    if (m_profile.isSearch()) {
        // front() is safe here because isSearch means the criteria are not empty.
        criterion(m_profile.criteria.front().control)->setFocus();
    } else if (!m_filled) {
        // Once the window is on screen: a long reading shows its progress over it.
        m_filled = true;
        // m_filled is set before the timer is queued, so a second show queues no second reading.
        QTimer::singleShot(0, this, [this] { runGuarded(m_ctx.platform, this, [this] { fillMarked(); }); });
    }
}

// result is written inside the work callback. Nothing is returned when runLongWork did not finish
// or the core reports stopped; a failure comes back with whatever entries were read.
std::optional<lists::FillResult> ListWindow::fill(const lists::Selection& selection) {
    lists::FillResult result;
    const bool finished =
        runLongWork(this, QStringLiteral("Lettura delle schede in corso..."), [&](const WorkProgress& progress) {
            result = lists::fill(m_ctx.folder, m_profile.archive, selection, m_composer, m_profile.sorted, progress);
        });
    if (!finished || result.stopped)
        return std::nullopt;
    return result;
}

void ListWindow::showEntries(lists::Lines entries) {
    // The list's own font metrics are passed so the model sizes every line for the font the list
    // draws with.
    m_model->setEntries(std::move(entries), lstRecords->fontMetrics());
    txtTrova->setFocus();
    m_listed = true;
}

// Selects the records whose flag field is set, in the profile's archive layout.
void ListWindow::fillMarked() {
    std::optional<lists::FillResult> result =
        fill(lists::Selection::flagged(archiveInfo(m_profile.archive).layout, m_profile.flagField));
    // The user would rather not wait: the window goes.
    if (!result) {
        reject();
        return;
    }
    showEntries(std::move(result->entries));
    // What was read before a failure stays listed, but the list does not pass for whole.
    if (result->failure)
        m_ctx.platform.plain(this, userTextOf(result->failure));
}

// Every criterion goes in, paired with its edit's text, in profile order; empty edits are passed
// too.
void ListWindow::btnCercaClick() {
    lists::Criteria criteria;
    for (const CriterionSpec& c : m_profile.criteria)
        criteria.emplace_back(c.field, criterion(c.control)->text());
    std::optional<lists::FillResult> found =
        fill(lists::Selection::search(archiveInfo(m_profile.archive).layout, criteria));
    // Cancelled: the criteria stay as typed, for another try.
    if (!found) {
        lblAttendere->hide();
        return;
    }
    lists::FillResult& result = *found;
    // On failure nothing is listed and the criteria panel stays, unlike fillMarked, which shows
    // the lines read before the failure.
    if (result.failure) {
        lblAttendere->hide();
        m_ctx.platform.plain(this, userTextOf(result.failure));
        return;
    }
    // The count sentence comes from the core and replaces the constructor's "0 schede" text.
    lblTrovate->setText(lists::countSentence(qint64(result.entries.size())));
    lblTrovate->adjustSize();
    panAvvio->hide();
    panContainer->show();
    // A new list makes any earlier find key meaningless.
    m_lastKey.clear();
    txtTrova->clear();
    showEntries(std::move(result.entries));
}

void ListWindow::btnTrovaClick() {
    // findLine returns false only for an empty list, which is reported here.
    if (!findLine(lstRecords, *m_model, txtTrova->text(), m_lastKey))
        m_ctx.platform.plain(this, kEmptyListText);
}

void ListWindow::btnStampaClick() {
    // The time is read once, so the printout is prepared with a single timestamp.
    const QDateTime now = m_ctx.platform.now();
    const std::optional<report::PreparedReport> pages = prepareBeside(this, [&] {
        QStringList lines;
        for (const lists::ListEntry& e : entries())
            lines.append(e.line);
        // The composer's closing start is passed so the report can place the lines' last column.
        return listReport(m_profile.printTitle, lines, entries().composer().closingStart()).prepare(now);
    });
    // When no pages come back, nothing is printed.
    if (pages)
        m_ctx.platform.print(this, *pages);
}

// CloseAfter accepts the dialog in its destructor, so the window closes on every return path and
// also when an exception escapes.
void ListWindow::lstRecordsDoubleClick(int row) {
    // The window closes whatever happens: a failure leaves in the card what was already handed over.
    struct CloseAfter {
        QDialog* dialog;
        ~CloseAfter() { dialog->accept(); }
    } closeAfter{this};
    // An out-of-range row still closes the window, with nothing handed over.
    if (row < 0 || row >= int(entries().size()))
        return;
    // The entry is copied before the archive is read.
    const lists::ListEntry entry = entries()[std::size_t(row)];
    std::optional<Record> record;
    // Only ArchiveError is caught here; it is shown to the user and the window then closes.
    try {
        record = lists::recordOfLine(m_ctx.folder, m_profile.archive, m_composer, entry);
    } catch (const ArchiveError& e) {
        m_ctx.platform.error(this, e.userText());
        return;
    }
    // No record, or no window registry in the context: the window just closes.
    if (!record || !m_ctx.windows)
        return;
    const QString tag = trimmed(lblMemory->text());
    // The first hand-over whose tag matches, or whose tag is empty, wins. A Clienti search opened
    // with tag "registro" skips "clienti" and takes the party-only hand-over. Opened with no tag,
    // it matches neither entry and hands nothing over.
    for (const HandOver& h : m_profile.handOvers) {
        if (h.tag != tag && !h.tag.isEmpty())
            continue;
        if (h.partyOnly) {
            // dynamic_cast yields null when the window is not found or is not a SectionedCard, and
            // then nothing is handed over.
            if (auto* card = dynamic_cast<SectionedCard*>(m_ctx.windows->byName(h.window)))
                card->takeParty(record->text(h.nameField), record->text(u"CodFisc"));
        } else if (auto* card = dynamic_cast<SectionedCard*>(m_ctx.windows->byName(h.window))) {
            card->showRecord(*record, entry.number);
        }
        // Only one hand-over is ever applied.
        return;
    }
}

// The assert stops debug builds on an unknown name; release builds just return without showing
// anything.
void openListWindow(AppContext& ctx, QWidget* owner, const QString& windowName, const QString& tag) {
    const ListProfile* profile = listProfile(windowName);
    Q_ASSERT_X(profile, "openListWindow", qPrintable(windowName));
    if (!profile)
        return;
    // The window lives on the stack for the length of the modal run, and the tag is set before it
    // is shown.
    ListWindow window(ctx, owner, *profile);
    window.lblMemory->setText(tag);
    ctx.platform.runModal(window);
}

} // namespace tallivo
