/*
 * Checks that the program's file, message and print dialogs show no English toolkit words when the
 * process starts with an English environment. initMain sets LANG, LC_ALL and LANGUAGE to English
 * values and creates the ItalianToolkit, and initTestCase switches it to Italian with
 * speakItalian. textsOf gathers what a dialog shows, englishIn matches those texts against
 * kEnglish, and each check fails with the offending texts joined into its message. The last test
 * reads the three variables back to see the process still holds the values initMain set.
 */
#include "support/TempFolder.h"
#include "support/TestMain.h"
#include "ui/base/Conventions.h"
#include "ui/base/FileDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTreeView>

#include <memory>

using namespace tallivo;

namespace {

// Words of the toolkit's English that have no place in an Italian program ("No", "File", "byte" and the months
// Italian shares are Italian too).
const QStringList kEnglish = {
    "Folder",  "bytes",   "KiB",      "MiB",       "Open",      "Save",    "Cancel",     "Look",    "Size",
    "Type",    "Date",    "Modified", "Yes",       "Print",     "Printer", "Properties", "Options", "Close",
    "Back",    "Forward", "Parent",   "Directory", "Create",    "New",     "Detail",     "View",    "List",
    "Jan",     "May",     "Jun",      "Jul",       "Aug",       "Sep",     "Oct",        "Dec",     "Document",
    "Unknown", "Choose",  "Files",    "Name",      "Plain",     "text",    "Where",      "Copies",  "Pages",
    "Collate", "Reverse", "Duplex",   "Color",     "Grayscale", "AM",      "PM"};

// Every text a dialog shows: its title, labels, buttons and their tips, lists, the columns and rows of its views.
QStringList textsOf(QWidget* dialog) {
    QStringList texts{dialog->windowTitle()};
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Visibility is judged relative to the dialog, so a child hidden by one of its ancestors
        // inside the dialog is skipped; the dialog itself need not be mapped yet.
        if (!w->isVisibleTo(dialog))
            continue;
        // Every visible widget adds its tooltip, empty or not; an empty string matches no word in
        // englishIn.
        texts << w->toolTip();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        // Only the rows directly under the view's root index are read, which for the file dialog
        // is the listed folder; each column adds its header and then its cells.
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            QAbstractItemModel* m = v->model();
            for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
                texts << m->headerData(c, Qt::Horizontal).toString();
                for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
                    texts << m->index(r, c, v->rootIndex()).data().toString();
            }
        }
    }
    return texts;
}

QStringList englishIn(const QStringList& texts) {
    QStringList found;
    for (const QString& text : texts)
        for (const QString& word : kEnglish)
            if (text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word))))
                found << word + QStringLiteral(" in \"") + text + QLatin1Char('"');
    // A text that appears twice, such as a tooltip equal to its label, would report the same word
    // twice.
    found.removeDuplicates();
    return found;
}

// Created in initMain and used by initTestCase, so it lives for the whole run.
std::unique_ptr<ItalianToolkit> g_italian;

} // namespace

class DialogLanguageTest : public QObject {
    Q_OBJECT
public:
    // As a user whose system speaks English starts the program.
    static void initMain() {
        // Set before the ItalianToolkit is created, so it starts from the environment an
        // English-speaking user's system would give.
        qputenv("LANG", "C");
        qputenv("LC_ALL", "C");
        qputenv("LANGUAGE", "en");
        g_italian = std::make_unique<ItalianToolkit>();
    }

private slots:
    void initTestCase();
    void fileDialogs_data();
    void fileDialogs();
    void messageAndPrintDialogs();
    void theUsersVariablesComeBack();
};

void DialogLanguageTest::initTestCase() {
    // Every later test runs with the Italian toolkit already active.
    g_italian->speakItalian();
}

void DialogLanguageTest::fileDialogs_data() {
    // kind holds a FileDialogKind as an int; rows is how many entries the listed folder shows:
    // three for open and save (two files and the subfolder), one for folder, which lists only the
    // subfolder.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    QTest::newRow("open") << int(FileDialogKind::OpenFiles) << 3;
    QTest::newRow("save") << int(FileDialogKind::Save) << 3;
    QTest::newRow("folder") << int(FileDialogKind::Folder) << 1;
}

// The program's file dialog, over a folder with two files and a subfolder: every word Italian, and every
// column wide enough for what it shows.
void DialogLanguageTest::fileDialogs() {
    QFETCH(int, kind);
    QFETCH(int, rows);
    test::TempFolder tmp;
    QDir().mkpath(tmp.path(QStringLiteral("sottocartella")));
    // 3000 bytes is shown as "2,9 KB": 3000 / 1024 ≈ 2.93, written with a decimal comma.
    tmp.write(QStringLiteral("nota.txt"), QByteArray(3000, 'x'));
    tmp.write(QStringLiteral("fattura.xml"), "<a/>");
    const std::unique_ptr<QFileDialog> dialog =
        fileDialog(nullptr, FileDialogKind(kind), QStringLiteral("Scegliere"),
                   QFileInfo(tmp.path(QStringLiteral("nota.txt"))).absolutePath());
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view);
    QAbstractItemModel* model = view->model();
    // The sizes and the types come with the files' details, read beside the dialog.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Column 2 of the first row being non-empty is the sign that the details have arrived;
            // the wait gives up after 10 seconds.
            return model->rowCount(view->rootIndex()) == rows &&
                   !model->index(0, 2, view->rootIndex()).data().toString().isEmpty();
        },
        10000));
    const QStringList texts = textsOf(dialog.get());
    // "Cartella" is expected as the type shown for the subfolder.
    QVERIFY2(texts.contains(QStringLiteral("sottocartella")) && texts.contains(QStringLiteral("Cartella")),
             qPrintable(texts.join(QLatin1Char('|'))));
    // Only the open and save dialogs list nota.txt, so only they can show its size.
    if (rows > 1)
        QVERIFY2(texts.contains(QStringLiteral("2,9 KB")), qPrintable(texts.join(QLatin1Char('|'))));
    const QStringList english = englishIn(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
    // Each of the first four columns must fit its text plus a 12-pixel margin within the header
    // section's width; only names in column 0 longer than 40 characters are exempt.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < rows; ++r) {
            const QString text = model->index(r, c, view->rootIndex()).data().toString();
            QVERIFY2(view->fontMetrics().horizontalAdvance(text) + 12 <= view->header()->sectionSize(c) ||
                         (c == 0 && text.size() > 40),
                     qPrintable(text));
        }
}

void DialogLanguageTest::messageAndPrintDialogs() {
    // All five standard buttons are asked for, so each of their texts is checked.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Conferma"), QStringLiteral("Procedere?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
    box.show();
    QStringList english = englishIn(textsOf(&box));
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));

    // The print dialog is checked the same way as the message box.
    QPrinter printer;
    QPrintDialog print(&printer);
    print.show();
    english = englishIn(textsOf(&print));
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
    // Dates as an Italian reads them.
    QCOMPARE(QLocale::system().toString(QDate(2026, 12, 13), QLocale::ShortFormat), QStringLiteral("13/12/26"));
}

// Programs opened from ours get the user's own variables.
void DialogLanguageTest::theUsersVariablesComeBack() {
    QCOMPARE(qgetenv("LANG"), QByteArray("C"));
    QCOMPARE(qgetenv("LC_ALL"), QByteArray("C"));
    QCOMPARE(qgetenv("LANGUAGE"), QByteArray("en"));
}

TALLIVO_TEST_MAIN(DialogLanguageTest)
#include "DialogLanguageTest.moc"
