#pragma once

#include "core/fatturapa/CodeLists.h"
#include "ui/base/InputRules.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QAbstractItemModel;
class QComboBox;
class QTableView;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the e-invoice forms are made of, in the look of the product's dialogs.
namespace tallivo {

// The white sheet of a dialog of `width` by `height`, with its banner: the parent of every control.
QWidget* formSheet(QDialog* dialog, const QString& title, int width, int height);
// A caption, or a section's title in bold navy.
QLabel* caption(QWidget* sheet, const QString& text, QRect at, bool title = false);
// A value the form shows, in navy.
QLabel* shownValue(QWidget* sheet, const QString& name, QRect at);
QLineEdit* lineEdit(QWidget* sheet, const QString& name, QRect at, int length, InputRule rule = InputRule::None);
// A field for a date as the user types it, "gg/mm/aaaa" shown while it is empty.
QLineEdit* dateEdit(QWidget* sheet, const QString& name, QRect at);
QComboBox* comboBox(QWidget* sheet, const QString& name, QRect at);
QPushButton* pushButton(QWidget* sheet, const QString& name, const QString& text, QRect at);
// A table of `model`'s rows, read only, chosen a whole row at a time; the last column takes the room left.
QTableView* rowsTable(QWidget* sheet, const QString& name, QAbstractItemModel* model, QRect at,
                      const std::vector<std::pair<int, int>>& widths);

// A combo of the codes of a list, each shown with its words ("MP05 - Bonifico"), the code kept as the item's data.
// `first`, when not null, is an item of its own before them (its data empty): "Nessuna".
void fillCodes(QComboBox* combo, einvoice::CodeList list, const QString& first = {}, const QStringList& leftOut = {});
// Shows the item of `code`; a code the list lacks is added as it stands, so that nothing read is lost.
void showCode(QComboBox* combo, const QString& code);
QString chosenCode(const QComboBox* combo);

} // namespace tallivo
