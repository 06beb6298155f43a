// The VAT index as the registers and the settlement read it: the input is IVA.csv in a program folder of its own,
// read as the year's sales and purchase registers, every line of them read back, and two settlements.
#include "core/archive/ArchiveError.h"
#include "core/fatturapa/VatRows.h"
#include "core/vat/Settlement.h"
#include "core/vat/VatRegister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const ProgramFolder folder(dir.path() + QLatin1Char('/'), std::chrono::milliseconds(50));
    QFile f(folder.file(einvoice::kVatIndexFile));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    try {
        for (const einvoice::VatSide side : {einvoice::VatSide::Sales, einvoice::VatSide::Purchases}) {
            const vat::VatRegister r = vat::readRegister(folder, side, QDate(2026, 1, 1), QDate(2026, 12, 31));
            qint64 total = 0;
            vat::forEachLine(r, [&](const vat::RegisterLine& line) { total += line.invoice.total(); });
            (void)vat::totalsTable(r);
            (void)vat::integrationTable(r);
        }
        (void)vat::settlementTable(vat::readSettlement(folder, {2026, 1, true}));
        (void)vat::uncountedTable(vat::readSettlement(folder, {2026, 3, false}));
    } catch (const ArchiveError&) {
    }
    return 0;
}
