/*
 * Builds a credit note from an invoice Tallivo issued, then stores and issues it. draftCreditNote
 * reads the credited receipts entry and finds its invoice in the issued register. It reads that
 * invoice's file back, turns each line into the issuing window's form (outLine, keepSummaryTax)
 * and proposes a number with nextDocumentNumber. creditEntry and issueCreditNote then take the
 * request, possibly edited: the new receipts entry gets the negative payable as its due and passes
 * the receipts' save rules and the issue checks. It is then appended and issued under one write
 * lock, and rolled back if issuing throws.
 */
#include "core/issuing/CreditNote.h"

#include "core/archive/RecordActions.h"
#include "core/attachments/Attachments.h"
#include "core/base/DateText.h"
#include "core/fatturapa/InvoiceDocument.h"
#include "core/rules/Amounts.h"
#include "core/rules/SaveRules.h"

#include <QRegularExpression>

namespace tallivo::einvoice {
namespace {

// A decimal of the file as hundredths, when it holds no more than two significant decimals.
std::optional<qint64> hundredthsOf(const Decimal& d) {
    // Trailing zeros are dropped only after a decimal point, so "22.00000000" is read as "22" and
    // "1.500" as "1,5", while "100" keeps its zeros. The point becomes a comma before
    // amounts::hundredths reads the text.
    QString text = d.text.trimmed();
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return amounts::hundredths(text.replace(QLatin1Char('.'), QLatin1Char(',')));
}

// The fallback when the text has more significant decimals than hundredths can hold: the double
// value times 100, rounded half away from zero to a whole number.
qint64 roundedHundredths(const Decimal& d) {
    return qint64(amounts::roundHalfAway(d.value * 100, 0));
}

// The body whose number and date match the register's entry, otherwise the first body. It needs at
// least one body, which issuedDocument makes sure of before this is called.
const InvoiceBody& bodyOf(const InvoiceDocument& document, const IssuedInvoice& invoice) {
    for (const InvoiceBody& body : document.bodies)
        if (body.number == invoice.number && body.date == invoice.date)
            return body;
    return document.bodies.front();
}

// The stamp duty charged to the client as a line: only in a body that declares stamp duty, with
// nature N1 and exactly this description.
bool isStampLine(const Line& line, const InvoiceBody& body) {
    return body.stampDuty && line.nature == QLatin1String("N1") &&
           line.description == QLatin1String("Imposta di bollo");
}

OutLine outLine(const Line& l) {
    OutLine o;
    o.description = l.description;
    o.code = l.codes.empty() ? QString() : l.codes.front().value;
    o.rate = l.vatRate ? int(hundredthsOf(*l.vatRate).value_or(roundedHundredths(*l.vatRate))) : 0;
    o.nature = l.nature;
    o.withholding = l.withheld;
    const std::optional<qint64> quantity = l.quantity ? hundredthsOf(*l.quantity) : std::optional<qint64>(100);
    const std::optional<qint64> price = l.unitPrice ? hundredthsOf(*l.unitPrice) : std::nullopt;
    const Cents total = l.total ? roundedHundredths(*l.total) : 0;
    o.quantity = quantity.value_or(100);
    o.unitPrice = price.value_or(total);
    o.unit = l.unit;
    // One discount by percentage, as the window writes it; any other is credited at the line's total.
    const bool onePercent = l.discounts.size() == 1 && l.discounts.front().kind == QLatin1String("SC") &&
                            l.discounts.front().percent && !l.discounts.front().amount;
    // An unreadable percentage becomes -1, so the test below sends the line to its total.
    if (onePercent)
        o.discount = int(hundredthsOf(*l.discounts.front().percent).value_or(-1));
    // What the window cannot hold is credited at the line's total.
    if (!quantity || !price || (!l.discounts.empty() && !onePercent) || o.discount < 0 || o.total() != total) {
        // The last test also catches a line whose stated total differs from what OutLine::total()
        // gives from quantity, price and discount, so the credited amount follows the invoice's
        // total for that line.
        o.quantity = 100;
        o.unitPrice = total;
        o.discount = 0;
    }
    return o;
}

// The invoice's own tax of each rate, kept when its lines are credited as they are: the tax of lines made from a
// VAT-inclusive amount may differ by a cent from the one their taxable amount gives.
void keepSummaryTax(std::vector<OutLine>& lines, const InvoiceBody& body) {
    // Summaries with a zero rate carry no tax and are skipped, as are those whose rate or tax does
    // not read in hundredths.
    for (const VatLine& summary : body.vat) {
        const std::optional<qint64> rate = hundredthsOf(summary.rate);
        const std::optional<qint64> tax = hundredthsOf(summary.tax);
        if (!rate || !tax || *rate == 0)
            continue;
        std::vector<OutLine*> group;
        Cents taxable = 0;
        for (OutLine& line : lines)
            if (line.rate == *rate && line.nature == summary.nature) {
                group.push_back(&line);
                taxable += line.total();
            }
        if (group.empty() || taxable != hundredthsOf(summary.taxable).value_or(-1))
            continue;
        for (OutLine* line : group)
            line->inclusive = line->total();
        *group.front()->inclusive += *tax;
    }
}

InvoiceDocument issuedDocument(const QString& path, const IssuedInvoice& invoice) {
    // The two refusals make sure bodyOf is never handed a document without bodies.
    auto read = readInvoiceDocumentFile(path);
    if (const auto* refused = std::get_if<Refused>(&read))
        throw IssueRefused({QStringLiteral("La fattura %1 non si legge: %2").arg(invoice.file, refused->reason)});
    InvoiceDocument document = std::get<InvoiceDocument>(std::move(read));
    if (document.bodies.empty())
        throw IssueRefused({QStringLiteral("La fattura %1 non contiene alcuna fattura.").arg(invoice.file)});
    return document;
}

std::vector<OutLine> linesOf(const InvoiceBody& body) {
    // Stamp lines are dropped before the summary tax is matched, so they take part in no group.
    std::vector<OutLine> lines;
    for (const Line& line : body.lines)
        if (!isStampLine(line, body))
            lines.push_back(outLine(line));
    keepSummaryTax(lines, body);
    return lines;
}

// The number after `number`: its last run of digits moved on, unless that run is the year, as in "FT 15/2026",
// where the run before it is the counter.
QString movedOn(const QString& number, int year) {
    // Examples for year 2026: "FT 15/2026" becomes "FT 16/2026"; "2026/14" becomes "2026/15".
    // "0099" gives "0100" and "99" gives "100", since the padding never cuts. A number without
    // digits, "ABC", becomes "ABC-1", and a lone run equal to the year, "2026", is itself moved to
    // "2027".
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    std::vector<QRegularExpressionMatch> runs;
    for (QRegularExpressionMatchIterator it = digits.globalMatch(number); it.hasNext();)
        runs.push_back(it.next());
    if (runs.empty())
        return number + QStringLiteral("-1");
    const QRegularExpressionMatch& m =
        runs.size() > 1 && runs.back().captured().toInt() == year ? runs[runs.size() - 2] : runs.back();
    const QString next = QString::number(m.captured().toULongLong() + 1).rightJustified(m.capturedLength(), u'0');
    return number.left(m.capturedStart()) + next + number.mid(m.capturedEnd());
}

} // namespace

// Scans the whole register and keeps the last match, so the entry's latest issued invoice is the
// one returned.
std::optional<IssuedInvoice> issuedFor(const ProgramFolder& folder, qint64 entry) {
    std::optional<IssuedInvoice> found;
    for (const IssuedInvoice& i : readIssued(folder))
        if (i.entry == entry)
            found = i;
    return found;
}

// Only invoices dated in `year` count, in register order. The last one is moved on, and moved
// again while the result is already taken. The loop ends because each movedOn raises a run of
// digits (or appends "-1", then raises that), and the taken list is finite.
QString nextDocumentNumber(const ProgramFolder& folder, int year) {
    QStringList taken;
    for (const IssuedInvoice& i : readIssued(folder))
        if (i.date.year() == year)
            taken.append(i.number);
    if (taken.isEmpty())
        return QStringLiteral("1");
    QString number = movedOn(taken.back(), year);
    while (taken.contains(number))
        number = movedOn(number, year);
    return number;
}

CreditDraft draftCreditNote(const ProgramFolder& folder, qint64 entryNumber, QDate today) {
    const Record invoiced = readRecord(folder, ArchiveKind::Incassi, entryNumber);
    const std::optional<IssuedInvoice> credited = issuedFor(folder, entryNumber);
    if (!credited)
        throw IssueRefused({QStringLiteral("La scheda %1 del registro incassi non ha una fattura elettronica emessa "
                                           "da Tallivo: la nota di credito si emette dalla scheda della fattura.")
                                .arg(entryNumber)});
    // A negative due marks an entry made by issueCreditNote, so a credit note is never credited
    // again. An unreadable due counts as zero and passes.
    if (amounts::hundredths(invoiced.text(u"Dovuto")).value_or(0) < 0)
        throw IssueRefused(
            {QStringLiteral("La scheda %1 del registro incassi è già una nota di credito.").arg(entryNumber)});
    const InvoiceDocument document = issuedDocument(attachments::filePath(folder, credited->file), *credited);
    const InvoiceBody& body = bodyOf(document, *credited);

    CreditDraft d;
    d.credited = *credited;
    // The client's fields are copied as they are. The due and the advance below are zero
    // placeholders until creditEntry writes the negative due.
    for (const char16_t* field : {u"Cliente", u"CodFisc", u"Codice", u"Tipologia", u"Servizi"})
        d.entry.setText(QStringView(field), invoiced.text(QStringView(field)));
    d.entry.setText(u"NumDoc", nextDocumentNumber(folder, today.year()));
    d.entry.setText(u"DataDoc", dateText(today));
    d.entry.setText(u"Data", dateText(today));
    d.entry.setText(
        u"Dettagli",
        QStringLiteral("Nota di credito sulla fattura n. %1 del %2").arg(credited->number, dateText(credited->date)));
    d.entry.setText(u"Dovuto", QStringLiteral("0,00"));
    d.entry.setText(u"Acconto", QStringLiteral("0,00"));

    // With no Azienda.ini an empty Business is used, and the seller checks later report what is
    // missing. Without a client card a blank one stands in, and no recipient is read.
    const Business seller = readBusiness(folder).value_or(Business());
    const std::optional<ClientCard> client = findClient(folder, invoiced);
    const Record card = client ? client->card : Record(layouts::client());
    const Buyer buyer = buyerOf(card);
    d.request =
        draftRequest(seller, d.entry, 0, card, client ? readRecipient(folder, recipientKeyOf(buyer)) : std::nullopt);
    d.request.clientKnown = client.has_value();
    d.request.updateTotal = true;
    // draftRequest fills in a new invoice's defaults, which the lines below overwrite: type TD04
    // with its link, no payment, the invoice's own lines and withholding, the stamp setting, and
    // the chargeability of the first summary.
    OutInvoice& inv = d.request.invoice;
    inv.type = QStringLiteral("TD04");
    inv.linkedNumber = credited->number;
    inv.linkedDate = credited->date;
    inv.payment.reset();
    inv.lines = linesOf(body);
    inv.withholding.reset();
    if (!body.withholdings.empty()) {
        const Withholding& w = body.withholdings.front();
        inv.withholding = WithholdingSetting{
            w.kind, w.rate ? int(hundredthsOf(*w.rate).value_or(roundedHundredths(*w.rate))) : 0, w.reason};
    }
    // A stamp line charged to the client on the invoice makes the note charge it to the client
    // too, since linesOf left that line out; otherwise the business bears it.
    inv.stamp =
        std::any_of(body.lines.begin(), body.lines.end(), [&](const Line& line) { return isStampLine(line, body); })
            ? StampDuty::Client
            : StampDuty::Business;
    if (!body.vat.empty() && !body.vat.front().chargeability.isEmpty())
        inv.chargeability = body.vat.front().chargeability;
    return d;
}

Record creditEntry(const CreditDraft& draft, const IssueRequest& request) {
    Record entry = draft.entry;
    entry.setText(u"NumDoc", request.invoice.number);
    entry.setText(u"DataDoc", request.invoice.date.isValid() ? dateText(request.invoice.date) : QString());
    // The due is the negative of the note's payable. The record returned is the one checkForStore
    // gives back under the receipts' save rules.
    entry.setText(u"Dovuto", shownAmount(-totalsOf(request.invoice).payable));
    return checkForStore(ArchiveKind::Incassi, entry).record;
}

CreditIssued issueCreditNote(const ProgramFolder& folder, const CreditDraft& draft, IssueRequest request, QDate today) {
    // Both checks come before any write, so a refusal leaves the archive untouched.
    const SaveCheck check = checkForStore(ArchiveKind::Incassi, creditEntry(draft, request));
    if (check.violation)
        throw IssueRefused(
            {QStringLiteral("La scheda della nota di credito non si può salvare: %1").arg(check.violation->warning)});
    if (const QStringList problems = issueProblems(request, check.record, today); !problems.isEmpty())
        throw IssueRefused(problems);
    folder.beforeWrite();
    return withArchive(folder, ArchiveKind::Incassi, Access::Write, [&](RecordFile& file) {
        // The entry is numbered after the last one while the write lock is held. request.entry
        // takes that number before issueOn, so the issued note points at the new entry. Any
        // exception from the write or the issue rolls the append back and is thrown on.
        const qint64 number = file.count() + 1;
        request.entry = number;
        file.beginAppend();
        try {
            file.seek(number - 1);
            file.write(check.record);
            return CreditIssued{number, issueOn(folder, file, request, today)};
        } catch (...) {
            file.rollbackAppend();
            throw;
        }
    });
}

} // namespace tallivo::einvoice
