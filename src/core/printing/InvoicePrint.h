#pragma once

#include "core/fatturapa/InvoiceDocument.h"
#include "core/report/Report.h"

#include <QDate>
#include <QString>

namespace tallivo {

// The readable pages of a FatturaPA file: each invoice it holds one after the other, each from a new page, with
// its parties, its lines (the titles of their columns on every page they fill), its VAT summary, withholdings,
// pension funds, stamp duty and total, its payments and its embedded files. Codes are shown with their words;
// every amount as the file states it. `fileName` is shown at the foot of every page.
report::Report invoiceReport(const einvoice::InvoiceDocument& document, const QString& fileName);
// The same pages from an outline, whose lines are read from its text as the pages are laid out, as many times as
// they are: a document of any size is laid out in the memory of a page.
report::Report invoiceReport(const einvoice::InvoiceOutline& outline, const QString& fileName);

// "Fattura.pdf": what "Crea PDF" of the invoice's preview and tallivo-cli pdf fattura write into the program
// folder; and the PDF's document data.
QString invoicePdfName();
// The page (0 the first) where the invoice of that number and date begins among a file's pages; 0 when none does.
int invoiceFirstPage(const report::PreparedReport& pages, const QString& number, QDate date);
// "Fattura_FV-2026-100_2026-03-05.pdf": the name the window proposes for the PDF of the file's first invoice, its
// number and date, with what a file name cannot hold made a dash.
QString invoicePdfProposedName(const einvoice::InvoiceDocument& document);
report::PdfInfo invoicePdfInfo(const einvoice::InvoiceDocument& document);

// An amount, rate or quantity as the file states it, with a decimal comma ("1220.00" is "1220,00", "5.12345678"
// keeps its eight decimals).
QString statedNumber(const einvoice::Decimal& number);

} // namespace tallivo
