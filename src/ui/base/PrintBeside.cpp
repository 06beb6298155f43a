#include "ui/base/PrintBeside.h"

#include "ui/base/LongWork.h"

#include <QPrinter>

namespace tallivo {

bool paintBeside(QWidget* owner, QPrinter& printer, const report::PreparedReport& report) {
    if (!owner)
        return report::paintReport(printer, report);
    bool painted = false;
    // A printer is not tied to a thread: painting on it from another one is what Qt allows for QPrinter.
    const bool finished = runLongWork(owner, QStringLiteral("Stampa in corso..."), [&](const WorkProgress& progress) {
        painted = report::paintReport(printer, report, progress, [&printer] { printer.abort(); });
    });
    return finished && painted;
}

std::optional<report::PreparedReport> prepareBeside(QWidget* owner,
                                                    const std::function<report::PreparedReport()>& make) {
    std::optional<report::PreparedReport> pages;
    if (!runLongWork(owner, QStringLiteral("Preparazione della stampa in corso..."),
                     [&](const WorkProgress&) { pages = make(); }))
        return std::nullopt;
    return pages;
}

} // namespace tallivo
