// The VAT index as the registers and the settlement read it: the input is IVA.csv in a program folder of its own,
// read as the year's sales and purchase registers, every line of them read back, and two settlements.
#include "core/archive/ArchiveError.h"
#include "core/fatturapa/VatRows.h"
#include "core/vat/Settlement.h"
#include "core/vat/VatRegister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace tallivo;

namespace {

// What the registers and the settlements read of the index, as texts.
QStringList readAll(const ProgramFolder& folder) {
    QStringList seen;
    try {
        for (const einvoice::VatSide side : {einvoice::VatSide::Sales, einvoice::VatSide::Purchases}) {
            const vat::VatRegister r = vat::readRegister(folder, side, QDate(2026, 1, 1), QDate(2026, 12, 31));
            vat::forEachLine(r,
                             [&](const vat::RegisterLine& line) { seen.append(vat::registerRow(r, line).join(u'|')); });
            seen.append(r.warnings);
            for (const vat::VatTable& t : {vat::totalsTable(r), vat::integrationTable(r)})
                for (const QStringList& row : t.rows)
                    seen.append(row.join(u'|'));
        }
        for (const vat::VatTable& t : {vat::settlementTable(vat::readSettlement(folder, {2026, 1, true})),
                                       vat::uncountedTable(vat::readSettlement(folder, {2026, 3, false}))})
            for (const QStringList& row : t.rows)
                seen.append(row.join(u'|'));
    } catch (const ArchiveError& e) {
        seen.append(QString::fromStdString(e.what()));
    }
    return seen;
}

} // namespace

// Read whole, and in two parts sought from a third and from the middle of the input: the same every time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const ProgramFolder folder(dir.path() + QLatin1Char('/'), std::chrono::milliseconds(50));
    QFile f(folder.file(einvoice::kVatIndexFile));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    vat::setScanCut(0);
    const QStringList whole = readAll(folder);
    for (const qint64 cut : {qint64(size / 3), qint64(size / 2)}) {
        vat::setScanCut(std::max<qint64>(cut, 1));
        if (readAll(folder) != whole)
            __builtin_trap();
    }
    return 0;
}
