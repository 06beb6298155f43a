/*
 * Writes synthetic FatturaPA XML invoices by filling string templates, and supplies a fixed
 * business for issuing tests. writeInvoices first draws a pool of 200 firms. Then, for each
 * invoice, it picks a counterparty, alternates sale and purchase by invoice number, builds 1 to 5
 * lines from a theme's price range, and sums taxable amount and 22 % tax in integer cents. The
 * seller's partita IVA is used both as the transmitter code and in the file name.
 */
#include "InvoiceGenerator.h"

#include "Fakes.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace tallivo::gen {
namespace {

struct Firm {
    Company company;
    // Points into data::towns(), which must outlive the pool.
    const Town* town;
    QString street;
};

// Applied to names, streets and descriptions; fixed codes, CAP and province are inserted without
// escaping.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString partyXml(const char* role, const QString& vat, const QString& name, const Town& town, const QString& street) {
    // %1 fills both the opening and the closing tag, so one role string names the whole element.
    return QStringLiteral("<%1><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>%2</IdCodice>"
                          "</IdFiscaleIVA><Anagrafica><Denominazione>%3</Denominazione></Anagrafica>"
                          "<RegimeFiscale>RF01</RegimeFiscale></DatiAnagrafici><Sede><Indirizzo>%4</Indirizzo>"
                          "<CAP>%5</CAP><Comune>%6</Comune><Provincia>%7</Provincia><Nazione>IT</Nazione></Sede></%1>")
        .arg(QLatin1String(role), vat, escaped(name), escaped(street), QLatin1String(town.cap),
             escaped(utf8(town.name)), QLatin1String(town.province));
}

QString money(qint64 cents) {
    // Cents as euros with a dot, e.g. 12345 gives "123.45"; the remainder is padded to two digits.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

void writeInvoices(const QString& dir, int count, const QString& ourVat, quint64 seed) {
    QDir().mkpath(dir);
    // The stream depends only on the seed, so the same seed writes the same firm pool and
    // invoices.
    Rng rng(mixSeed(seed, 0x1F));
    std::vector<Firm> firms;
    for (int i = 0; i < 200; ++i) {
        const Town& town = rng.pick(data::towns());
        firms.push_back({randomCompany(rng, town), &town, streetAddress(rng)});
    }
    // The first town in the list stands in for the business's own seat in every invoice.
    const Town& home = data::towns()[0];
    for (int n = 1; n <= count; ++n) {
        const Firm& other = firms[rng.below(quint32(firms.size()))];
        // Odd numbers are sales and even numbers are purchases, so a count of 5 gives three sales
        // and two purchases.
        const bool sale = n % 2 == 1;
        const auto& theme = rng.pick(sale ? data::saleThemes() : data::purchaseThemes());
        const int lines = rng.between(1, 5);
        QString body;
        qint64 taxable = 0;
        for (int l = 1; l <= lines; ++l) {
            // Each line gets a whole-euro amount from the theme's range plus random cents.
            const qint64 cents = qint64(rng.between(theme.minEuro, theme.maxEuro)) * 100 + rng.below(100);
            taxable += cents;
            body += QStringLiteral("<DettaglioLinee><NumeroLinea>%1</NumeroLinea><CodiceArticolo><CodiceTipo>INTERNO"
                                   "</CodiceTipo><CodiceValore>%2-%3</CodiceValore></CodiceArticolo><Descrizione>%4"
                                   "</Descrizione><Quantita>1.00</Quantita><PrezzoUnitario>%5</PrezzoUnitario>"
                                   "<PrezzoTotale>%5</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>")
                        .arg(l)
                        .arg(QLatin1String(theme.codePrefix))
                        .arg(rng.between(1, 999), 4, 10, QLatin1Char('0'))
                        .arg(escaped(utf8(theme.descriptions[rng.below(3)])), money(cents));
        }
        // Tax is rounded half up to the cent: taxable 12345 gives (271590 + 50) / 100 = 2716, that
        // is 27.16.
        const qint64 tax = (taxable * 22 + 50) / 100;
        const QDate date = randomDate(rng, QDate(2026, 1, 1), QDate(2026, 12, 31));
        // On a sale the business itself is the seller; on a purchase it is the other firm.
        const QString seller = sale ? ourVat : other.company.partitaIva;
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica versione=\"FPR12\" "
                           "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">"
                           "<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
                           "<IdCodice>%1</IdCodice></IdTrasmittente><ProgressivoInvio>%2</ProgressivoInvio>"
                           "<FormatoTrasmissione>FPR12</FormatoTrasmissione><CodiceDestinatario>0000000"
                           "</CodiceDestinatario></DatiTrasmissione>")
                .arg(seller)
                .arg(n) +
            (sale ? partyXml("CedentePrestatore", ourVat, QStringLiteral("Bottega Tallivo Srl"), home,
                             QStringLiteral("Via Roma 1")) +
                        partyXml("CessionarioCommittente", other.company.partitaIva, other.company.name, *other.town,
                                 other.street)
                  : partyXml("CedentePrestatore", other.company.partitaIva, other.company.name, *other.town,
                             other.street) +
                        partyXml("CessionarioCommittente", ourVat, QStringLiteral("Bottega Tallivo Srl"), home,
                                 QStringLiteral("Via Roma 1"))) +
            QStringLiteral("</FatturaElettronicaHeader><FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento>"
                           "<TipoDocumento>TD01</TipoDocumento><Divisa>EUR</Divisa><Data>%1</Data><Numero>%2/%3"
                           "</Numero><ImportoTotaleDocumento>%4</ImportoTotaleDocumento></DatiGeneraliDocumento>"
                           "</DatiGenerali><DatiBeniServizi>")
                .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
                .arg(n)
                .arg(date.year())
                .arg(money(taxable + tax)) +
            body +
            QStringLiteral("<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>%1</ImponibileImporto>"
                           "<Imposta>%2</Imposta><EsigibilitaIVA>I</EsigibilitaIVA></DatiRiepilogo></DatiBeniServizi>"
                           "<DatiPagamento><CondizioniPagamento>TP02</CondizioniPagamento><DettaglioPagamento>"
                           "<ModalitaPagamento>MP05</ModalitaPagamento><DataScadenzaPagamento>%3"
                           "</DataScadenzaPagamento><ImportoPagamento>%4</ImportoPagamento></DettaglioPagamento>"
                           "</DatiPagamento></FatturaElettronicaBody></p:FatturaElettronica>\n")
                .arg(money(taxable), money(tax), date.addDays(30).toString(QStringLiteral("yyyy-MM-dd")),
                     money(taxable + tax));
        // n is padded to five digits, e.g. n = 7 gives IT<seller>_00007.xml; if the file cannot be
        // opened, that invoice is skipped.
        QFile file(QDir(dir).filePath(QStringLiteral("IT%1_%2.xml").arg(seller).arg(n, 5, 10, QLatin1Char('0'))));
        if (file.open(QIODevice::WriteOnly))
            file.write(xml.toUtf8());
    }
}

einvoice::Business issuingBusiness() {
    // Every field is a constant, so each call returns the same business.
    einvoice::Business b;
    b.vat = QStringLiteral("01234567897");
    b.name = QStringLiteral("Bottega Tallivo Srl");
    b.address = QStringLiteral("Via dei Mille");
    b.streetNumber = QStringLiteral("12/A");
    b.postCode = QStringLiteral("00184");
    b.town = QStringLiteral("Roma");
    b.province = QStringLiteral("RM");
    b.regime = QStringLiteral("RF01");
    b.email = QStringLiteral("info@bottegatallivo.it");
    b.rate = QStringLiteral("22");
    b.stamp = QStringLiteral("azienda");
    b.payment = QStringLiteral("MP05");
    b.iban = QStringLiteral("IT60X0542811101000000123456");
    b.days = QStringLiteral("30");
    return b;
}

} // namespace tallivo::gen
