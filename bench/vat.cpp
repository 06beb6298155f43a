// How fast the VAT registers and the settlement of a year come out of an index of 100,000 invoices, against a plain
// read of the index; and how much memory tallivo-cli takes for them at 10,000 and 100,000 invoices.
#include "core/base/DateText.h"
#include "core/fatturapa/VatRows.h"
#include "core/vat/Settlement.h"
#include "core/vat/VatRegister.h"
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tallivo;
using namespace tallivo::bench;
using einvoice::VatRow;
using einvoice::VatSide;

namespace {

// A year of invoices, two sales in three and a purchase in three; a sale in four with a second rate, one in fifty
// split payment, one in a thousand rejected.
QByteArray indexOf(int invoices) {
    QByteArray bytes = einvoice::vatIndexLines({}, {});
    const QDate first(2026, 1, 1);
    std::vector<VatRow> rows;
    for (int i = 0; i < invoices; ++i) {
        VatRow r;
        r.side = i % 3 == 2 ? VatSide::Purchases : VatSide::Sales;
        r.file = QStringLiteral("IT01234567897_%1.xml").arg(i, 7, 10, QLatin1Char('0'));
        r.entry = i + 1;
        r.type = QStringLiteral("TD01");
        r.number = QString::number(i + 1);
        r.date = first.addDays(qint64(i) * 365 / invoices);
        r.registered = r.date.addDays(r.side == VatSide::Purchases ? 2 : 0);
        r.party = QStringLiteral("Cliente numero %1 S.r.l.").arg(i % 10000);
        r.vat = QStringLiteral("0%1").arg(1000000000 + i % 10000);
        r.rate = QStringLiteral("22.00");
        r.taxable = 10000 + i % 1000;
        r.tax = r.taxable * 22 / 100;
        r.chargeability = i % 50 == 0 ? QStringLiteral("S") : QStringLiteral("I");
        rows.push_back(r);
        if (i % 4 == 0) {
            r.rate = QStringLiteral("10.00");
            r.tax = r.taxable / 10;
            rows.push_back(r);
        }
        if (i % 1000 == 1 && r.side == VatSide::Sales)
            rows.push_back(einvoice::vatMarkOf(VatSide::Sales, r.file, einvoice::VatMark::Rejected));
        if (rows.size() > 1000) {
            bytes += einvoice::vatIndexLines("\n", rows);
            rows.clear();
        }
    }
    return bytes + einvoice::vatIndexLines("\n", rows);
}

class SampleIndex {
public:
    explicit SampleIndex(int invoices) : m_folder(pathOf(m_dir) + QLatin1Char('/')) {
        QFile f(m_folder.file(einvoice::kVatIndexFile));
        const QByteArray bytes = indexOf(invoices);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write the index\n");
            std::exit(1);
        }
        f.close();
        PlainBuffer buffer;
        readPlainly(path(), buffer);
    }
    const ProgramFolder& folder() const { return m_folder; }
    QString path() const { return m_folder.file(einvoice::kVatIndexFile); }

private:
    QTemporaryDir m_dir;
    ProgramFolder m_folder;
};

const SampleIndex& sample() {
    static const SampleIndex instance(100'000);
    return instance;
}

// A register as the window shows it: its totals, and the lines it measures its columns on (the first thousand) read
// again from the index; the others are read as they are scrolled to.
qint64 registerShown(VatSide side) {
    const vat::VatRegister r = vat::readRegister(sample().folder(), side, QDate(2026, 1, 1), QDate(2026, 12, 31));
    qint64 sum = r.total;
    vat::IndexReader reader(r.index);
    for (std::size_t n = 0; n < std::min<std::size_t>(r.lines.size(), 1000); ++n)
        if (const std::optional<vat::RegisterLine> line = vat::registerLine(r, reader, r.lines[n]))
            sum += line->invoice.total() + line->invoice.number.size();
    return sum;
}

// A register as a print or the terminal takes it: its totals, then every line read again from the index.
qint64 registerWhole(VatSide side) {
    const vat::VatRegister r = vat::readRegister(sample().folder(), side, QDate(2026, 1, 1), QDate(2026, 12, 31));
    qint64 sum = r.total;
    vat::forEachLine(r,
                     [&](const vat::RegisterLine& line) { sum += line.invoice.total() + line.invoice.number.size(); });
    return sum;
}

void BM_PlainRead(benchmark::State& state) {
    (void)sample(); // made before the clock runs
    PlainBuffer buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(readPlainly(sample().path(), buffer));
    state.SetBytesProcessed(state.iterations() * QFile(sample().path()).size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterOfAYear(benchmark::State& state) {
    (void)sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(registerShown(VatSide::Sales));
}
BENCHMARK(BM_SalesRegisterOfAYear)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterOfAYearEveryLine(benchmark::State& state) {
    (void)sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(registerWhole(VatSide::Sales));
}
BENCHMARK(BM_SalesRegisterOfAYearEveryLine)->Unit(benchmark::kMillisecond);

void BM_SettlementOfTheLastQuarter(benchmark::State& state) {
    (void)sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(vat::readSettlement(sample().folder(), {2026, 4, true}).vp14);
}
BENCHMARK(BM_SettlementOfTheLastQuarter)->Unit(benchmark::kMillisecond);

// The goal: each at a small multiple of the plain read, passes taking turns, on the wall clock (all that a reading
// waits for counts); and the sales register with every line read again, as printed.
void BM_RatioToPlainRead(benchmark::State& state) {
    (void)sample();
    PlainBuffer buffer;
    double plain = 0, sales = 0, purchases = 0, settlement = 0, whole = 0;
    for (auto _ : state) {
        double t = now();
        readPlainly(sample().path(), buffer);
        double next = now();
        plain += next - t;
        t = next;
        benchmark::DoNotOptimize(registerShown(VatSide::Sales));
        next = now();
        sales += next - t;
        t = next;
        benchmark::DoNotOptimize(registerShown(VatSide::Purchases));
        next = now();
        purchases += next - t;
        t = next;
        vat::readSettlement(sample().folder(), {2026, 12, false});
        next = now();
        settlement += next - t;
        t = next;
        benchmark::DoNotOptimize(registerWhole(VatSide::Sales));
        whole += now() - t;
    }
    if (plain > 0) {
        state.counters["sales_year_ratio"] = sales / plain;
        state.counters["purchases_year_ratio"] = purchases / plain;
        state.counters["settlement_ratio"] = settlement / plain;
        state.counters["sales_every_line_ratio"] = whole / plain;
    }
}
BENCHMARK(BM_RatioToPlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// tallivo-cli's peak for a year's sales register and a settlement, at 10,000 and 100,000 invoices.
void BM_PeakMemory(benchmark::State& state) {
    const SampleIndex index(int(state.range(0)));
    long registerPeak = 0, settlementPeak = 0;
    for (auto _ : state) {
        registerPeak = childPeakKiB(TALLIVO_CLI, {"--dir", index.folder().dir(), "iva", "registro", "vendite", "--dal",
                                                  "01/01/2026", "--al", "31/12/2026"});
        settlementPeak =
            childPeakKiB(TALLIVO_CLI, {"--dir", index.folder().dir(), "iva", "liquidazione", "--periodo", "2026-12"});
    }
    state.counters["register_peak_MiB"] = double(registerPeak) / 1024;
    state.counters["settlement_peak_MiB"] = double(settlementPeak) / 1024;
}
BENCHMARK(BM_PeakMemory)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
