/*
 * Checks readLinesCsv, which turns a CSV file of invoice lines into OutLine values and a list of
 * problem texts in Italian. Each row of read_data is written to a temporary folder and read with a
 * proposed line whose rate is 2200. The problems, joined by newlines, must match exactly. Only
 * when there are none are the lines compared, each shown as its nine texts joined by '|'.
 * missingAndOtherFiles covers paths that cannot be read at all.
 */
#include "core/issuing/LinesCsv.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using namespace tallivo::einvoice;

namespace {

// What a line carries, as the window's row would show it.
QString shown(const OutLine& l) {
    // The nine texts are joined in this order, so "Montaggio||1,5|h|30,00||N2.2||" has an empty
    // code, discount, delivery number and delivery date. A nature such as N2.2 fills the VAT place
    // when no rate is given.
    const LineTexts t = lineTexts(l);
    return QStringList{t.description, t.code, t.quantity,       t.unit,        t.unitPrice,
                       t.discount,    t.vat,  t.deliveryNumber, t.deliveryDate}
        .join(u'|');
}

QByteArray manyRows(int rows) {
    // The price is quoted because the comma is both the decimal separator and the field separator;
    // unquoted, "0,10" would be two values.
    QByteArray bytes = "Descrizione,PrezzoUnitario\n";
    for (int i = 0; i < rows; ++i)
        bytes += "Vite,\"0,10\"\n";
    return bytes;
}

} // namespace

class LinesCsvTest : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void missingAndOtherFiles();
};

void LinesCsvTest::read_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("problems");

    // The header may list the columns in any order. DDT "12/B:02/03/2026" splits at the colon into
    // number and date. A whole price such as 30 comes back with two decimals, "30,00".
    QTest::newRow("every column, in another order, with a byte-order mark and CR LF")
        << QByteArray("\xEF\xBB\xBF"
                      "DDT,Codice,Natura,Aliquota,Sconto,PrezzoUnitario,UnitaMisura,Quantita,Descrizione\r\n"
                      "12/B:02/03/2026,VT-8,,10,\"12,5\",\"1,20\",pz,100,\"Viti 8 mm, zincate\"\r\n"
                      ",,N2.2,0,,30,h,\"1,5\",Montaggio\r\n")
        << QStringList{"Viti 8 mm, zincate|VT-8|100|pz|1,20|12,5|10|12/B|02/03/2026", "Montaggio||1,5|h|30,00||N2.2||"}
        << "";
    // The VAT and the withholding proposed, a quantity of one.
    QTest::newRow("only the needed columns") << QByteArray("descrizione , PREZZOUNITARIO\nConsulenza,250\n")
                                             << QStringList{"Consulenza||1||250,00||22||"} << "";
    // "Riga N" counts data rows from the first one after the header, so "Buona" is Riga 1 and
    // reads without complaint. Each later row breaks one rule: too many values (9 against 7
    // columns), too few (2), or a tab inside a quoted value. Because problems are found, the
    // expected lines are empty and are not compared.
    QTest::newRow("each kind of bad line, each named")
        << QByteArray("Descrizione,Quantita,PrezzoUnitario,Sconto,Aliquota,Natura,DDT\n"
                      "Buona,1,10,,22,,\n"
                      "Quantità,uno,10,,22,,\n"
                      "Prezzo col punto,1,12.50,,22,,\n"
                      "Sconto,1,10,120,,,\n"
                      "Aliquota,1,10,,ventidue,,\n"
                      "Entrambe,1,10,,22,N4,\n"
                      "Natura,1,10,,,N9,\n"
                      "Trasporto,1,10,,,,123\n"
                      "Data,1,10,,,,5:31/02/2026\n"
                      "Troppi,1,10,,,,,,\n"
                      "Pochi,1\n"
                      "\"Con\ta capo\",1,10,,,,\n")
        << QStringList()
        << "Riga 2: la quantità \"uno\" non è un numero valido.\n"
           "Riga 3: il prezzo unitario \"12.50\" non è un importo valido (al più due decimali).\n"
           "Riga 4: lo sconto \"120\" non è una percentuale valida (da 0 a 100, al più due decimali).\n"
           "Riga 5: \"ventidue\" non è un'aliquota IVA (per esempio 22) né una natura (per esempio N2.2).\n"
           "Riga 6: indicare l'aliquota (22) oppure la natura (N4), non entrambe.\n"
           "Riga 7: \"N9\" non è un'aliquota IVA (per esempio 22) né una natura (per esempio N2.2).\n"
           "Riga 8: il documento di trasporto \"123\" va indicato come NUMERO:GG/MM/AAAA.\n"
           "Riga 9: la data del documento di trasporto \"31/02/2026\" non è una data valida (gg/mm/aaaa).\n"
           "Riga 10: i valori sono più delle colonne dell'intestazione (7).\n"
           "Riga 11: i valori sono 2, le colonne dell'intestazione 7.\n"
           "Riga 12: il testo contiene caratteri di controllo.";
    QTest::newRow("a needed column missing") << QByteArray("Descrizione,Quantita\nConsulenza,1\n") << QStringList()
                                             << "Intestazione: manca la colonna PrezzoUnitario.";
    // The repeated Descrizione is reported before the unknown names. "Prezzo" is unknown even
    // though PrezzoUnitario, which it starts, is a column.
    QTest::newRow("unknown and repeated columns")
        << QByteArray("Descrizione,Prezzo,PrezzoUnitario,Colore,Descrizione\nConsulenza,1,1,rosso,x\n") << QStringList()
        << "Intestazione: la colonna Descrizione è ripetuta.\n"
           "Intestazione: colonne sconosciute \"Prezzo\", \"Colore\" (le colonne sono Descrizione, Quantita, "
           "UnitaMisura, PrezzoUnitario, Sconto, Aliquota, Natura, Codice, DDT).";
    QTest::newRow("empty") << QByteArray() << QStringList()
                           << "Il file delle righe è vuoto: la prima riga è l'intestazione (Descrizione,Quantita,"
                              "UnitaMisura,PrezzoUnitario,Sconto,Aliquota,Natura,Codice,DDT).";
    QTest::newRow("a header alone") << QByteArray("Descrizione,PrezzoUnitario\r\n") << QStringList()
                                    << "Il file delle righe non contiene righe dopo l'intestazione.";
    // The expected 99 lines match the 99 that the next row's message gives as the most an invoice
    // can hold.
    QTest::newRow("as many lines as an invoice holds")
        << manyRows(kMostLines) << QStringList(99, "Vite||1||0,10||22||") << "";
    // Read no further than one line past what an invoice holds, however long the file.
    QTest::newRow("more lines than an invoice holds") << manyRows(200000) << QStringList()
                                                      << "Il file ha più di 99 righe: una fattura ne può avere al più "
                                                         "99.";
    // The value is 5000 characters, past the 4096 limit named in the message, and reading stops at
    // that row.
    QTest::newRow("a value too long")
        << "Descrizione,PrezzoUnitario\n" + QByteArray(5000, 'a') + ",1\n"
        << QStringList()
        << "Riga 1: un valore supera i 4096 caratteri, o i valori le 512 colonne: il resto "
           "del file non è stato letto.";
    // The length 36 is given explicitly because the bytes contain \x00, which would end a plain C
    // string early. The header is 27 bytes, "A,1\n" is 4 and the binary tail is 5, so 27 + 4 + 5 =
    // 36.
    QTest::newRow("binary") << QByteArray("Descrizione,PrezzoUnitario\nA,1\n\xFF\xFE\x00\x01\x80", 36) << QStringList()
                            << "Il file delle righe \"FILE\" non è un testo UTF-8.";
    QTest::newRow("a quote never closed") << QByteArray("Descrizione,PrezzoUnitario\nA,1\n\"B,2\n") << QStringList()
                                          << "Il file delle righe ha virgolette non chiuse alla riga 3 del file.";
}

// Each line reads as the window reads its row; whatever does not read is named, and no lines come with a problem
// of the file itself.
void LinesCsvTest::read() {
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, lines);
    test::TempFolder tmp;
    tmp.write(QStringLiteral("righe.csv"), csv);
    OutLine proposed;
    // The rate is in hundredths: 2200 shows as "22" in the VAT place of lines whose file gives no
    // Aliquota.
    proposed.rate = 2200;
    const LinesRead read = readLinesCsv(tmp.path(QStringLiteral("righe.csv")), proposed);
    // The temporary path differs on each run, so it is replaced with FILE before comparing against
    // the expected text.
    QTEST(read.problems.join(u'\n').replace(tmp.path(QStringLiteral("righe.csv")), QStringLiteral("FILE")), "problems");
    if (read.problems.isEmpty()) {
        QStringList got;
        for (const OutLine& l : read.lines)
            got.append(shown(l));
        QCOMPARE(got, lines);
    }
}

void LinesCsvTest::missingAndOtherFiles() {
    test::TempFolder tmp;
    for (const auto& [name, said] : {std::pair{"assente.csv", "Il file delle righe \"%1\" non esiste."},
                                     {"", "Il file delle righe \"%1\" non è un file normale."}}) {
        const QString path = tmp.path(QString::fromLatin1(name));
        const LinesRead read = readLinesCsv(path, OutLine());
        QCOMPARE(read.problems, QStringList{QString::fromUtf8(said).arg(path)});
        QVERIFY(read.lines.empty());
    }
}

TALLIVO_TEST_GUILESS_MAIN(LinesCsvTest)
#include "LinesCsvTest.moc"
