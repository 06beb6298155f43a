/*
 * Generates archives into temporary folders with gen::generateArchives and reads them back, both
 * as raw bytes and as records. The tests check that a seed fixes the output byte for byte, and
 * that new counts add fixed-size records after any already there. They also check that every code
 * a contact carries passes the program's own validators, and that each operation names a filed
 * party and keeps its balance. gen::codiceFiscale and gen::italianIban are compared against known
 * codes. The four counts go in the order clients, suppliers, receipts, payments, as the file sizes
 * in countsAndAppend show.
 */
#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/rules/SaveRules.h"
#include "core/validators/CardNumberCheck.h"
#include "core/validators/CodiceFiscaleCheck.h"
#include "core/validators/IbanCheck.h"
#include "core/validators/PartitaIvaCheck.h"
#include "generator/ArchiveGenerator.h"
#include "generator/ItalianCodes.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <set>

using namespace tallivo;
using namespace tallivo::test;

namespace {

std::vector<Record> readAll(const ProgramFolder& folder, ArchiveKind kind) {
    std::vector<Record> records;
    // The callback runs while the archive is open for reading: one Record of the kind's layout is
    // refilled for each entry and copied into the vector, so the returned records outlive the open
    // file.
    withArchive(folder, kind, Access::Read, [&](RecordFile& file) {
        Record r(archiveInfo(kind).layout);
        while (!file.atEnd()) {
            file.read(r);
            records.push_back(r);
        }
    });
    return records;
}

QByteArray fileOf(const TempFolder& t, ArchiveKind kind) {
    return t.read(archiveInfo(kind).fileName);
}

// Generated codes pass the checks the program itself applies.
bool valid(Verdict verdict) {
    return verdict.outcome == Verdict::Outcome::Valid;
}

qint64 cents(const QString& amount) {
    // Amounts are written with a comma and exactly two decimals: "1220,00" gives 122000 and
    // "-0,50" gives -50.
    static const QRegularExpression form(QStringLiteral("^(-?)(\\d+),(\\d\\d)$"));
    const QRegularExpressionMatch m = form.match(amount);
    if (!m.hasMatch())
        return std::numeric_limits<qint64>::min();
    const qint64 v = m.captured(2).toLongLong() * 100 + m.captured(3).toLongLong();
    return m.captured(1).isEmpty() ? v : -v;
}

bool dateInRange(const QString& text) {
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    // Operation dates must fall within the years 2019 to 2026 inclusive; any text that is not a
    // valid dd/MM/yyyy date fails first.
    return d.isValid() && d.year() >= 2019 && d.year() <= 2026;
}

} // namespace

class GeneratorTest : public QObject {
    Q_OBJECT
private slots:
    void codiceFiscaleOfPeople_data();
    void codiceFiscaleOfPeople();
    void ibanOfPublishedExample();
    void sameSeedSameBytes();
    void countsAndAppend();
    void contactCodesPassTheirChecks();
    void operationsNameFiledPartiesAndBalance();
};

void GeneratorTest::codiceFiscaleOfPeople_data() {
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<bool>("female");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("code");
    QTest::newRow("classic") << "Rossi"
                             << "Mario" << QDate(1985, 12, 10) << false << "A562"
                             << "RSSMRA85T10A562S";
    // For a woman 40 is added to the day, so the 5th becomes 45, and a name with four or more
    // consonants keeps the first, third and fourth: NMR.
    QTest::newRow("woman, four consonants") << "Bianchi"
                                            << "Anna Maria" << QDate(1990, 3, 5) << true << "F205"
                                            << "BNCNMR90C45F205C";
    QTest::newRow("apostrophe and accent") << "D'Amico"
                                           << "Niccolò" << QDate(2001, 7, 31) << false << "D704"
                                           << "DMCNCL01L31D704N";
    // A surname with too few letters is padded with X, giving FOX, and a woman born on the 1st
    // gets 41.
    QTest::newRow("short surname") << "Fo"
                                   << "Ida" << QDate(1943, 1, 1) << true << "H501"
                                   << "FOXDIA43A41H501H";
}

void GeneratorTest::codiceFiscaleOfPeople() {
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QDate, birth);
    QFETCH(bool, female);
    QFETCH(QString, town);
    QFETCH(QString, code);
    QCOMPARE(gen::codiceFiscale(surname, name, birth.year(), birth.month(), birth.day(), female, town.toStdString()),
             code);
}

void GeneratorTest::ibanOfPublishedExample() {
    // The example of the Italian banks' documentation, CIN letter included.
    QCOMPARE(gen::italianIban("05428", "11101", "000000123456"), QStringLiteral("IT60X0542811101000000123456"));
}

void GeneratorTest::sameSeedSameBytes() {
    const gen::Counts counts{60, 30, 300, 150};
    TempFolder a, b, c;
    // Two runs with seed 42 must match byte for byte, and the run with seed 43 must differ in
    // every one of the four files.
    gen::generateArchives(a.folder(), counts, 42);
    gen::generateArchives(b.folder(), counts, 42);
    gen::generateArchives(c.folder(), counts, 43);
    for (ArchiveKind k : {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi, ArchiveKind::Pagamenti}) {
        QVERIFY(!fileOf(a, k).isEmpty());
        QVERIFY2(fileOf(a, k) == fileOf(b, k), qPrintable(archiveInfo(k).fileName));
        QVERIFY2(fileOf(a, k) != fileOf(c, k), qPrintable(archiveInfo(k).fileName));
    }
}

void GeneratorTest::countsAndAppend() {
    TempFolder t;
    gen::generateArchives(t.folder(), {40, 0, 0, 0}, 7);
    const QByteArray firstBatch = fileOf(t, ArchiveKind::Clienti);
    gen::generateArchives(t.folder(), {40, 10, 25, 5}, 7);
    const QByteArray clients = fileOf(t, ArchiveKind::Clienti);
    // Each archive holds fixed-length records: the 40 earlier plus 40 new clients give 80 records
    // of 3482 bytes, while the other files hold the 10, 25 and 5 records of this run.
    QCOMPARE(clients.size(), 80 * 3482);
    QCOMPARE(t.size(QStringLiteral("Fornitori.pro")), 10 * 3643);
    QCOMPARE(t.size(QStringLiteral("Operazioni_Incassi.pro")), 25 * 2373);
    QCOMPARE(t.size(QStringLiteral("Operazioni_Pagamenti.pro")), 5 * 2373);
    // The records already there stay as they were; the new ones are not a copy of them.
    QCOMPARE(clients.left(firstBatch.size()), firstBatch);
    QVERIFY(clients.mid(firstBatch.size()) != firstBatch);
}

void GeneratorTest::contactCodesPassTheirChecks() {
    TempFolder t;
    gen::generateArchives(t.folder(), {2000, 500, 0, 0}, 5);
    // The counters prove that each kind of code actually occurs, so the checks below cannot pass
    // for lack of cases.
    int personal = 0, companies = 0, vat = 0, ibans = 0, cards = 0, toRecontact = 0, records = 0;
    for (ArchiveKind k : {ArchiveKind::Clienti, ArchiveKind::Fornitori}) {
        for (const Record& r : readAll(t.folder(), k)) {
            ++records;
            const QString cf = r.text(u"CodFisc");
            const QString name = r.text(k == ArchiveKind::Clienti ? u"Cliente" : u"Ditta");
            QVERIFY(!name.isEmpty());
            // Sixteen characters marks a person's codice fiscale; a code of any other length must
            // equal the partita IVA.
            if (cf.size() == 16) {
                QVERIFY2(valid(checkCodiceFiscale(cf)), qPrintable(cf));
                ++personal;
            } else {
                // A company's codice fiscale is its partita IVA.
                QCOMPARE(cf, r.text(u"PartitaIva"));
                ++companies;
            }
            if (const QString p = r.text(u"PartitaIva"); !p.isEmpty()) {
                QVERIFY2(valid(checkPartitaIva(p)), qPrintable(p));
                ++vat;
            }
            if (const QString iban = r.text(u"Iban"); !iban.isEmpty()) {
                QVERIFY2(valid(checkIban(iban)), qPrintable(iban));
                ++ibans;
            }
            if (const QString card = r.text(u"Carta"); !card.isEmpty()) {
                QVERIFY2(valid(checkCardNumber(card)), qPrintable(card));
                ++cards;
            }
            const QString flag = r.text(u"Ricontatta");
            QVERIFY2(flag == kYes || flag == kNo, qPrintable(flag));
            // The flag is summed as a bool; the check after the loop requires some contacts to be
            // flagged and some not.
            toRecontact += flag == kYes;
        }
    }
    // 2000 clients plus 500 suppliers.
    QCOMPARE(records, 2500);
    QVERIFY(personal > 0 && companies > 0 && vat > 0 && ibans > 0 && cards > 0);
    QVERIFY(toRecontact > 0 && toRecontact < records);
}

void GeneratorTest::operationsNameFiledPartiesAndBalance() {
    TempFolder t;
    gen::generateArchives(t.folder(), {200, 50, 2000, 500}, 11);
    // Each tuple pairs a contact archive and its name field with the operation archive that refers
    // to it and the field there that names the party.
    for (const auto& [contacts, nameField, operations, partyField] :
         {std::tuple{ArchiveKind::Clienti, u"Cliente", ArchiveKind::Incassi, u"Cliente"},
          std::tuple{ArchiveKind::Fornitori, u"Ditta", ArchiveKind::Pagamenti, u"Fornitore"}}) {
        // A party counts as filed only if its name and codice fiscale match the same contact;
        // set::count below is then 1, and 0 otherwise.
        std::set<std::pair<QString, QString>> filed;
        for (const Record& r : readAll(t.folder(), contacts))
            filed.insert({r.text(nameField), r.text(u"CodFisc")});
        int negative = 0, open = 0, count = 0;
        for (const Record& r : readAll(t.folder(), operations)) {
            ++count;
            QVERIFY2(filed.count({r.text(partyField), r.text(u"CodFisc")}) == 1, qPrintable(r.text(partyField)));
            QVERIFY2(dateInRange(r.text(u"Data")), qPrintable(r.text(u"Data")));
            const QString issued = r.text(u"DataDoc");
            QVERIFY2(issued.isEmpty() || QDate::fromString(issued, QStringLiteral("dd/MM/yyyy")).isValid(),
                     qPrintable(issued));
            const qint64 due = cents(r.text(u"Dovuto")), paid = cents(r.text(u"Acconto"));
            QVERIFY2(due >= 0 && paid >= 0, qPrintable(r.text(u"Dovuto") + ' ' + r.text(u"Acconto")));
            // The balance is due minus paid, in cents, and may go negative: 100,00 due with 150,00
            // paid must give a Saldo of -50,00.
            QCOMPARE(cents(r.text(u"Saldo")), due - paid);
            negative += due < paid;
            const QString flag = r.text(u"DaSaldare");
            QVERIFY2(flag == kYes || flag == kNo, qPrintable(flag));
            open += flag == kYes;
        }
        // Each pass needs at least one overpaid operation, and some operations still to settle but
        // not all of them.
        QVERIFY(count > 0 && negative > 0 && open > 0 && open < count);
    }

    // Without a contact archive, operations still name someone.
    TempFolder alone;
    gen::generateArchives(alone.folder(), {0, 0, 20, 0}, 11);
    for (const Record& r : readAll(alone.folder(), ArchiveKind::Incassi))
        QVERIFY(!r.text(u"Cliente").isEmpty() && !r.text(u"CodFisc").isEmpty());
    // Generating only receipts leaves Contatti.pro absent or empty.
    QVERIFY(!QFile::exists(alone.path(QStringLiteral("Contatti.pro"))) ||
            alone.size(QStringLiteral("Contatti.pro")) == 0);
}

TALLIVO_TEST_GUILESS_MAIN(GeneratorTest)
#include "GeneratorTest.moc"
