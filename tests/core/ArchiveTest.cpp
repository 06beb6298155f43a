/*
 * Tests the fixed-size record archives: each layout's field offsets and capacities, how a field's
 * text is stored as a length byte followed by code-page bytes, and how a RecordFile counts, seeks,
 * reads and writes whole records inside a withArchive access. Tests that touch the disk each make
 * their own TempFolder and fill it either through Record and withArchive or with raw bytes, then
 * read it back through readRecord or a RecordFile. The failure cases are a file-size limit, a
 * directory where a file should be, a lock already held and a file cut short during a read. They
 * check that ArchiveError is thrown and that the bytes already on disk stay as they were. The
 * tests also cover readWholeInput's sorting of outside files and the cp1252 helpers.
 */
#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/MappedRegion.h"
#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "core/base/InputFile.h"
#include "core/base/Text.h"
#include "core/base/Windows1252.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tallivo;

namespace {
// A receipts register of `count` records large enough to be read through a view of the file, each naming its
// own number in two fields far apart.
QByteArray numberedReceipts(int count) {
    Record r(layouts::receipt());
    QByteArray bytes;
    // Reserving count times the record size up front means the buffer never regrows. For the large
    // tests that is 4000 × 2373 = 9,492,000 bytes.
    bytes.reserve(qsizetype(count) * r.layout().size());
    for (int i = 1; i <= count; ++i) {
        // The same Record is reused for every number, so these two fields are the only bytes that
        // differ from one record to the next.
        r.setText(u"Cliente", QStringLiteral("Cliente %1").arg(i));
        r.setText(u"Desc03", QString::number(i));
        bytes += r.bytes();
    }
    return bytes;
}

// The second record reuses the first Record after only Cliente is overwritten. The result is 2 ×
// 3482 = 6964 bytes of two client cards.
QByteArray twoClients() {
    Record r(layouts::client());
    r.setText(u"Cliente", QStringLiteral("Uno"));
    QByteArray bytes = r.bytes();
    r.setText(u"Cliente", QStringLiteral("Due"));
    return bytes + r.bytes();
}
// Whether views are made on the temporary folder's disk: only there does a test prove their path.
bool viewsSuit(const test::TempFolder& tmp) {
    // O_DIRECTORY makes open fail on anything that is not a directory. A failed open counts as not
    // suited, and the descriptor is closed only if the open succeeded.
    const int fd = ::open(QFile::encodeName(tmp.dir()).constData(), O_RDONLY | O_DIRECTORY);
    const bool suits = fd >= 0 && MappedRegion::suits(fd);
    if (fd >= 0)
        ::close(fd);
    return suits;
}

} // namespace

class ArchiveTest : public QObject {
    Q_OBJECT
private slots:
    void layoutOffsets_data();
    void layoutOffsets();
    void fullCapacityRoundTrip_data();
    void fullCapacityRoundTrip();
    void storedBytes_data();
    void storedBytes();
    void lengthByteAboveCapacity();
    void garbageAfterText();
    void missingFileCreatedEmpty();
    void partialTrailingRecordNotCounted();
    void appendAndRewrite();
    void folderInPlaceOfFile();
    void lockTimesOut();
    void decodeWholeCodePage();
    void failingWriteLeavesArchiveUntouched();
    void outsideFiles_data();
    void outsideFiles();
    void appendIsAllOrNothing_data();
    void appendIsAllOrNothing();
    void largeRegisterReadInOrderAndAtRandom();
    void registerCutShortWhileRead();
};

void ArchiveTest::layoutOffsets_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("capacity");
    // The enum values travel as int because the data columns are typed int. layoutOffsets casts
    // them back to ArchiveKind.
    const int cl = int(ArchiveKind::Clienti), fo = int(ArchiveKind::Fornitori), in = int(ArchiveKind::Incassi),
              pa = int(ArchiveKind::Pagamenti);
    QTest::newRow("client first") << cl << "Cliente" << 0 << 50;
    QTest::newRow("client Estremi") << cl << "Estremi" << 300 << 250;
    QTest::newRow("client Iban") << cl << "Iban" << 817 << 27;
    // Ricontatta's capacity of 2 is the field that storedBytes writes into.
    QTest::newRow("client Ricontatta") << cl << "Ricontatta" << 1973 << 2;
    QTest::newRow("client last") << cl << "Desc03" << 3231 << 250;
    QTest::newRow("supplier Titolare") << fo << "Titolare" << 51 << 120;
    QTest::newRow("supplier Pagamento") << fo << "Pagamento" << 334 << 250;
    QTest::newRow("supplier Ordine") << fo << "Ordine" << 1381 << 250;
    QTest::newRow("supplier last") << fo << "Desc03" << 3392 << 250;
    QTest::newRow("receipt party") << in << "Cliente" << 32 << 50;
    QTest::newRow("receipt Saldo") << in << "Saldo" << 597 << 15;
    QTest::newRow("receipt File01") << in << "File01" << 867 << 250;
    QTest::newRow("payment party") << pa << "Fornitore" << 32 << 50;
    QTest::newRow("payment Desc01") << pa << "Desc01" << 1620 << 250;
}

void ArchiveTest::layoutOffsets() {
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(int, offset);
    QFETCH(int, capacity);
    const RecordLayout& layout = archiveInfo(ArchiveKind(kind)).layout;
    // indexOf gives a negative index for an unknown name, so QVERIFY stops the test before
    // offset() or capacity() can receive it.
    const int i = layout.indexOf(field);
    QVERIFY(i >= 0);
    QCOMPARE(layout.offset(i), offset);
    QCOMPARE(layout.capacity(i), capacity);
}

void ArchiveTest::fullCapacityRoundTrip_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("fields");
    QTest::newRow("clienti") << int(ArchiveKind::Clienti) << 3482 << 36;
    QTest::newRow("fornitori") << int(ArchiveKind::Fornitori) << 3643 << 30;
    QTest::newRow("incassi") << int(ArchiveKind::Incassi) << 2373 << 20;
    QTest::newRow("pagamenti") << int(ArchiveKind::Pagamenti) << 2373 << 20;
}

void ArchiveTest::fullCapacityRoundTrip() {
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, fields);
    test::TempFolder tmp;
    const ArchiveInfo& info = archiveInfo(ArchiveKind(kind));
    QCOMPARE(info.layout.size(), size);
    QCOMPARE(info.layout.fieldCount(), fields);

    Record full(info.layout);
    for (int i = 0; i < fields; ++i)
        full.setText(i, QString(info.layout.capacity(i), QChar(u'à' + (i % 20))));
    Record other(info.layout);
    other.setText(0, QStringLiteral("seconda"));
    // On a new file, two writes in a row land at record indexes 0 and 1, because each write moves
    // the position on by one record. The file then holds exactly 2 × size bytes.
    withArchive(tmp.folder(), info.kind, Access::Write, [&](RecordFile& f) {
        f.write(full);
        f.write(other);
    });
    QCOMPARE(tmp.size(info.fileName), qint64(2 * size));
    // readRecord numbers records from 1, while RecordFile::seek counts them from 0.
    const Record back = readRecord(tmp.folder(), info.kind, 1);
    for (int i = 0; i < fields; ++i)
        QCOMPARE(back.text(i), full.text(i));
    QCOMPARE(readRecord(tmp.folder(), info.kind, 2).text(0), QStringLiteral("seconda"));
}

void ArchiveTest::storedBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored"); // length byte and text of a capacity-2 field
    QTest::newRow("yes flag") << QStringLiteral("Sì") << QByteArray("\x02\x53\xEC", 3);
    QTest::newRow("no flag") << QStringLiteral("No") << QByteArray("\x02\x4E\x6F", 3);
    QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\x01\x80\x00", 3);
    QTest::newRow("outside the code page") << QStringLiteral("ł") << QByteArray("\x01?\x00", 3);
    // Blanks and control characters at both ends are dropped before the text is stored, leaving a
    // length of 1 and the single letter.
    QTest::newRow("trimmed ends") << QStringLiteral(" \t\r\nA\x01 ")
                                  << QByteArray("\x01"
                                                "A\x00",
                                                3);
    // Text made only of blanks is stored with a length byte of zero.
    QTest::newRow("blank only") << QStringLiteral("   ") << QByteArray("\x00\x00\x00", 3);
    // Text longer than the field is cut to its capacity, and the length byte then equals the
    // capacity, 2.
    QTest::newRow("cut to capacity") << QStringLiteral("ABCDE")
                                     << QByteArray("\x02"
                                                   "AB",
                                                   3);
}

void ArchiveTest::storedBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    Record r(layouts::client());
    const int field = r.layout().indexOf(u"Ricontatta");
    r.setText(field, text);
    // A field takes capacity + 1 bytes, a length byte followed by the text bytes. So mid(offset,
    // 3) covers all of Ricontatta's bytes.
    QCOMPARE(r.bytes().mid(r.layout().offset(field), 3), stored);
}

void ArchiveTest::lengthByteAboveCapacity() {
    Record r(layouts::client());
    const int field = r.layout().indexOf(u"Sesso"); // capacity 1, next field begins right after
    r.setText(u"Recapito", QStringLiteral("0612345"));
    // A length byte of 255 on a field of capacity 1 is cut back to the capacity when read. Only
    // 'F' comes back, and nothing spills over from Recapito, which starts two bytes further on.
    r.bytes()[r.layout().offset(field)] = char(0xFF);
    r.bytes()[r.layout().offset(field) + 1] = 'F';
    QCOMPARE(r.text(field), QStringLiteral("F"));
    QCOMPARE(r.text(u"Recapito"), QStringLiteral("0612345"));
}

void ArchiveTest::garbageAfterText() {
    // Other programs may leave anything in the bytes after a field's text.
    Record r(layouts::receipt());
    // Every byte starts as 0xAA, so any byte after the text that the reader wrongly included would
    // show up in the result.
    r.bytes().fill('\xAA');
    const int field = r.layout().indexOf(u"Codice");
    // The length byte of 3 alone decides how much text is taken; the 0xAA bytes after "P01" are
    // ignored.
    r.bytes()[r.layout().offset(field)] = 3;
    std::memcpy(r.bytes().data() + r.layout().offset(field) + 1, "P01", 3);
    QCOMPARE(r.text(field), QStringLiteral("P01"));
}

void ArchiveTest::missingFileCreatedEmpty() {
    test::TempFolder tmp;
    // withArchive returns whatever the callback returns, here the record count.
    const qint64 n =
        withArchive(tmp.folder(), ArchiveKind::Fornitori, Access::Read, [](RecordFile& f) { return f.count(); });
    QCOMPARE(n, 0);
    // A read access on a missing archive leaves an empty file behind rather than failing.
    QVERIFY(QFile::exists(tmp.path(QStringLiteral("Fornitori.pro"))));
    QCOMPARE(tmp.size(QStringLiteral("Fornitori.pro")), 0);
}

void ArchiveTest::partialTrailingRecordNotCounted() {
    test::TempFolder tmp;
    Record r(layouts::receipt());
    r.setText(u"NumDoc", QStringLiteral("F-1"));
    // The file is 2 × 2373 + 100 = 4846 bytes. The count rounds down to 2, and the 100-byte tail
    // is never treated as a record.
    QByteArray bytes = r.bytes() + r.bytes() + QByteArray(100, 'x');
    tmp.write(QStringLiteral("Operazioni_Incassi.pro"), bytes);
    withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Read, [](RecordFile& f) {
        QCOMPARE(f.count(), 2);
        Record x(layouts::receipt());
        int read = 0;
        while (!f.atEnd()) {
            f.read(x);
            ++read;
        }
        QCOMPARE(read, 2);
        // seek counts from 0, so index 2 points at the 100-byte tail. Reading it throws rather
        // than returning a short record.
        f.seek(2);
        QVERIFY_THROWS_EXCEPTION(ArchiveError, f.read(x));
    });
}

void ArchiveTest::appendAndRewrite() {
    test::TempFolder tmp;
    Record r(layouts::client());
    for (int i = 1; i <= 3; ++i) {
        r.setText(u"Cliente", QStringLiteral("Cliente %1").arg(i));
        // seek(count()) places the write at the append position. position() after the write equals
        // the number of records up to and including the new one, which is i.
        const qint64 number = withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Write, [&](RecordFile& f) {
            f.seek(f.count());
            f.write(r);
            return f.position();
        });
        QCOMPARE(number, qint64(i));
    }
    r.setText(u"Cliente", QStringLiteral("Riscritto"));
    withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Write, [&](RecordFile& f) {
        // Index 1 is the second record, the one readRecord numbers 2, so only that card is
        // overwritten and record 3 keeps its text.
        f.seek(1);
        f.write(r);
    });
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), 3 * 3482);
    QCOMPARE(readRecord(tmp.folder(), ArchiveKind::Clienti, 2).text(u"Cliente"), QStringLiteral("Riscritto"));
    QCOMPARE(readRecord(tmp.folder(), ArchiveKind::Clienti, 3).text(u"Cliente"), QStringLiteral("Cliente 3"));
    // A number past the append place is refused: no gap of empty records is ever written.
    QVERIFY_THROWS_EXCEPTION(ArchiveError,
                             withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Write, [&](RecordFile& f) {
                                 // Index 5 lies beyond the three stored records, which would leave
                                 // records 4 and 5 unwritten.
                                 f.seek(5);
                                 f.write(r);
                             }));
    // The refused write leaves the file at 3 × 3482 = 10446 bytes.
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), 3 * 3482);
}

void ArchiveTest::folderInPlaceOfFile() {
    test::TempFolder tmp;
    // A directory at the archive's path makes even a read access throw, rather than being treated
    // as a missing file.
    QDir().mkpath(tmp.path(QStringLiteral("Contatti.pro")));
    QVERIFY_THROWS_EXCEPTION(ArchiveError,
                             withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Read, [](RecordFile&) {}));
}

void ArchiveTest::lockTimesOut() {
    test::TempFolder tmp;
    // A writer holding the archive keeps a second writer out until the wait runs out.
    withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Write, [&](RecordFile&) {
        // While the outer writer holds the archive, both a second writer and a reader must fail
        // with the Busy cause.
        for (Access access : {Access::Write, Access::Read}) {
            try {
                withArchive(tmp.folder(), ArchiveKind::Clienti, access, [](RecordFile&) {});
                QFAIL("the lock was taken twice");
            } catch (const ArchiveError& e) {
                // Busy, not a matter of rights: the message says so.
                QCOMPARE(e.cause(), ArchiveError::Cause::Busy);
                QCOMPARE(e.userText(), kArchiveBusyText);
            }
        }
    });
    // Readers share.
    withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Read, [&](RecordFile&) {
        // A second reader nested inside a reader gets in without waiting.
        withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Read, [](RecordFile&) {});
    });
}

void ArchiveTest::decodeWholeCodePage() {
    // Every one of the 256 byte values must decode to text that encodes back to the same single
    // byte, so a read-then-write cycle leaves every byte unchanged.
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        const QString decoded = cp1252::decode(&c, 1);
        QCOMPARE(cp1252::encode(decoded), QByteArray(1, c));
    }
    QCOMPARE(cp1252::decode("\xEC\x80\x9C", 3), QStringLiteral("ì€œ"));
    // upperAZ changes only a to z, so à stays lower case.
    QCOMPARE(upperAZ(QStringLiteral("abcàz")), QStringLiteral("ABCàZ"));
}

void ArchiveTest::failingWriteLeavesArchiveUntouched() {
    // A file-size limit makes the write of a new record fail half-way, as a full disk would.
    test::TempFolder tmp;
    const QByteArray before = twoClients();
    tmp.write(QStringLiteral("Contatti.pro"), before);
    Record r(layouts::client());
    r.setText(u"Cliente", QStringLiteral("Nuovo"));
    bool failed = false;
    try {
        // The limit is 6964 + 100 = 7064 bytes, so the new record's 3482 bytes stop after 100. The
        // limit object is destroyed when the try block is left, so the checks below run without
        // it.
        const test::FileSizeLimit limit(before.size() + 100);
        withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Write, [&](RecordFile& f) {
            f.seek(f.count());
            f.write(r);
        });
    } catch (const ArchiveError&) {
        failed = true;
    }
    QVERIFY(failed);
    // The torn tail is not a record: the archive still counts and reads its two cards.
    QCOMPARE(withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Read, [](RecordFile& f) { return f.count(); }), 2);
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")).left(before.size()), before);
}

void ArchiveTest::outsideFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("regular") << "regular" << int(InputStatus::Ok);
    QTest::newRow("missing") << "missing" << int(InputStatus::Missing);
    // A plain blocking open of a FIFO with no writer would wait. This row expects it to be
    // reported as NotRegular.
    QTest::newRow("FIFO without a writer") << "fifo" << int(InputStatus::NotRegular);
    QTest::newRow("link to /dev/zero") << "zero" << int(InputStatus::NotRegular);
    QTest::newRow("folder") << "folder" << int(InputStatus::NotRegular);
    // The input is 1025 bytes, one byte over the 1024-byte cap passed to readWholeInput below.
    QTest::newRow("larger than the cap") << "large" << int(InputStatus::TooLarge);
}

void ArchiveTest::outsideFiles() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    test::TempFolder tmp;
    const QString path = tmp.path(QStringLiteral("input"));
    if (kind == QLatin1String("regular"))
        tmp.write(QStringLiteral("input"), "[Accesso]\n");
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("large"))
        tmp.write(QStringLiteral("input"), QByteArray(1025, 'x'));
    const WholeInput input = readWholeInput(path, 1024);
    QCOMPARE(int(input.status), status);
    // Only the Ok status brings back any bytes; every other status leaves them empty.
    QCOMPARE(input.bytes, kind == QLatin1String("regular") ? QByteArray("[Accesso]\n") : QByteArray());
}

void ArchiveTest::appendIsAllOrNothing_data() {
    QTest::addColumn<bool>("fullDisk"); // otherwise the source of the records fails half-way
    QTest::newRow("a write fails") << true;
    QTest::newRow("the source fails") << false;
}

void ArchiveTest::appendIsAllOrNothing() {
    QFETCH(bool, fullDisk);
    test::TempFolder tmp;
    const QByteArray before = twoClients();
    tmp.write(QStringLiteral("Contatti.pro"), before);
    std::optional<test::FileSizeLimit> limit;
    if (fullDisk)
        limit.emplace(before.size() + 3482 +
                      1741); // room for one and a half more records: the first lands, the second tears
    int yielded = 0;
    bool failed = false;
    try {
        appendRecords(tmp.folder(), ArchiveKind::Clienti, [&](Record& r) {
            // The source ends after three records. In the source-failure case the third call
            // throws before filling the record.
            if (++yielded > 3)
                return false;
            if (!fullDisk && yielded == 3)
                throw std::runtime_error("riga errata");
            r.setText(u"Cliente", QStringLiteral("Nuovo %1").arg(yielded));
            return true;
        });
    } catch (const ArchiveError&) {
        // failed is set only when the exception type matches the case. So appendRecords must
        // report disk failures as ArchiveError and let the source's own runtime_error through
        // unchanged.
        failed = fullDisk;
    } catch (const std::runtime_error&) {
        failed = !fullDisk;
    }
    limit.reset();
    QVERIFY(failed);
    // The whole file must equal its earlier bytes, so even the record that did fit in the disk
    // case was not kept.
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), before);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Contatti.pro.import"))));
}

void ArchiveTest::largeRegisterReadInOrderAndAtRandom() {
    // Past a few megabytes a reading access reads through a view of the file instead of blocks: both must give
    // every record's own bytes, in order, out of order and when a pass looks ahead at some fields.
    test::TempFolder tmp;
    constexpr int kCount = 4000; // 9.5 MB
    tmp.write(QStringLiteral("Operazioni_Incassi.pro"), numberedReceipts(kCount));
    const RecordLayout& layout = layouts::receipt();
    const quint64 viewsBefore = MappedRegion::viewsMade();
    withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Read, [&](RecordFile& file) {
        QCOMPARE(file.count(), qint64(kCount));
        // Only Cliente is looked ahead, yet Desc03 is checked for every record below. Fields
        // outside the look-ahead must still come from each record's own bytes.
        file.lookAhead(layout, {layout.indexOf(u"Cliente")});
        Record r(layout);
        for (int i = 1; i <= kCount; ++i) {
            file.readTransient(r);
            QCOMPARE(r.text(u"Cliente"), QStringLiteral("Cliente %1").arg(i));
            QCOMPARE(r.text(u"Desc03"), QString::number(i));
        }
        QVERIFY(file.atEnd());
        // Seeking to n - 1 reaches record n. After the pass has reached the end, the picks are the
        // last, the first, one in the middle and the second to last.
        for (const int n : {kCount, 1, 2017, kCount - 1}) {
            file.seek(n - 1);
            file.read(r);
            QCOMPARE(r.text(u"Desc03"), QString::number(n));
        }
    });
    // The pass went through views (two stretches of 8 MB at least), unless this disk takes none.
    if (!viewsSuit(tmp))
        TALLIVO_SKIP("the temporary folder's file system is not one views are made on");
    // viewsMade is a running counter, so the check compares it against the value taken before the
    // access.
    QVERIFY(MappedRegion::viewsMade() >= viewsBefore + 2);
}

void ArchiveTest::registerCutShortWhileRead() {
    // A program that ignores our locks cuts the register while a reading pass is half-way: the pass fails with
    // the archive's error, whatever part of the file it was reading, and the process goes on.
    test::TempFolder tmp;
    constexpr int kCount = 4000, kLeft = 1000;
    const QString name = QStringLiteral("Operazioni_Incassi.pro");
    tmp.write(name, numberedReceipts(kCount));
    const RecordLayout& layout = layouts::receipt();
    int read = 0;
    QVERIFY_THROWS_EXCEPTION(
        ArchiveError, withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Read, [&](RecordFile& file) {
            Record r(layout);
            file.lookAhead(layout, {layout.indexOf(u"Desc03")});
            file.readTransient(r);
            ++read;
            // The cut leaves 1000 × 2373 + 100 = 2,373,100 bytes: 1000 whole records and a torn
            // 100-byte tail.
            QCOMPARE(::truncate(QFile::encodeName(tmp.path(name)), off_t(kLeft) * layout.size() + 100), 0);
            while (!file.atEnd()) {
                file.readTransient(r);
                // Past the cut the view holds zeros.
                const QString number = r.text(u"Desc03");
                // Only records still inside the cut are checked against their number; those past
                // it are read but not compared.
                if (read < kLeft)
                    QCOMPARE(number, QString::number(read + 1));
                ++read;
            }
        }));
    // read above kLeft shows the pass went on past the surviving records before the error stopped
    // it.
    QVERIFY(read > kLeft);
    // The view counter is checked only where views are made on this disk.
    if (viewsSuit(tmp))
        QVERIFY(MappedRegion::viewsMade() > 0);
    // The next access counts what is left.
    QCOMPARE(withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Read, [](RecordFile& f) { return f.count(); }),
             qint64(kLeft));
}

TALLIVO_TEST_GUILESS_MAIN(ArchiveTest)
#include "ArchiveTest.moc"
