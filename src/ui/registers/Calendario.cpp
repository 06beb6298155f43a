/*
 * Picks a day for one of the operation cards' date fields. The opener writes a target tag into the
 * hidden lblMemory and runs the dialog modally. Importa, or activating a day in the calendar,
 * looks the tag up in targetField, writes the selected day into that field and accepts. The field
 * is found on the card that the window registry returns. A tag with no match, or one whose card
 * the registry does not return, leaves the dialog open with nothing written; Annulla rejects.
 */
#include "ui/registers/Calendario.h"

#include "core/base/DateText.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/Windows.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallivo {
namespace {

// The date field a tag names, on its card's single instance; null for a tag the picker does not know.
QLineEdit* targetField(Windows* windows, const QString& tag) {
    if (!windows)
        return nullptr;
    OperationCard* receipts = windows->get<TfrmRegistro>();
    OperationCard* payments = windows->get<TfrmRegPagamenti>();
    // Each tag picks a card and says whether its document date or its operation date is meant; for
    // example "regpagamenti_data" gives the payments card's txtData. The match is exact and
    // case-sensitive. A known tag whose card the registry returns as null gives null, just as an
    // unknown tag does.
    const struct {
        const char* tag;
        OperationCard* card;
        bool issueDate;
    } targets[] = {
        {"registro_datadoc", receipts, true},
        {"registro_data", receipts, false},
        {"regpagamenti_datadoc", payments, true},
        {"regpagamenti_data", payments, false},
    };
    for (const auto& t : targets)
        if (tag == QLatin1String(t.tag))
            return t.card ? (t.issueDate ? t.card->txtDataDoc : t.card->txtData) : nullptr;
    return nullptr;
}

} // namespace

TfrmCalendario::TfrmCalendario(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmCalendario"), QStringLiteral(" Importazione data"), {330, 300}, true),
      m_ctx(ctx) {
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, palette::kBandBorder, 6);
    sheet->setGeometry(6, 6, 318, 288);

    lblTitolo = named(new QLabel(QStringLiteral("Importare una data:"), this), QStringLiteral("lblTitolo"));
    lblTitolo->setGeometry(18, 14, 294, 22);
    QFont bold(QStringLiteral("Tahoma"), 9);
    bold.setBold(true);
    lblTitolo->setFont(bold);
    lblTitolo->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));

    calAppuntamenti = named(new QCalendarWidget(this), QStringLiteral("calAppuntamenti"));
    calAppuntamenti->setGeometry(18, 40, 294, 200);
    calAppuntamenti->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    calAppuntamenti->setFirstDayOfWeek(Qt::Monday);
    calAppuntamenti->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The calendar always opens on today, whatever the field holds.
    calAppuntamenti->setSelectedDate(ctx.platform.today());

    btnImportaData = named(new QPushButton(QStringLiteral("Importa"), this), QStringLiteral("btnImportaData"));
    btnImportaData->setGeometry(108, 252, 96, 30);
    btnImportaData->setDefault(true);
    btnAnnulla = named(new QPushButton(QStringLiteral("Annulla"), this), QStringLiteral("btnAnnulla"));
    btnAnnulla->setGeometry(216, 252, 96, 30);

    lblMemory = named(new QLabel(this), QStringLiteral("lblMemory"));
    lblMemory->hide();

    setTabOrder(calAppuntamenti, btnImportaData);
    setTabOrder(btnImportaData, btnAnnulla);
    onClick(btnImportaData, this, m_ctx.platform, [this] { btnImportaDataClick(); });
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a day imports it, as the button does.
    connect(calAppuntamenti, &QCalendarWidget::activated, this, [this] { btnImportaData->click(); });
    // With focus on the calendar, the arrow keys move the day and Return or Enter imports it,
    // because activated is emitted for those keys as well as for a double click.
    calAppuntamenti->setFocus();
}

void TfrmCalendario::btnImportaDataClick() {
    // The tag is read when the button is clicked, so it must be set before the dialog runs. The
    // field is looked up again on each click rather than kept.
    QLineEdit* field = targetField(m_ctx.windows, lblMemory->text());
    if (!field)
        return; // a tag the picker does not know: it stays open
    field->setText(dateText(calAppuntamenti->selectedDate()));
    accept();
}

} // namespace tallivo
