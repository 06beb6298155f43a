/*
 * Checks where the program keeps its data and how that folder is first filled. chooseProgramFolder
 * takes the --dir option, TALLIVO_DIR, the executable's folder, XDG_DATA_HOME and HOME as plain
 * FolderInputs. It also takes a callback that reports whether a folder is writable, so each case
 * runs without touching the real file system, and it answers an optional path.
 * prepareProgramFolder copies the shared files into a chosen folder, and sharedDataFolder maps an
 * executable's folder to its shared data folder.
 */
#include "core/shell/Installation.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;

class InstallationTest : public QObject {
    Q_OBJECT
private slots:
    void folderChoice_data();
    void folderChoice();
    void noHomeNoFolder();
    void firstStartSeedsTheUserFolder();
};

void InstallationTest::folderChoice_data() {
    QTest::addColumn<QString>("dirOption");
    QTest::addColumn<QString>("envDir");
    QTest::addColumn<QString>("exeDir");
    QTest::addColumn<bool>("exeWritable");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected");
    const QString build = QStringLiteral("/home/anna/tallivo/build/Tallivo");
    // A writable folder outside the system locations is used as it stands, with nothing appended.
    QTest::newRow("writable build folder") << ""
                                           << "" << build << true << "" << build;
    QTest::newRow("read-only folder") << ""
                                      << ""
                                      << "/media/chiavetta/Tallivo" << false << "/home/anna/.dati"
                                      << "/home/anna/.dati/Tallivo";
    // An executable's folder under /usr/bin is passed over even when the callback reports it
    // writable, so the choice falls to .local/share/Tallivo under the home.
    QTest::newRow("/usr/bin, though root may write it") << ""
                                                        << ""
                                                        << "/usr/bin" << true << ""
                                                        << "/home/anna/.local/share/Tallivo";
    // The same holds for /opt, where an absolute XDG_DATA_HOME of /x gives /x/Tallivo.
    QTest::newRow("/opt") << ""
                          << ""
                          << "/opt/tallivo/bin" << true << "/x"
                          << "/x/Tallivo";
    QTest::newRow("TALLIVO_DIR") << ""
                                 << "/srv/ufficio" << build << true << ""
                                 << "/srv/ufficio";
    // --dir wins over TALLIVO_DIR, which in turn wins over a writable executable folder; either
    // given folder is used as it is, without Tallivo appended.
    QTest::newRow("--dir before TALLIVO_DIR") << "/tmp/prova"
                                              << "/srv/ufficio"
                                              << "/usr/bin" << false << ""
                                              << "/tmp/prova";
    QTest::newRow("XDG_DATA_HOME set") << ""
                                       << ""
                                       << "/usr/bin" << false << "/home/anna/.xdg"
                                       << "/home/anna/.xdg/Tallivo";
    QTest::newRow("XDG_DATA_HOME unset") << ""
                                         << ""
                                         << "/usr/bin" << false << ""
                                         << "/home/anna/.local/share/Tallivo";
    // A relative XDG_DATA_HOME is ignored, as if it were unset.
    QTest::newRow("XDG_DATA_HOME relative, passed over") << ""
                                                         << ""
                                                         << "/usr/bin" << false << "relx"
                                                         << "/home/anna/.local/share/Tallivo";
}

void InstallationTest::folderChoice() {
    QFETCH(QString, dirOption);
    QFETCH(QString, envDir);
    QFETCH(QString, exeDir);
    QFETCH(bool, exeWritable);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    const FolderInputs in{dirOption, envDir, exeDir, xdg, QStringLiteral("/home/anna")};
    // value_or turns "no folder" into an empty string, which no row expects.
    QCOMPARE(chooseProgramFolder(in, [&](const QString&) { return exeWritable; }).value_or(QString()), expected);
}

// Without an absolute HOME no folder is chosen, unless one is given or the executable's own will do: never one
// under the directory the program was started from.
void InstallationTest::noHomeNoFolder() {
    // Empty, relative and dot-relative homes, each paired with no XDG_DATA_HOME or a relative one,
    // all leave nothing absolute to build a folder on.
    for (const QString& home : {QString(), QStringLiteral("casa"), QStringLiteral("./")}) {
        for (const QString& xdg : {QString(), QStringLiteral("relx")}) {
            const FolderInputs in{{}, {}, QStringLiteral("/usr/bin"), xdg, home};
            // The callback reports every folder as writable, yet /usr/bin is still refused, so no
            // folder is chosen.
            QVERIFY(!chooseProgramFolder(in, [](const QString&) { return true; }));
        }
    }
    const FolderInputs given{QStringLiteral("/tmp/prova"), {}, QStringLiteral("/usr/bin"), {}, {}};
    QCOMPARE(chooseProgramFolder(given, [](const QString&) { return true; }).value_or(QString()),
             QStringLiteral("/tmp/prova"));
    // An absolute XDG_DATA_HOME does not need a HOME.
    const FolderInputs xdg{{}, {}, QStringLiteral("/usr/bin"), QStringLiteral("/srv/dati"), {}};
    QCOMPARE(chooseProgramFolder(xdg, [](const QString&) { return true; }).value_or(QString()),
             QStringLiteral("/srv/dati/Tallivo"));
}

// The user's folder is made with the initial password store and the guide; a password changed later is never
// laid over again.
void InstallationTest::firstStartSeedsTheUserFolder() {
    test::TempFolder share, home;
    share.write(QStringLiteral("unins000.dll"), "[Accesso]\r\nValore=iniziale\r\n");
    share.write(QStringLiteral("Guida.pdf"), "%PDF guida");
    const QString dir = home.path(QStringLiteral(".local/share/Tallivo"));
    // The folder under the fresh home need not exist beforehand, so preparing it must also create
    // the directories above it.
    QVERIFY(prepareProgramFolder(dir, share.dir()));
    QCOMPARE(home.read(QStringLiteral(".local/share/Tallivo/unins000.dll")),
             QByteArray("[Accesso]\r\nValore=iniziale\r\n"));
    QCOMPARE(home.read(QStringLiteral(".local/share/Tallivo/Guida.pdf")), QByteArray("%PDF guida"));
    home.write(QStringLiteral(".local/share/Tallivo/unins000.dll"), "[Accesso]\r\nValore=cambiata\r\n");
    // On the second start the file the user changed must survive, and the call must still report
    // success.
    QVERIFY(prepareProgramFolder(dir, share.dir()));
    QCOMPARE(home.read(QStringLiteral(".local/share/Tallivo/unins000.dll")),
             QByteArray("[Accesso]\r\nValore=cambiata\r\n"));
    home.write(QStringLiteral("un-file"), "x");
    // A regular file stands where a directory is needed, so the folder cannot be made and the call
    // returns false.
    QVERIFY(!prepareProgramFolder(home.path(QStringLiteral("un-file/Tallivo")), share.dir()));
    QCOMPARE(sharedDataFolder(QStringLiteral("/usr/bin")), QStringLiteral("/usr/share/tallivo"));
}

TALLIVO_TEST_GUILESS_MAIN(InstallationTest)
#include "InstallationTest.moc"
