/*
 * Shows one statement in a maximized dialog: a fixed-size white panel centered over a gradient,
 * holding the party header, a find box, the list of lines, the period, the total and the Esci,
 * Stampa and help buttons. The constructor only lays out the widgets. Reading happens on the first
 * show, deferred to the event loop: fill runs the query as long work, then fills the model, the
 * period and the total, or closes the window. Find and print work on the model's lines, and print
 * takes the period and total as the labels show them.
 */
#include "ui/statements/StatementView.h"

#include "core/printing/ListReports.h"

#include "core/base/Text.h"
#include "core/report/Report.h"
#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/LongWork.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/PrintBeside.h"
#include "ui/base/WorkspaceWindow.h"
#include "ui/help/Guida.h"
#include "ui/lists/LineModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace tallivo {
namespace {

const QColor kMaroon(0x80, 0x00, 0x00);

// Creates a named label at a fixed position on its parent; every position in this window is in the
// panel's own design coordinates.
QLabel* label(const QString& name, const QString& text, QRect geometry, QWidget* parent) {
    auto* l = named(new QLabel(text, parent), name);
    l->setGeometry(geometry);
    return l;
}

} // namespace

StatementView::StatementView(AppContext& ctx, QWidget* owner, const StatementProfile& profile, statements::Query query)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_ctx(ctx), m_profile(profile),
      m_query(std::move(query)) {
    setObjectName(profile.viewWindow);
    setWindowTitle(profile.caption);
    setWindowState(Qt::WindowMaximized);
    // Ten pixels over the panel's design size, so the dialog is never smaller than the panel it
    // centers.
    setMinimumSize(WorkspaceWindow::kDesignSize + QSize(10, 10));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    setFont(font);

    auto* pan = new Panel(QStringLiteral("panContainer"), Qt::white, this, palette::kBandBorder, 8);
    panContainer = pan;
    pan->setFixedSize(WorkspaceWindow::kDesignSize);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pan, 1, 1);
    // Rows and columns 0 and 2 take all the spare space and the panel sits in cell (1,1), which
    // keeps it centered in the maximized window.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    auto* banner = new Banner(QStringLiteral("imgLogo"), profile.title, pan);
    banner->setGeometry(8, 8, 979, 56);
    imgGuida = new PictureButton(QStringLiteral("imgGuida"), QStringLiteral("guida.svg"), QString(),
                                 PictureButton::Style::Picture, pan);
    imgGuida->setGeometry(940, 16, 40, 40);

    lblTipologia = label(QStringLiteral("lblTipologia"), profile.partyHeader, {16, 76, 170, 24}, pan);
    // The party is shown trimmed; when it is empty, "- - -" takes its place.
    const QString party = trimmed(m_query.party);
    titTipologia = label(QStringLiteral("titTipologia"), party.isEmpty() ? QStringLiteral("- - -") : party,
                         {190, 76, 780, 24}, pan);
    QFont bold(QStringLiteral("Verdana"), 11);
    bold.setBold(true);
    for (QLabel* l : {lblTipologia, titTipologia}) {
        l->setFont(bold);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    }
    // The header as wide as its words ("Fornitore selezionato:" is longer than "Cliente selezionato:"), the
    // party right after it.
    lblTipologia->resize(lblTipologia->sizeHint().width(), 24);
    // QRect::right() is left plus width minus one. A header at x 16 that is 170 wide gives right
    // 185, so the party starts at 193 and is 777 wide, ending at 970 whatever the header's width.
    const int partyLeft = lblTipologia->geometry().right() + 8;
    titTipologia->setGeometry(partyLeft, 76, 970 - partyLeft, 24);
    lblRigo01 = label(QStringLiteral("lblRigo01"),
                      QStringLiteral("Immettere una o più parole consecutive presenti nella scheda in elenco da "
                                     "cercare e premere il pulsante Trova."),
                      {16, 108, 960, 18}, pan);
    lblRigo02 = label(QStringLiteral("lblRigo02"),
                      QStringLiteral("Per spostarsi sulla voce successiva contenente la stessa chiave di ricerca, "
                                     "fare di nuovo clic su Trova."),
                      {16, 126, 960, 18}, pan);
    txtTrova = named(new QLineEdit(pan), QStringLiteral("txtTrova"));
    QFont find(QStringLiteral("Verdana"), 12);
    find.setBold(true);
    txtTrova->setFont(find);
    txtTrova->setGeometry(16, 150, 840, 30);
    btnTrova = named(new QPushButton(QStringLiteral("Trova"), pan), QStringLiteral("btnTrova"));
    btnTrova->setGeometry(866, 150, 113, 30);

    m_model = new LineModel(this);
    lstRecords = lineList(QStringLiteral("lstRecords"), m_model, pan);
    lstRecords->setGeometry(16, 192, 963, 392);

    infIntervallo =
        label(QStringLiteral("infIntervallo"), QStringLiteral("Intervallo selezionato:"), {560, 592, 180, 22}, pan);
    lblIntervallo = label(QStringLiteral("lblIntervallo"), QStringLiteral("Dal gg/mm/aaaa al gg/mm/aaaa"),
                          {740, 592, 239, 22}, pan);
    infTotKmPercorsi =
        label(QStringLiteral("infTotKmPercorsi"), QStringLiteral("Totale importi:"), {560, 616, 180, 24}, pan);
    lblTotCosti = label(QStringLiteral("lblTotCosti"), QStringLiteral("0,00"), {740, 616, 239, 24}, pan);
    lblIntervallo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotCosti->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont total(QStringLiteral("Verdana"), 12);
    total.setBold(true);
    lblTotCosti->setFont(total);
    lblTotCosti->setStyleSheet(QStringLiteral("color: %1;").arg(kMaroon.name()));

    btnEsci = named(new QPushButton(QStringLiteral("Esci"), pan), QStringLiteral("btnEsci"));
    btnEsci->setGeometry(16, 648, 150, 32);
    btnStampa = named(new QPushButton(QStringLiteral("Stampa riepilogo"), pan), QStringLiteral("btnStampa"));
    btnStampa->setGeometry(829, 648, 150, 32);

    onClick(btnTrova, this, m_ctx.platform, [this] { btnTrovaClick(); });
    onClick(btnStampa, this, m_ctx.platform, [this] { btnStampaClick(); });
    onClick(imgGuida, this, m_ctx.platform,
            [this] { showHelp(m_ctx, this, m_profile.helpTitle, m_profile.helpTopic); });
    connect(btnEsci, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the find box finds; no button of the view is pressed by Enter otherwise.
    for (QPushButton* b : {btnTrova, btnStampa, btnEsci})
        b->setAutoDefault(false);
    // Combined with autoDefault off, Enter in txtTrova triggers only Trova.
    connect(txtTrova, &QLineEdit::returnPressed, btnTrova, &QPushButton::click);
}

// The lines that fill handed to the model.
const lists::Lines& StatementView::lines() const {
    return m_model->entries();
}

// There are two statics, one per archive kind, so every income view shares one key and every
// expense view the other. A const method can return a non-const reference here because the strings
// are not members.
QString& StatementView::rememberedKey() const {
    static QString income, expense;
    return m_profile.archive == ArchiveKind::Incassi ? income : expense;
}

// A vertical gradient from the profile's colour at the top to white at the bottom, filling the
// space around the centered panel.
void StatementView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, m_profile.gradient);
    g.setColorAt(1, Qt::white);
    p.fillRect(rect(), g);
}

void StatementView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_filled limits the reading to the first show; showing the window again does not read the
    // register again.
    if (!m_filled) {
        m_filled = true;
        // Once the window is on screen: a long reading shows its progress over it, not in a corner of the screen.
        QTimer::singleShot(0, this, [this] {
            runGuarded(m_ctx.platform, this, [this] { fill(); });
            // Set once runGuarded has returned, whichever way fill ended.
            m_read = true;
        });
    }
}

void StatementView::fill() {
    // Beside the window: a register of a million operations takes longer than a window may wait.
    statements::Statement s;
    // The work's lambda fills s by reference; when the result is false, s is not used.
    const bool finished =
        runLongWork(this, QStringLiteral("Lettura del registro in corso..."),
                    [&](const WorkProgress& progress) { s = statements::runQuery(m_ctx.folder, m_query, progress); });
    // The user would rather not wait: the window goes, showing no part of a statement as if it were whole.
    if (!finished || s.stopped) {
        // The reject is queued rather than called here, so the dialog closes on a later turn of
        // the event loop, after the long work and this call have returned.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // The lines go to the model before the failure check, so a failed reading still lists whatever
    // lines the statement holds.
    m_model->setEntries(std::move(s.lines), lstRecords->fontMetrics());
    if (s.failed()) {
        // A register that cannot be read has no total to show.
        lblTotCosti->clear();
        // After a failure the period label keeps its placeholder text and the focus does not move
        // to the find box.
        m_ctx.platform.plain(this, s.failureText());
        return;
    }
    lblIntervallo->setText(statements::periodText(m_query.start, m_query.end));
    lblTotCosti->setText(statements::formatTotal(s.total));
    txtTrova->setFocus();
    // Unreadable entries do not stop the statement: the period and total are shown first, then one
    // warning is built from them.
    if (!s.unreadable.empty())
        m_ctx.platform.warning(this, statements::unreadableWarning(s.unreadable));
}

void StatementView::btnTrovaClick() {
    // findLine gets the list, the model, the find text and the remembered key; when it returns
    // false, kEmptyListText is shown.
    if (!findLine(lstRecords, *m_model, txtTrova->text(), rememberedKey()))
        m_ctx.platform.plain(this, kEmptyListText);
}

void StatementView::btnStampaClick() {
    // With nothing to print, a warning is shown and no question is asked.
    if (lines().empty()) {
        m_ctx.platform.warning(
            this, QStringLiteral("Operazione di stampa non applicabile: il riepilogo non contiene nessuna voce."));
        return;
    }
    if (!m_ctx.platform.question(this, QStringLiteral("Si vuole stampare il presente riepilogo?")))
        return;
    // The period and total are read back from the labels, so the printout carries the same text as
    // the screen.
    const QString period = lblIntervallo->text(), total = lblTotCosti->text();
    // The time is read once, before preparation, and the report is prepared with it.
    const QDateTime now = m_ctx.platform.now();
    const std::optional<report::PreparedReport> pages = prepareBeside(this, [&] {
        return statementReport(m_profile.archive, statements::printedBody(m_profile.archive, lines(), period, total))
            .prepare(now);
    });
    // An empty result from prepareBeside skips printing.
    if (pages)
        m_ctx.platform.print(this, *pages);
}

// Each subclass only binds its profile; the query is moved through to the base.
TfrmRiepCosti::TfrmRiepCosti(AppContext& ctx, QWidget* owner, statements::Query query)
    : StatementView(ctx, owner, incomeProfile(), std::move(query)) {}

TfrmRiepPagamenti::TfrmRiepPagamenti(AppContext& ctx, QWidget* owner, statements::Query query)
    : StatementView(ctx, owner, expenseProfile(), std::move(query)) {}

} // namespace tallivo
