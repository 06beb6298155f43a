#include "core/incoming/InvoiceRecords.h"

#include "core/base/DateText.h"
#include "core/base/Text.h"
#include "core/rules/Amounts.h"
#include "core/rules/SaveRules.h"

#include <QHash>

#include <cmath>

namespace tallivo::einvoice {
namespace {

QString amountText(double value) {
    return amounts::twoDecimals(amounts::general(amounts::round2(value)));
}

// The figures of the invoice on one line: taxable and tax per rate, withholding, stamp duty, due dates and
// payment methods.
QString detailsOf(const Invoice& inv) {
    static const QHash<QString, QString> methods = {
        {QStringLiteral("MP01"), QStringLiteral("contanti")}, {QStringLiteral("MP02"), QStringLiteral("assegno")},
        {QStringLiteral("MP05"), QStringLiteral("bonifico")}, {QStringLiteral("MP08"), QStringLiteral("carta")},
        {QStringLiteral("MP12"), QStringLiteral("RIBA")},     {QStringLiteral("MP19"), QStringLiteral("SEPA")},
        {QStringLiteral("MP23"), QStringLiteral("PagoPA")},
    };
    QStringList parts;
    for (const VatSummary& s : inv.summaries) {
        const QString rate =
            s.rate.toDouble() == 0 && !s.nature.isEmpty() ? s.nature : amounts::general(s.rate.toDouble()) + '%';
        parts.append(QStringLiteral("Imponibile %1 %2, IVA %3").arg(rate, amountText(s.taxable), amountText(s.tax)));
    }
    if (inv.hasWithholding)
        parts.append(QStringLiteral("Ritenuta %1").arg(amountText(inv.withholding)));
    if (inv.hasStampDuty)
        parts.append(QStringLiteral("Bollo %1").arg(amountText(inv.stampDuty)));
    for (const Payment& p : inv.payments) {
        QString text = QStringLiteral("Pagamento");
        if (!p.method.isEmpty())
            text += QLatin1Char(' ') + methods.value(p.method, p.method);
        if (p.due.isValid())
            text += QStringLiteral(" entro il ") + dateText(p.due);
        if (p.hasAmount)
            text += QLatin1Char(' ') + amountText(p.amount);
        parts.append(text);
    }
    return parts.join(QStringLiteral("; "));
}

void put(Record& r, const char* field, const QString& text) {
    const int index = r.layout().indexOf(QString::fromLatin1(field));
    r.setText(index, fittedText(text, r.layout().capacity(index)));
}

} // namespace

QString partyCode(const Party& p) {
    if (!p.fiscalCode.isEmpty())
        return p.fiscalCode;
    if (!p.italianVat().isEmpty())
        return p.italianVat();
    // Cut as the field cuts it, so that the code written into a card finds that card again.
    return fittedText(p.country + p.vatCode, layouts::client().capacity(layouts::client().indexOf(u"CodFisc")))
        .toUpper();
}

Record cardOf(ArchiveKind kind, const Party& p) {
    Record r(archiveInfo(kind).layout);
    put(r, kind == ArchiveKind::Clienti ? "Cliente" : "Ditta", p.name);
    put(r, "IndirizzoRes", p.address);
    put(r, "CapRes", p.postCode);
    put(r, "ComuneRes", p.town);
    put(r, "ProvRes", p.province);
    put(r, "PartitaIva", p.italianVat());
    // A foreign party has neither: its VAT number takes the codice fiscale's place, where the next invoice of the
    // same party looks for it.
    put(r, "CodFisc", p.fiscalCode.isEmpty() && p.italianVat().isEmpty() ? partyCode(p) : p.fiscalCode);
    put(r, "Email", p.email);
    put(r, "Recapito", p.phone);
    put(r, "Fax", p.fax);
    // A foreign VAT number does not fit the eleven digits of the partita IVA.
    if (p.italianVat().isEmpty() && !p.vatCode.isEmpty())
        put(r, "Note", QStringLiteral("Partita IVA estera: %1%2").arg(p.country, p.vatCode));
    // As the card types them.
    for (const QString& field : cardRules(kind).upperFields)
        r.setText(field, upperAZ(r.text(field)));
    return r;
}

Record keyFieldsOf(ArchiveKind kind, const Party& p, const Invoice& inv) {
    Record r(archiveInfo(kind).layout);
    put(r, "NumDoc", inv.number);
    put(r, "DataDoc", dateText(inv.date));
    put(r, "CodFisc", partyCode(p));
    return r;
}

Record entryOf(ArchiveKind kind, const Party& p, const Invoice& inv, const QString& attachment) {
    Record r = keyFieldsOf(kind, p, inv);
    put(r, "Data", r.text(u"DataDoc"));
    r.setText(2, fittedText(p.name, r.layout().capacity(2)));
    put(r, "Codice", inv.firstCode.isEmpty() ? inv.type : inv.firstCode);
    put(r, "Tipologia", typeInWords(inv.type));
    // The first line's description, and how many more lines there are, the count kept whatever the cut.
    const QString more = inv.lines == 2  ? QStringLiteral(" e un'altra riga")
                         : inv.lines > 2 ? QStringLiteral(" e altre %1 righe").arg(inv.lines - 1)
                                         : QString();
    const int services = r.layout().capacity(r.layout().indexOf(u"Servizi"));
    r.setText(u"Servizi", fittedText(inv.firstDescription, services - int(more.size())) + more);
    put(r, "Dettagli", detailsOf(inv));
    // A credit note takes back what was due.
    put(r, "Dovuto", amountText(inv.type == QLatin1String("TD04") ? -std::fabs(inv.total) : inv.total));
    r.setText(u"Acconto", QStringLiteral("0,00"));
    put(r, "Note", inv.causali.join(QLatin1Char(' ')));
    r.setText(u"DaSaldare", kYes);
    put(r, "File01", attachment);
    put(r, "Desc01", kOriginalDescription);
    return r;
}

QString registerKey(const Record& entry) {
    return entry.text(u"CodFisc") + QLatin1Char('|') + entry.text(u"NumDoc") + QLatin1Char('|') +
           entry.text(u"DataDoc");
}

} // namespace tallivo::einvoice
