/*
 * Turns the bytes of a FatturaPA electronic invoice into an InvoiceFile, or into a Refused
 * carrying a reason in Italian. readInvoiceFile reads the file whole and hands the bytes to
 * readInvoice. readInvoice opens any signature envelopes, parses the XML and checks the root
 * element and the transmission format. It then reads the header's two parties, and each body into
 * an Invoice. The helpers in the unnamed namespace throw Unreadable at the first missing or
 * malformed value, and only readInvoice catches it, so one bad element refuses the whole file.
 */
#include "core/einvoice/InvoiceReader.h"

#include "core/archive/InputFile.h"
#include "core/einvoice/SignedFile.h"
#include "core/einvoice/XmlTree.h"

#include <algorithm>
#include <initializer_list>

namespace tallivo::einvoice {
namespace {

// A required element missing, a value that does not read: the reason goes up as the refusal.
struct Unreadable {
    QString reason;
};

// Follows `path` from `node` with at(); a null result throws, so callers always get a reference to
// an existing element.
const XmlNode& required(const XmlNode& node, QStringView path) {
    const XmlNode* found = node.at(path);
    if (!found)
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio %1").arg(path.toString())};
    return *found;
}

// The text is trimmed before the emptiness test, so an element holding only blanks is refused just
// like a missing one.
QString requiredText(const XmlNode& node, QStringView path) {
    const QString text = required(node, path).text.trimmed();
    if (text.isEmpty())
        throw Unreadable{QStringLiteral("l'elemento obbligatorio %1 è vuoto").arg(path.toString())};
    return text;
}

// Amounts are written with a point and up to eight decimals, a minus sign for a negative one.
// Read by hand: files are read on several threads at once, and this is on every amount.
bool isAmount(QStringView text) {
    // Advances `at` past a run of ASCII digits and returns how many it passed: zero when `at` is
    // at the end or not on a digit.
    const auto digits = [&text](qsizetype& at) {
        const qsizetype from = at;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
            ++at;
        return at - from;
    };
    // Only a leading minus is skipped, so "+5" fails with no digits at 0. Trace "-1234.50": at 1,
    // whole 4, a point, decimals 2 ending the text, so true. "12." fails with no decimals, "1e3"
    // fails on the "e".
    qsizetype at = text.startsWith(u'-') ? 1 : 0;
    const qsizetype whole = digits(at);
    // An empty text, or a lone minus, has no whole digits and fails here.
    if (whole < 1 || whole > 15)
        return false;
    if (at == text.size())
        return true;
    if (text[at] != u'.')
        return false;
    ++at;
    const qsizetype decimals = digits(at);
    return decimals >= 1 && decimals <= 8 && at == text.size();
}

double amountOf(const QString& text, QStringView element) {
    if (!isAmount(text))
        throw Unreadable{
            QStringLiteral("l'importo \"%1\" di %2 non è un numero valido").arg(echoed(text, 30), element.toString())};
    return text.toDouble();
}

QDate dateOf(const QString& text, QStringView element) {
    // AAAA-MM-GG, read by hand: the toolkit's date parser is the slow part of reading a thousand invoices.
    QDate date;
    // Builds the number from the characters at the given positions, or returns -1 as soon as one
    // is not an ASCII digit; {5, 6} over "0" and "3" gives 3.
    const auto digitsAt = [&text](std::initializer_list<int> at) {
        int n = 0;
        for (int i : at) {
            if (text.at(i) < u'0' || text.at(i) > u'9')
                return -1;
            n = n * 10 + text.at(i).unicode() - u'0';
        }
        return n;
    };
    // The length test comes first so that every position digitsAt reads, 0 to 9, exists.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        const int year = digitsAt({0, 1, 2, 3}), month = digitsAt({5, 6}), day = digitsAt({8, 9});
        // QDate gives an invalid date for an impossible month or day, such as month 13 or day 30
        // of February, so those fall to the throw below along with misplaced dashes and
        // non-digits.
        if (year >= 0 && month >= 0 && day >= 0)
            date = QDate(year, month, day);
    }
    if (!date.isValid())
        throw Unreadable{QStringLiteral("la data \"%1\" di %2 non è una data valida (AAAA-MM-GG)")
                             .arg(echoed(text, 30), element.toString())};
    return date;
}

// Reads a seller or buyer node. Fiscal identifiers, province and nation are upper-cased; names,
// addresses and contacts are kept as written.
Party partyOf(const XmlNode& node) {
    const XmlNode& data = required(node, u"DatiAnagrafici");
    Party p;
    p.country = data.textAt(u"IdFiscaleIVA/IdPaese").toUpper();
    p.vatCode = data.textAt(u"IdFiscaleIVA/IdCodice").toUpper();
    p.fiscalCode = data.textAt(u"CodiceFiscale").toUpper();
    const XmlNode& registry = required(data, u"Anagrafica");
    p.name = registry.textAt(u"Denominazione");
    // Without Denominazione the name becomes "Cognome Nome". With only one of the two, the trim
    // drops the stray blank; with neither, the text is empty and the next check refuses the file.
    if (p.name.isEmpty())
        p.name = (registry.textAt(u"Cognome") + QLatin1Char(' ') + registry.textAt(u"Nome")).trimmed();
    if (p.name.isEmpty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio %1/DatiAnagrafici/Anagrafica/Denominazione "
                                        "(o Nome e Cognome)")
                             .arg(node.name)};
    // At least one identifier is needed, the VAT code or the fiscal code; either one alone passes.
    if (p.vatCode.isEmpty() && p.fiscalCode.isEmpty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio %1/DatiAnagrafici/IdFiscaleIVA (o "
                                        "CodiceFiscale)")
                             .arg(node.name)};
    // Sede and Contatti are optional; when absent, their fields are left untouched.
    if (const XmlNode* office = node.child(u"Sede")) {
        p.address = (office->textAt(u"Indirizzo") + QLatin1Char(' ') + office->textAt(u"NumeroCivico")).trimmed();
        p.postCode = office->textAt(u"CAP");
        p.town = office->textAt(u"Comune");
        p.province = office->textAt(u"Provincia").toUpper();
        p.nation = office->textAt(u"Nazione").toUpper();
    }
    if (const XmlNode* contacts = node.child(u"Contatti")) {
        p.phone = contacts->textAt(u"Telefono");
        p.fax = contacts->textAt(u"Fax");
        p.email = contacts->textAt(u"Email");
    }
    return p;
}

// Reads one body: general data, lines, VAT summaries, total and payments, in that order, throwing
// Unreadable at the first required element missing or malformed.
Invoice invoiceOf(const XmlNode& body) {
    Invoice inv;
    const XmlNode& document = required(body, u"DatiGenerali/DatiGeneraliDocumento");
    inv.type = requiredText(document, u"TipoDocumento").toUpper();
    inv.date = dateOf(requiredText(document, u"Data"), u"Data");
    inv.number = requiredText(document, u"Numero");
    // Several withholdings add up into one amount: 100.00 and 20.00 give 120.00. hasWithholding
    // tells a zero amount apart from none at all.
    for (const XmlNode* withholding : document.all(u"DatiRitenuta")) {
        inv.withholding += amountOf(withholding->textAt(u"ImportoRitenuta"), u"ImportoRitenuta");
        inv.hasWithholding = true;
    }
    // The stamp duty is optional, but when present it must read as an amount.
    if (const XmlNode* stamp = document.at(u"DatiBollo/ImportoBollo")) {
        inv.stampDuty = amountOf(stamp->text.trimmed(), u"ImportoBollo");
        inv.hasStampDuty = true;
    }
    // Blank causali are skipped; the rest are kept trimmed, in document order.
    for (const XmlNode* causale : document.all(u"Causale"))
        if (!causale->text.trimmed().isEmpty())
            inv.causali.append(causale->text.trimmed());

    const XmlNode& goods = required(body, u"DatiBeniServizi");
    const std::vector<const XmlNode*> lines = goods.all(u"DettaglioLinee");
    if (lines.empty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio DatiBeniServizi/DettaglioLinee")};
    // Of the lines, only their count and the first line's description and code are kept, and the
    // first line must have a description.
    inv.lines = int(lines.size());
    inv.firstDescription = requiredText(*lines.front(), u"Descrizione");
    inv.firstCode = lines.front()->textAt(u"CodiceArticolo/CodiceValore");
    const std::vector<const XmlNode*> summaries = goods.all(u"DatiRiepilogo");
    if (summaries.empty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio DatiBeniServizi/DatiRiepilogo")};
    double sum = 0;
    for (const XmlNode* s : summaries) {
        VatSummary v;
        v.rate = requiredText(*s, u"AliquotaIVA");
        // The rate is kept as text; amountOf is called only to refuse a rate that does not read as
        // a number, and its result is dropped.
        amountOf(v.rate, u"AliquotaIVA");
        v.nature = s->textAt(u"Natura");
        v.taxable = amountOf(requiredText(*s, u"ImponibileImporto"), u"ImponibileImporto");
        v.tax = amountOf(requiredText(*s, u"Imposta"), u"Imposta");
        // `sum` adds taxable and tax over every summary, for use when the document states no
        // total.
        sum += v.taxable + v.tax;
        inv.summaries.push_back(v);
    }
    const QString total = document.textAt(u"ImportoTotaleDocumento");
    // Without ImportoTotaleDocumento the total is derived: summaries of 100+22 and 50+5 with a
    // stamp duty of 2 give 179. Withholdings are not subtracted.
    inv.total = total.isEmpty() ? sum + inv.stampDuty : amountOf(total, u"ImportoTotaleDocumento");

    // Payments are flattened across all DatiPagamento blocks, one Payment for each
    // DettaglioPagamento in document order. Due date and amount are optional, but each is checked
    // when present.
    for (const XmlNode* payment : body.all(u"DatiPagamento"))
        for (const XmlNode* detail : payment->all(u"DettaglioPagamento")) {
            Payment p;
            p.method = detail->textAt(u"ModalitaPagamento");
            const QString due = detail->textAt(u"DataScadenzaPagamento");
            if (!due.isEmpty())
                p.due = dateOf(due, u"DataScadenzaPagamento");
            const QString amount = detail->textAt(u"ImportoPagamento");
            if (!amount.isEmpty()) {
                p.amount = amountOf(amount, u"ImportoPagamento");
                p.hasAmount = true;
            }
            inv.payments.push_back(p);
        }
    return inv;
}

} // namespace

// Returns the VAT code only when it is exactly eleven ASCII digits and the country is IT or empty.
// A country of DE, or a ten-digit code, gives an empty string.
QString Party::italianVat() const {
    const bool elevenDigits = vatCode.size() == 11 && std::all_of(vatCode.begin(), vatCode.end(),
                                                                  [](QChar c) { return c >= u'0' && c <= u'9'; });
    return (country == QLatin1String("IT") || country.isEmpty()) && elevenDigits ? vatCode : QString();
}

std::variant<InvoiceFile, Refused> readInvoice(const QByteArray& bytes) {
    QString reason;
    int envelopes = 0;
    // openEnvelopes returns the inner document and sets `envelopes` and `reason`; `reason` is read
    // only when no document comes back.
    const std::optional<QByteArray> document = openEnvelopes(bytes, kMaxInvoiceBytes, envelopes, reason);
    if (!document)
        return Refused{reason};
    XmlRefusal refusal;
    const std::optional<XmlNode> root = parseXml(*document, refusal);
    if (!root)
        return Refused{refusal.reason};
    if (root->name != QLatin1String("FatturaElettronica"))
        return Refused{QStringLiteral("il file non è una fattura elettronica FatturaPA (elemento principale %1)")
                           .arg(echoed(root->name, 40))};
    try {
        InvoiceFile file;
        // The file counts as signed when at least one envelope was opened.
        file.signedFile = envelopes > 0;
        const XmlNode& header = required(*root, u"FatturaElettronicaHeader");
        file.format = requiredText(header, u"DatiTrasmissione/FormatoTrasmissione").toUpper();
        // Only FPR12 and FPA12 are accepted, compared after upper-casing.
        if (file.format != QLatin1String("FPR12") && file.format != QLatin1String("FPA12"))
            return Refused{QStringLiteral("formato di trasmissione %1 non gestito (sono letti FPR12 e FPA12)")
                               .arg(echoed(file.format, 20))};
        file.seller = partyOf(required(header, u"CedentePrestatore"));
        file.buyer = partyOf(required(header, u"CessionarioCommittente"));
        // A file may carry several bodies, each becoming one Invoice under the same seller and
        // buyer; one unreadable body refuses the whole file.
        const std::vector<const XmlNode*> bodies = root->all(u"FatturaElettronicaBody");
        if (bodies.empty())
            return Refused{QStringLiteral("manca l'elemento obbligatorio FatturaElettronicaBody")};
        for (const XmlNode* body : bodies)
            file.invoices.push_back(invoiceOf(*body));
        return file;
    } catch (const Unreadable& e) {
        return Refused{e.reason};
    }
}

// Maps each status of the whole-file read to a refusal; only the bytes of an Ok read go on to
// readInvoice.
std::variant<InvoiceFile, Refused> readInvoiceFile(const QString& path) {
    const WholeInput input = readWholeInput(path, kMaxInvoiceBytes);
    switch (input.status) {
    case InputStatus::Ok:
        return readInvoice(input.bytes);
    case InputStatus::Missing:
        return Refused{QStringLiteral("il file non esiste")};
    case InputStatus::NotRegular:
        return Refused{QStringLiteral("non è un file normale")};
    case InputStatus::TooLarge:
        return Refused{QStringLiteral("il file supera i 5 MB ammessi dal Sistema di Interscambio")};
    case InputStatus::Unreadable:
        break;
    }
    // Reached for Unreadable and for any status the switch does not list.
    return Refused{QStringLiteral("il file non si può leggere")};
}

// Looks the code up in table order, case-sensitively; invoiceOf upper-cases the type before it
// gets here. An unknown code such as TD99 gives "Documento TD99".
QString typeInWords(const QString& code) {
    static const std::pair<const char*, const char*> words[] = {
        {"TD01", "Fattura"},
        {"TD02", "Acconto su fattura"},
        {"TD03", "Acconto su parcella"},
        {"TD04", "Nota di credito"},
        {"TD05", "Nota di debito"},
        {"TD06", "Parcella"},
        {"TD16", "Integrazione reverse charge interno"},
        {"TD17", "Autofattura servizi dall'estero"},
        {"TD18", "Integrazione beni intracomunitari"},
        {"TD19", "Integrazione beni art. 17 c. 2"},
        {"TD20", "Autofattura di regolarizzazione"},
        {"TD21", "Autofattura per splafonamento"},
        {"TD22", "Estrazione beni da deposito IVA"},
        {"TD23", "Estrazione da deposito IVA con versamento"},
        {"TD24", "Fattura differita"},
        {"TD25", "Fattura differita triangolare"},
        {"TD26", "Cessione di beni ammortizzabili"},
        {"TD27", "Fattura per autoconsumo"},
        {"TD28", "Acquisti da San Marino"},
    };
    for (const auto& [c, w] : words)
        if (code == QLatin1String(c))
            return QString::fromUtf8(w);
    return QStringLiteral("Documento ") + code;
}

} // namespace tallivo::einvoice
