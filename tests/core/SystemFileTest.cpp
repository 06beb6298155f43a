#include "core/base/SystemFile.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tallivo;

namespace {

constexpr char kHeader[] = "tallivo-prova 1\n";

// What a test plants at a name: a link to a file elsewhere, a FIFO with no writer, a folder, or nothing.
void plant(const test::TempFolder& tmp, const test::TempFolder& elsewhere, const QString& kind, const QString& name) {
    const QString path = tmp.path(name);
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere.path(QStringLiteral("importante.txt")), path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(tmp.dir()).mkdir(name));
}

QStringList temporaries(const test::TempFolder& tmp) {
    return QDir(tmp.dir()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
}

// A test that would block on a FIFO fails after a while instead of hanging the suite.
struct Watchdog {
    Watchdog() { ::alarm(20); }
    ~Watchdog() { ::alarm(0); }
};

} // namespace

class SystemFileTest : public QObject {
    Q_OBJECT
private slots:
    void openRegularRefuses_data();
    void openRegularRefuses();
    void readHeaded_data();
    void readHeaded();
    void writeWholeReplacesAndLocks();
    void writeWholeNeverWritesThroughALink();
    void failedWriteLeavesPreviousFile();
};

void SystemFileTest::openRegularRefuses_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("error");
    QTest::newRow("a link, read") << "link" << int(O_RDONLY) << ELOOP;
    QTest::newRow("a link, written") << "link" << int(O_RDWR | O_CREAT | O_TRUNC) << ELOOP;
    QTest::newRow("a FIFO, read") << "fifo" << int(O_RDONLY) << ELOOP;
    QTest::newRow("a FIFO, written") << "fifo" << int(O_RDWR | O_CREAT) << ELOOP;
    QTest::newRow("a folder") << "folder" << int(O_RDONLY) << ELOOP;
    QTest::newRow("nothing") << "none" << int(O_RDONLY) << ENOENT;
}

// Whatever stands at the name, it is refused at once and the file a link points to is left as it was.
void SystemFileTest::openRegularRefuses() {
    QFETCH(QString, kind);
    QFETCH(int, flags);
    QFETCH(int, error);
    test::TempFolder tmp, elsewhere;
    elsewhere.write(QStringLiteral("importante.txt"), "da non toccare");
    plant(tmp, elsewhere, kind, QStringLiteral("giornale"));
    const Watchdog watchdog;
    errno = 0;
    const int fd = systemfile::openRegular(tmp.path(QStringLiteral("giornale")), flags, 0644);
    const int got = errno;
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(fd, -1);
    QCOMPARE(got, error);
    QCOMPARE(elsewhere.read(QStringLiteral("importante.txt")), QByteArray("da non toccare"));

    // Followed when asked: a file the user picked may be reached through a link.
    if (kind == QLatin1String("link")) {
        const int followed = systemfile::openRegular(tmp.path(QStringLiteral("giornale")), O_RDONLY, 0, Links::Follow);
        QVERIFY(followed >= 0);
        QVERIFY(!(::fcntl(followed, F_GETFL) & O_NONBLOCK)); // not asked for, so not kept
        ::close(followed);
    }
}

void SystemFileTest::readHeaded_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    const QByteArray header(kHeader);
    QTest::newRow("the header alone") << "file" << header << true;
    QTest::newRow("at the cap") << "file" << header + QByteArray(64 - header.size(), 'x') << true;
    QTest::newRow("one byte past the cap") << "file" << header + QByteArray(65 - header.size(), 'x') << false;
    QTest::newRow("far past the cap") << "file" << header + QByteArray(1 << 20, 'x') << false;
    QTest::newRow("another header") << "file" << QByteArray("tallivo-prova 2\nx\n") << false;
    QTest::newRow("cut in its header") << "file" << header.left(5) << false;
    QTest::newRow("empty") << "file" << QByteArray() << false;
    QTest::newRow("a link to one of ours") << "link" << QByteArray() << false;
    QTest::newRow("a FIFO") << "fifo" << QByteArray() << false;
    QTest::newRow("a folder") << "folder" << QByteArray() << false;
}

// A small file of ours is read whole, never past its cap, and never through a link or from a FIFO.
void SystemFileTest::readHeaded() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    test::TempFolder tmp, elsewhere;
    elsewhere.write(QStringLiteral("importante.txt"), QByteArray(kHeader) + "altrui\n");
    const QString name = QStringLiteral("giornale");
    if (kind == QLatin1String("file"))
        tmp.write(name, bytes);
    else
        plant(tmp, elsewhere, kind, name);
    const Watchdog watchdog;
    const std::optional<QByteArray> text = systemfile::readHeaded(tmp.path(name), kHeader, 64);
    QCOMPARE(text.has_value(), read);
    if (read)
        QCOMPARE(*text, bytes);
}

void SystemFileTest::writeWholeReplacesAndLocks() {
    test::TempFolder tmp;
    const QString path = tmp.path(QStringLiteral("giornale"));
    QVERIFY(systemfile::writeWhole(path, "primo\n"));
    int locked = -1;
    QVERIFY(systemfile::writeWhole(path, "secondo\n", {.mode = 0600, .lockedFd = &locked}));
    QCOMPARE(tmp.read(QStringLiteral("giornale")), QByteArray("secondo\n"));
    QCOMPARE(QFileInfo(path).permissions() & QFileDevice::ReadOther, QFileDevice::Permissions());
    QCOMPARE(temporaries(tmp), QStringList());
    // The descriptor handed back holds the lock of the file at the name, not of a copy.
    QVERIFY(locked >= 0);
    const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
    ::close(locked);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

// A link at the name is replaced, never written through; one planted at the temporary name is removed unfollowed.
void SystemFileTest::writeWholeNeverWritesThroughALink() {
    for (const QString& at : {QStringLiteral("giornale"), QStringLiteral("giornale.tmp")}) {
        test::TempFolder tmp, elsewhere;
        elsewhere.write(QStringLiteral("importante.txt"), "da non toccare");
        plant(tmp, elsewhere, QStringLiteral("link"), at);
        QVERIFY(systemfile::writeWhole(tmp.path(QStringLiteral("giornale")), "nuovo\n"));
        QCOMPARE(tmp.read(QStringLiteral("giornale")), QByteArray("nuovo\n"));
        QVERIFY(!QFileInfo(tmp.path(QStringLiteral("giornale"))).isSymLink());
        QCOMPARE(elsewhere.read(QStringLiteral("importante.txt")), QByteArray("da non toccare"));
        QCOMPARE(temporaries(tmp), QStringList());
    }
}

void SystemFileTest::failedWriteLeavesPreviousFile() {
    test::TempFolder tmp;
    const QString path = tmp.path(QStringLiteral("giornale"));
    QVERIFY(systemfile::writeWhole(path, "precedente\n"));
    bool written = true;
    int cause = 0;
    {
        const test::FileSizeLimit limit(100000);
        written = systemfile::writeWhole(path, QByteArray(200000, 'x'));
        cause = errno;
    }
    QVERIFY(!written);
    QCOMPARE(cause, EFBIG);
    QCOMPARE(tmp.read(QStringLiteral("giornale")), QByteArray("precedente\n"));
    QCOMPARE(temporaries(tmp), QStringList());

    // Nor does a folder that cannot take the file leave anything behind.
    QVERIFY(!systemfile::writeWhole(tmp.path(QStringLiteral("manca/giornale")), "x"));
    QCOMPARE(errno, ENOENT);
}

TALLIVO_TEST_GUILESS_MAIN(SystemFileTest)
#include "SystemFileTest.moc"
