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

// Lays out the pages of a long print (the lines of a whole statement or list) beside `owner`; nothing when the
// user pressed Annulla meanwhile. `make` must not touch any widget.
std::optional<report::PreparedReport> prepareBeside(QWidget* owner,
                                                    const std::function<report::PreparedReport()>& make);

} // namespace tallivo
