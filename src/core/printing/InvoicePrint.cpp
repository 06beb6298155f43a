/*
 * Lays out a parsed electronic invoice as report pages. For each body it adds, in order, a heading
 * band, the two parties, the general data, the lines, the VAT summary with the totals, the
 * payments and the attachments, each band made from a named design and filled memo by memo. Small
 * text helpers build each value and drop the parts that are absent, so an empty field leaves no
 * stray label or separator. The lines come from the parsed document, or, when the packed XML is
 * given, are read again from it while the pages are laid out. It also finds the page where an
 * invoice opens and names the PDF and its document data.
 */
#include "core/printing/InvoicePrint.h"

#include "core/base/DateText.h"
#include "core/fatturapa/CodeLists.h"

#include <QLocale>

namespace tallivo {
namespace {

using namespace einvoice;

// An absent number gives an empty string, which joined, labelled and led then drop.
QString stated(const std::optional<Decimal>& number) {
    return number ? statedNumber(*number) : QString();
}

// A figure computed on the page, not stated by the file: two decimals, as an amount is.
QString amountText(double value) {
    return statedNumber(Decimal{QString::number(value, 'f', 2), value});
}

// A rate stated as "22.00" prints "22,00%"; no rate prints nothing.
QString percent(const std::optional<Decimal>& rate) {
    return rate ? statedNumber(*rate) + QLatin1Char('%') : QString();
}

QString day(const std::optional<QDate>& date) {
    return date ? dateText(*date) : QString();
}

// The parts that are there, joined.
QString joined(const QStringList& parts, const QString& separator) {
    // Skipping empty parts keeps separators from doubling: joined({"", "a", ""}, ", ") is "a", and
    // all parts empty give an empty string.
    QStringList present;
    for (const QString& p : parts)
        if (!p.isEmpty())
            present.append(p);
    return present.join(separator);
}

// "Label: value", or nothing when there is no value.
QString labelled(const char* label, const QString& value) {
    return value.isEmpty() ? QString() : QString::fromUtf8(label) + QStringLiteral(": ") + value;
}

// "n. 12", "del 05/03/2026": a word that leads its value, or nothing when there is no value.
QString led(const char* word, const QString& value) {
    return value.isEmpty() ? QString() : QString::fromUtf8(word) + QLatin1Char(' ') + value;
}

QString weight(const std::optional<Decimal>& w, const QString& unit) {
    return w ? joined({statedNumber(*w), unit}, QStringLiteral(" ")) : QString();
}

// The province gets its brackets only when present, so a post code, town and province give "post
// code town (province)", then street and number lead, all joined by ", ".
QString addressText(const Address& a) {
    const QString town =
        joined({a.postCode, a.town, a.province.isEmpty() ? QString() : '(' + a.province + ')'}, QStringLiteral(" "));
    return joined({joined({a.street, a.number}, QStringLiteral(" ")), town, a.nation}, QStringLiteral(", "));
}

// The country prefix is printed only together with a VAT code; a country alone gives nothing.
QString vatText(const Subject& s) {
    return s.vatCode.isEmpty() ? QString() : s.country + s.vatCode;
}

QString subjectText(const Subject& s) {
    return joined({s.name, labelled("P. IVA", vatText(s)), labelled("C.F.", s.fiscalCode)}, QStringLiteral(", "));
}

// Empty entries stay in the list; the caller's joined drops them. The REA line is added only with
// a REA number and the register line only with a register name.
QStringList partyLines(const PartyDetails& p) {
    QStringList lines{joined({p.title, p.name}, QStringLiteral(" ")), labelled("Partita IVA", vatText(p)),
                      labelled("Codice fiscale", p.fiscalCode), addressText(p.office)};
    lines << labelled("Stabile organizzazione", addressText(p.establishment))
          << joined({labelled("Tel.", p.phone), labelled("Fax", p.fax), labelled("Email", p.email)},
                    QStringLiteral("  "));
    if (!p.reaNumber.isEmpty())
        lines << QStringLiteral("REA: ") + joined({joined({p.reaOffice, p.reaNumber}, QStringLiteral(" ")),
                                                   led("capitale sociale", stated(p.shareCapital)),
                                                   wordsOf(CodeList::SocioUnico, p.soleShareholder).toLower(),
                                                   wordsOf(CodeList::StatoLiquidazione, p.liquidation).toLower()},
                                                  QStringLiteral(", "));
    if (!p.professionalRegister.isEmpty())
        lines << QStringLiteral("Albo: ") + joined({p.professionalRegister, p.registerProvince,
                                                    led("n.", p.registerNumber), led("dal", day(p.registerDate))},
                                                   QStringLiteral(" "));
    lines << labelled("Regime fiscale", codeAndWords(CodeList::RegimeFiscale, p.taxRegime)) << labelled("EORI", p.eori)
          << labelled("Riferimento amministrazione", p.administrationRef);
    if (p.fiscalRepresentative)
        lines << labelled("Rappresentante fiscale", subjectText(*p.fiscalRepresentative));
    return lines;
}

QString discountText(const Discount& d) {
    // "MG" gets a plus sign and every other kind a minus; a percent wins over an amount, and with
    // neither the bare kind code prints.
    const QString sign = d.kind == QLatin1String("MG") ? QStringLiteral("+") : QStringLiteral("-");
    return d.percent ? sign + percent(d.percent) : d.amount ? sign + stated(d.amount) : d.kind;
}

QString discountsText(const std::vector<Discount>& discounts) {
    QStringList parts;
    for (const Discount& d : discounts)
        parts.append(discountText(d));
    return parts.join(QLatin1Char('\n'));
}

// An empty nature stays empty, so labelled("Natura", ...) prints nothing for it.
QString natureText(const QString& nature) {
    return nature.isEmpty() ? QString() : codeAndWords(CodeList::Natura, nature);
}

// The description and what else the file says of the line.
QString lineDescription(const Line& l) {
    // Each part is a line of its own; the empty ones (no nature, no reference) are dropped by the
    // final joined.
    QStringList parts{l.description};
    if (!l.kind.isEmpty())
        parts << codeAndWords(CodeList::TipoCessionePrestazione, l.kind);
    if (l.from || l.to)
        parts << joined({led("Periodo dal", day(l.from)), led("al", day(l.to))}, QStringLiteral(" "));
    parts << labelled("Natura", natureText(l.nature));
    if (l.withheld)
        parts << QStringLiteral("Soggetta a ritenuta");
    parts << labelled("Riferimento amministrazione", l.administrationRef);
    for (const OtherData& o : l.other)
        parts << joined({o.kind, o.text, stated(o.number), day(o.date)}, QStringLiteral(" "));
    return joined(parts, QStringLiteral("\n"));
}

// A related-document element not in the table prints as its own element name.
QString relatedKind(const QString& element) {
    static const std::pair<const char*, const char*> kinds[] = {{"DatiOrdineAcquisto", "Ordine d'acquisto"},
                                                                {"DatiContratto", "Contratto"},
                                                                {"DatiConvenzione", "Convenzione"},
                                                                {"DatiRicezione", "Ricezione"},
                                                                {"DatiFattureCollegate", "Fattura collegata"}};
    for (const auto& [e, words] : kinds)
        if (element == QLatin1String(e))
            return QString::fromUtf8(words);
    return element;
}

QString linesText(const std::vector<int>& lines) {
    QStringList numbers;
    for (int n : lines)
        numbers.append(QString::number(n));
    // No line numbers give an empty string, which the caller's joined drops.
    return numbers.isEmpty() ? QString() : QStringLiteral("righe ") + numbers.join(QStringLiteral(", "));
}

// The invoice's general data, a line each: what is there.
QStringList generalLines(const InvoiceDocument& d, const InvoiceBody& b) {
    // A public administration is reached by the office code of its own register (six characters).
    const bool office = d.format == QLatin1String("FPA12") || d.recipientCode.size() == 6;
    QStringList lines{labelled("Valuta", b.currency),
                      labelled("Formato di trasmissione", codeAndWords(CodeList::FormatoTrasmissione, d.format)),
                      labelled("Progressivo d'invio", d.progressive),
                      office ? labelled("Codice ufficio della pubblica amministrazione", d.recipientCode)
                             : labelled("Codice destinatario", d.recipientCode),
                      labelled("PEC destinatario", d.recipientPec)};
    // Removes the general items that came out empty; the lines added after this point are left
    // empty or not, and the caller's joined drops any empty ones.
    lines.removeAll(QString());
    for (const QString& causale : b.causali)
        lines << QStringLiteral("Causale: ") + causale;
    for (const RelatedDocument& r : b.related)
        lines << joined({joined({relatedKind(r.kind), led("n.", r.id), led("del", day(r.date))}, QStringLiteral(" ")),
                         led("voce", r.item), led("commessa", r.jobCode), labelled("CUP", r.cup),
                         labelled("CIG", r.cig), linesText(r.lines)},
                        QStringLiteral(", "));
    for (int phase : b.phases)
        lines << QStringLiteral("Stato avanzamento lavori: fase %1").arg(phase);
    for (const DeliveryNote& n : b.deliveryNotes)
        lines << joined(
            {joined({QStringLiteral("Documento di trasporto"), led("n.", n.number), led("del", day(n.date))},
                    QStringLiteral(" ")),
             linesText(n.lines)},
            QStringLiteral(", "));
    // Binds `t` to the optional itself, so the block runs only when transport data is present.
    if (const std::optional<Transport>& t = b.transport)
        lines << QStringLiteral("Trasporto: ") +
                     joined({subjectText(t->carrier), t->vehicle, t->reason, t->description,
                             led("colli", t->packages ? QString::number(*t->packages) : QString()),
                             led("peso lordo", weight(t->grossWeight, t->weightUnit)),
                             led("peso netto", weight(t->netWeight, t->weightUnit)),
                             led("ritiro",
                                 t->pickedUp ? t->pickedUp->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString()),
                             led("inizio", day(t->started)), led("resa", t->terms),
                             led("consegna in", addressText(t->deliveryAddress)),
                             led("consegna", t->delivered ? t->delivered->toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                                          : QString())},
                            QStringLiteral(", "));
    if (!b.mainInvoiceNumber.isEmpty())
        lines << QStringLiteral("Fattura principale n. ") + b.mainInvoiceNumber +
                     (b.mainInvoiceDate ? QStringLiteral(" del ") + dateText(*b.mainInvoiceDate) : QString());
    if (b.vehicleDate || !b.vehicleDistance.isEmpty())
        lines << joined({QStringLiteral("Veicolo"), led("immatricolato il", day(b.vehicleDate)),
                         led("percorso", b.vehicleDistance)},
                        QStringLiteral(", "));
    if (b.art73)
        lines << QStringLiteral("Documento emesso ai sensi dell'art. 73 DPR 633/1972");
    if (d.issuer || !d.issuedBy.isEmpty())
        lines << joined({QStringLiteral("Emessa da"), codeAndWords(CodeList::SoggettoEmittente, d.issuedBy),
                         d.issuer ? subjectText(*d.issuer) : QString()},
                        QStringLiteral(" "));
    if (d.representative)
        lines << labelled("Rappresentante fiscale del cedente", subjectText(*d.representative));
    // Any count above zero adds the note that the file is signed and the signature was not
    // verified.
    if (d.envelopes > 0)
        lines << QStringLiteral("File firmato digitalmente: la firma non è stata verificata.");
    return lines;
}

QString instalmentDetails(const Instalment& i) {
    // The terms read "N giorni", followed by " dal " and the date only when a start date is given;
    // without a day count there are no terms at all.
    const QString payer = joined({i.payerTitle, i.payerName, i.payerSurname}, QStringLiteral(" "));
    QString terms;
    if (i.termDays)
        terms = QStringLiteral("%1 giorni").arg(*i.termDays) +
                (i.termsFrom ? QStringLiteral(" dal ") + dateText(*i.termsFrom) : QString());
    return joined(
        {labelled("Beneficiario", i.beneficiary), labelled("Istituto", i.bank), labelled("IBAN", i.iban),
         joined({labelled("ABI", i.abi), labelled("CAB", i.cab), labelled("BIC", i.bic)}, QStringLiteral(" ")),
         labelled("Termini", terms), labelled("Ufficio postale", i.postOffice),
         labelled("Quietanzante", joined({payer, i.payerFiscalCode}, QStringLiteral(" "))),
         joined({labelled("Sconto pagamento anticipato", stated(i.earlyDiscount)), led("entro il", day(i.earlyBy))},
                QStringLiteral(" ")),
         joined({labelled("Penale per ritardo", stated(i.latePenalty)), led("dal", day(i.penaltyFrom))},
                QStringLiteral(" ")),
         labelled("Codice pagamento", i.paymentCode)},
        QStringLiteral("\n"));
}

QString sizeText(qsizetype bytes) {
    // Italian grouping: 12345 bytes print "12.345 byte".
    return QLocale(QLocale::Italian, QLocale::Italy).toString(qlonglong(bytes)) + QStringLiteral(" byte");
}

// A band added to the report, filled by name.
class AddedBand : public report::BandTexts {
public:
    AddedBand(report::Report& r, const QString& design, int header) : m_report(r), m_band(r.addBand(design, header)) {}
    void setText(const QString& memo, const QString& text) override { m_report.setText(m_band, memo, text); }
    int band() const { return m_band; }

private:
    report::Report& m_report;
    int m_band;
};

using Texts = std::vector<std::pair<const char*, QString>>;

void fill(report::BandTexts& band, const Texts& texts) {
    for (const auto& [memo, text] : texts)
        band.setText(QLatin1String(memo), text);
}

// Fills a band added from `design`: each memo and its text.
int addFilled(report::Report& r, const QString& design, const Texts& texts, int header = -1) {
    AddedBand band(r, design, header);
    fill(band, texts);
    return band.band();
}

void addSection(report::Report& r, const QString& title) {
    addFilled(r, QStringLiteral("Sezione"), {{"txtSezione", title}});
}

// Each article code prints as kind and value on a line of its own.
void fillLine(report::BandTexts& band, const Line& l) {
    QStringList codes;
    for (const ArticleCode& c : l.codes)
        codes.append(joined({c.kind, c.value}, QStringLiteral(" ")));
    // The VAT column shows the rate when there is no nature or the rate is not zero; a zero rate
    // with a nature shows the nature code instead of "0,00%".
    fill(band,
         {{"txtNumero", l.number ? QString::number(*l.number) : QString()},
          {"txtCodice", codes.join(QLatin1Char('\n'))},
          {"txtDescrizione", lineDescription(l)},
          {"txtQuantita", stated(l.quantity)},
          {"txtUnita", l.unit},
          {"txtPrezzo", stated(l.unitPrice)},
          {"txtSconti", discountsText(l.discounts)},
          {"txtImporto", stated(l.total)},
          {"txtIva", l.nature.isEmpty() || (l.vatRate && l.vatRate->value != 0) ? percent(l.vatRate) : l.nature}});
}

// The lines of an invoice: those read, or else those of body `body` of `xml`, read as they are laid out.
void addLines(report::Report& r, const InvoiceBody& b, const PackedBytes& xml, int body) {
    addSection(r, QStringLiteral("Dettaglio beni e servizi"));
    const int header = r.addBand(QStringLiteral("TestataRighe"));
    if (xml.isEmpty()) {
        for (const Line& l : b.lines) {
            AddedBand band(r, QStringLiteral("Riga"), header);
            fillLine(band, l);
        }
        return;
    }
    r.addRun(QStringLiteral("Riga"), header, [xml, body]() -> report::BandCursor {
        auto lines = std::make_shared<InvoiceLines>(xml, body);
        return [lines](report::BandTexts& band) {
            // The cursor fills one band per call and returns false after the last line, ending the
            // run.
            const std::optional<Line> l = lines->next();
            if (l)
                fillLine(band, *l);
            // Read once whole before, the text cannot end early but for want of memory: never pages short of lines.
            else if (lines->broken())
                throw report::ReportError(QStringLiteral("Le righe della fattura non si rileggono (memoria esaurita?): "
                                                         "le pagine non sono state scritte."));
            return l.has_value();
        };
    });
}

// Sums taxable plus tax over the VAT lines; the total is the stated one when the file gives it,
// else that sum plus the stamp duty: taxable 100, tax 22 and stamp 2 give 124.
void addSummary(report::Report& r, const InvoiceBody& b) {
    addSection(r, QStringLiteral("Riepilogo IVA"));
    const int header = r.addBand(QStringLiteral("TestataIva"));
    double computed = 0;
    for (const VatLine& v : b.vat) {
        computed += v.taxable.value + v.tax.value;
        addFilled(r, QStringLiteral("RigaIva"),
                  {{"txtAliquota", percent(v.rate)},
                   {"txtNatura", joined({natureText(v.nature), labelled("Riferimento normativo", v.legalReference),
                                         labelled("Arrotondamento", stated(v.rounding))},
                                        QStringLiteral("\n"))},
                   {"txtEsigibilita", wordsOf(CodeList::EsigibilitaIVA, v.chargeability)},
                   {"txtSpese", stated(v.expenses)},
                   {"txtImponibile", statedNumber(v.taxable)},
                   {"txtImposta", statedNumber(v.tax)}},
                  header);
    }
    // Every single item is a "Voce" band with a label and a value, not under the VAT header.
    const auto item = [&r](const QString& what, const QString& value) {
        addFilled(r, QStringLiteral("Voce"), {{"txtVoce", what}, {"txtValore", value}});
    };
    // What adds to the total besides the VAT summary stands in a section of its own, never under its tax column.
    if (!b.funds.empty() || !b.discounts.empty() || b.stampDuty || b.virtualStamp || b.rounding)
        addSection(r, QStringLiteral("Altri importi del documento"));
    for (const PensionFund& f : b.funds)
        item(joined({QStringLiteral("Contributo cassa previdenziale: ") + codeAndWords(CodeList::TipoCassa, f.kind),
                     led("aliquota", percent(f.rate)), led("su imponibile", stated(f.taxable)),
                     led("IVA", f.nature.isEmpty() ? percent(f.vatRate) : natureText(f.nature)),
                     f.withheld ? QStringLiteral("soggetto a ritenuta") : QString()},
                    QStringLiteral(", ")),
             stated(f.amount));
    for (const Discount& d : b.discounts)
        item(codeAndWords(CodeList::TipoScontoMaggiorazione, d.kind) + QStringLiteral(" sul documento"),
             joined({percent(d.percent), stated(d.amount)}, QStringLiteral("  ")));
    if (b.stampDuty || b.virtualStamp)
        item(b.virtualStamp ? QStringLiteral("Imposta di bollo (assolta in modo virtuale)")
                            : QStringLiteral("Imposta di bollo"),
             stated(b.stampDuty));
    if (b.rounding)
        item(QStringLiteral("Arrotondamento"), stated(b.rounding));
    const QString currency = b.currency.isEmpty() ? QString() : QStringLiteral(" (") + b.currency + u')';
    double total = computed + (b.stampDuty ? b.stampDuty->value : 0);
    if (b.total) {
        total = b.total->value;
        // A stated total is printed as the file writes it and also becomes the base of the net
        // amount below.
        addFilled(r, QStringLiteral("Totale"),
                  {{"txtVoce", QStringLiteral("Totale documento") + currency}, {"txtValore", statedNumber(*b.total)}});
    } else {
        addFilled(r, QStringLiteral("Totale"),
                  {{"txtVoce", QStringLiteral("Totale non indicato; imponibili, imposte e bollo") + currency},
                   {"txtValore", amountText(total)}});
    }
    // The withholding, and the VAT a public administration pays itself (split payment), are part of the total that the
    // client pays to the treasury, not to the seller.
    double withheld = 0;
    for (const Withholding& w : b.withholdings) {
        withheld += w.amount.value;
        item(joined({QStringLiteral("Ritenuta: ") + codeAndWords(CodeList::TipoRitenuta, w.kind),
                     led("aliquota", percent(w.rate)),
                     led("causale", codeAndWords(CodeList::CausalePagamento, w.reason))},
                    QStringLiteral(", ")),
             QLatin1Char('-') + statedNumber(w.amount));
    }
    double split = 0;
    for (const VatLine& v : b.vat)
        if (v.chargeability == QLatin1String("S"))
            split += v.tax.value;
    if (split != 0)
        item(QStringLiteral("IVA in scissione dei pagamenti, versata dal committente"), amountText(-split));
    // With no withholdings and no split-payment VAT there is no "Netto a pagare" line at all.
    if (b.withholdings.empty() && split == 0)
        return;
    // Net to pay is the total less withholdings and split VAT: a total of 122 with a withholding
    // of 20 and no split gives 102,00.
    withheld += split;
    addFilled(r, QStringLiteral("Totale"),
              {{"txtVoce", QStringLiteral("Netto a pagare") + currency}, {"txtValore", amountText(total - withheld)}});
}

// Each payment terms entry gets its own section and table header, even when it lists no
// instalments.
void addPayments(report::Report& r, const InvoiceBody& b) {
    for (const PaymentTerms& terms : b.payments) {
        addSection(r,
                   joined({QStringLiteral("Pagamento"), codeAndWords(CodeList::CondizioniPagamento, terms.conditions)},
                          QStringLiteral(" - ")));
        const int header = r.addBand(QStringLiteral("TestataPagamenti"));
        for (const Instalment& i : terms.instalments)
            addFilled(r, QStringLiteral("RigaPagamento"),
                      {{"txtModalita", codeAndWords(CodeList::ModalitaPagamento, i.method)},
                       {"txtDettagli", instalmentDetails(i)},
                       {"txtScadenza", day(i.due)},
                       {"txtImporto", stated(i.amount)}},
                      header);
    }
}

void addAttachments(report::Report& r, const InvoiceBody& b) {
    // Without attachments neither the section nor its header is added.
    if (b.attachments.empty())
        return;
    addSection(r, QStringLiteral("Allegati"));
    const int header = r.addBand(QStringLiteral("TestataAllegati"));
    for (const EmbeddedFile& f : b.attachments)
        addFilled(r, QStringLiteral("RigaAllegato"),
                  {{"txtNome", f.name},
                   {"txtFormato", joined({f.format, f.compression}, QStringLiteral(" "))},
                   {"txtDescrizione", f.description},
                   {"txtDimensione", sizeText(f.size)}},
                  header);
}

} // namespace

// Keeps the digits the file states and only changes punctuation, so no rounding happens here.
QString statedNumber(const Decimal& number) {
    // The digits and decimals as the file states them, with a decimal comma and the thousands grouped.
    QString text = QString(number.text).replace(QLatin1Char('.'), QLatin1Char(','));
    // The integer part ends at the decimal comma, or at the end when there is none.
    qsizetype end = text.indexOf(QLatin1Char(','));
    if (end < 0)
        end = text.size();
    qsizetype begin = 0;
    // Leading non-digits, such as a minus sign, are skipped so no dot is put after the sign.
    while (begin < end && !text[begin].isDigit())
        ++begin;
    // Dots go in from the right so earlier positions stay valid: "-1234567.89" becomes
    // "-1234567,89", with end 8 and begin 1, a dot at 5 and then at 2, giving "-1.234.567,89".
    for (qsizetype at = end - 3; at > begin; at -= 3)
        text.insert(at, QLatin1Char('.'));
    return text;
}

namespace {

report::Report invoicePages(const InvoiceDocument& document, const PackedBytes& xml, const QString& fileName) {
    report::Report r = report::Report::load(QStringLiteral("fattura_elettronica"));
    r.setText(QStringLiteral("txtFile"), fileName);
    // Counts the bodies so addLines reads the matching body from the XML.
    int body = 0;
    for (const InvoiceBody& b : document.bodies) {
        addFilled(r, QStringLiteral("Documento"),
                  {{"txtTipo", typeInWords(b.type)},
                   {"txtNumero", QStringLiteral("N. %1 del %2").arg(b.number, dateText(b.date))}});
        addFilled(r, QStringLiteral("Parti"),
                  {{"txtCedente", joined(partyLines(document.seller), QStringLiteral("\n"))},
                   {"txtCessionario", joined(partyLines(document.buyer), QStringLiteral("\n"))}});
        addFilled(r, QStringLiteral("Dati"), {{"txtDati", joined(generalLines(document, b), QStringLiteral("\n"))}});
        addLines(r, b, xml, body++);
        addSummary(r, b);
        addPayments(r, b);
        addAttachments(r, b);
    }
    return r;
}

} // namespace

report::Report invoiceReport(const InvoiceDocument& document, const QString& fileName) {
    // No XML: every line is printed from the parsed document.
    return invoicePages(document, {}, fileName);
}

report::Report invoiceReport(const InvoiceOutline& outline, const QString& fileName) {
    // The outline's XML is passed on, so its lines are read again from it as the pages are laid
    // out.
    return invoicePages(outline.document, outline.xml, fileName);
}

// Returns the first page with an item whose lines, joined by a space, equal the heading; with no
// match, or a number shared by two invoices, the result is page 0 or the first match.
int invoiceFirstPage(const report::PreparedReport& pages, const QString& number, QDate date) {
    // Each invoice opens with its number and date, as invoiceReport writes them.
    const QString heading = QStringLiteral("N. %1 del %2").arg(number, dateText(date));
    for (std::size_t page = 0; page < pages.pages.size(); ++page)
        for (const report::PageItem& item : pages.pages[page].items)
            if (item.lines.join(QLatin1Char(' ')) == heading)
                return int(page);
    return 0;
}

QString invoicePdfName() {
    return QStringLiteral("Fattura.pdf");
}

QString invoicePdfProposedName(const InvoiceDocument& document) {
    // The document must have at least one body; front() on an empty list is undefined.
    const InvoiceBody& first = document.bodies.front();
    QString number = first.number;
    // Characters other than letters, digits, '-' and '_' become '-', so "12/A" gives "12-A" in the
    // file name.
    for (QChar& c : number)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('-');
    return QStringLiteral("Fattura_%1_%2.pdf").arg(number, first.date.toString(QStringLiteral("yyyy-MM-dd")));
}

// Uses the first body only, which must exist; the title gives its type, number and date, and the
// subject names the seller.
report::PdfInfo invoicePdfInfo(const InvoiceDocument& document) {
    const InvoiceBody& first = document.bodies.front();
    const QString title =
        QStringLiteral("%1 n. %2 del %3").arg(typeInWords(first.type), first.number, dateText(first.date));
    return {title, QStringLiteral("Fattura elettronica di ") + document.seller.name, QStringLiteral("Tallivo"),
            QStringLiteral("Tallivo")};
}

} // namespace tallivo
