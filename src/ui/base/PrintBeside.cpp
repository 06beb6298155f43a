/*
 * Prints a prepared report, or lays one out, while the owner window stays live, and makes a
 * print-to-file appear under its chosen name only once it is complete. paintBeside wraps
 * report::paintReport in runLongWork and passes that to paintWhole. paintWhole points the printer
 * at a temporary file beside the target, arms it with interrupts while it exists, and renames it
 * into place on success. prepareBeside runs the layout step the same way and returns nothing when
 * the work did not finish.
 */
#include "ui/base/PrintBeside.h"

#include "ui/base/LongWork.h"

#include "core/base/Interrupts.h"
#include "core/base/OutputFile.h"
#include "core/base/SystemFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <cerrno>

namespace tallivo {

bool paintWhole(QPrinter& printer, const std::function<bool()>& paint) {
    const QString target = printer.outputFileName();
    // An empty output name means a real printer, so there is no file to protect and paint goes
    // straight to it.
    if (target.isEmpty())
        return paint();
    const QFileInfo chosen(target);
    // Hidden name in the target's folder with the process id, e.g. dir/out.pdf from process 4321
    // becomes dir/.out.pdf.4321.tmp.
    const QString temporary =
        chosen.absolutePath() +
        QStringLiteral("/.%1.%2.tmp").arg(chosen.fileName()).arg(QCoreApplication::applicationPid());
    // Any leftover under that name is removed first, so the existence check below reflects this
    // job only.
    QFile::remove(temporary);
    const int slot = interrupts::armOutput(QFile::encodeName(temporary));
    const auto cleanUp = [&] {
        printer.setOutputFileName(target);
        QFile::remove(temporary);
        interrupts::disarmOutput(slot);
    };
    printer.setOutputFileName(temporary);
    bool whole = false;
    try {
        // Whole only when paint reports success, the printer is not in its error state and the
        // file was actually written.
        whole = paint() && printer.printerState() != QPrinter::Error && QFileInfo::exists(temporary);
    } catch (...) {
        cleanUp();
        throw;
    }
    if (!whole) {
        cleanUp();
        return false;
    }
    // The printer gets the chosen name back before the rename, so it holds that name whether or
    // not the rename succeeds.
    printer.setOutputFileName(target);
    const bool named = systemfile::rename(temporary, target);
    // errno is captured right after the rename, before disarmOutput or remove can overwrite it.
    const int cause = errno;
    interrupts::disarmOutput(slot);
    if (!named) {
        QFile::remove(temporary);
        throw OutputError(target, outputCause(cause));
    }
    return true;
}

bool paintBeside(QWidget* owner, QPrinter& printer, const report::PreparedReport& report) {
    // Without an owner there is no window to show progress over, so painting runs directly, still
    // through paintWhole.
    if (!owner)
        return paintWhole(printer, [&] { return report::paintReport(printer, report); });
    return paintWhole(printer, [&] {
        bool painted = false;
        // A printer is not tied to a thread: painting on it from another one is what Qt allows for QPrinter.
        const bool finished =
            runLongWork(owner, QStringLiteral("Stampa in corso..."), [&](const WorkProgress& progress) {
                // printer.abort is the cancel action, so Annulla on the progress bar aborts the
                // job itself.
                painted = report::paintReport(printer, report, progress, [&printer] { printer.abort(); });
            });
        return finished && painted;
    });
}

std::optional<report::PreparedReport> prepareBeside(QWidget* owner,
                                                    const std::function<report::PreparedReport()>& make) {
    std::optional<report::PreparedReport> pages;
    // pages is filled inside the work; when runLongWork reports it did not finish, any result is
    // discarded.
    if (!runLongWork(owner, QStringLiteral("Preparazione della stampa in corso..."),
                     [&](const WorkProgress&) { pages = make(); }))
        return std::nullopt;
    return pages;
}

} // namespace tallivo
