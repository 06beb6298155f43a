/*
 * Works out the periodic VAT settlement, monthly or quarterly, of a year. readSettlement scans the
 * VAT index in parts, each part summing the taxable amounts and tax of its own lines by period. It
 * then merges the parts, subtracts sales marked as rejected or replaced, and lists the period's
 * split-payment and deferred sales. settle walks the periods from the first of the year up to the
 * chosen one, carrying small debts and credits forward, and fills the VP lines. settlementTable
 * and uncountedTable turn the result into tables. SettlementPeriod converts between a period index
 * and its dates, text and code.
 */
#include "core/vat/Settlement.h"

#include "core/base/DateText.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace tallivo::vat {
namespace {

// Italian month names, indexed by month minus 1 in text().
const char* const kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

// The sale's amounts of one chargeability.
std::vector<VatAmount> ofChargeability(const IndexedInvoice& i, const QString& c) {
    // The chargeability is compared as a whole string; matching amounts are copied in their order.
    std::vector<VatAmount> found;
    for (const VatAmount& a : i.amounts)
        if (a.chargeability == c)
            found.push_back(a);
    return found;
}

} // namespace

// A quarter's first month is (index − 1) × 3 + 1, so quarter 3 starts on 1 July; a monthly index
// is the month itself.
QDate SettlementPeriod::from() const {
    return QDate(year, quarterly ? (index - 1) * 3 + 1 : index, 1);
}

// The last day of the period: the start plus 3 or 1 months, minus a day. Quarter 1 ends on 31
// March.
QDate SettlementPeriod::to() const {
    return from().addMonths(quarterly ? 3 : 1).addDays(-1);
}

// Gives, for example, "2° trimestre 2024" or "marzo 2024"; a monthly index must be 1 to 12.
QString SettlementPeriod::text() const {
    if (quarterly)
        return QStringLiteral("%1° trimestre %2").arg(index).arg(year);
    return QStringLiteral("%1 %2").arg(QLatin1String(kMonths[index - 1])).arg(year);
}

// Gives "2024-T2" or "2024-03" (zero-padded); parsePeriod reads both forms back.
QString SettlementPeriod::code() const {
    return quarterly ? QStringLiteral("%1-T%2").arg(year).arg(index)
                     : QStringLiteral("%1-%2").arg(year).arg(index, 2, 10, QLatin1Char('0'));
}

// 15 May in quarterly mode gives (5 − 1) / 3 + 1 = 2.
SettlementPeriod SettlementPeriod::of(QDate date, bool quarterly) {
    return {date.year(), quarterly ? (date.month() - 1) / 3 + 1 : date.month(), quarterly};
}

// Accepts "2024-03", "2024-t2" or "2024-T2" around blanks. The month needs two digits and must be
// 1 to 12, the quarter is limited to 1 to 4 by the pattern, and the year must be 1900 or later.
std::optional<SettlementPeriod> parsePeriod(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(?:(\\d{2})|[Tt]([1-4]))$"));
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    if (year < 1900)
        return std::nullopt;
    if (!m.captured(3).isEmpty())
        return SettlementPeriod{year, m.captured(3).toInt(), true};
    const int month = m.captured(2).toInt();
    if (month < 1 || month > 12)
        return std::nullopt;
    return SettlementPeriod{year, month, false};
}

// Only the requested period is returned; earlier periods are worked out only for what they carry
// forward. Periods beyond the size of year are skipped, leaving a default result with just the
// period set.
Settlement settle(std::span<const PeriodTotals> year, SettlementPeriod period) {
    Settlement s;
    s.period = period;
    qint64 debt = 0, credit = 0; // carried from the period before, from the first of the year
    for (int k = 1; k <= period.index && k <= int(year.size()); ++k) {
        const PeriodTotals& t = year[std::size_t(k - 1)];
        Settlement p;
        p.period = {period.year, k, period.quarterly};
        p.vp2 = t.salesTaxable;
        p.vp3 = t.purchasesTaxable;
        p.vp4 = t.salesTax;
        p.vp5 = t.purchasesTax;
        p.vp6 = p.vp4 - p.vp5;
        p.vp7 = debt;
        p.vp8 = credit;
        // For example, VP6 1000, VP7 0 and VP8 300 give a net of 700.
        const qint64 net = p.vp6 + p.vp7 - p.vp8;
        // Reset here so that a carried amount lasts a single period.
        debt = credit = 0;
        p.annual = period.quarterly && k == 4;
        if (net < 0) {
            // A negative net becomes the next period's credit (VP8).
            credit = -net;
        } else if (p.annual) {
            // Settled with the annual return, together with its interest.
        } else if (net <= kLeastPayment) {
            // A net up to kLeastPayment is not paid but carried as the next period's debt (VP7). A
            // zero net is not flagged as carried.
            debt = net;
            p.carried = net > 0;
        } else {
            if (period.quarterly)
                p.vp12 = (net + 50) / 100;
            p.toPay = net + p.vp12;
            // 6001 to 6012 by month, 6031 to 6033 by quarter; the fourth quarter is settled
            // annually and takes no code.
            p.tributeCode = QString::number(period.quarterly ? 6030 + k : 6000 + k);
        }
        // Set in every case, including credit, carried and annual periods.
        p.vp14 = net + p.vp12;
        if (k == period.index)
            s = std::move(p);
    }
    return s;
}

Settlement readSettlement(const ProgramFolder& folder, SettlementPeriod period) {
    // The window runs from 1 January to the period's last day, so later periods' lines are left
    // out while earlier ones feed the carry.
    const int yearStart = dayOf(period.year, 1, 1), end = dayOf(period.to());
    std::vector<PeriodTotals> totals(std::size_t(period.count()));
    // The year's sales as where they begin, for those marked rejected after them and those listed apart.
    struct Sale {
        // Where the sale begins in its file, used to find the marks and the invoice afterwards.
        qint64 at = 0;
        std::size_t file = 0; // the file's hash
        // The 1-based period the sale falls in, used to subtract it from the right totals.
        int period = 0;
        // Set only for sales of the requested period, since only those are listed.
        bool split = false, deferred = false; // of the period, with such amounts
    };
    // Sales add tax only for chargeability I, so split-payment (S) and deferred (D) sales add
    // their taxable amount but no tax. Purchases add tax unless reverse-charged or deferred.
    const auto count = [](PeriodTotals& t, bool sale, qint64 taxable, qint64 tax, QChar chargeability, bool reverse) {
        if (sale) {
            t.salesTaxable += taxable;
            if (chargeability == u'I')
                t.salesTax += tax;
        } else {
            t.purchasesTaxable += taxable;
            // A supplier's deferred VAT is deducted once paid, not when the invoice is registered.
            if (!reverse && chargeability != u'D')
                t.purchasesTax += tax;
        }
    };
    // What a part of the scan found, joined in the index's order once every part is read.
    struct alignas(kPartApart) Part {
        // Indexed by period minus 1; only the entries up to period.count() are merged.
        std::array<PeriodTotals, 12> totals; // by period: in the part itself, apart from the other part's
        std::vector<Sale> sales;
        int reverseCharge = 0, deferredPurchases = 0;
        // taking says whether the current invoice lies in the window. The two seen flags make each
        // purchase invoice count once, however many lines it has.
        bool taking = false, inPeriod = false, reverseSeen = false, deferredSeen = false;
        // Points into this part's totals for the invoice being read.
        PeriodTotals* t = nullptr;
    };
    // Each part's sink writes only to its own Part, so the parts share no state until they are
    // merged.
    std::array<Part, kScanParts> parts;
    const IndexScan scan = scanVatIndex(folder, [&](int p) -> LineSink {
        return [&, &part = parts[std::size_t(p)]](const ScannedLine& l) {
            const bool sale = l.side == VatSide::Sales;
            // Asked again on each line of an invoice not taken: its lines may differ in their dates (edited by hand),
            // and one taken on a later line is read from there.
            if (l.first || !part.taking) {
                // A sale is dated by its invoice date, a purchase by its registration date.
                const int d = sale ? l.date : l.registered;
                part.taking = d >= yearStart && d <= end;
                if (!part.taking)
                    return;
                // The month is read from the day value as its hundreds digits.
                const int month = d / 100 % 100;
                const int q = period.quarterly ? (month - 1) / 3 + 1 : month;
                part.t = &part.totals[std::size_t(q - 1)];
                part.inPeriod = q == period.index;
                part.reverseSeen = part.deferredSeen = false;
                // A sale taken from a later line is recorded at that line's position.
                if (sale)
                    part.sales.push_back({l.first ? l.at : l.lineAt, fileHash(l.file), q, false, false});
            }
            if (!part.taking)
                return;
            count(*part.t, sale, l.taxable, l.tax, QLatin1Char(l.chargeability), l.reverseCharge);
            if (!part.inPeriod)
                return;
            if (sale) {
                // The flags accumulate over the invoice's lines.
                part.sales.back().split |= l.chargeability == 'S';
                part.sales.back().deferred |= l.chargeability == 'D';
                return;
            }
            // std::exchange returns the old flag, so the count rises only on the invoice's first
            // reverse-charge line.
            if (l.reverseCharge && !std::exchange(part.reverseSeen, true))
                ++part.reverseCharge;
            if (l.chargeability == 'D' && !std::exchange(part.deferredSeen, true))
                ++part.deferredPurchases;
        };
    });
    // Part 0's sales come first and the others are appended in part order, keeping the index's
    // order.
    std::vector<Sale> sales = std::move(parts[0].sales);
    int reverseCharge = 0, deferredPurchases = 0;
    // Only the scan.parts parts used are merged.
    for (int p = 0; p < scan.parts; ++p) {
        Part& part = parts[std::size_t(p)];
        if (p > 0)
            sales.insert(sales.end(), part.sales.begin(), part.sales.end());
        for (std::size_t k = 0; k < totals.size(); ++k) {
            totals[k].salesTaxable += part.totals[k].salesTaxable;
            totals[k].salesTax += part.totals[k].salesTax;
            totals[k].purchasesTaxable += part.totals[k].purchasesTaxable;
            totals[k].purchasesTax += part.totals[k].purchasesTax;
        }
        reverseCharge += part.reverseCharge;
        deferredPurchases += part.deferredPurchases;
    }
    // A rejected or replaced sale counts nowhere: its mark comes after it.
    if (!scan.marked.isEmpty())
        std::erase_if(sales, [&](const Sale& s) {
            // A marked sale's amounts are subtracted from its own period. An amount whose
            // chargeability is not a single character passes a null character, so its tax is not
            // subtracted.
            const std::optional<IndexedInvoice> i = scan.markedAt(s.file, s.at);
            if (i)
                for (const VatAmount& a : i->amounts)
                    count(totals[std::size_t(s.period - 1)], true, -a.taxable, -a.tax,
                          a.chargeability.size() == 1 ? a.chargeability.front() : QChar(), false);
            return i.has_value();
        });
    std::vector<RegisterLine> split, deferred;
    for (const Sale& s : sales) {
        if (!s.split && !s.deferred)
            continue;
        // The invoice is read again from the index to get all its amounts.
        const std::optional<IndexedInvoice> i = scan.index->invoiceAt(s.at);
        if (!i)
            continue;
        // An invoice can appear in both lists, each time with only its amounts of that
        // chargeability.
        for (const auto& [code, list] : {std::pair{QStringLiteral("S"), &split}, {QStringLiteral("D"), &deferred}})
            if (std::vector<VatAmount> amounts = ofChargeability(*i, code); !amounts.empty()) {
                IndexedInvoice listed = *i;
                listed.amounts = std::move(amounts);
                list->push_back({0, std::move(listed)});
            }
    }
    Settlement s = settle(totals, period);
    s.split = std::move(split);
    s.deferred = std::move(deferred);
    // Warnings start with those of the scan; the notes below are appended after them.
    s.warnings = indexWarnings(scan);
    if (s.annual)
        s.warnings.append(QStringLiteral("Il quarto trimestre si liquida e si versa con la dichiarazione annuale IVA: "
                                         "le cifre sono esposte per la comunicazione."));
    if (deferredPurchases > 0)
        s.warnings.append(QStringLiteral("%1 fatture di acquisto del periodo hanno l'IVA ad esigibilità differita: la "
                                         "loro IVA si detrae quando sono pagate e non è contata qui.")
                              .arg(deferredPurchases));
    if (reverseCharge > 0)
        s.warnings.append(QStringLiteral("%1 fatture di acquisto in inversione contabile (N6) del periodo sono da "
                                         "integrare: la loro imposta non è conteggiata.")
                              .arg(reverseCharge));
    return s;
}

VatTable settlementTable(const Settlement& s) {
    VatTable t;
    t.heading = {QStringLiteral("Rigo"), QStringLiteral("Descrizione"), QStringLiteral("Debito"),
                 QStringLiteral("Credito")};
    // A zero or positive value goes in the debt column, a negative one as its absolute value in
    // the credit column.
    const auto signedRow = [&](const QString& line, const QString& words, qint64 value) {
        t.rows.push_back(
            {line, words, value >= 0 ? centsText(value) : QString(), value < 0 ? centsText(-value) : QString()});
    };
    t.rows.push_back({QStringLiteral("VP2"), QStringLiteral("Totale operazioni attive (al netto dell'IVA)"),
                      centsText(s.vp2), QString()});
    t.rows.push_back({QStringLiteral("VP3"), QStringLiteral("Totale operazioni passive (al netto dell'IVA)"),
                      centsText(s.vp3), QString()});
    t.rows.push_back({QStringLiteral("VP4"), QStringLiteral("IVA esigibile"), centsText(s.vp4), QString()});
    t.rows.push_back({QStringLiteral("VP5"), QStringLiteral("IVA detratta"), QString(), centsText(s.vp5)});
    signedRow(QStringLiteral("VP6"), QStringLiteral("IVA dovuta o a credito"), s.vp6);
    t.rows.push_back({QStringLiteral("VP7"), QStringLiteral("Debito periodo precedente non superiore a 25,82 euro"),
                      centsText(s.vp7), QString()});
    t.rows.push_back(
        {QStringLiteral("VP8"), QStringLiteral("Credito periodo precedente"), QString(), centsText(s.vp8)});
    t.rows.push_back({QStringLiteral("VP12"), QStringLiteral("Interessi dovuti per liquidazioni trimestrali"),
                      centsText(s.vp12), QString()});
    signedRow(QStringLiteral("VP14"), QStringLiteral("IVA da versare o a credito"), s.vp14);
    // Checked in this order: annual, carried, an amount to pay, otherwise nothing to pay.
    QString payment;
    if (s.annual)
        payment = QStringLiteral("Da versare con la dichiarazione annuale IVA");
    else if (s.carried)
        payment = QStringLiteral("Non si versa (non oltre 25,82 euro): riportato al periodo successivo");
    else if (s.toPay > 0)
        payment = QStringLiteral("Codice tributo %1").arg(s.tributeCode);
    else
        payment = QStringLiteral("Nessun versamento: credito riportato al periodo successivo");
    t.rows.push_back({QString(), QStringLiteral("Importo da versare"), centsText(s.toPay), payment});
    return t;
}

VatTable uncountedTable(const Settlement& s) {
    VatTable t;
    t.heading = {QStringLiteral("Esigibilità"), QStringLiteral("Data"),       QStringLiteral("Numero"),
                 QStringLiteral("Cliente"),     QStringLiteral("Imponibile"), QStringLiteral("IVA")};
    for (const auto& [words, list] :
         {std::pair{QStringLiteral("Scissione dei pagamenti (versata dall'ente)"), &s.split},
          {QStringLiteral("Differita (dovuta all'incasso)"), &s.deferred}})
        for (const RegisterLine& line : *list) {
            // Sums only the listed amounts, which all share the list's chargeability.
            qint64 taxable = 0, tax = 0;
            for (const VatAmount& a : line.invoice.amounts) {
                taxable += a.taxable;
                tax += a.tax;
            }
            t.rows.push_back({words, dateText(line.invoice.date), line.invoice.number, line.invoice.party,
                              centsText(taxable), centsText(tax)});
        }
    return t;
}

} // namespace tallivo::vat
