/*
 * Checks the business data that issuing depends on: how free text is fitted to the e-invoice
 * character set, how the five-character progressive counter advances, which problem each bad
 * business value reports, and how Azienda.ini round-trips values. Most checks are data-driven:
 * each *_data slot fills rows and the slot of the same name fetches them. The last slot runs a
 * writer thread alongside counter reservations on the same folder, so that saving the business and
 * reserving counters are checked together.
 */
#include "core/issuing/Business.h"
#include "core/fatturapa/OutgoingText.h"
#include "support/IssueFixture.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <atomic>
#include <thread>

using namespace tallivo;
using namespace tallivo::einvoice;

// Each *_data slot feeds the slot of the same name, run once per row.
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
    void counterNeverHandedOutTwice();
};

void BusinessTest::schemaTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("written");
    // Joined with a space and listed once each, so an emoji that appears twice is named once.
    QTest::addColumn<QString>("unwritable"); // the characters only a question mark could stand for
    // Ł and ź become L and z, ó stays because Latin-1 holds it, and each of 東 and 京 becomes one
    // question mark.
    QTest::newRow("quotes and dashes") << "Caffè “speciale” – 2 €" << 100 << false << "Caffè \"speciale\" - 2 EUR"
                                       << "";
    QTest::newRow("accents where only ASCII goes") << "Però Città" << 20 << true << "Pero Citta"
                                                   << "";
    QTest::newRow("line breaks and tabs") << "uno\r\ndue\ttre" << 100 << false << "uno due tre"
                                          << "";
    // The limit of 24 would end inside "annuale", so the text goes back to the last whole word:
    // "Manutenzione caldaia", 20 characters.
    QTest::newRow("cut at a word") << "Manutenzione caldaia annuale" << 24 << false << "Manutenzione caldaia"
                                   << "";
    // With no space to cut at, the text is cut at exactly 10 characters.
    QTest::newRow("one long word cut hard") << "Supercalifragilistico" << 10 << false << "Supercalif"
                                            << "";
    QTest::newRow("outside Latin-1") << "Łódź 東京" << 20 << false << "Lódz ??"
                                     << "東 京";
    QTest::newRow("trademark sign") << "Bottega™ Srl" << 20 << false << "Bottega? Srl"
                                    << "™";
    QTest::newRow("trademark sign where only ASCII goes") << "Città™" << 20 << true << "Citta?"
                                                          << "™";
    QTest::newRow("emoji, one twice") << "Pizza 🍕 e birra 🍺🍕" << 40 << false << "Pizza ?? e birra ????"
                                      << "🍕 🍺";
    // A lone high surrogate with no partner is one unit, so it becomes a single "?" and is named
    // as unwritable on its own.
    QTest::newRow("a half of an emoji alone")
        << QString(QChar(0xD83C)) + QStringLiteral("x") << 10 << false << "?x" << QString(QChar(0xD83C));
}

// A text is written with its characters or their plain equivalents; what only a question mark could stand for is
// named, so that it can be refused before the file is written.
void BusinessTest::schemaTexts() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(bool, ascii);
    // The ascii column selects BasicLatin, which drops even the accents that Latin-1 could keep.
    const Charset charset = ascii ? Charset::BasicLatin : Charset::Latin1;
    QTEST(schemaText(text, length, charset), "written");
    QTEST(unwritableCharacters(text, charset).join(u' '), "unwritable");
}

void BusinessTest::counter_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("next");
    // An empty last counter starts the sequence at 00001. The digits run 0 to 9 and then A to Z.
    QTest::newRow("first") << ""
                           << "00001";
    QTest::newRow("digit to letter") << "00009"
                                     << "0000A";
    QTest::newRow("carry") << "0ZZZZ"
                           << "10000";
    // Lower case is read as upper case, so z is the last digit and carries: 0000z becomes 00010.
    QTest::newRow("lower case") << "0000z"
                                << "00010";
    // An exhausted or malformed counter gives no value, which the slot compares as an empty
    // string.
    QTest::newRow("spent") << "ZZZZZ"
                           << "";
    QTest::newRow("not a counter") << "12-45"
                                   << "";
}

void BusinessTest::counter() {
    QFETCH(QString, last);
    // value_or turns the empty optional into the empty string expected by the spent and malformed
    // rows.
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
    QTest::newRow("settlement") << "Liquidazione"
                                << "annuale"
                                << "La liquidazione IVA va indicata con mensile o trimestrale.";
    QTest::newRow("quarterly settlement") << "Liquidazione"
                                          << "trimestrale"
                                          << "";
    QTest::newRow("e-mail") << "Email"
                            << "info@bottega"
                            << "L'e-mail dell'azienda non è un indirizzo valido "
                               "(nome@dominio.it).";
    // A control character would make the invoice a file the schema refuses.
    QTest::newRow("e-mail with a control character")
        << "Email" << QStringLiteral("a\u0001@b.it")
        << "L'e-mail dell'azienda contiene un carattere di controllo (una tabulazione, un a capo o simili): toglierlo.";
    // The expected text names the characters by taking the last space-separated piece of each
    // value, for example "™" from "Bottega Srl ™".
    for (const auto& [key, value, subject] : {std::tuple{"Nome", "Bottega Srl ™", "La denominazione dell'azienda"},
                                              {"Indirizzo", "Via dei Mille 😀", "L'indirizzo della sede"},
                                              {"Comune", "Roma 🏛", "Il comune della sede"},
                                              {"RiferimentoNormativo", "Art. 1 ™", "Il riferimento normativo"}})
        QTest::addRow("%s with a character an invoice cannot hold", key)
            << key << QString::fromUtf8(value)
            << QStringLiteral("%1 contiene caratteri che la fattura elettronica non può contenere (%2): toglierli o "
                              "sostituirli.")
                   .arg(QString::fromUtf8(subject), QString::fromUtf8(value).section(u' ', -1));
    QTest::newRow("telephone") << "Telefono"
                               << "06 1234 5678 90"
                               << "Il telefono dell'azienda deve avere da 5 a 12 caratteri, senza lettere accentate.";
}

// Each value is checked as the cards check theirs; a sample business passes every check.
void BusinessTest::businessValues() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    Business b = test::sampleBusiness();
    // Starting from a business with no problems means every problem found afterwards comes from
    // the single field changed below.
    QVERIFY(businessProblems(b).empty());
    // The field is found by its key and assigned through its pointer to member, so every key in
    // the data must match an entry in businessFields().
    for (const BusinessField& f : businessFields())
        if (f.key == key)
            b.*f.member = value;
    const std::vector<FieldProblem> problems = businessProblems(b);
    QStringList texts;
    for (const FieldProblem& p : problems) {
        // Every reported problem must belong to the altered field; a problem under any other key
        // fails the row.
        QCOMPARE(p.key, key);
        texts.append(p.text);
    }
    // Several problems for one field are compared in report order, separated by newlines.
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
    // The VAT number is compared as well, so a name that breaks parsing cannot pass by spoiling
    // only its neighbours.
    QCOMPARE(read->vat, b.vat);
}

// The business's data saved again and again (the window, tallivo-cli azienda) while invoices reserve their
// counters: every counter reserved is new, and the file keeps the last.
void BusinessTest::counterNeverHandedOutTwice() {
    test::TempFolder tmp;
    const ProgramFolder folder(tmp.dir());
    const Business business = test::sampleBusiness();
    writeBusiness(folder, business);
    std::atomic<bool> done{false};
    // Keeps rewriting the business with the counter it was read with, until the main thread sets
    // done.
    std::thread saving([&] {
        while (!done.load())
            writeBusiness(folder, business); // its counter is the one read when the window opened: empty
    });
    QStringList reserved;
    // A failed reservation becomes an empty string and then fails the comparison below.
    for (int i = 0; i < 200; ++i)
        reserved.append(reserveCounter(folder, business).value_or(QString()));
    done.store(true);
    // The writer is joined before the file is read, so its last write cannot land after the final
    // check.
    saving.join();
    QStringList expected;
    QString counter;
    // The expected sequence is 00001 to 00200, built with the same nextProgressive the
    // reservations use.
    for (int i = 0; i < 200; ++i)
        expected.append(counter = *nextProgressive(counter));
    QCOMPARE(reserved, expected);
    // The file must keep the last reserved counter even though the writer kept saving an empty
    // one.
    QCOMPARE(readBusiness(folder)->counter, expected.back());
}

TALLIVO_TEST_GUILESS_MAIN(BusinessTest)
#include "BusinessTest.moc"
