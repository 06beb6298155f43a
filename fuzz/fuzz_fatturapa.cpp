// A FatturaPA file from outside, plain or signed: read whole, every invoice mapped.
#include "core/einvoice/InvoiceReader.h"

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto result = einvoice::readInvoice(bytes);
    if (auto* file = std::get_if<einvoice::InvoiceFile>(&result)) {
        file->seller.italianVat();
        file->buyer.italianVat();
        for (const einvoice::Invoice& inv : file->invoices)
            einvoice::typeInWords(inv.type);
    }
    return 0;
}
