/*
 * Tests the password store of a program folder: the hex scramble and unscramble of stored values,
 * IniFile edits that keep every other byte, and the results of PasswordStore login and change. It
 * also covers stores that are folders or cannot be written, and the initial store laid by a cmake
 * script. A store is an INI file holding the scrambled password under Valore in section Accesso.
 * main doubles as the child process, so a test can run this same program with --change to change a
 * password as another user.
 */
#include "core/base/IniFile.h"
#include "core/shell/Crypt.h"
#include "core/shell/PasswordStore.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>

using namespace tallivo;

namespace {

// "PRIMACCESSOUNO", the initial password, as the installation stores it.
const QString kInitialValue = QStringLiteral("42FDAA310B9A47AEFE7ABC39CFDF");

// Builds a store with CRLF line endings, the form the shipped store has, as initialStore checks.
QByteArray store(const QString& value) {
    return "[Accesso]\r\nValore=" + value.toLatin1() + "\r\n";
}

QString sourceFile(const QString& relative) {
    // TALLIVO_SOURCE_DIR is a macro naming the source tree's root, and relative paths are resolved
    // against it.
    return QDir(QStringLiteral(TALLIVO_SOURCE_DIR)).absoluteFilePath(relative);
}

// The test program run again, as another user, to change the password of a folder (root would
// write anything): "--change FOLDER OLD NEW CONFIRMATION", the exit code is the ChangeResult.
int changeAsChild(char** argv) {
    // argv[2] is a path decoded with the local 8-bit encoding, while the three passwords are
    // decoded as UTF-8.
    const ProgramFolder folder(QString::fromLocal8Bit(argv[2]));
    return int(PasswordStore(folder).change(QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]),
                                            QString::fromUtf8(argv[5])));
}

} // namespace

class PasswordTest : public QObject {
    Q_OBJECT
private slots:
    void unscramble_data();
    void unscramble();
    void roundTripEveryByte();
    void iniKeepsOtherLines_data();
    void iniKeepsOtherLines();
    void iniReadsAsIniReadersDo();
    void login_data();
    void login();
    void unreadableStore();
    void change_data();
    void change();
    void changeKeepsTheRestOfTheFile();
    void unwritableStore_data();
    void unwritableStore();
    void initialStore();
};

void PasswordTest::unscramble_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("ok");
    QTest::newRow("initial password") << kInitialValue << QStringLiteral("PRIMACCESSOUNO") << true;
    QTest::newRow("lower-case digits") << kInitialValue.toLower() << QStringLiteral("PRIMACCESSOUNO") << true;
    // Five digits: the first four give two characters, and the fifth, having no pair, is dropped.
    QTest::newRow("odd digit ignored") << kInitialValue.left(5) << QStringLiteral("PR") << true;
    // A single digit makes no pair, so the result is empty yet valid.
    QTest::newRow("one digit") << QStringLiteral("4") << QString() << true;
    QTest::newRow("empty") << QString() << QString() << true;
    // Any character outside 0-9, A-F and a-f, including a blank or a sign, makes the whole value
    // unreadable.
    QTest::newRow("letter past F") << QStringLiteral("42FG") << QString() << false;
    QTest::newRow("blank in a pair") << QStringLiteral("42 D") << QString() << false;
    QTest::newRow("sign") << QStringLiteral("-1") << QString() << false;
}

void PasswordTest::unscramble() {
    QFETCH(QString, hex);
    QFETCH(QString, plain);
    QFETCH(bool, ok);
    const auto result = tallivo::unscramble(hex);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, plain);
}

void PasswordTest::roundTripEveryByte() {
    QCOMPARE(scramble(QStringLiteral("PRIMACCESSOUNO")), kInitialValue);
    QString every;
    QString backwards;
    // All 256 codes from 0 to 255, forwards and backwards, so every byte value is seen in both
    // orders.
    for (int c = 0; c < 256; ++c) {
        every += QChar(char16_t(c));
        backwards.prepend(QChar(char16_t(c)));
    }
    for (const QString& text : {every, backwards, every + every}) {
        const QString hex = scramble(text);
        // Each character becomes two upper-case hex digits, so the 512 characters of every + every
        // give 1024 digits.
        QCOMPARE(hex.size(), text.size() * 2);
        QCOMPARE(hex, hex.toUpper());
        QCOMPARE(tallivo::unscramble(hex).value_or(QString()), text);
    }
    // Only the low byte of a character enters: this is why the windows refuse codes above 255.
    QCOMPARE(scramble(QStringLiteral("€")), scramble(QString(QChar(char16_t(0xAC)))));
}

void PasswordTest::iniKeepsOtherLines_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Section and key names match regardless of case or surrounding blanks. The key keeps its
    // spelling, spaces and CRLF, only the value changes, and the file's mixed line endings stay as
    // they were.
    QTest::newRow("key rewritten in place")
        << QByteArray("; installazione\n[Altro]\nValore=1\n\n[ ACCESSO ]\nprima = x\nvalore = 00\r\nultima=z")
        << QByteArray("; installazione\n[Altro]\nValore=1\n\n[ ACCESSO ]\nprima = x\nvalore = AB\r\nultima=z");
    // A missing key goes after the section's last non-blank line, before the blank line, using the
    // file's CRLF.
    QTest::newRow("key added after the section's last line")
        << QByteArray("[Accesso]\r\nAltro=1\r\n\r\n[Dopo]\r\nK=2\r\n")
        << QByteArray("[Accesso]\r\nAltro=1\r\nValore=AB\r\n\r\n[Dopo]\r\nK=2\r\n");
    // With no such section, a line break is added after the last line, and the new section follows
    // with the file's LF endings.
    QTest::newRow("section added, last line without break")
        << QByteArray("[Altro]\nK=2") << QByteArray("[Altro]\nK=2\n[Accesso]\nValore=AB\n");
    // An empty file has no line ending to copy, so CRLF is used.
    QTest::newRow("empty file") << QByteArray() << QByteArray("[Accesso]\r\nValore=AB\r\n");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Accesso]\r\nValore=11\r\n")
                                     << QByteArray("\xEF\xBB\xBF[Accesso]\r\nValore=AB\r\n");
    // A line starting with ; is a comment, so the real key is added beside it.
    QTest::newRow("commented key is not the key")
        << QByteArray("[Accesso]\n;Valore=11\n") << QByteArray("[Accesso]\n;Valore=11\nValore=AB\n");
    // A header without ] opens no section, so the Valore under it is not the key and a proper
    // section is appended.
    QTest::newRow("unclosed header is no section")
        << QByteArray("[Accesso\nValore=11\n") << QByteArray("[Accesso\nValore=11\n[Accesso]\nValore=AB\n");
}

void PasswordTest::iniKeepsOtherLines() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    IniFile ini(before);
    // Before any change, bytes() gives back the input unchanged.
    QCOMPARE(ini.bytes(), before);
    ini.setValue(QStringLiteral("Accesso"), QStringLiteral("Valore"), QStringLiteral("AB"));
    QCOMPARE(ini.bytes(), after);
    QCOMPARE(ini.value(QStringLiteral("ACCESSO"), QStringLiteral("valore")), QStringLiteral("AB"));
    // Reparsing the result finds the value too, with the names in yet another case.
    QCOMPARE(IniFile(after).value(QStringLiteral("accesso"), QStringLiteral("VALORE")), QStringLiteral("AB"));
}

void PasswordTest::iniReadsAsIniReadersDo() {
    const IniFile ini(QByteArray("Valore=fuori\n[Accesso]\n  Valore  =  \"12 34\"  \nValore=seconda\n"
                                 "[Accesso]\nAltro=x\n[Vuota]\n"));
    // Blanks around the key and value are dropped and enclosing quotes removed; of two Valore
    // lines the first wins, and the Valore before any header belongs to no section.
    QCOMPARE(ini.value(QStringLiteral("ACCESSO"), QStringLiteral("valore")), QStringLiteral("12 34"));
    // Altro sits under a second [Accesso] header and is not found, so only the first section of
    // that name is read.
    QCOMPARE(ini.value(QStringLiteral("Accesso"), QStringLiteral("Altro")), std::nullopt);
    // An empty section and a missing one both give nullopt.
    QCOMPARE(ini.value(QStringLiteral("Vuota"), QStringLiteral("Valore")), std::nullopt);
    QCOMPARE(ini.value(QStringLiteral("Manca"), QStringLiteral("Valore")), std::nullopt);
}

void PasswordTest::login_data() {
    QTest::addColumn<QByteArray>("file"); // empty: no store at all
    QTest::addColumn<QString>("typed");
    QTest::addColumn<LoginResult>("expected");
    const QByteArray initial = store(kInitialValue);
    QTest::newRow("as stored") << initial << QStringLiteral("PRIMACCESSOUNO") << LoginResult::Accepted;
    // The typed text is trimmed, and ASCII letters are compared regardless of case.
    QTest::newRow("any case, blanks around")
        << initial << QStringLiteral(" \t PrimAccessoUno  ") << LoginResult::Accepted;
    QTest::newRow("wrong") << initial << QStringLiteral("primaccesso") << LoginResult::Wrong;
    // Blanks inside the text count, so primaccesso uno is not the password.
    QTest::newRow("inner blank") << initial << QStringLiteral("primaccesso uno") << LoginResult::Wrong;
    // A trailing odd digit is ignored, as in unscramble, so login still succeeds.
    QTest::newRow("odd digit count") << store(kInitialValue + QLatin1Char('7')) << QStringLiteral("primaccessouno")
                                     << LoginResult::Accepted;
    const QString accented = scramble(QStringLiteral("CITTà"));
    // Only ASCII letters change case: città becomes CITTà and matches the stored CITTà, while
    // CITTÀ keeps its capital À and does not match.
    QTest::newRow("accent as stored") << store(accented) << QStringLiteral("città") << LoginResult::Accepted;
    QTest::newRow("accent in other case") << store(accented) << QStringLiteral("CITTÀ") << LoginResult::Wrong;
    // With no store file, login reports Wrong rather than an error, even for a blank entry.
    QTest::newRow("no store") << QByteArray() << QStringLiteral("primaccessouno") << LoginResult::Wrong;
    QTest::newRow("no store, blank") << QByteArray() << QStringLiteral("  ") << LoginResult::Wrong;
    QTest::newRow("no section") << QByteArray("[Altro]\r\nValore=" + kInitialValue.toLatin1() + "\r\n")
                                << QStringLiteral("primaccessouno") << LoginResult::Wrong;
    // A pair that is not hex makes the store unreadable, giving ReadError rather than Wrong.
    QTest::newRow("non-hex pair") << store(kInitialValue.left(6) + QStringLiteral("ZZ"))
                                  << QStringLiteral("primaccessouno") << LoginResult::ReadError;
}

void PasswordTest::login() {
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(LoginResult, expected);
    test::TempFolder tmp;
    if (!file.isEmpty())
        tmp.write(kPasswordStoreName, file);
    QCOMPARE(PasswordStore(tmp.folder()).login(typed), expected);
}

void PasswordTest::unreadableStore() {
    test::TempFolder tmp;
    QVERIFY(QDir(tmp.dir()).mkdir(kPasswordStoreName)); // a folder where the file should be
    const PasswordStore passwords(tmp.folder());
    QCOMPARE(passwords.read(), std::nullopt);
    // A folder at the store's name gives NotRegular from both login and change, and change leaves
    // the folder in place.
    QCOMPARE(passwords.login(QStringLiteral("primaccessouno")), LoginResult::NotRegular);
    QCOMPARE(passwords.change(QStringLiteral("primaccessouno"), QStringLiteral("nuova"), QStringLiteral("nuova")),
             ChangeResult::NotRegular);
    QVERIFY(QFileInfo(tmp.path(kPasswordStoreName)).isDir());
}

void PasswordTest::change_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<ChangeResult>("expected");
    QTest::addColumn<QString>("valid"); // the password that logs in afterwards
    const QByteArray initial = store(kInitialValue);
    const QString first = QStringLiteral("primaccessouno");
    // The old password is trimmed and compared regardless of case. The new password and its
    // confirmation are equal once trimmed, and the new one then logs in typed in lower case.
    QTest::newRow("changed") << initial << QStringLiteral(" PRIMaccessoUNO ") << QStringLiteral("  Nuova Chiave ")
                             << QStringLiteral("Nuova Chiave") << ChangeResult::Changed
                             << QStringLiteral("nuova chiave");
    // é is kept as typed while the ASCII letters are folded, so PERCHé logs in.
    QTest::newRow("accented kept as typed") << initial << first << QStringLiteral("Perché") << QStringLiteral("Perché")
                                            << ChangeResult::Changed << QStringLiteral("PERCHé");
    QTest::newRow("old wrong") << initial << QStringLiteral("primaccesso") << QStringLiteral("nuova")
                               << QStringLiteral("nuova") << ChangeResult::OldWrong << first;
    // The confirmation must match exactly, case included.
    QTest::newRow("confirmation differs in case") << initial << first << QStringLiteral("nuova")
                                                  << QStringLiteral("Nuova") << ChangeResult::NotConfirmed << first;
    // € is above 255 and cannot be scrambled, so the change is Forbidden and the old password
    // stays.
    QTest::newRow("code above 255") << initial << first << QStringLiteral("prezzo€") << QStringLiteral("prezzo€")
                                    << ChangeResult::Forbidden << first;
    // The old password is checked first: a wrong one wins over a forbidden new password and a
    // mismatched confirmation.
    QTest::newRow("old wrong before a bad confirmation") << initial << QStringLiteral("x") << QStringLiteral("a€")
                                                         << QStringLiteral("b") << ChangeResult::OldWrong << first;
    // Without a store no old password is right, and the empty valid column skips the login check.
    QTest::newRow("no store, blank old") << QByteArray() << QStringLiteral(" ") << QStringLiteral("nuova")
                                         << QStringLiteral("nuova") << ChangeResult::OldWrong << QString();
    // 4X is not hex, so the result is Error and the file stays untouched.
    QTest::newRow("non-hex pair") << store(QStringLiteral("4X")) << QStringLiteral("x") << QStringLiteral("nuova")
                                  << QStringLiteral("nuova") << ChangeResult::Error << QString();
}

void PasswordTest::change() {
    QFETCH(QByteArray, file);
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(QString, confirmation);
    QFETCH(ChangeResult, expected);
    QFETCH(QString, valid);
    test::TempFolder tmp;
    if (!file.isEmpty())
        tmp.write(kPasswordStoreName, file);
    const PasswordStore passwords(tmp.folder());
    QCOMPARE(passwords.change(oldTyped, newTyped, confirmation), expected);
    // Any result other than Changed leaves the store byte for byte as it was.
    if (expected != ChangeResult::Changed)
        QCOMPARE(tmp.read(kPasswordStoreName), file);
    if (!valid.isEmpty())
        QCOMPARE(passwords.login(valid), LoginResult::Accepted);
    if (expected == ChangeResult::Changed)
        QCOMPARE(passwords.login(QStringLiteral("primaccessouno")), LoginResult::Wrong);
    // No temporary is left behind, hidden ones included, and a missing store is never created.
    QCOMPARE(QDir(tmp.dir()).entryList(QDir::Files | QDir::Hidden).size(), file.isEmpty() ? 0 : 1);
}

void PasswordTest::changeKeepsTheRestOfTheFile() {
    test::TempFolder tmp;
    // A comment line before the section and a key after Valore, both of which must survive the
    // change.
    const QByteArray before = "; Tallivo\r\n[Accesso]\r\nValore=" + kInitialValue.toLatin1() + "\r\nNote=ok\r\n";
    tmp.write(kPasswordStoreName, before);
    QFile::setPermissions(tmp.path(kPasswordStoreName), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(PasswordStore(tmp.folder())
                 .change(QStringLiteral("primaccessouno"), QStringLiteral("abc"), QStringLiteral("abc")),
             ChangeResult::Changed);
    // The new password is stored upper-cased: abc is scrambled as ABC and replaces the old value
    // in place.
    QCOMPARE(tmp.read(kPasswordStoreName),
             "; Tallivo\r\n[Accesso]\r\nValore=" + scramble(QStringLiteral("ABC")).toLatin1() + "\r\nNote=ok\r\n");
    // Masking with 0x0777 keeps the User, Group and Other flags; only user read and write remain,
    // so group and others have no access.
    QCOMPARE(QFile::permissions(tmp.path(kPasswordStoreName)) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void PasswordTest::unwritableStore_data() {
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<ChangeResult>("expected");
    // The first row shows that the user of the child can change a store at all.
    QTest::newRow("both writable") << true << true << ChangeResult::Changed;
    // A read-only file in a writable folder fails.
    QTest::newRow("read-only file") << false << true << ChangeResult::Error;
    // A writable file in a read-only folder fails too, so change needs to write in the folder and
    // not only in the file.
    QTest::newRow("read-only folder") << true << false << ChangeResult::Error;
}

void PasswordTest::unwritableStore() {
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);
    QFETCH(ChangeResult, expected);
    // Without a way to start the child as an unprivileged user the permissions would not bind, so
    // the test is skipped.
    if (!test::canRunUnprivileged())
        TALLIVO_SKIP("cannot run a process as an unprivileged user here");
    test::TempFolder tmp;
    const QByteArray before = store(kInitialValue);
    tmp.write(kPasswordStoreName, before);
    test::openToEveryone(tmp.dir());
    // Read and search for everyone with no write, applied to the file, the folder or both.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (!fileWritable)
        QFile::setPermissions(tmp.path(kPasswordStoreName), readOnly);
    if (!folderWritable)
        QFile::setPermissions(tmp.dir(), readOnly);

    // This same program runs with --change, the folder and the old, new and confirmation
    // passwords; main hands them to changeAsChild, whose exit code is the ChangeResult.
    const auto r = test::runProcess(QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--change"), tmp.dir(), QStringLiteral("primaccessouno"),
                                     QStringLiteral("nuova"), QStringLiteral("nuova")},
                                    true);
    // All permission bits are restored before any check, so the folder can be read and later
    // removed even if a check fails.
    QFile::setPermissions(tmp.dir(), QFileDevice::Permissions(0x7777));
    QCOMPARE(r.exitCode, int(expected));
    const PasswordStore passwords(tmp.folder());
    if (expected == ChangeResult::Changed) {
        QCOMPARE(passwords.login(QStringLiteral("nuova")), LoginResult::Accepted);
    } else {
        // On failure, the store's bytes, the old password and the single file are all as before.
        QCOMPARE(tmp.read(kPasswordStoreName), before);
        QCOMPARE(passwords.login(QStringLiteral("primaccessouno")), LoginResult::Accepted);
        QCOMPARE(QDir(tmp.dir()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

void PasswordTest::initialStore() {
    // The shipped store under this name must hold exactly the initial store, CRLF included.
    const QString source = sourceFile(QStringLiteral("resources/unins000.dll"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), store(kInitialValue));

    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty())
        TALLIVO_SKIP("cmake is not on the path");
    test::TempFolder tmp;
    // LayStore.cmake runs in script mode with -P, given the shipped file as SOURCE and the
    // folder's store as DESTINATION; the laid store must accept the initial password.
    const QStringList args = {QStringLiteral("-DSOURCE=") + source,
                              QStringLiteral("-DDESTINATION=") + tmp.path(kPasswordStoreName), QStringLiteral("-P"),
                              sourceFile(QStringLiteral("cmake/LayStore.cmake"))};
    QCOMPARE(test::runProcess(cmake, args).exitCode, 0);
    QCOMPARE(PasswordStore(tmp.folder()).login(QStringLiteral("primaccessouno")), LoginResult::Accepted);
    // A store the user changed is never replaced.
    QCOMPARE(PasswordStore(tmp.folder())
                 .change(QStringLiteral("primaccessouno"), QStringLiteral("mia"), QStringLiteral("mia")),
             ChangeResult::Changed);
    QCOMPARE(test::runProcess(cmake, args).exitCode, 0);
    QCOMPARE(PasswordStore(tmp.folder()).login(QStringLiteral("mia")), LoginResult::Accepted);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // With exactly --change and its four arguments, the program acts as the child of
    // unwritableStore and exits with the result before any test runs; QCoreApplication is created
    // first, for the child as well.
    if (argc == 6 && std::strcmp(argv[1], "--change") == 0)
        return changeAsChild(argv);
    PasswordTest test;
    return test::exitCode(QTest::qExec(&test, argc, argv));
}

#include "PasswordTest.moc"
