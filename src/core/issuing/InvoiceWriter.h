#pragma once

#include "core/issuing/OutgoingInvoice.h"

#include <QByteArray>
#include <QString>

namespace tallivo::einvoice {

// The FatturaPA 1.2.2 file of an invoice, sent as `progressive` (ProgressivoInvio): UTF-8, every text as its
// element's type takes it, every amount with two decimals and a point. The request is taken as checked
// (invoiceProblems found nothing).
QByteArray invoiceXml(const IssueRequest& request, const QString& progressive);
// The same file sent as another `progressive`, from one made by invoiceXml: only ProgressivoInvio's text differs, so
// the file checked before its counter is reserved is not made again. `progressive` is a counter (letters and digits).
// Empty for a text that holds no counter, which invoiceXml never makes.
QByteArray withProgressive(const QByteArray& xml, const QString& progressive);

// "IT01234567897_0000A.xml": the name the exchange system expects for the seller's file sent as `progressive`.
QString invoiceFileName(const Business& seller, const QString& progressive);

} // namespace tallivo::einvoice
