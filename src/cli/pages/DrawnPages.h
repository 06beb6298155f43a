/*
 * Declares DrawnPages, the Pages implementation that tallivo-cli-pagine passes to runProgram. Its
 * methods each draw one kind of page into a PDF and return the exit status. application builds the
 * GUI application they need.
 */
#pragma once

#include "cli/Pages.h"

namespace tallivo::cli {

// The pages drawn with the core's report engine, as the windows print them.
class DrawnPages : public Pages {
public:
    // Returns a QGuiApplication set up for offscreen drawing. It takes argc by reference as Qt's
    // constructor does.
    std::unique_ptr<QCoreApplication> application(int& argc, char** argv) const override;
    int list(const lists::FillResult& result, ArchiveKind kind, ListKind list, const QString& file) const override;
    int statement(ArchiveKind kind, const QStringList& body, const QString& file) const override;
    int year(const charts::YearFigures& figures, const charts::YearQuery& query, const QString& file) const override;
    int vatRegister(const vat::VatRegister& r, const QString& file) const override;
    int settlement(const vat::Settlement& s, const QString& file) const override;
    // file may be empty; the page then goes to its default name in the program folder.
    int card(const Context& ctx, ArchiveKind kind, const Record& record,
             const std::optional<QString>& file) const override;
    int invoice(const Context& ctx, const einvoice::InvoiceOutline& outline, const QString& name,
                const std::optional<QString>& file) const override;
};

} // namespace tallivo::cli
