// A FatturaPA file from outside, plain or signed: read whole as the import reads it, every invoice mapped, and
// laid out on the pages a person reads it on; and read as an outline for its pages, which must refuse and accept
// alike, read back the same lines and measure each embedded file as it decodes.
#include "core/fatturapa/InvoiceDocument.h"
#include "core/printing/InvoicePrint.h"

#include <QGuiApplication>

#include <cstdlib>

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
    auto outline = einvoice::readInvoiceOutline(bytes);
    if (result.index() != outline.index())
        std::abort();
    if (auto* refused = std::get_if<einvoice::Refused>(&result))
        if (refused->reason != std::get<einvoice::Refused>(outline).reason)
            std::abort();
    if (auto* document = std::get_if<einvoice::InvoiceDocument>(&result)) {
        const einvoice::InvoiceOutline& o = std::get<einvoice::InvoiceOutline>(outline);
        if (o.document.bodies.size() != document->bodies.size())
            std::abort();
        for (std::size_t b = 0; b < document->bodies.size(); ++b) {
            const einvoice::InvoiceBody& body = document->bodies[b];
            einvoice::InvoiceLines lines(o.xml, int(b));
            for (const einvoice::Line& expected : body.lines) {
                const std::optional<einvoice::Line> line = lines.next();
                if (!line || line->description != expected.description || line->number != expected.number ||
                    line->nature != expected.nature || line->codes.size() != expected.codes.size())
                    std::abort();
            }
            if (lines.next() || o.document.bodies[b].attachments.size() != body.attachments.size())
                std::abort();
            for (std::size_t f = 0; f < body.attachments.size(); ++f)
                if (!body.attachments[f].content.isEmpty() &&
                    o.document.bodies[b].attachments[f].size != body.attachments[f].content.size())
                    std::abort();
        }
        const einvoice::InvoiceFile file = einvoice::summaryOf(*document);
        file.seller.italianVat();
        file.buyer.italianVat();
        for (const einvoice::Invoice& inv : file.invoices)
            einvoice::typeInWords(inv.type);
        invoiceReport(*document, QStringLiteral("fattura.xml")).prepare(QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    }
    return 0;
}
