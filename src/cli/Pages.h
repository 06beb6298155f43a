#pragma once

#include "cli/Cli.h"
#include "core/charts/YearFigures.h"
#include "core/fatturapa/InvoiceDocument.h"
#include "core/lists/Lists.h"
#include "core/vat/Settlement.h"
#include "core/vat/VatRegister.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tallivo::cli {

// What draws pages, with QtGui and the page library: only tallivo-cli-pagine has it. tallivo-cli hands every
// command that would draw to that program before running it (see Program.cpp), so its commands never reach
// for what it lacks; they compute what goes on the pages and leave the drawing to this.
//
// Each writes its print into a PDF file and prints the file's full path, or says the file's Italian message
// and returns its exit status.
class Pages {
public:
    virtual ~Pages() = default;

    // The application drawing needs (fonts, a painter).
    virtual std::unique_ptr<QCoreApplication> application(int& argc, char** argv) const = 0;

    // A list's print, as its window's Stampa makes it.
    virtual int list(const lists::FillResult& result, ArchiveKind kind, ListKind list, const QString& file) const = 0;
    // The statement print: its title over `body`.
    virtual int statement(ArchiveKind kind, const QStringList& body, const QString& file) const = 0;
    // The page of the year's chart, as the window's Crea PDF writes it.
    virtual int year(const charts::YearFigures& figures, const charts::YearQuery& query, const QString& file) const = 0;
    virtual int vatRegister(const vat::VatRegister& r, const QString& file) const = 0;
    virtual int settlement(const vat::Settlement& s, const QString& file) const = 0;
    // A card's page; without `file`, into the program folder under the name its window gives it.
    virtual int card(const Context& ctx, ArchiveKind kind, const Record& record,
                     const std::optional<QString>& file) const = 0;
    // The readable pages of an e-invoice read from `name`, its lines read again as its pages are laid out.
    virtual int invoice(const Context& ctx, const einvoice::InvoiceOutline& outline, const QString& name,
                        const std::optional<QString>& file) const = 0;
};

} // namespace tallivo::cli
