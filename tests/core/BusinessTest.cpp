#include "core/issuing/Business.h"
#include "core/fatturapa/OutgoingText.h"
#include "support/IssueFixture.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using namespace tallivo::einvoice;

class BusinessTest : public QObject {
    Q_OBJECT
private slots:
    void schemaTexts_data();
    void schemaTexts();
    void counter_data();
    void counter();
    void businessValues_data();
    void businessValues();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
};

void BusinessTest::schemaTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("written");
    QTest::newRow("quotes and dashes") << "Caffè “speciale” – 2 €" << 100 << false << "Caffè \"speciale\" - 2 EUR";
    QTest::newRow("accents where only ASCII goes") << "Però Città" << 20 << true << "Pero Citta";
    QTest::newRow("line breaks and tabs") << "uno\r\ndue\ttre" << 100 << false << "uno due tre";
    QTest::newRow("cut at a word") << "Manutenzione caldaia annuale" << 24 << false << "Manutenzione caldaia";
    QTest::newRow("one long word cut hard") << "Supercalifragilistico" << 10 << false << "Supercalif";
    QTest::newRow("outside Latin-1") << "Łódź 東京" << 20 << false << "Lódz ??";
}

void BusinessTest::schemaTexts() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(bool, ascii);
    QTEST(schemaText(text, length, ascii ? Charset::BasicLatin : Charset::Latin1), "written");
}

void BusinessTest::counter_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("next");
    QTest::newRow("first") << ""
                           << "00001";
    QTest::newRow("digit to letter") << "00009"
                                     << "0000A";
    QTest::newRow("carry") << "0ZZZZ"
                           << "10000";
    QTest::newRow("lower case") << "0000z"
                                << "00010";
    QTest::newRow("spent") << "ZZZZZ"
                           << "";
    QTest::newRow("not a counter") << "12-45"
                                   << "";
}

void BusinessTest::counter() {
    QFETCH(QString, last);
    QTEST(nextProgressive(last).value_or(QString()), "next");
}

void BusinessTest::businessValues_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");
    QTest::newRow("partita IVA") << "PartitaIva"
                                 << "01234567890"
                                 << "La partita IVA dell'azienda non è valida: controllare le cifre.";
    QTest::newRow("codice fiscale") << "CodiceFiscale"
                                    << "RSSMRA85T10A562X"
                                    << "Il codice fiscale dell'azienda non è valido: controllare i caratteri.";
    QTest::newRow("a company's codice fiscale") << "CodiceFiscale"
                                                << "09876543217"
                                                << "";
    QTest::newRow("CAP") << "CAP"
                         << "0018"
                         << "Il CAP della sede deve essere di 5 cifre.";
    QTest::newRow("province") << "Provincia"
                              << "R1"
                              << "La provincia della sede va indicata con la sigla di 2 lettere (per esempio RM).";
    QTest::newRow("IBAN") << "IBAN"
                          << "IT60X0542811101000000123457"
                          << "L'IBAN non è valido: controllare i caratteri.";
    QTest::newRow("rate") << "AliquotaIVA"
                          << "21"
                          << "L'aliquota IVA deve essere 22, 10, 5 o 4.";
    QTest::newRow("withdrawn nature, beside a rate")
        << "Natura"
        << "N2"
        << "Indicare l'aliquota IVA oppure la natura dell'operazione senza IVA, non entrambe.\nNatura non valida: "
           "indicare un codice come N2.2 (regime forfettario) o N4 (operazioni esenti).";
    QTest::newRow("withholding") << "Ritenuta"
                                 << "RT01:20"
                                 << "La ritenuta va indicata come TIPO:ALIQUOTA:CAUSALE (per esempio RT01:20:A).";
    QTest::newRow("withholding reason") << "Ritenuta"
                                        << "RT02:4:Z"
                                        << "Causale della ritenuta non valida: indicare il codice della certificazione "
                                           "unica (per esempio A, lavoro autonomo abituale).";
    QTest::newRow("payment") << "Pagamento"
                             << "MP24"
                             << "Modalità di pagamento non valida: indicare un codice da MP01 a MP23 (MP05 bonifico, "
                                "MP01 contanti, MP08 carta).";
    QTest::newRow("days") << "GiorniScadenza"
                          << "-1"
                          << "I giorni alla scadenza devono essere un numero da 0 a 999.";
    QTest::newRow("e-mail") << "Email"
                            << "info@bottega"
                            << "L'e-mail dell'azienda non è un indirizzo valido "
                               "(nome@dominio.it).";
    QTest::newRow("telephone") << "Telefono"
                               << "06 1234 5678 90"
                               << "Il telefono dell'azienda deve avere da 5 a 12 caratteri, senza lettere accentate.";
}

// Each value is checked as the cards check theirs; a sample business passes every check.
void BusinessTest::businessValues() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    Business b = test::sampleBusiness();
    QVERIFY(businessProblems(b).empty());
    for (const BusinessField& f : businessFields())
        if (f.key == key)
            b.*f.member = value;
    const std::vector<FieldProblem> problems = businessProblems(b);
    QStringList texts;
    for (const FieldProblem& p : problems) {
        QCOMPARE(p.key, key);
        texts.append(p.text);
    }
    QTEST(texts.join(u'\n'), "problem");
}

void BusinessTest::valuesReadBackAsWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("accents") << "Caffè Città";
    QTest::newRow("in quotes") << "\"La Bottega\"";
    QTest::newRow("quotes inside") << "\"La Bottega\" di \"Mario\"";
    QTest::newRow("equals sign and semicolon") << "A=B; C";
    QTest::newRow("a bracket first") << "[Bottega]";
    QTest::newRow("outside Latin-1") << "Łódź €";
}

// Azienda.ini gives back every value as it was written, whatever its characters.
void BusinessTest::valuesReadBackAsWritten() {
    QFETCH(QString, name);
    const test::TempFolder tmp;
    Business b = test::sampleBusiness();
    b.name = name;
    writeBusiness(tmp.folder(), b);
    const std::optional<Business> read = readBusiness(tmp.folder());
    QVERIFY(read);
    QCOMPARE(read->name, name);
    QCOMPARE(read->vat, b.vat);
}

TALLIVO_TEST_GUILESS_MAIN(BusinessTest)
#include "BusinessTest.moc"
