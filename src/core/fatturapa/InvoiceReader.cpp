/*
 * Turns a read FatturaPA document into the summary the import registers and guards the reads from
 * a path. The path readers first read the whole file through readWholeInput with the
 * kMaxInvoiceBytes cap and turn a failed status into a Refused; otherwise they hand the bytes to
 * the document or outline reader. summaryOf maps each party through partyOf and each body through
 * invoiceOf, so readInvoice and readInvoiceDocument read a file the same way and refuse it for the
 * same reasons.
 */
#include "core/fatturapa/InvoiceReader.h"

#include <QFileInfo>

#include "core/base/InputFile.h"
#include "core/fatturapa/CodeLists.h"
#include "core/fatturapa/InvoiceDocument.h"

#include <algorithm>

namespace tallivo::einvoice {
namespace {

Party partyOf(const PartyDetails& d) {
    Party p;
    p.country = d.country;
    p.vatCode = d.vatCode;
    p.fiscalCode = d.fiscalCode;
    p.name = d.name;
    // Street and number are joined by a space and trimmed, so a missing number leaves no trailing
    // space and two blanks give an empty address.
    p.address = QStringList{d.office.street, d.office.number}.join(u' ').trimmed();
    p.postCode = d.office.postCode;
    p.town = d.office.town;
    p.province = d.office.province;
    p.nation = d.office.nation;
    p.phone = d.phone;
    p.fax = d.fax;
    p.email = d.email;
    return p;
}

Invoice invoiceOf(const InvoiceBody& b) {
    Invoice inv;
    inv.type = b.type;
    inv.number = b.number;
    inv.date = b.date;
    inv.lines = int(b.lines.size());
    // Only the first line's first code is taken; unlike the description, a line without codes does
    // not pass the search on to the next.
    inv.firstCode = b.lines.front().codes.empty() ? QString() : b.lines.front().codes.front().value;
    // A blank description stands for the next line's; with none at all, the document's type says what it is.
    const auto described =
        std::find_if(b.lines.begin(), b.lines.end(), [](const Line& l) { return !l.description.isEmpty(); });
    inv.firstDescription = described != b.lines.end() ? described->description : typeInWords(b.type);
    double sum = 0;
    for (const VatLine& v : b.vat) {
        // The rate keeps the text the file writes ("22.00"), while taxable and tax become numbers.
        inv.summaries.push_back({v.rate.text, v.nature, v.taxable.value, v.tax.value, v.chargeability});
        sum += v.taxable.value + v.tax.value;
    }
    for (const Withholding& w : b.withholdings) {
        inv.withholding += w.amount.value;
        inv.hasWithholding = true;
    }
    if (b.stampDuty) {
        inv.stampDuty = b.stampDuty->value;
        inv.hasStampDuty = true;
    }
    // Without ImportoTotaleDocumento the total is rebuilt from every summary plus the stamp duty,
    // with withholdings left out: taxable 100, tax 22 and stamp duty 2 give 124.
    inv.total = b.total ? b.total->value : sum + inv.stampDuty;
    inv.causali = b.causali;
    for (const PaymentTerms& terms : b.payments)
        for (const Instalment& i : terms.instalments)
            inv.payments.push_back(
                {i.method, i.due.value_or(QDate()), i.amount ? i.amount->value : 0.0, i.amount.has_value()});
    return inv;
}

// Callers pass only a status other than Ok. Missing, not regular and unreadable are marked
// unreadable, but too large is not, since that file could be read.
Refused inputRefusal(InputStatus status) {
    switch (status) {
    case InputStatus::Ok:
        break;
    case InputStatus::Missing:
        return Refused{QStringLiteral("il file non esiste"), true};
    case InputStatus::NotRegular:
        return Refused{QStringLiteral("non è un file normale"), true};
    case InputStatus::TooLarge:
        return Refused{QStringLiteral("il file supera i 5 MB ammessi dal Sistema di Interscambio")};
    case InputStatus::Unreadable:
        break;
    }
    return Refused{QStringLiteral("il file non si può leggere"), true};
}

} // namespace

QString Party::italianVat() const {
    const bool elevenDigits = vatCode.size() == 11 && std::all_of(vatCode.begin(), vatCode.end(),
                                                                  [](QChar c) { return c >= u'0' && c <= u'9'; });
    // An empty country counts as Italian. A "DE" code of eleven digits, or an IT code with a
    // letter or of ten digits, gives an empty string.
    return (country == QLatin1String("IT") || country.isEmpty()) && elevenDigits ? vatCode : QString();
}

InvoiceFile summaryOf(const InvoiceDocument& document) {
    InvoiceFile file;
    file.format = document.format;
    file.seller = partyOf(document.seller);
    file.buyer = partyOf(document.buyer);
    // Any signature envelope taken off, one or more, marks the file as signed.
    file.signedFile = document.envelopes > 0;
    for (const InvoiceBody& body : document.bodies)
        file.invoices.push_back(invoiceOf(body));
    return file;
}

std::variant<InvoiceFile, Refused> readInvoice(const QByteArray& bytes) {
    std::variant<InvoiceDocument, Refused> read = readInvoiceDocument(bytes);
    if (const Refused* refused = std::get_if<Refused>(&read))
        return *refused;
    return summaryOf(std::get<InvoiceDocument>(read));
}

std::variant<InvoiceDocument, Refused> readInvoiceDocumentFile(const QString& path) {
    // The size cap is applied while reading the file, so an oversized file is refused before any
    // parsing.
    const WholeInput input = readWholeInput(path, kMaxInvoiceBytes);
    if (input.status != InputStatus::Ok)
        return inputRefusal(input.status);
    return readInvoiceDocument(input.bytes);
}

std::variant<InvoiceOutline, Refused> readInvoiceOutlineFile(const QString& path) {
    const WholeInput input = readWholeInput(path, kMaxInvoiceBytes);
    if (input.status != InputStatus::Ok)
        return inputRefusal(input.status);
    return readInvoiceOutline(input.bytes);
}

std::variant<InvoiceFile, Refused> readInvoiceFile(const QString& path) {
    const WholeInput input = readWholeInput(path, kMaxInvoiceBytes);
    if (input.status != InputStatus::Ok)
        return inputRefusal(input.status);
    return readInvoice(input.bytes);
}

QString typeInWords(const QString& code) {
    const QString words = wordsOf(CodeList::TipoDocumento, code);
    // A code the TipoDocumento list has no words for still yields a label, such as "Documento X"
    // for a code X.
    return words.isEmpty() ? QStringLiteral("Documento ") + code : words;
}

bool looksLikeInvoiceFile(const QString& path) {
    // A .p7m is judged by its name and by being a file only, since its content is a signature
    // envelope. An .xml file needs "FatturaElettronica" within its first 4096 bytes, and any other
    // extension is refused.
    if (path.endsWith(QLatin1String(".p7m"), Qt::CaseInsensitive))
        return QFileInfo(path).isFile();
    if (!path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return false;
    OpenedInput input = openInput(path);
    return input.status == InputStatus::Ok && input.file->read(4096).contains("FatturaElettronica");
}

} // namespace tallivo::einvoice
