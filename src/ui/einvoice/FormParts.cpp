/*
 * Builders the e-invoice dialogs use to lay out controls at fixed positions on a white sheet, plus
 * helpers for combos that hold codes. Each builder creates the widget as a child of the sheet, so
 * Qt's parent ownership deletes it with the dialog. It names most widgets through named and places
 * each at the rectangle given. fillCodes, showCode and chosenCode agree that an item's data is its
 * bare code.
 */
#include "ui/einvoice/FormParts.h"

#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tallivo {

QWidget* formSheet(QDialog* dialog, const QString& title, int width, int height) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    dialog->setFont(font);
    // The sheet is inset 6 pixels from each edge of the dialog, and the banner 8 inside the sheet:
    // a 1000 by 600 dialog gives a 988 by 588 sheet and a 972-wide banner.
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, dialog, palette::kBandBorder, 6);
    sheet->setGeometry(6, 6, width - 12, height - 12);
    auto* banner = new Banner(QStringLiteral("imgLogo"), title, sheet);
    banner->setGeometry(8, 8, width - 28, 50);
    return sheet;
}

QLabel* caption(QWidget* sheet, const QString& text, QRect at, bool title) {
    auto* l = new QLabel(text, sheet);
    l->setGeometry(at);
    if (title)
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(palette::kNavy.name()));
    return l;
}

QLabel* shownValue(QWidget* sheet, const QString& name, QRect at) {
    auto* l = named(new QLabel(sheet), name);
    l->setGeometry(at);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    return l;
}

QLineEdit* lineEdit(QWidget* sheet, const QString& name, QRect at, int length, InputRule rule) {
    auto* e = named(new QLineEdit(sheet), name);
    e->setGeometry(at);
    // The length caps the characters typed. A rule, when given, is applied at each character.
    e->setMaxLength(length);
    if (rule != InputRule::None)
        installInputRule(e, rule, RuleTiming::EachCharacter);
    return e;
}

QLineEdit* dateEdit(QWidget* sheet, const QString& name, QRect at) {
    // Ten characters fit "gg/mm/aaaa" exactly.
    QLineEdit* e = lineEdit(sheet, name, at, 10);
    e->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    return e;
}

QComboBox* comboBox(QWidget* sheet, const QString& name, QRect at) {
    auto* c = named(new QComboBox(sheet), name);
    c->setGeometry(at);
    return c;
}

QPushButton* pushButton(QWidget* sheet, const QString& name, const QString& text, QRect at) {
    auto* b = named(new QPushButton(text, sheet), name);
    b->setGeometry(at);
    return b;
}

void fillCodes(QComboBox* combo, einvoice::CodeList list, const QString& first, const QStringList& leftOut) {
    // A null `first` adds no item, but an empty non-null string adds an item with empty text and
    // empty data.
    if (!first.isNull())
        combo->addItem(first, QString());
    for (const einvoice::CodeWords& c : einvoice::codeWords())
        if (c.list == list && !leftOut.contains(c.code.toString()))
            combo->addItem(c.code.toString() + QStringLiteral(" - ") + c.words.toString(), c.code.toString());
}

void showCode(QComboBox* combo, const QString& code) {
    int at = combo->findData(code);
    // A code the combo lacks, such as one read from a file, is appended with the code as both text
    // and data and then selected, so chosenCode gives it back unchanged.
    if (at < 0) {
        combo->addItem(code, code);
        at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
}

QString chosenCode(const QComboBox* combo) {
    // The leading `first` item gives an empty string.
    return combo->currentData().toString();
}

QTableView* rowsTable(QWidget* sheet, const QString& name, QAbstractItemModel* model, QRect at,
                      const std::vector<std::pair<int, int>>& widths) {
    auto* table = named(new QTableView(sheet), name);
    table->setModel(model);
    table->setGeometry(at);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& [column, width] : widths)
        table->setColumnWidth(column, width);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace tallivo
