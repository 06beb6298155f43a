/*
 * Models an outgoing invoice and derives its amounts. It converts lines to and from the texts the
 * window shows, builds the proposed invoice for a receipts entry, and computes the totals grouped
 * by rate and nature. Amounts are whole cents, quantities and rates are hundredths, and discounts
 * are hundredths of a percent; roundDiv rounds every division half away from zero, in 128 bits.
 * The stamp duty enters the totals only through documentLines, which adds its line when the client
 * pays it and stampSubject passes kStampThreshold. An OutLine's `inclusive` amount, set by
 * proposedInvoice and kept by lineFromTexts only while the line's numbers are unchanged, lets
 * totalsOf derive the tax so that the entered total stays exact.
 */
#include "core/issuing/OutgoingInvoice.h"

#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/base/Text.h"
#include "core/fatturapa/CodeLists.h"
#include "core/rules/Amounts.h"
#include "core/validators/ForeignVatCheck.h"

namespace tallivo::einvoice {
namespace {

// Half away from zero, as every amount of the register is rounded; the product of a quantity and a price may
// pass 64 bits.
qint64 roundDiv(__int128 numerator, __int128 denominator) {
    const bool negative = (numerator < 0) != (denominator < 0);
    const __int128 n = numerator < 0 ? -numerator : numerator;
    const __int128 d = denominator < 0 ? -denominator : denominator;
    // Adding half the divisor before dividing rounds half away from zero, because signs are
    // handled separately: 7/2 gives 4 and -7/2 gives -4.
    const __int128 q = (2 * n + d) / (2 * d);
    return qint64(negative ? -q : q);
}

// The amounts the stamp duty's threshold is measured on.
Cents stampSubject(const OutInvoice& invoice) {
    // Only lines with a zero rate and a nature from countsForStamp add up here; taxed lines never
    // count.
    Cents subject = 0;
    for (const OutLine& line : invoice.lines)
        if (line.rate == 0 && countsForStamp(line.nature))
            subject += line.total();
    return subject;
}

bool stampDue(const OutInvoice& invoice) {
    return stampSubject(invoice) > kStampThreshold;
}

// When `always` is false a trailing zero and a zero fraction are dropped: 2250 gives "22,5" and
// 2200 gives "22", while with `always` true 2200 gives "22,00" and -5 gives "-0,05".
QString decimals(qint64 hundredths, QChar point, bool always) {
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    QString text = (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
    if (always || magnitude % 100 != 0) {
        text += point + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
        if (!always && text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return text;
}

} // namespace

// Any setting other than "cliente" makes the business bear the stamp, including an empty one.
StampDuty stampDutyOf(const QString& setting) {
    return setting == QLatin1String("cliente") ? StampDuty::Client : StampDuty::Business;
}

bool countsForStamp(const QString& nature) {
    static const QStringList counted = {QStringLiteral("N1"),   QStringLiteral("N2.1"), QStringLiteral("N2.2"),
                                        QStringLiteral("N3.5"), QStringLiteral("N3.6"), QStringLiteral("N4")};
    return counted.contains(nature);
}

// Explains the stamp duty in the same order the code decides it: over the threshold it is due;
// exempt amounts at or below it are not enough; lines with only other natures are not subject; and
// taxed lines alone are not subject either.
QString stampDutyText(const OutInvoice& invoice) {
    const Cents subject = stampSubject(invoice);
    if (subject > kStampThreshold)
        return QStringLiteral("Dovuta: %1 € (operazioni esenti oltre %2 €)")
            .arg(shownAmount(kStampDuty), shownAmount(kStampThreshold));
    if (subject > 0)
        return QStringLiteral("Non dovuta: operazioni esenti per %1 €, non oltre %2 €")
            .arg(shownAmount(subject), shownAmount(kStampThreshold));
    QStringList others;
    for (const OutLine& line : invoice.lines)
        if (!line.nature.isEmpty() && !others.contains(line.nature))
            others.append(line.nature);
    if (!others.isEmpty())
        return QStringLiteral("Non dovuta: le operazioni %1 non sono soggette al bollo").arg(others.join(u", "));
    return QStringLiteral("Non dovuta: operazioni con IVA");
}

// Hundredths of a quantity times cents times the share left after the discount, divided by
// 100·10000. For example quantity 150 (1,5), price 1000 and discount 1000 (10%) give
// 150·1000·9000/1000000 = 1350 cents.
Cents OutLine::total() const {
    return roundDiv(__int128(quantity) * unitPrice * (10000 - discount), 100 * 10000);
}

LineTexts lineTexts(const OutLine& line) {
    return {line.description,
            line.code,
            shownQuantity(line.quantity),
            shownAmount(line.unitPrice),
            shownVat(line.rate, line.nature),
            line.withholding,
            line.unit,
            line.discount != 0 ? shownRate(line.discount) : QString(),
            line.deliveryNumber,
            line.deliveryDate.isValid() ? dateText(line.deliveryDate) : QString()};
}

// The reverse of lineTexts: each field that fails to parse appends a problem named "Riga N: " and
// leaves its default, so the caller always gets a line and must check `problems`.
OutLine lineFromTexts(const LineTexts& t, int row, const OutLine* proposed, QStringList& problems) {
    OutLine line;
    const QString at = QStringLiteral("Riga %1: ").arg(row);
    line.description = trimmed(t.description);
    line.code = trimmed(t.code);
    line.withholding = t.withholding;
    if (const std::optional<qint64> q = amounts::hundredths(t.quantity))
        line.quantity = *q;
    else
        problems.append(at + QStringLiteral("la quantità \"%1\" non è un numero valido.").arg(echoed(t.quantity)));
    if (const std::optional<qint64> p = amounts::hundredths(t.unitPrice))
        line.unitPrice = *p;
    else
        problems.append(at + QStringLiteral("il prezzo unitario \"%1\" non è un importo valido (al più due decimali).")
                                 .arg(echoed(t.unitPrice)));
    if (const std::optional<LineVat> vat = parseLineVat(t.vat)) {
        line.rate = vat->rate;
        line.nature = vat->nature;
    } else {
        problems.append(at + QStringLiteral("\"%1\" non è un'aliquota IVA (per esempio 22) né una natura (per esempio "
                                            "N2.2).")
                                 .arg(echoed(t.vat)));
    }
    line.unit = trimmed(t.unit);
    const QString discount = trimmed(t.discount);
    // A trailing percent sign is accepted; the parsed value must lie between 0 and 10000, which is
    // 0 to 100%.
    const std::optional<qint64> percent =
        amounts::hundredths(discount.endsWith(QLatin1Char('%')) ? discount.chopped(1).trimmed() : discount, 3);
    if (discount.isEmpty())
        line.discount = 0;
    else if (percent && *percent >= 0 && *percent <= 10000)
        line.discount = int(*percent);
    else
        problems.append(at + QStringLiteral("lo sconto \"%1\" non è una percentuale valida (da 0 a 100, al più due "
                                            "decimali).")
                                 .arg(echoed(t.discount)));
    line.deliveryNumber = trimmed(t.deliveryNumber);
    if (const QString date = trimmed(t.deliveryDate); !date.isEmpty()) {
        line.deliveryDate = parseDateText(date);
        if (!line.deliveryDate.isValid())
            problems.append(at + QStringLiteral("la data del documento di trasporto \"%1\" non è una data valida "
                                                "(gg/mm/aaaa).")
                                     .arg(echoed(t.deliveryDate)));
    }
    // The tax-inclusive amount is carried over only while every number that decides the line's
    // total still matches `proposed`, so an edited line loses it and totalsOf computes its tax
    // from the rate.
    if (proposed && proposed->quantity == line.quantity && proposed->unitPrice == line.unitPrice &&
        proposed->discount == line.discount && proposed->rate == line.rate && proposed->nature == line.nature)
        line.inclusive = proposed->inclusive;
    return line;
}

// Inverts "taxable plus rate": 12200 cents at rate 2200 gives 12200·10000/12200 = 10000.
Cents taxableOf(Cents inclusive, int rate) {
    return roundDiv(__int128(inclusive) * 10000, 10000 + rate);
}

// The lines as written into the document. The stamp line is added only when the client pays the
// stamp and it is due; it is an N1 line of quantity zero.
std::vector<OutLine> documentLines(const OutInvoice& invoice) {
    std::vector<OutLine> lines = invoice.lines;
    if (invoice.stamp == StampDuty::Client && stampDue(invoice)) {
        OutLine stamp;
        stamp.description = QStringLiteral("Imposta di bollo");
        stamp.unitPrice = kStampDuty;
        stamp.nature = QStringLiteral("N1");
        lines.push_back(stamp);
    }
    return lines;
}

// Lines are grouped by rate and nature in order of first appearance, and `groups` runs in parallel
// with t.rates to collect the tax-inclusive amounts. The withholding is computed on the lines
// marked for it, and the split-payment VAT is taken off what is payable.
Totals totalsOf(const OutInvoice& invoice) {
    Totals t;
    struct Group {
        Cents inclusive = 0;
        bool allInclusive = true;
    };
    std::vector<Group> groups;
    Cents subject = 0; // the amount of the lines subject to the withholding
    for (const OutLine& line : documentLines(invoice)) {
        auto at = std::find_if(t.rates.begin(), t.rates.end(),
                               [&](const RateTotal& r) { return r.rate == line.rate && r.nature == line.nature; });
        if (at == t.rates.end()) {
            RateTotal r;
            r.rate = line.rate;
            r.nature = line.nature;
            // A group whose nature is the business's own takes the business's wording, when that
            // wording is set; otherwise the code list's wording is used.
            if (!line.nature.isEmpty())
                r.words = line.nature == invoice.wordsNature && !invoice.natureWords.isEmpty()
                              ? invoice.natureWords
                              : wordsOf(CodeList::Natura, line.nature);
            t.rates.push_back(r);
            groups.emplace_back();
            at = t.rates.end() - 1;
        }
        Group& g = groups[std::size_t(at - t.rates.begin())];
        at->taxable += line.total();
        // One line without a tax-inclusive amount makes the whole group fall back to tax computed
        // from the rate.
        g.allInclusive = g.allInclusive && line.inclusive.has_value();
        g.inclusive += line.inclusive.value_or(0);
        if (line.withholding)
            subject += line.total();
    }
    for (std::size_t i = 0; i < t.rates.size(); ++i) {
        RateTotal& r = t.rates[i];
        // The tax is taken as the difference only when the summed inclusive amounts give back
        // exactly the group's taxable. For example 10000 inclusive at 22% gives taxable 8197 and
        // tax 1803, so the total stays at the 10000 entered.
        const bool fromInclusive = groups[i].allInclusive && taxableOf(groups[i].inclusive, r.rate) == r.taxable;
        r.tax = fromInclusive ? groups[i].inclusive - r.taxable : roundDiv(__int128(r.taxable) * r.rate, 10000);
        t.total += r.taxable + r.tax;
    }
    // The withholding applies to the sum of the marked lines only, not to the VAT.
    if (invoice.withholding)
        t.withholding = roundDiv(__int128(subject) * invoice.withholding->rate, 10000);
    t.stampDue = stampDue(invoice);
    // Under split payment (kVatSplit) all the VAT is subtracted from what the client pays.
    if (invoice.chargeability == kVatSplit)
        for (const RateTotal& r : t.rates)
            t.splitTax += r.tax;
    t.payable = t.total - t.withholding - t.splitTax;
    const Cents left = t.payable - (invoice.payment ? invoice.payment->paid : 0);
    // When the advance covers all of payable or more, toPay falls back to payable rather than zero
    // or a negative.
    t.toPay = left > 0 ? left : t.payable;
    return t;
}

// Empty when payable equals the total; otherwise names what was subtracted, joined with "e".
QString payableReason(const Totals& t) {
    QStringList less;
    if (t.withholding != 0)
        less << QStringLiteral("la ritenuta");
    if (t.splitTax != 0)
        less << QStringLiteral("l'IVA versata dall'amministrazione");
    return less.isEmpty()
               ? QString()
               : QStringLiteral("il totale %1 meno %2").arg(shownAmount(t.total), less.join(QStringLiteral(" e ")));
}

QString xmlAmount(Cents cents) {
    return decimals(cents, QLatin1Char('.'), true);
}

QString shownAmount(Cents cents) {
    return decimals(cents, QLatin1Char(','), true);
}

QString xmlRate(int hundredths) {
    return decimals(hundredths, QLatin1Char('.'), true);
}

QString shownRate(int hundredths) {
    return decimals(hundredths, QLatin1Char(','), false);
}

QString xmlQuantity(qint64 hundredths) {
    return decimals(hundredths, QLatin1Char('.'), true);
}

QString shownQuantity(qint64 hundredths) {
    return decimals(hundredths, QLatin1Char(','), false);
}

// Natures are accepted only from the current list and are uppercased, so "n2.2" becomes "N2.2". A
// rate may end in "%" and must lie between 0 and 100: "22%" gives 2200.
std::optional<LineVat> parseLineVat(const QString& typed) {
    const QString text = trimmed(typed).toUpper();
    if (text.startsWith(QLatin1Char('N')))
        return isCurrentNature(text) ? std::optional<LineVat>(LineVat{0, text}) : std::nullopt;
    const std::optional<qint64> rate = amounts::hundredths(text.endsWith(QLatin1Char('%')) ? text.chopped(1) : text);
    if (!rate || *rate < 0 || *rate > 10000)
        return std::nullopt;
    return LineVat{int(*rate), QString()};
}

QString shownVat(int rate, const QString& nature) {
    return nature.isEmpty() ? shownRate(rate) : nature;
}

// Builds the buyer from the card's fields and chooses the key the client's recipient is kept
// under.
Buyer buyerOf(const Record& card) {
    Buyer b;
    b.name = card.text(u"Cliente");
    b.vat = card.text(u"PartitaIva");
    b.fiscalCode = card.text(u"CodFisc").toUpper();
    b.address = card.text(u"IndirizzoRes");
    b.postCode = card.text(u"CapRes");
    b.town = card.text(u"ComuneRes");
    b.province = card.text(u"ProvRes").toUpper();
    // With no VAT number or fiscal code the key falls back to the name. "Rossi & C." becomes
    // "CLIENTE ROSSI _ C_", because any character other than a letter, a digit or a blank, or
    // beyond U+00FF, becomes an underscore.
    b.key = recipientKey(b.vat, b.fiscalCode);
    if (b.key.isEmpty()) {
        // Names are kept as INI section names: letters, digits and blanks only.
        QString name = b.name.simplified().toUpper();
        for (QChar& c : name)
            if (c.unicode() > 0xFF || (!c.isLetterOrNumber() && c != QLatin1Char(' ')))
                c = QLatin1Char('_');
        if (!name.isEmpty())
            b.key = QStringLiteral("CLIENTE ") + name;
    }
    // A fiscal code that foreignVatOf reads as a foreign VAT number moves into the country and
    // foreign identifier fields, and the fiscal code is cleared. This happens after the key was
    // chosen, so the key still reflects the code as written on the card.
    if (const std::optional<ForeignVat> id = foreignVatOf(b.fiscalCode)) {
        b.country = id->country;
        b.foreignId = id->code;
        b.fiscalCode.clear();
    }
    // Recorded after the move, so a foreign identifier counts as a code on the card.
    b.codesOnCard = b.hasCodes();
    return b;
}

QString recipientKeyOf(const Buyer& b) {
    return b.key.isEmpty() ? recipientKey(b.vat, b.fiscalCode) : b.key;
}

// The missing parts are listed in a fixed order (name, address, post code, town, then the codes);
// a buyer abroad is not asked for a post code.
QStringList buyerGaps(const Buyer& b) {
    QStringList gaps;
    for (const auto& [value, what] :
         {std::pair{&b.name, "il nome"}, {&b.address, "l'indirizzo"}, {&b.postCode, "il CAP"}, {&b.town, "il comune"}})
        if (value->isEmpty() && !(b.abroad() && value == &b.postCode))
            gaps.append(QString::fromUtf8(what));
    if (!b.hasCodes())
        gaps.append(kCodesGap);
    return gaps;
}

// An empty country counts as EU. Only a business nature of N3.1 or N3.2 is treated as goods; every
// other nature gives N2.1 for services.
NatureAbroad natureAbroad(const QString& businessNature, const QString& country) {
    const bool goods = businessNature == QLatin1String("N3.1") || businessNature == QLatin1String("N3.2");
    const bool eu = country.isEmpty() || isEuCountry(country);
    if (goods && eu)
        return {QStringLiteral("N3.2"),
                QStringLiteral("N3.2, cessione di beni a un'impresa dell'UE; per servizi N2.1")};
    if (goods)
        return {QStringLiteral("N3.1"), QStringLiteral("N3.1, esportazione di beni fuori dall'UE; per servizi N2.1")};
    return {QStringLiteral("N2.1"), QStringLiteral("N2.1, servizi a un'impresa estera (art. 7-ter DPR 633/72); per "
                                                   "beni N3.2 nell'UE, N3.1 fuori")};
}

// Proposes an invoice for a receipts entry: one line for the entry's whole due amount, typed from
// its sign and from the business's withholding, with a payment unless it is a credit note.
OutInvoice proposedInvoice(const Business& business, const Record& entry) {
    OutInvoice inv;
    Cents due = amounts::hundredths(entry.text(u"Dovuto")).value_or(0);
    inv.withholding = withholdingOf(business.withholding);
    // A negative due becomes a TD04 credit note with the positive amount. The withholding is still
    // set on a TD04, but the type stays TD04 rather than TD06.
    if (due < 0) {
        inv.type = QStringLiteral("TD04");
        due = -due;
    } else if (inv.withholding) {
        inv.type = QStringLiteral("TD06");
    }
    inv.number = entry.text(u"NumDoc");
    inv.date = parseDateText(entry.text(u"DataDoc"));
    // An entry without a readable document date falls back to its own date.
    if (!inv.date.isValid())
        inv.date = parseDateText(entry.text(u"Data"));
    inv.causale = entry.text(u"Dettagli");
    inv.stamp = stampDutyOf(business.stamp);
    inv.wordsNature = business.nature;
    inv.natureWords = business.natureWords;

    OutLine line;
    line.description = entry.text(u"Servizi");
    line.code = entry.text(u"Codice");
    line.withholding = inv.withholding.has_value();
    // With a business nature the line carries no VAT, so the due amount is the price. It is
    // reduced by the stamp only when the client pays a stamp that would still be due on what
    // remains.
    if (!business.nature.isEmpty()) {
        line.nature = business.nature;
        // The stamp duty charged is part of the total: the line takes the rest, unless the rest falls below the
        // threshold (then no stamp is due, and the line takes it all).
        const bool stampCharged =
            inv.stamp == StampDuty::Client && countsForStamp(line.nature) && due - kStampDuty > kStampThreshold;
        line.unitPrice = stampCharged ? due - kStampDuty : due;
    } else {
        // A rate that cannot be read falls back to 2200. The due amount is taken as tax-inclusive,
        // and the price is derived from it so that totalsOf can give that due back exactly.
        line.rate = int(amounts::hundredths(business.rate).value_or(2200));
        line.inclusive = due;
        line.unitPrice = taxableOf(due, line.rate);
    }
    inv.lines.push_back(line);

    // A credit note gets no payment block.
    if (inv.type != QLatin1String("TD04")) {
        OutPayment p;
        p.method = business.payment.isEmpty() ? QStringLiteral("MP05") : business.payment;
        p.iban = business.iban;
        bool daysGiven = false;
        const int days = business.days.toInt(&daysGiven);
        // The due date is set only when the days parse as a number and the invoice has a valid
        // date.
        if (daysGiven && inv.date.isValid())
            p.due = inv.date.addDays(days);
        // A negative advance counts as zero.
        p.paid = std::max<Cents>(0, amounts::hundredths(entry.text(u"Acconto")).value_or(0));
        inv.payment = p;
    }
    return inv;
}

} // namespace tallivo::einvoice
