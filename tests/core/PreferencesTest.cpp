#include "core/shell/Preferences.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDir>

using namespace tallivo;
using namespace tallivo::preferences;

class PreferencesTest : public QObject {
    Q_OBJECT
private slots:
    void eachPurposeItsFolder();
};

// Each kind of dialog opens where the last of its kind was left, whatever script the folder's name is in; a
// folder since removed, or none yet, gives the program folder; the rest of the file stays as it was.
void PreferencesTest::eachPurposeItsFolder() {
    test::TempFolder tmp;
    const QString program = QDir(tmp.folder().dir()).absolutePath();
    QCOMPARE(lastFolder(tmp.folder(), Purpose::InvoiceImport), program);
    QCOMPARE(lastFolder(tmp.folder(), Purpose::InvoiceImport, QStringLiteral("/tmp")), QStringLiteral("/tmp"));
    tmp.write(QStringLiteral("Preferenze.ini"), "; a note of the user\r\n[Esportazione]\r\nFormato=xlsx\r\n");
    const QString greek = tmp.path(QStringLiteral("Φάκελος con spazi")), plain = tmp.path(QStringLiteral("pdf"));
    QVERIFY(QDir().mkpath(greek) && QDir().mkpath(plain));
    rememberFolder(tmp.folder(), Purpose::InvoiceImport, greek + QStringLiteral("/fattura.xml"));
    rememberFolder(tmp.folder(), Purpose::InvoicePdf, plain, true);
    QCOMPARE(lastFolder(tmp.folder(), Purpose::InvoiceImport), greek);
    QCOMPARE(lastFolder(tmp.folder(), Purpose::InvoicePdf), plain);
    QCOMPARE(lastFolder(tmp.folder(), Purpose::Attachments), program);
    QCOMPARE(value(tmp.folder(), QStringLiteral("Esportazione"), QStringLiteral("Formato")), QStringLiteral("xlsx"));
    QVERIFY(tmp.read(QStringLiteral("Preferenze.ini")).startsWith("; a note of the user\r\n"));
    QVERIFY(QDir(plain).removeRecursively());
    QCOMPARE(lastFolder(tmp.folder(), Purpose::InvoicePdf), program);
}

TALLIVO_TEST_GUILESS_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
