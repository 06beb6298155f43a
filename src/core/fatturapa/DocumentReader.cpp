/*
 * Turns the bytes of a FatturaPA invoice into an InvoiceDocument, or into a Refused that carries
 * the reason. readDocument first has openEnvelopes take off any envelopes, then has parseXml build
 * a node tree. documentOf reads the header and then each body through bodyOf and the smaller
 * readers, and any reader that throws Unreadable makes readDocument refuse the whole file. In
 * outline mode the tree keeps almost none of the lines and no embedded file text. The outline then
 * carries the document's bytes packed without those texts, so that InvoiceLines can later stream
 * one body's lines back out of them with a QXmlStreamReader.
 */
#include "core/base/InputFile.h"
#include "core/fatturapa/InvoiceDocument.h"
#include "core/fatturapa/SignedFile.h"
#include "core/fatturapa/XmlTree.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace tallivo::einvoice {
namespace {

// Used wherever the schema makes an element mandatory: a missing one throws, which refuses the
// whole document instead of leaving empty fields behind.
const XmlNode& required(const XmlNode& node, QStringView path) {
    const XmlNode* found = node.at(path);
    if (!found)
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio %1").arg(path.toString())};
    return *found;
}

// Denominazione, else Cognome and Nome, of the element that holds them.
QString nameOf(const XmlNode& holder) {
    const Fields f(holder);
    const QString name = f.text(u"Denominazione");
    return name.isEmpty() ? QStringList{f.text(u"Cognome"), f.text(u"Nome")}.join(u' ').trimmed() : name;
}

// IdFiscaleIVA, CodiceFiscale and Anagrafica, which every DatiAnagrafici holds.
Subject subjectOf(const XmlNode& data) {
    // The country and both codes are upper-cased, so later comparisons do not depend on how the
    // sender wrote them. Anagrafica is optional here because carriers, representatives and issuers
    // also pass through this function. Without it, the name, title and EORI are left empty.
    const Fields f(data);
    Subject s;
    s.country = f.text(u"IdFiscaleIVA/IdPaese").toUpper();
    s.vatCode = f.text(u"IdFiscaleIVA/IdCodice").toUpper();
    s.fiscalCode = f.text(u"CodiceFiscale").toUpper();
    if (const XmlNode* registry = data.child(u"Anagrafica")) {
        s.name = nameOf(*registry);
        s.title = Fields(*registry).text(u"Titolo");
        s.eori = Fields(*registry).text(u"CodEORI");
    }
    return s;
}

// A null node gives a default Address, so an absent Sede, StabileOrganizzazione or IndirizzoResa
// reads as an empty address rather than refusing the document.
Address addressOf(const XmlNode* node) {
    if (!node)
        return {};
    const Fields f(*node);
    return {f.text(u"Indirizzo"), f.text(u"NumeroCivico"),        f.text(u"CAP"),
            f.text(u"Comune"),    f.text(u"Provincia").toUpper(), f.text(u"Nazione").toUpper()};
}

PartyDetails partyOf(const XmlNode& node) {
    const XmlNode& data = required(node, u"DatiAnagrafici");
    // Anagrafica is checked before the name test so that its absence is reported by its own path.
    required(data, u"Anagrafica");
    PartyDetails p;
    // Fills only the Subject part of PartyDetails; the fields below complete the rest.
    static_cast<Subject&>(p) = subjectOf(data);
    // A party must have a name, from either Denominazione or Cognome and Nome; nameOf returns
    // empty only when neither gives one.
    if (p.name.isEmpty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio %1/DatiAnagrafici/Anagrafica/Denominazione "
                                        "(o Nome e Cognome)")
                             .arg(node.name)};
    // One identifier is enough: a VAT code or a fiscal code. The country alone does not count.
    if (p.vatCode.isEmpty() && p.fiscalCode.isEmpty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio %1/DatiAnagrafici/IdFiscaleIVA (o "
                                        "CodiceFiscale)")
                             .arg(node.name)};
    const Fields d(data);
    p.taxRegime = d.text(u"RegimeFiscale");
    p.professionalRegister = d.text(u"AlboProfessionale");
    p.registerProvince = d.text(u"ProvinciaAlbo");
    p.registerNumber = d.text(u"NumeroIscrizioneAlbo");
    p.registerDate = d.date(u"DataIscrizioneAlbo");
    p.office = addressOf(node.child(u"Sede"));
    p.establishment = addressOf(node.child(u"StabileOrganizzazione"));
    // These paths sit under the party element itself, not under DatiAnagrafici, hence a second
    // Fields over node.
    const Fields f(node);
    p.reaOffice = f.text(u"IscrizioneREA/Ufficio");
    p.reaNumber = f.text(u"IscrizioneREA/NumeroREA");
    p.shareCapital = f.decimal(u"IscrizioneREA/CapitaleSociale");
    p.soleShareholder = f.text(u"IscrizioneREA/SocioUnico");
    p.liquidation = f.text(u"IscrizioneREA/StatoLiquidazione");
    p.phone = f.text(u"Contatti/Telefono");
    p.fax = f.text(u"Contatti/Fax");
    p.email = f.text(u"Contatti/Email");
    p.administrationRef = f.text(u"RiferimentoAmministrazione");
    // The name is read from RappresentanteFiscale's direct children, while the codes are read
    // through paths from the party element. Only the country, VAT code and name are kept for this
    // representative.
    if (const XmlNode* representative = node.child(u"RappresentanteFiscale")) {
        Subject r;
        r.country = f.text(u"RappresentanteFiscale/IdFiscaleIVA/IdPaese").toUpper();
        r.vatCode = f.text(u"RappresentanteFiscale/IdFiscaleIVA/IdCodice").toUpper();
        r.name = nameOf(*representative);
        p.fiscalRepresentative = r;
    }
    return p;
}

// Collects every ScontoMaggiorazione directly under node, in document order. The same function
// serves both the document data and each line.
std::vector<Discount> discountsOf(const XmlNode& node) {
    std::vector<Discount> out;
    for (const XmlNode* d : node.all(u"ScontoMaggiorazione")) {
        const Fields f(*d);
        out.push_back({f.text(u"Tipo"), f.decimal(u"Percentuale"), f.decimal(u"Importo")});
    }
    return out;
}

void readDocumentData(const XmlNode& node, InvoiceBody& b) {
    const Fields f(node);
    // TipoDocumento, Data and Numero are required; the type is upper-cased so it matches the code
    // list whatever its case.
    b.type = f.requiredText(u"TipoDocumento").toUpper();
    b.currency = f.text(u"Divisa");
    b.date = f.requiredDate(u"Data");
    b.number = f.requiredText(u"Numero");
    // Each DatiRitenuta becomes one withholding. ImportoRitenuta is required, so a withholding
    // without an amount refuses the document.
    for (const XmlNode* w : node.all(u"DatiRitenuta")) {
        const Fields r(*w);
        b.withholdings.push_back({r.text(u"TipoRitenuta"), r.requiredDecimal(u"ImportoRitenuta"),
                                  r.decimal(u"AliquotaRitenuta"), r.text(u"CausalePagamento")});
    }
    // The flag is true only for the exact text "SI". An absent element, or any other spelling,
    // reads as false, as for Ritenuta and Art73 below.
    b.virtualStamp = f.text(u"DatiBollo/BolloVirtuale") == QLatin1String("SI");
    b.stampDuty = f.decimal(u"DatiBollo/ImportoBollo");
    for (const XmlNode* c : node.all(u"DatiCassaPrevidenziale")) {
        const Fields r(*c);
        b.funds.push_back({r.text(u"TipoCassa"), r.decimal(u"AlCassa"), r.decimal(u"ImportoContributoCassa"),
                           r.decimal(u"ImponibileCassa"), r.decimal(u"AliquotaIVA"),
                           r.text(u"Ritenuta") == QLatin1String("SI"), r.text(u"Natura"),
                           r.text(u"RiferimentoAmministrazione")});
    }
    b.discounts = discountsOf(node);
    b.total = f.decimal(u"ImportoTotaleDocumento");
    b.rounding = f.decimal(u"Arrotondamento");
    b.causali = f.texts(u"Causale");
    b.art73 = f.text(u"Art73") == QLatin1String("SI");
}

// Reads DatiGeneraliDocumento, which is required, and then walks the other children in document
// order. Repeated elements therefore keep the order in which they appear in the file.
void readGeneralData(const XmlNode& general, InvoiceBody& b) {
    readDocumentData(required(general, u"DatiGeneraliDocumento"), b);
    for (const XmlNode& child : general.children) {
        static const QStringView kRelated[] = {u"DatiOrdineAcquisto", u"DatiContratto", u"DatiConvenzione",
                                               u"DatiRicezione", u"DatiFattureCollegate"};
        const Fields f(child);
        // The five related-document kinds share one record shape, and child.name keeps which kind
        // each record is.
        if (std::find(std::begin(kRelated), std::end(kRelated), child.name) != std::end(kRelated))
            b.related.push_back({child.name, f.text(u"IdDocumento"), f.date(u"Data"), f.text(u"NumItem"),
                                 f.text(u"CodiceCommessaConvenzione"), f.text(u"CodiceCUP"), f.text(u"CodiceCIG"),
                                 f.integers(u"RiferimentoNumeroLinea")});
        else if (child.name == u"DatiSAL")
            b.phases.push_back(f.integer(u"RiferimentoFase").value_or(0));
        else if (child.name == u"DatiDDT")
            b.deliveryNotes.push_back(
                {f.text(u"NumeroDDT"), f.date(u"DataDDT"), f.integers(u"RiferimentoNumeroLinea")});
    }
    // The transport is set only when DatiTrasporto exists. Its carrier is set only when
    // DatiAnagraficiVettore exists.
    if (const XmlNode* t = general.child(u"DatiTrasporto")) {
        const Fields f(*t);
        Transport tr;
        if (const XmlNode* carrier = t->child(u"DatiAnagraficiVettore"))
            tr.carrier = subjectOf(*carrier);
        tr.vehicle = f.text(u"MezzoTrasporto");
        tr.reason = f.text(u"CausaleTrasporto");
        tr.packages = f.integer(u"NumeroColli");
        tr.description = f.text(u"Descrizione");
        tr.weightUnit = f.text(u"UnitaMisuraPeso");
        tr.grossWeight = f.decimal(u"PesoLordo");
        tr.netWeight = f.decimal(u"PesoNetto");
        tr.pickedUp = f.dateTime(u"DataOraRitiro");
        tr.started = f.date(u"DataInizioTrasporto");
        tr.terms = f.text(u"TipoResa");
        tr.deliveryAddress = addressOf(t->child(u"IndirizzoResa"));
        tr.delivered = f.dateTime(u"DataOraConsegna");
        b.transport = tr;
    }
    // The FatturaPrincipale fields stay empty when the element is absent.
    const Fields f(general);
    b.mainInvoiceNumber = f.text(u"FatturaPrincipale/NumeroFatturaPrincipale");
    b.mainInvoiceDate = f.date(u"FatturaPrincipale/DataFatturaPrincipale");
}

// Reads one DettaglioLinee. The outline's readable check and InvoiceLines::next use this same
// function, so a line reads the same way on all three paths, and any Unreadable it throws is
// caught or passed on by its caller.
Line lineOf(const XmlNode& node) {
    const Fields f(node);
    Line l;
    l.number = f.integer(u"NumeroLinea");
    l.kind = f.text(u"TipoCessionePrestazione");
    for (const XmlNode* code : node.all(u"CodiceArticolo"))
        l.codes.push_back({Fields(*code).text(u"CodiceTipo"), Fields(*code).text(u"CodiceValore")});
    l.description = f.text(u"Descrizione");
    l.quantity = f.decimal(u"Quantita");
    l.unit = f.text(u"UnitaMisura");
    l.from = f.date(u"DataInizioPeriodo");
    l.to = f.date(u"DataFinePeriodo");
    l.unitPrice = f.decimal(u"PrezzoUnitario");
    l.discounts = discountsOf(node);
    l.total = f.decimal(u"PrezzoTotale");
    l.vatRate = f.decimal(u"AliquotaIVA");
    l.withheld = f.text(u"Ritenuta") == QLatin1String("SI");
    // Natura is upper-cased, as in vatLineOf, so line and summary natures compare alike.
    l.nature = f.text(u"Natura").toUpper();
    l.administrationRef = f.text(u"RiferimentoAmministrazione");
    for (const XmlNode* other : node.all(u"AltriDatiGestionali")) {
        const Fields o(*other);
        l.other.push_back({o.text(u"TipoDato"), o.text(u"RiferimentoTesto"), o.decimal(u"RiferimentoNumero"),
                           o.date(u"RiferimentoData")});
    }
    return l;
}

// AliquotaIVA, ImponibileImporto and Imposta are required. The braced values must follow VatLine's
// member order.
VatLine vatLineOf(const XmlNode& node) {
    const Fields f(node);
    return {f.requiredDecimal(u"AliquotaIVA"),
            f.text(u"Natura").toUpper(),
            f.decimal(u"SpeseAccessorie"),
            f.decimal(u"Arrotondamento"),
            f.requiredDecimal(u"ImponibileImporto"),
            f.requiredDecimal(u"Imposta"),
            f.text(u"EsigibilitaIVA"),
            f.text(u"RiferimentoNormativo")};
}

// Every payment field is optional here; only the values that are present get filled.
Instalment instalmentOf(const XmlNode& node) {
    const Fields f(node);
    Instalment i;
    i.beneficiary = f.text(u"Beneficiario");
    i.method = f.text(u"ModalitaPagamento");
    i.termsFrom = f.date(u"DataRiferimentoTerminiPagamento");
    i.termDays = f.integer(u"GiorniTerminiPagamento");
    i.due = f.date(u"DataScadenzaPagamento");
    i.amount = f.decimal(u"ImportoPagamento");
    i.postOffice = f.text(u"CodUfficioPostale");
    i.payerSurname = f.text(u"CognomeQuietanzante");
    i.payerName = f.text(u"NomeQuietanzante");
    i.payerFiscalCode = f.text(u"CFQuietanzante");
    i.payerTitle = f.text(u"TitoloQuietanzante");
    i.bank = f.text(u"IstitutoFinanziario");
    i.iban = f.text(u"IBAN");
    i.abi = f.text(u"ABI");
    i.cab = f.text(u"CAB");
    i.bic = f.text(u"BIC");
    i.earlyDiscount = f.decimal(u"ScontoPagamentoAnticipato");
    i.earlyBy = f.date(u"DataLimitePagamentoAnticipato");
    i.latePenalty = f.decimal(u"PenalitaPagamentiRitardati");
    i.penaltyFrom = f.date(u"DataDecorrenzaPenale");
    i.paymentCode = f.text(u"CodicePagamento");
    return i;
}

// An outline keeps the first line of each invoice only as the sign that it has lines, and no embedded file's content.
InvoiceBody bodyOf(const XmlNode& node, bool outline) {
    InvoiceBody b;
    // DatiGenerali and DatiBeniServizi are both required.
    readGeneralData(required(node, u"DatiGenerali"), b);
    const XmlNode& goods = required(node, u"DatiBeniServizi");
    // An outline's lines are the first and one that does not read, if any: read, and refused there, as the document's.
    const std::vector<const XmlNode*> lines = goods.all(u"DettaglioLinee");
    // Every kept line is read, even in an outline, so a line that does not read throws here. In an
    // outline the read line is then dropped.
    for (const XmlNode* line : lines)
        if (Line l = lineOf(*line); !outline)
            b.lines.push_back(std::move(l));
    // The emptiness test comes after the loop, so a line that does not read is reported before a
    // missing-lines error could be.
    if (lines.empty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio DatiBeniServizi/DettaglioLinee")};
    // At least one DatiRiepilogo is required.
    for (const XmlNode* summary : goods.all(u"DatiRiepilogo"))
        b.vat.push_back(vatLineOf(*summary));
    if (b.vat.empty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio DatiBeniServizi/DatiRiepilogo")};
    if (const XmlNode* vehicles = node.child(u"DatiVeicoli")) {
        b.vehicleDate = Fields(*vehicles).date(u"Data");
        b.vehicleDistance = Fields(*vehicles).text(u"TotalePercorso");
    }
    // Each DatiPagamento keeps its own conditions and its own instalments, in document order.
    for (const XmlNode* payment : node.all(u"DatiPagamento")) {
        PaymentTerms terms{Fields(*payment).text(u"CondizioniPagamento"), {}};
        for (const XmlNode* detail : payment->all(u"DettaglioPagamento"))
            terms.instalments.push_back(instalmentOf(*detail));
        b.payments.push_back(std::move(terms));
    }
    for (const XmlNode* attachment : node.all(u"Allegati")) {
        const Fields f(*attachment);
        EmbeddedFile file{f.text(u"NomeAttachment"),
                          f.text(u"AlgoritmoCompressione"),
                          f.text(u"FormatoAttachment"),
                          f.text(u"DescrizioneAttachment"),
                          {}};
        // The outline's size comes from the text that parsing left out, taken from the node's
        // bulkBytes; without an Attachment element it is 0.
        if (outline) {
            f.binary(u"Attachment"); // refused as the whole reading refuses it: the outline keeps no text of it else
            const XmlNode* content = attachment->child(u"Attachment");
            file.size = content ? content->bulkBytes : 0;
        } else {
            // A full read decodes the content, and an absent Attachment gives an empty array with
            // size 0.
            file.content = f.binary(u"Attachment").value_or(QByteArray());
            file.size = file.content.size();
        }
        b.attachments.push_back(std::move(file));
    }
    return b;
}

// The header and at least one body are required, and the format must be FPR12 or FPA12, compared
// after upper-casing.
InvoiceDocument documentOf(const XmlNode& root, bool outline) {
    InvoiceDocument d;
    const XmlNode& header = required(root, u"FatturaElettronicaHeader");
    d.format = Fields(header).requiredText(u"DatiTrasmissione/FormatoTrasmissione").toUpper();
    if (d.format != QLatin1String("FPR12") && d.format != QLatin1String("FPA12"))
        throw Unreadable{QStringLiteral("formato di trasmissione %1 non gestito (sono letti FPR12 e FPA12)")
                             .arg(echoed(d.format, 20))};
    const Fields transmission(required(header, u"DatiTrasmissione"));
    d.senderCountry = transmission.text(u"IdTrasmittente/IdPaese");
    d.senderCode = transmission.text(u"IdTrasmittente/IdCodice");
    d.progressive = transmission.text(u"ProgressivoInvio");
    d.recipientCode = transmission.text(u"CodiceDestinatario");
    d.recipientPec = transmission.text(u"PECDestinatario");
    d.senderPhone = transmission.text(u"ContattiTrasmittente/Telefono");
    d.senderEmail = transmission.text(u"ContattiTrasmittente/Email");
    // Both the seller and the buyer must pass partyOf's name and identifier checks.
    d.seller = partyOf(required(header, u"CedentePrestatore"));
    d.buyer = partyOf(required(header, u"CessionarioCommittente"));
    // The header-level representative and issuer are optional and are read without partyOf's
    // checks.
    if (const XmlNode* representative = header.at(u"RappresentanteFiscale/DatiAnagrafici"))
        d.representative = subjectOf(*representative);
    if (const XmlNode* issuer = header.at(u"TerzoIntermediarioOSoggettoEmittente/DatiAnagrafici"))
        d.issuer = subjectOf(*issuer);
    d.issuedBy = Fields(header).text(u"SoggettoEmittente");
    const std::vector<const XmlNode*> bodies = root.all(u"FatturaElettronicaBody");
    if (bodies.empty())
        throw Unreadable{QStringLiteral("manca l'elemento obbligatorio FatturaElettronicaBody")};
    // Every body is read. The first one that throws refuses the whole document.
    for (const XmlNode* body : bodies)
        d.bodies.push_back(bodyOf(*body, outline));
    return d;
}

// The document out of its envelopes, read whole or as an outline.
std::variant<InvoiceOutline, Refused> readDocument(const QByteArray& bytes, bool outline) {
    QString reason;
    int envelopes = 0;
    // openEnvelopes is held to kMaxInvoiceBytes and counts the envelopes it removes; that count is
    // stored on the document below.
    std::optional<QByteArray> document = openEnvelopes(bytes, kMaxInvoiceBytes, envelopes, reason);
    if (!document)
        return Refused{reason};
    XmlRefusal refusal;
    std::vector<BulkText> bulk;
    // An outline's lines are checked as they are let go.
    const auto readable = [](const XmlNode& line) {
        try {
            lineOf(line);
            return true;
        } catch (const Unreadable&) {
            return false;
        }
    };
    // A full read passes a default XmlKeep. Only an outline passes the DettaglioLinee filter.
    const std::optional<XmlNode> root = parseXml(
        *document, refusal, outline ? XmlKeep{QStringLiteral("DettaglioLinee"), readable, false} : XmlKeep{}, &bulk);
    if (!root)
        return Refused{refusal.reason};
    // Any other root element is refused before the header is looked for.
    if (root->name != QLatin1String("FatturaElettronica"))
        return Refused{QStringLiteral("il file non è una fattura elettronica FatturaPA (elemento principale %1)")
                           .arg(echoed(root->name, 40))};
    try {
        // The embedded files' texts are not kept: the pages show only their size, which the outline has.
        std::vector<std::pair<qsizetype, qsizetype>> leftOut;
        for (const BulkText& text : bulk)
            leftOut.emplace_back(text.begin, text.end);
        // Unreadable from any reader becomes a Refused carrying its own reason.
        InvoiceOutline read{documentOf(*root, outline), outline ? PackedBytes(*document, leftOut) : PackedBytes()};
        read.document.envelopes = envelopes;
        return read;
    } catch (const Unreadable& e) {
        return Refused{e.reason};
    }
}

} // namespace

// The full read ignores the outline's packed bytes and returns only the document, or the refusal
// unchanged.
std::variant<InvoiceDocument, Refused> readInvoiceDocument(const QByteArray& bytes) {
    std::variant<InvoiceOutline, Refused> read = readDocument(bytes, false);
    if (Refused* refused = std::get_if<Refused>(&read))
        return std::move(*refused);
    return std::move(std::get<InvoiceOutline>(read).document);
}

std::variant<InvoiceOutline, Refused> readInvoiceOutline(const QByteArray& bytes) {
    return readDocument(bytes, true);
}

// Namespace processing makes r.name() the local name, so prefixed elements still match the plain
// names that next() tests.
InvoiceLines::InvoiceLines(const PackedBytes& xml, int body)
    : m_xml(xml.open()), m_reader(std::make_unique<QXmlStreamReader>(m_xml.get())), m_body(body) {
    m_reader->setNamespaceProcessing(true);
}

InvoiceLines::~InvoiceLines() = default;

// Tracks depth: 1 is the root, 2 a body, 3 DatiBeniServizi, 4 a line. m_body counts from zero, so
// with m_body 1 only the lines under the second body's DatiBeniServizi are returned, one per call.
std::optional<Line> InvoiceLines::next() {
    // The document: FatturaElettronica, its bodies, each one's DatiBeniServizi, and there the lines.
    QXmlStreamReader& r = *m_reader;
    while (!m_done && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++m_depth;
            if (m_depth == 2 && r.name() == u"FatturaElettronicaBody")
                ++m_bodies;
            else if (m_depth == 3 && m_bodies == m_body + 1 && r.name() == u"DatiBeniServizi")
                m_inGoods = true;
            else if (m_depth == 4 && m_inGoods && r.name() == u"DettaglioLinee") {
                // readElement consumes the line through its end tag, so this loop never sees that
                // EndElement. Taking one off here keeps the depth balanced.
                --m_depth; // read to its end
                const XmlNode line = readElement(r);
                // A line cut short ends the stream; broken() then reports it, because m_done is
                // still false.
                if (r.hasError()) // a line cut short is no line
                    return std::nullopt;
                return lineOf(line);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (m_depth == 3)
                m_inGoods = false;
            // Once the chosen body closes, later calls return at once without reading further.
            if (m_depth == 2 && m_bodies == m_body + 1)
                m_done = true;
            --m_depth;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

// True only when the reader failed before the chosen body closed. A body index past the last body
// simply yields no lines.
bool InvoiceLines::broken() const {
    return !m_done && m_reader->hasError();
}

} // namespace tallivo::einvoice
