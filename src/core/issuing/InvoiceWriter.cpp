/*
 * Builds the bytes of an Italian electronic invoice from an IssueRequest, plus two helpers for the
 * file that comes out. invoiceXml drives a Writer, which streams through a QXmlStreamWriter into a
 * byte array. Each Writer method writes one block, so they must be called in the schema's order:
 * transmission, seller and buyer in the header, then document, goods and payment in the body. The
 * Totals are computed once and passed to every body block that shows amounts. withProgressive
 * rewrites the transmission counter in bytes already written, and invoiceFileName names the file
 * after the seller's VAT and that counter.
 */
#include "core/issuing/InvoiceWriter.h"

#include "core/base/Text.h"
#include "core/fatturapa/OutgoingText.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace tallivo::einvoice {
namespace {

// Only the root element is written in this namespace, under the prefix "p"; every element opened
// through Writer::open or text carries no namespace.
const QString kNamespace = QStringLiteral("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2");
const QString kSignatureNamespace = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

// An invalid QDate gives an empty string, which is why the order date and the payment due date are
// tested with isValid before they are written.
QString isoDate(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The writer keeps the schema's order: each helper writes one block as its type lists it.
class Writer {
public:
    // The stream writes into `out` as it goes, so `out` must outlive the Writer. Auto-formatting
    // indents the nested blocks.
    explicit Writer(QByteArray& out) : m_xml(&out) { m_xml.setAutoFormatting(true); }

    QXmlStreamWriter& xml() { return m_xml; }
    void open(const char* name) { m_xml.writeStartElement(QLatin1String(name)); }
    void close() { m_xml.writeEndElement(); }
    void text(const char* name, const QString& value) { m_xml.writeTextElement(QLatin1String(name), value); }
    // The length is the limit given for each field. The value goes through schemaText with that
    // limit and the Latin-1 set, or the basic Latin set in ascii, before it is written.
    void latin(const char* name, const QString& value, int length) {
        text(name, schemaText(value, length, Charset::Latin1));
    }
    void ascii(const char* name, const QString& value, int length) {
        text(name, schemaText(value, length, Charset::BasicLatin));
    }

    // The country is always IT, so this serves only Italian codes: the transmitter, the seller's
    // VAT and an Italian buyer's VAT.
    void italianId(const char* name, const QString& code) {
        open(name);
        text("IdPaese", QStringLiteral("IT"));
        text("IdCodice", code);
        close();
    }

    // CAP and Nazione are always written. The street number and the province are left out when
    // empty, and the nation defaults to IT.
    void seat(const QString& address, const QString& number, const QString& postCode, const QString& town,
              const QString& province, const QString& nation = QStringLiteral("IT")) {
        open("Sede");
        latin("Indirizzo", address, 60);
        if (!number.isEmpty())
            ascii("NumeroCivico", number, 8);
        text("CAP", postCode);
        latin("Comune", town, 60);
        if (!province.isEmpty())
            text("Provincia", province);
        text("Nazione", nation);
        close();
    }

    // The transmitter is identified by the seller's fiscal code, or by the VAT number when there
    // is no fiscal code. A PEC address is added only when pecDelivers says so for this recipient.
    void transmission(const IssueRequest& r, const QString& progressive) {
        open("DatiTrasmissione");
        italianId("IdTrasmittente", r.seller.fiscalCode.isEmpty() ? r.seller.vat : r.seller.fiscalCode);
        text("ProgressivoInvio", progressive);
        text("FormatoTrasmissione", formatOf(r.recipient));
        text("CodiceDestinatario", r.recipient.code);
        if (pecDelivers(r.recipient))
            text("PECDestinatario", r.recipient.pec);
        close();
    }

    // A company name gives Denominazione; without one, Nome and Cognome are written instead. The
    // REA block needs only the office to be present, and its liquidation status is fixed at LN.
    // Contatti is opened only when there is a phone or an email.
    void seller(const Business& b) {
        open("CedentePrestatore");
        open("DatiAnagrafici");
        italianId("IdFiscaleIVA", b.vat);
        if (!b.fiscalCode.isEmpty())
            text("CodiceFiscale", b.fiscalCode.toUpper());
        open("Anagrafica");
        if (!b.name.isEmpty()) {
            latin("Denominazione", b.name, 80);
        } else {
            latin("Nome", b.firstName, 60);
            latin("Cognome", b.lastName, 60);
        }
        close();
        text("RegimeFiscale", b.regime);
        close();
        seat(b.address, b.streetNumber, b.postCode, b.town, b.province);
        if (!b.reaOffice.isEmpty()) {
            open("IscrizioneREA");
            text("Ufficio", b.reaOffice);
            ascii("NumeroREA", b.reaNumber, 20);
            text("StatoLiquidazione", QStringLiteral("LN"));
            close();
        }
        if (!b.phone.isEmpty() || !b.email.isEmpty()) {
            open("Contatti");
            if (!b.phone.isEmpty())
                ascii("Telefono", b.phone, 12);
            if (!b.email.isEmpty())
                text("Email", b.email);
            close();
        }
        close();
    }

    // A client abroad is identified by its country and foreign id. An Italian client gets its VAT,
    // its fiscal code, both or neither, as filled in. Only a company name is written, never a
    // first name and last name.
    void buyer(const Buyer& b) {
        open("CessionarioCommittente");
        open("DatiAnagrafici");
        if (b.abroad()) {
            open("IdFiscaleIVA");
            text("IdPaese", b.country);
            text("IdCodice", b.foreignId);
            close();
        } else {
            if (!b.vat.isEmpty())
                italianId("IdFiscaleIVA", b.vat);
            if (!b.fiscalCode.isEmpty())
                text("CodiceFiscale", b.fiscalCode.toUpper());
        }
        open("Anagrafica");
        latin("Denominazione", b.name, 80);
        close();
        close();
        // An address abroad has the CAP 00000 and no province; its own postal code goes before the town.
        if (b.abroad())
            seat(b.address, QString(), QStringLiteral("00000"), (b.postCode + QLatin1Char(' ') + b.town).trimmed(),
                 QString(), b.country);
        else
            seat(b.address, QString(), b.postCode, b.town, b.province);
        close();
    }

    // `withheld` is true only when inv.withholding is set (see invoiceXml), so dereferencing it
    // here is guarded. The stamp block appears when the totals say the stamp is due, with the
    // fixed kStampDuty amount.
    void document(const OutInvoice& inv, const Totals& t, bool withheld) {
        open("DatiGenerali");
        open("DatiGeneraliDocumento");
        text("TipoDocumento", inv.type);
        text("Divisa", QStringLiteral("EUR"));
        text("Data", isoDate(inv.date));
        text("Numero", inv.number);
        if (withheld) {
            open("DatiRitenuta");
            text("TipoRitenuta", inv.withholding->type);
            text("ImportoRitenuta", xmlAmount(t.withholding));
            text("AliquotaRitenuta", xmlRate(inv.withholding->rate));
            text("CausalePagamento", inv.withholding->reason);
            close();
        }
        if (t.stampDue) {
            open("DatiBollo");
            text("BolloVirtuale", QStringLiteral("SI"));
            text("ImportoBollo", xmlAmount(kStampDuty));
            close();
        }
        text("ImportoTotaleDocumento", xmlAmount(t.total));
        // The causale goes in pieces of 200 characters, each cut at a word.
        QString rest = schemaText(inv.causale, int(inv.causale.size()) * 3 + 1, Charset::Latin1);
        while (!rest.isEmpty()) {
            const QString piece = fittedText(rest, 200);
            text("Causale", piece);
            rest = rest.mid(piece.size()).trimmed();
        }
        close();
        // The contract flag picks the element name. The date, CUP and CIG are each optional inside
        // it.
        if (const std::optional<PublicOrder>& o = inv.order) {
            open(o->contract ? "DatiContratto" : "DatiOrdineAcquisto");
            text("IdDocumento", o->number);
            if (o->date.isValid())
                text("Data", isoDate(o->date));
            if (!o->cup.isEmpty())
                text("CodiceCUP", o->cup);
            if (!o->cig.isEmpty())
                text("CodiceCIG", o->cig);
            close();
        }
        // Only a TD04 document names the invoice it refers to, by linkedNumber and linkedDate.
        if (inv.type == QLatin1String("TD04")) {
            open("DatiFattureCollegate");
            text("IdDocumento", inv.linkedNumber);
            text("Data", isoDate(inv.linkedDate));
            close();
        }
        deliveryNotes(inv);
        close();
    }

    // One DatiDDT for each delivery note the lines name, in the order first named, with the lines it covers.
    void deliveryNotes(const OutInvoice& inv) {
        std::vector<std::pair<const OutLine*, std::vector<int>>> notes;
        for (std::size_t i = 0; i < inv.lines.size(); ++i) {
            const OutLine& line = inv.lines[i];
            if (line.deliveryNumber.isEmpty())
                continue;
            auto at = std::find_if(notes.begin(), notes.end(), [&](const auto& note) {
                return note.first->deliveryNumber == line.deliveryNumber &&
                       note.first->deliveryDate == line.deliveryDate;
            });
            if (at == notes.end())
                at = notes.insert(notes.end(), {&line, {}});
            at->second.push_back(int(i) + 1);
        }
        for (const auto& [note, lines] : notes) {
            open("DatiDDT");
            text("NumeroDDT", note->deliveryNumber);
            text("DataDDT", isoDate(note->deliveryDate));
            for (int n : lines)
                text("RiferimentoNumeroLinea", QString::number(n));
            close();
        }
    }

    // Lines are numbered from 1 in the order documentLines returns them. A nonzero discount is
    // written as a percentage reduction (SC). The Ritenuta flag goes only on lines marked for
    // withholding, and only when the invoice as a whole is withheld. One summary block is written
    // for each entry of t.rates.
    void goods(const OutInvoice& inv, const Totals& t, bool withheld) {
        open("DatiBeniServizi");
        int n = 0;
        for (const OutLine& line : documentLines(inv)) {
            open("DettaglioLinee");
            text("NumeroLinea", QString::number(++n));
            if (!line.code.isEmpty()) {
                open("CodiceArticolo");
                text("CodiceTipo", QStringLiteral("INTERNO"));
                latin("CodiceValore", line.code, 35);
                close();
            }
            latin("Descrizione", line.description, 1000);
            text("Quantita", xmlQuantity(line.quantity));
            if (!line.unit.isEmpty())
                text("UnitaMisura", line.unit);
            text("PrezzoUnitario", xmlAmount(line.unitPrice));
            if (line.discount != 0) {
                open("ScontoMaggiorazione");
                text("Tipo", QStringLiteral("SC"));
                text("Percentuale", xmlRate(line.discount));
                close();
            }
            text("PrezzoTotale", xmlAmount(line.total()));
            text("AliquotaIVA", xmlRate(line.rate));
            if (withheld && line.withholding)
                text("Ritenuta", QStringLiteral("SI"));
            if (!line.nature.isEmpty())
                text("Natura", line.nature);
            close();
        }
        for (const RateTotal& r : t.rates) {
            open("DatiRiepilogo");
            text("AliquotaIVA", xmlRate(r.rate));
            if (!r.nature.isEmpty())
                text("Natura", r.nature);
            text("ImponibileImporto", xmlAmount(r.taxable));
            text("Imposta", xmlAmount(r.tax));
            // Said only when it is not the usual "at once", and only of VAT charged.
            if (r.nature.isEmpty() && inv.chargeability != kVatNow)
                text("EsigibilitaIVA", inv.chargeability);
            if (!r.words.isEmpty())
                latin("RiferimentoNormativo", r.words, 100);
            close();
        }
        close();
    }

    // Payment is always written as a single full payment (TP02) for t.toPay. The due date and the
    // IBAN are added only when present.
    void payment(const OutPayment& p, const Totals& t) {
        open("DatiPagamento");
        text("CondizioniPagamento", QStringLiteral("TP02"));
        open("DettaglioPagamento");
        text("ModalitaPagamento", p.method);
        if (p.due.isValid())
            text("DataScadenzaPagamento", isoDate(p.due));
        text("ImportoPagamento", xmlAmount(t.toPay));
        if (!p.iban.isEmpty())
            text("IBAN", p.iban);
        close();
        close();
    }

private:
    QXmlStreamWriter m_xml;
};

} // namespace

// The root's versione attribute is the format from formatOf, the same value written as
// FormatoTrasmissione. `withheld` also requires a nonzero computed amount, so a withholding that
// comes to 0 writes neither DatiRitenuta nor any line's Ritenuta flag. The payment block is
// written only when the invoice has a payment.
QByteArray invoiceXml(const IssueRequest& r, const QString& progressive) {
    QByteArray out;
    Writer w(out);
    QXmlStreamWriter& xml = w.xml();
    xml.writeStartDocument();
    xml.writeNamespace(kNamespace, QStringLiteral("p"));
    xml.writeNamespace(kSignatureNamespace, QStringLiteral("ds"));
    xml.writeStartElement(kNamespace, QStringLiteral("FatturaElettronica"));
    xml.writeAttribute(QStringLiteral("versione"), formatOf(r.recipient));
    xml.writeAttribute(QStringLiteral("SistemaEmittente"), QStringLiteral("Tallivo"));
    w.open("FatturaElettronicaHeader");
    w.transmission(r, progressive);
    w.seller(r.seller);
    w.buyer(r.buyer);
    w.close();
    const Totals t = totalsOf(r.invoice);
    const bool withheld = r.invoice.withholding && t.withholding != 0;
    w.open("FatturaElettronicaBody");
    w.document(r.invoice, t, withheld);
    w.goods(r.invoice, t, withheld);
    if (r.invoice.payment)
        w.payment(*r.invoice.payment, t);
    w.close();
    // This closes the root FatturaElettronica, opened directly on the stream with its namespace.
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Only the bytes between the tags are replaced. For example,
// "<ProgressivoInvio>00001</ProgressivoInvio>" with "00002" swaps those 5 bytes. The result is an
// empty array when there is no opening tag or no closing tag after it.
QByteArray withProgressive(const QByteArray& xml, const QString& progressive) {
    // The header comes before any text the user gave, and a text never holds a '<' unescaped: the first such tag is
    // the counter's.
    static constexpr QByteArrayView kOpen = "<ProgressivoInvio>", kClose = "</ProgressivoInvio>";
    const qsizetype open = xml.indexOf(kOpen);
    const qsizetype from = open + kOpen.size();
    const qsizetype to = open < 0 ? -1 : xml.indexOf(kClose, from);
    if (to < 0)
        return {};
    QByteArray out = xml;
    return out.replace(from, to - from, progressive.toLatin1());
}

// For example, VAT 01234567890 and counter "00001" give IT01234567890_00001.xml.
QString invoiceFileName(const Business& seller, const QString& progressive) {
    return QStringLiteral("IT%1_%2.xml").arg(seller.vat, progressive);
}

} // namespace tallivo::einvoice
