// A FatturaPA file from outside, plain or signed: read whole as the import reads it, every invoice mapped, and
// laid out on the pages a person reads it on.
#include "core/fatturapa/InvoiceDocument.h"
#include "core/printing/InvoicePrint.h"

#include <QGuiApplication>

using namespace tallivo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The pages measure their text: fonts need the application (offscreen, as fuzz.sh runs it). Its own arguments,
    // so that it takes none of the fuzzer's.
    static int argc = 1;
    static char name[] = "fuzz_fatturapa";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    report::installFontSubstitutions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto result = einvoice::readInvoiceDocument(bytes);
    if (auto* document = std::get_if<einvoice::InvoiceDocument>(&result)) {
        const einvoice::InvoiceFile file = einvoice::summaryOf(*document);
        file.seller.italianVat();
        file.buyer.italianVat();
        for (const einvoice::Invoice& inv : file.invoices)
            einvoice::typeInWords(inv.type);
        invoiceReport(*document, QStringLiteral("fattura.xml")).prepare(QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    }
    return 0;
}
