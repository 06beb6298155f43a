/*
 * Tests the attachment store. A stored name is cut to a bare file name, and the path built from it
 * always lies inside the attachment folder. store copies an outside file in and replaces an
 * earlier copy, and it returns false without touching anything when the source is missing, the
 * folder cannot be made, or a link sits at the target name. The per-card folders are checked last:
 * their names and the paths built from them, repeated creation, and a file already at their name.
 */
#include "core/attachments/Attachments.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using namespace tallivo::attachments;

class AttachmentsTest : public QObject {
    Q_OBJECT
private slots:
    void bareNames_data();
    void bareNames();
    void storeCopiesAndReplaces();
    void failedCopyKeepsTheStoredFile();
    void linkAtStoredNameRefused();
    void cardFolders();
};

void AttachmentsTest::bareNames_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("bare");
    QTest::newRow("bare name") << "fattura 12.pdf"
                               << "fattura 12.pdf";
    QTest::newRow("blanks around") << "  contratto.doc "
                                   << "contratto.doc";
    // Backslash and slash both count as separators, and ".." parts are dropped, leaving only the
    // last component.
    QTest::newRow("Windows folders up") << "..\\..\\x.exe"
                                        << "x.exe";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "passwd";
    // When nothing is left after the separators and ".." are removed, the bare name is empty.
    QTest::newRow("only a folder") << ".."
                                   << "";
    QTest::newRow("ends in a separator") << "cartella/"
                                         << "";
}

void AttachmentsTest::bareNames() {
    QFETCH(QString, stored);
    QFETCH(QString, bare);
    QCOMPARE(bareName(stored), bare);
    test::TempFolder tmp;
    // Nothing outside the attachment folder is ever reached.
    QVERIFY(filePath(tmp.folder(), stored).startsWith(folderPath(tmp.folder())));
}

void AttachmentsTest::storeCopiesAndReplaces() {
    test::TempFolder tmp;
    QDir().mkpath(tmp.path(QStringLiteral("fuori")));
    tmp.write(QStringLiteral("fuori/preventivo.pdf"), "prima versione");
    // isStored takes the bare name and looks for it in the attachment folder.
    QVERIFY(!isStored(tmp.folder(), QStringLiteral("preventivo.pdf")));
    QVERIFY(store(tmp.folder(), tmp.path(QStringLiteral("fuori/preventivo.pdf"))));
    QVERIFY(isStored(tmp.folder(), QStringLiteral("preventivo.pdf")));
    tmp.write(QStringLiteral("fuori/preventivo.pdf"), "seconda versione");
    QVERIFY(store(tmp.folder(), tmp.path(QStringLiteral("fuori/preventivo.pdf"))));
    // Stored copies live in Documenti_Allegati. The second store replaced the first copy's content
    // rather than adding a new file.
    QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati/preventivo.pdf")), QByteArray("seconda versione"));
}

void AttachmentsTest::failedCopyKeepsTheStoredFile() {
    test::TempFolder tmp;
    QVERIFY(!store(tmp.folder(), tmp.path(QStringLiteral("manca.pdf"))));
    // A failed copy from a missing source does not create the attachment folder either.
    QVERIFY(!QFileInfo::exists(folderPath(tmp.folder())));
    // An attachment folder that cannot be made: a file in its place.
    tmp.write(QStringLiteral("Documenti_Allegati"), "un file");
    tmp.write(QStringLiteral("a.pdf"), "a");
    QVERIFY(!store(tmp.folder(), tmp.path(QStringLiteral("a.pdf"))));
    QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati")), QByteArray("un file"));
}

// A link planted at a stored name is refused: the file it points to stays as it was.
void AttachmentsTest::linkAtStoredNameRefused() {
    test::TempFolder tmp, elsewhere;
    QVERIFY(QDir().mkpath(folderPath(tmp.folder())));
    elsewhere.write(QStringLiteral("profilo"), "da non toccare");
    // The link is planted at the exact path that a.pdf would be stored under.
    QVERIFY(QFile::link(elsewhere.path(QStringLiteral("profilo")), filePath(tmp.folder(), QStringLiteral("a.pdf"))));
    tmp.write(QStringLiteral("a.pdf"), "allegato");
    QVERIFY(!store(tmp.folder(), tmp.path(QStringLiteral("a.pdf"))));
    QCOMPARE(elsewhere.read(QStringLiteral("profilo")), QByteArray("da non toccare"));
    QVERIFY(QFileInfo(filePath(tmp.folder(), QStringLiteral("a.pdf"))).isSymLink());
    // The listing includes hidden and system entries, so store left nothing else in the folder
    // beside the link.
    QCOMPARE(QDir(folderPath(tmp.folder())).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"a.pdf"});
}

void AttachmentsTest::cardFolders() {
    test::TempFolder tmp;
    // The card number is trimmed of blanks before it becomes part of the folder name.
    const QString client = cardFolderPath(tmp.folder(), ArchiveKind::Clienti, QStringLiteral(" 12 "));
    QCOMPARE(client, tmp.path(QStringLiteral("Cliente_12")));
    QCOMPARE(cardFolderPath(tmp.folder(), ArchiveKind::Fornitori, QStringLiteral("3")),
             tmp.path(QStringLiteral("Fornitore_3")));
    ensureCardFolder(client);
    // Calling ensureCardFolder again on an existing folder succeeds.
    ensureCardFolder(client);
    QVERIFY(QFileInfo(client).isDir());
    tmp.write(QStringLiteral("Fornitore_3"), "un file");
    // A file at the card folder's name makes ensureCardFolder throw rather than return quietly.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ensureCardFolder(tmp.path(QStringLiteral("Fornitore_3"))));
}

TALLIVO_TEST_GUILESS_MAIN(AttachmentsTest)
#include "AttachmentsTest.moc"
