#pragma once

#include "core/base/PackedBytes.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/fatturapa/SchemaTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QIODevice;
class QXmlStreamReader;

namespace tallivo::einvoice {

// A FatturaPA file as a person reads it: everything it states, each value read through its type (SchemaTypes.h).
// Codes stay codes (CodeLists.h has their words); amounts keep the text the file writes them with. A text the
// file leaves blank is empty, an optional number or date it leaves out is nothing.

struct Address {
    QString street, number, postCode, town, province, nation;
};

// Who an invoice names: its identifiers and its name.
struct Subject {
    QString country, vatCode; // IdFiscaleIVA
    QString fiscalCode;
    QString name; // Denominazione, else Nome and Cognome
    QString title, eori;
};

struct PartyDetails : Subject {
    Address office;                                                 // Sede
    Address establishment;                                          // StabileOrganizzazione
    QString taxRegime;                                              // RegimeFiscale, the seller's
    QString professionalRegister, registerProvince, registerNumber; // AlboProfessionale and its details
    std::optional<QDate> registerDate;
    QString reaOffice, reaNumber; // IscrizioneREA
    std::optional<Decimal> shareCapital;
    QString soleShareholder, liquidation;
    QString phone, fax, email;
    QString administrationRef;                   // RiferimentoAmministrazione
    std::optional<Subject> fiscalRepresentative; // the buyer's own RappresentanteFiscale
};

struct Discount { // ScontoMaggiorazione
    QString kind; // SC, MG
    std::optional<Decimal> percent, amount;
};

struct Withholding { // DatiRitenuta
    QString kind;    // RT01...
    Decimal amount;
    std::optional<Decimal> rate;
    QString reason; // CausalePagamento
};

struct PensionFund { // DatiCassaPrevidenziale
    QString kind;    // TC01...
    std::optional<Decimal> rate, amount, taxable, vatRate;
    bool withheld = false;
    QString nature, administrationRef;
};

// An order, contract, agreement, receipt or invoice the invoice refers to.
struct RelatedDocument {
    QString kind; // the element: DatiOrdineAcquisto, DatiContratto, DatiConvenzione, DatiRicezione, ...
    QString id;   // IdDocumento
    std::optional<QDate> date;
    QString item, jobCode, cup, cig;
    std::vector<int> lines; // RiferimentoNumeroLinea
};

struct DeliveryNote { // DatiDDT
    QString number;
    std::optional<QDate> date;
    std::vector<int> lines;
};

struct Transport { // DatiTrasporto
    Subject carrier;
    QString vehicle, reason, description, weightUnit, terms;
    std::optional<int> packages;
    std::optional<Decimal> grossWeight, netWeight;
    std::optional<QDateTime> pickedUp, delivered;
    std::optional<QDate> started;
    Address deliveryAddress;
};

struct OtherData { // AltriDatiGestionali
    QString kind, text;
    std::optional<Decimal> number;
    std::optional<QDate> date;
};

struct ArticleCode {
    QString kind, value; // CodiceTipo, CodiceValore
};

struct Line { // DettaglioLinee
    std::optional<int> number;
    QString kind; // TipoCessionePrestazione
    std::vector<ArticleCode> codes;
    QString description;
    std::optional<Decimal> quantity;
    QString unit;
    std::optional<QDate> from, to;
    std::optional<Decimal> unitPrice;
    std::vector<Discount> discounts;
    std::optional<Decimal> total;
    std::optional<Decimal> vatRate;
    bool withheld = false;
    QString nature, administrationRef;
    std::vector<OtherData> other;
};

struct VatLine { // DatiRiepilogo
    Decimal rate;
    QString nature;
    std::optional<Decimal> expenses, rounding;
    Decimal taxable, tax;
    QString chargeability; // EsigibilitaIVA: I, D, S
    QString legalReference;
};

struct Instalment { // DettaglioPagamento
    QString beneficiary, method;
    std::optional<QDate> termsFrom;
    std::optional<int> termDays;
    std::optional<QDate> due;
    std::optional<Decimal> amount;
    QString postOffice, payerSurname, payerName, payerFiscalCode, payerTitle;
    QString bank, iban, abi, cab, bic;
    std::optional<Decimal> earlyDiscount;
    std::optional<QDate> earlyBy;
    std::optional<Decimal> latePenalty;
    std::optional<QDate> penaltyFrom;
    QString paymentCode;
};

struct PaymentTerms {   // DatiPagamento
    QString conditions; // TP01...
    std::vector<Instalment> instalments;
};

// A file embedded in the invoice (Allegati).
struct EmbeddedFile {
    QString name; // NomeAttachment, as the file writes it
    QString compression, format, description;
    QByteArray content; // empty in an outline (InvoiceOutline)
    qint64 size = 0;    // of the content, decoded
};

// One invoice: a FatturaElettronicaBody.
struct InvoiceBody {
    QString type; // TipoDocumento
    QString currency;
    QDate date;
    QString number;
    std::vector<Withholding> withholdings;
    bool virtualStamp = false;
    std::optional<Decimal> stampDuty;
    std::vector<PensionFund> funds;
    std::vector<Discount> discounts;
    std::optional<Decimal> total, rounding;
    QStringList causali;
    bool art73 = false;
    std::vector<RelatedDocument> related;
    std::vector<int> phases; // DatiSAL
    std::vector<DeliveryNote> deliveryNotes;
    std::optional<Transport> transport;
    QString mainInvoiceNumber; // FatturaPrincipale
    std::optional<QDate> mainInvoiceDate;
    std::vector<Line> lines;
    std::vector<VatLine> vat;
    std::optional<QDate> vehicleDate; // DatiVeicoli
    QString vehicleDistance;
    std::vector<PaymentTerms> payments;
    std::vector<EmbeddedFile> attachments;
};

struct InvoiceDocument {
    QString format; // FPR12, FPA12
    QString senderCountry, senderCode, progressive, recipientCode, recipientPec;
    QString senderPhone, senderEmail;
    PartyDetails seller;
    std::optional<Subject> representative; // the seller's RappresentanteFiscale
    PartyDetails buyer;
    std::optional<Subject> issuer; // TerzoIntermediarioOSoggettoEmittente
    QString issuedBy;              // SoggettoEmittente: CC, TZ
    std::vector<InvoiceBody> bodies;
    int envelopes = 0; // signature envelopes it was taken out of
};

// Reads a FatturaPA file as the import reads it (readInvoice, readInvoiceFile): plain or signed, the same limits
// for hostile files, the same refusals.
std::variant<InvoiceDocument, Refused> readInvoiceDocument(const QByteArray& bytes);
std::variant<InvoiceDocument, Refused> readInvoiceDocumentFile(const QString& path);

// A document read for its pages: all of it but the lines of goods and services and the content of the embedded
// files (their size kept), which are what make a document large. Each invoice's lines are read again from `xml`, one
// at a time, by InvoiceLines. Read and refused as readInvoiceDocument() reads and refuses.
struct InvoiceOutline {
    InvoiceDocument document; // its invoices without their lines
    PackedBytes xml;          // the document, out of its signature envelopes, without its embedded files' texts
};
std::variant<InvoiceOutline, Refused> readInvoiceOutline(const QByteArray& bytes);
std::variant<InvoiceOutline, Refused> readInvoiceOutlineFile(const QString& path);

// The lines of one invoice of an outline (`body`, from 0), in their order, read one at a time.
class InvoiceLines {
public:
    InvoiceLines(const PackedBytes& xml, int body);
    ~InvoiceLines();
    InvoiceLines(const InvoiceLines&) = delete;
    InvoiceLines& operator=(const InvoiceLines&) = delete;
    // The next line, or nothing past the last.
    std::optional<Line> next();
    // Whether the text ended before the invoice did: lines were left unread.
    bool broken() const;

private:
    std::unique_ptr<QIODevice> m_xml;
    std::unique_ptr<QXmlStreamReader> m_reader;
    int m_body;
    int m_depth = 0;
    int m_bodies = 0; // begun so far
    bool m_inGoods = false;
    bool m_done = false;
};

// The invoices of a document as the import registers them.
InvoiceFile summaryOf(const InvoiceDocument& document);

} // namespace tallivo::einvoice
