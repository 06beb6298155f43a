/*
 * Tests OutputFile through writeWhole and through a listing of the leftover temporaries, which are
 * hidden .tmp files beside the target. The cases cover replacing a file while keeping its
 * permissions, and refusing a link, a missing folder or a folder at the name under both
 * durabilities. They also cover a size limit that leaves the previous file in place, and the sweep
 * of temporaries whose writer no longer holds a lock.
 */
#include "core/base/OutputFile.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tallivo;

namespace {

// Runs open, write and commit in that order; a refusal comes out as an OutputError, which the
// tests catch.
void writeWhole(const QString& path, const QByteArray& bytes, Durability durability = Durability::Now) {
    OutputFile file(path, durability);
    file.open().write(bytes);
    file.commit();
}

QStringList leftovers(const test::TempFolder& tmp) {
    // Temporaries have names that start with a dot and end in .tmp, so QDir::Hidden is needed to
    // see them.
    return QDir(tmp.dir()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

} // namespace

class OutputFileTest : public QObject {
    Q_OBJECT
private slots:
    void writesAndReplacesKeepingPermissions();
    void refusals_data();
    void refusals();
    void fileSizeLimitLeavesPreviousFile();
    void strayTemporariesSweptLiveOnesKept();
};

void OutputFileTest::writesAndReplacesKeepingPermissions() {
    test::TempFolder tmp;
    const QString path = tmp.path(QStringLiteral("Clienti.xls"));
    writeWhole(path, "primo");
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // A 1 MiB replacement, larger than the first content, must still leave no temporary behind.
    writeWhole(path, QByteArray(1 << 20, 'x') + "fine");
    QCOMPARE(tmp.read(QStringLiteral("Clienti.xls")), QByteArray(1 << 20, 'x') + "fine");
    // The group read bit set before the replacement survives it; Qt reports the User flags
    // alongside the Owner flags because the test's user owns the file.
    QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ReadGroup);
    QCOMPARE(leftovers(tmp), QStringList());
}

void OutputFileTest::refusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("text");
    QTest::newRow("a link to a file elsewhere")
        << "link" << int(OutputCause::SymbolicLink)
        << "Attenzione: impossibile scrivere il file \"Contatto.pdf\": il nome è un collegamento simbolico, che per "
           "sicurezza non viene seguito.";
    // An empty text means the message is not compared for that row.
    QTest::newRow("a link to nowhere") << "dangling" << int(OutputCause::SymbolicLink) << QString();
    QTest::newRow("a missing folder")
        << "nofolder" << int(OutputCause::MissingFolder)
        << "Attenzione: impossibile scrivere il file \"Contatto.pdf\": la cartella non esiste.";
    QTest::newRow("a folder at the name") << "folder" << int(OutputCause::Folder) << QString();
}

// Nothing is written through a link, and nothing is left behind: whether the file is synced at once or, one among
// many (an import's attachments), created at its own name and synced later.
void OutputFileTest::refusals() {
    QFETCH(QString, kind);
    QFETCH(int, cause);
    QFETCH(QString, text);
    // Each durability gets fresh folders, so anything left by the first pass cannot mask a failure
    // of the second.
    for (const Durability durability : {Durability::Now, Durability::Deferred}) {
        test::TempFolder tmp, elsewhere;
        QString path = tmp.path(QStringLiteral("Contatto.pdf"));
        const QString target = elsewhere.path(QStringLiteral("importante.txt"));
        elsewhere.write(QStringLiteral("importante.txt"), "da non toccare");
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(elsewhere.path(QStringLiteral("nuovo.txt")), path));
        else if (kind == QLatin1String("nofolder"))
            path = tmp.path(QStringLiteral("manca/Contatto.pdf"));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        try {
            writeWhole(path, "pdf", durability);
            // Reaching this line means the write succeeded, which every row forbids.
            QFAIL("written");
        } catch (const OutputError& e) {
            QCOMPARE(int(e.cause()), cause);
            if (!text.isEmpty())
                QCOMPARE(e.userText(), text);
        }
        QCOMPARE(elsewhere.read(QStringLiteral("importante.txt")), QByteArray("da non toccare"));
        // A dangling link must not create its target in the other folder.
        QVERIFY(!QFileInfo::exists(elsewhere.path(QStringLiteral("nuovo.txt"))));
        QCOMPARE(leftovers(tmp), QStringList());
    }
}

void OutputFileTest::fileSizeLimitLeavesPreviousFile() {
    test::TempFolder tmp;
    const QString path = tmp.path(QStringLiteral("Fornitori.xls"));
    writeWhole(path, "precedente");
    // Starts as Other, so a write that does not throw fails the comparison below.
    OutputCause cause = OutputCause::Other;
    try {
        // The limit exists only inside the try block, so only the 200000-byte write runs under it.
        const test::FileSizeLimit limit(100000);
        writeWhole(path, QByteArray(200000, 'x'));
    } catch (const OutputError& e) {
        cause = e.cause();
    }
    QCOMPARE(int(cause), int(OutputCause::TooLarge));
    QCOMPARE(tmp.read(QStringLiteral("Fornitori.xls")), QByteArray("precedente"));
    QCOMPARE(leftovers(tmp), QStringList());
}

void OutputFileTest::strayTemporariesSweptLiveOnesKept() {
    // A killed writer leaves its temporary file without the lock it held: the next write of the same name
    // removes it, and leaves alone the one another writer is still filling.
    test::TempFolder tmp;
    const QString stray = QStringLiteral(".elenco.pdf.0badf00d.tmp"), live = QStringLiteral(".elenco.pdf.00c0ffee.tmp");
    tmp.write(stray, "resti");
    tmp.write(live, "in corso");
    // Another file's, or a name only like it: not this file's to sweep.
    const QString others[] = {QStringLiteral(".elenco.pdfa.0badf00d.tmp"), QStringLiteral(".altro.pdf.0badf00d.tmp")};
    for (const QString& other : others)
        tmp.write(other, "altro");
    // An exclusive flock on the live temporary marks it as still being filled; a read-only
    // descriptor is enough for flock.
    const int held = ::open(QFile::encodeName(tmp.path(live)).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    writeWhole(tmp.path(QStringLiteral("elenco.pdf")), "pdf");
    QCOMPARE(tmp.read(QStringLiteral("elenco.pdf")), QByteArray("pdf"));
    // QDir sorts by name, so .altro comes first, and .elenco.pdf.00c0ffee.tmp comes before
    // .elenco.pdfa. because a dot sorts before a letter. The stray temporary is gone.
    QCOMPARE(leftovers(tmp), (QStringList{others[1], live, others[0]}));
    ::close(held);
}

TALLIVO_TEST_GUILESS_MAIN(OutputFileTest)
#include "OutputFileTest.moc"
