#pragma once

#include "core/archive/Archive.h"
#include "core/vat/VatIndex.h"
#include "core/vat/VatRegister.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

// The periodic VAT settlement, month by month or quarter by quarter, and its lines of the quarterly communication.
namespace tallivo::vat {

struct SettlementPeriod {
    int year = 0;
    int index = 0; // the month (1-12), or the quarter (1-4)
    bool quarterly = false;

    QDate from() const;
    QDate to() const;
    int count() const { return quarterly ? 4 : 12; } // periods in the year
    QString text() const;                            // "marzo 2026", "1° trimestre 2026"
    QString code() const;                            // "2026-03", "2026-T1"
    // The period a day falls in.
    static SettlementPeriod of(QDate date, bool quarterly);
};

// "2026-03" or "2026-T1"; nothing for anything else.
std::optional<SettlementPeriod> parsePeriod(const QString& text);

// What a period adds, in cents: the sales and purchases it counts.
struct PeriodTotals {
    qint64 salesTaxable = 0;     // every sale of the period, whatever its chargeability or nature (VP2)
    qint64 salesTax = 0;         // the tax chargeable in the period (VP4)
    qint64 purchasesTaxable = 0; // every purchase registered in the period (VP3)
    qint64 purchasesTax = 0;     // the tax deducted (VP5)
};

// A debt up to this is carried to the next period instead of paid.
constexpr qint64 kLeastPayment = 2582;

struct Settlement {
    SettlementPeriod period;
    qint64 vp2 = 0, vp3 = 0, vp4 = 0, vp5 = 0;
    qint64 vp6 = 0;  // due (positive) or credit (negative)
    qint64 vp7 = 0;  // the previous period's debt, not paid
    qint64 vp8 = 0;  // the previous period's credit
    qint64 vp12 = 0; // the interest of a quarterly settlement
    qint64 vp14 = 0; // to pay (positive) or credit (negative)
    qint64 toPay = 0;
    QString tributeCode;  // "6003", "6031"; empty when nothing is paid with this period
    bool carried = false; // a debt too small to pay, carried to the next period
    bool annual = false;  // the fourth quarter, settled with the annual return
    // The sales whose VAT is not counted: split payment (paid by the administration), deferred (due when collected).
    std::vector<RegisterLine> split, deferred;
    QStringList warnings;
};

// The settlement of `period` from the totals of the year's periods up to it (totals[0] the first): the credit
// carried from period to period since the first of the year, a debt of at most 25,82 € carried, the 1 % interest
// of the first three quarters.
Settlement settle(std::span<const PeriodTotals> year, SettlementPeriod period);

// The settlement from the VAT index. Throws ArchiveError.
Settlement readSettlement(const ProgramFolder& folder, SettlementPeriod period);

// The figures as lines of the communication ("VP2", "Totale operazioni attive", amount).
VatTable settlementTable(const Settlement& s);
// The sales of split payment and deferred VAT, listed.
VatTable uncountedTable(const Settlement& s);

} // namespace tallivo::vat
