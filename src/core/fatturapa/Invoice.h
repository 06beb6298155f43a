#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tallivo::einvoice {

// A party of an invoice: who sells (CedentePrestatore) or who buys (CessionarioCommittente).
struct Party {
    QString country;    // IdFiscaleIVA/IdPaese: "IT", "DE"
    QString vatCode;    // IdFiscaleIVA/IdCodice
    QString fiscalCode; // CodiceFiscale
    QString name;       // Denominazione, else Cognome + " " + Nome
    QString address;    // Indirizzo + " " + NumeroCivico
    QString postCode, town, province, nation;
    QString phone, fax, email;

    // An Italian partita IVA: eleven digits of an IT identifier.
    QString italianVat() const;
};

// The taxable amount and tax of one rate.
struct VatSummary {
    QString rate;   // "22.00"
    QString nature; // "N2.2" for an operation without tax
    double taxable = 0;
    double tax = 0;
    QString chargeability; // EsigibilitaIVA: I at once, D deferred, S split payment; empty for I
};

struct Payment {
    QString method; // "MP05"
    QDate due;
    double amount = 0;
    bool hasAmount = false;
};

// One invoice: one FatturaElettronicaBody with the header it shares.
struct Invoice {
    QString type;             // TipoDocumento, "TD01"
    QString number;           // Numero
    QDate date;               // Data
    QString firstCode;        // the first line's CodiceArticolo/CodiceValore
    QString firstDescription; // the first line's Descrizione
    int lines = 0;
    std::vector<VatSummary> summaries;
    double withholding = 0;
    bool hasWithholding = false;
    double stampDuty = 0;
    bool hasStampDuty = false;
    double total = 0; // ImportoTotaleDocumento, else the summaries and the stamp duty
    QStringList causali;
    std::vector<Payment> payments;
};

// A FatturaPA file: its two parties and its invoices.
struct InvoiceFile {
    QString format; // "FPR12", "FPA12"
    Party seller;
    Party buyer;
    std::vector<Invoice> invoices;
    bool signedFile = false; // taken out of a .p7m
};

// The words of a document type, as a register card shows them ("Fattura", "Nota di credito").
QString typeInWords(const QString& code);

} // namespace tallivo::einvoice
