#pragma once

#include "core/report/Report.h"

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace tallivo {

// Paints a prepared report on a printer beside `owner`, which stays live (thousands of pages of a statement
// or a list take seconds); past half a second a progress bar offers Annulla, which aborts the job so that no
// part of it is printed. False when the user stopped it.
bool paintBeside(QWidget* owner, QPrinter& printer, const report::PreparedReport& report);

// Runs `paint` on a printer; when the printer prints to a file (the print dialog's "print to file"), into a file
// beside the one chosen, which takes its name only once `paint` says the job is whole: a print stopped or failed
// half-way leaves nothing under that name, and no temporary file. Throws OutputError when the whole file cannot take
// its name.
bool paintWhole(QPrinter& printer, const std::function<bool()>& paint);

// Lays out the pages of a long print (the lines of a whole statement or list) beside `owner`; nothing when the
// user pressed Annulla meanwhile. `make` must not touch any widget.
std::optional<report::PreparedReport> prepareBeside(QWidget* owner,
                                                    const std::function<report::PreparedReport()>& make);

} // namespace tallivo
