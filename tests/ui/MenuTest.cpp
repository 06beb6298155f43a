/*
 * Drives the main menu window and the dialogs it opens, with a fake platform that records quits,
 * opened links, shown modals and messages. The Menu fixture creates all windows, takes the menu
 * and shows it on its own. Tiles must open their workspace window and hide the menu, and closing
 * that window must bring the menu back. Closing the menu counts as a quit. The help, info and
 * splash dialogs are checked for their text, their links and their pressed look.
 */
#include "core/shell/ShellOpen.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/help/Guida.h"
#include "ui/shell/Avvio.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace tallivo;
using namespace tallivo::test;

namespace {

struct Menu {
    TestApp app;
    TfrmAvvio* menu = nullptr;

    Menu() {
        app.createAll();
        // The menu is opened only when the cast succeeds, so tiles can report a missing menu
        // through QVERIFY; the other tests dereference it directly.
        menu = dynamic_cast<TfrmAvvio*>(app.windows.menu());
        if (menu)
            app.windows.open(menu, nullptr);
    }
};

} // namespace

class MenuTest : public QObject {
    Q_OBJECT
private slots:
    void tiles_data();
    void tiles();
    void closingAWorkspaceWindowShowsTheMenu();
    void closingTheMenuEndsTheProgram();
    void generalHelp();
    void dialogLinks_data();
    void dialogLinks();
    void webStrip();
};

void MenuTest::tiles_data() {
    // Each row names a tile's picture, its caption button and the object name of the window both
    // should open.
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("target");
    QTest::newRow("clienti") << "imgClienti"
                             << "btnClienti"
                             << "TfrmClienti";
    QTest::newRow("incassi") << "imgRegIncassi"
                             << "btnRegIncassi"
                             << "TfrmRegistro";
    QTest::newRow("entrate") << "imgRiepIncassi"
                             << "btnRiepIncassi"
                             << "TfrmMenuRiepCosti";
    QTest::newRow("fornitori") << "imgFornitori"
                               << "btnFornitori"
                               << "TfrmFornitori";
    QTest::newRow("pagamenti") << "imgRegPagamenti"
                               << "btnRegPagamenti"
                               << "TfrmRegPagamenti";
    QTest::newRow("uscite") << "imgRiepPagamenti"
                            << "btnRiepPagamenti"
                            << "TfrmMenuRiepPagamenti";
}

// Picture and caption of a tile open the same window; a tile whose window is not part of the
// program is disabled.
void MenuTest::tiles() {
    QFETCH(QString, picture);
    QFETCH(QString, button);
    QFETCH(QString, target);
    Menu m;
    QVERIFY(m.menu && m.menu->isVisible());
    auto* img = control<PictureButton>(m.menu, qPrintable(picture));
    auto* btn = control<PictureButton>(m.menu, qPrintable(button));
    QVERIFY(img && btn);
    // byName returns null when the target window is not part of this build, which selects the
    // disabled-tile branch.
    WorkspaceWindow* window = m.app.windows.byName(target);
    if (!window) {
        QVERIFY(!img->isEnabled());
        QVERIFY(!btn->isEnabled());
        // Clicking a disabled tile must do nothing: the menu stays up.
        click(btn);
        QVERIFY(m.menu->isVisible());
        return;
    }
    // Picture and caption are tried in turn, each having to open the same window and hide the
    // menu.
    for (PictureButton* tile : {img, btn}) {
        QVERIFY(tile->isEnabled());
        click(tile);
        QVERIFY(window->isVisible());
        QVERIFY(!m.menu->isVisible());
        // Closing the window has to show the menu again and count no quit.
        window->close();
        QVERIFY(m.menu->isVisible());
        QVERIFY(!window->isVisible());
    }
    QCOMPARE(m.app.platform.quits, 0);
}

void MenuTest::closingAWorkspaceWindowShowsTheMenu() {
    Menu m;
    WorkspaceWindow card(m.app.ctx, QStringLiteral("TfrmProva"), QStringLiteral(" Prova"), Qt::blue);
    // A bare workspace window opened over the menu must hand control back to it on close, just
    // like the tiles' windows.
    m.app.windows.open(&card, m.menu);
    QVERIFY(card.isVisible());
    QVERIFY(!m.menu->isVisible());
    card.close();
    QVERIFY(m.menu->isVisible());
    QVERIFY(!card.isVisible());
    QCOMPARE(m.app.platform.quits, 0);
}

void MenuTest::closingTheMenuEndsTheProgram() {
    Menu m;
    // Closing the menu window counts one quit; the Esci picture counts a second, with no
    // confirmation message in between.
    m.menu->close();
    QCOMPARE(m.app.platform.quits, 1);
    click(m.menu->imgEsci);
    QCOMPARE(m.app.platform.quits, 2);
    QVERIFY(m.app.platform.messages.empty());
}

void MenuTest::generalHelp() {
    Menu m;
    bool shown = false;
    // The help dialog is modal, so it is checked inside the handler while it is shown.
    m.app.platform.onModal([&](QDialog& d) {
        shown = true;
        auto& guida = dynamic_cast<TfrmGuida&>(d);
        QCOMPARE(guida.parentWidget(), m.menu);
        QCOMPARE(guida.windowTitle(), QStringLiteral(" Guida all'utilizzo del software"));
        QCOMPARE(guida.lblTitolo->text(), QStringLiteral("Uno sguardo a Tallivo."));
        QVERIFY(guida.txtGuida->isReadOnly());
        const QString shownText = guida.txtGuida->toPlainText();
        QVERIFY(shownText.startsWith(QStringLiteral(
            "Tallivo è un software rivolto alle imprese di qualsiasi genere che consente di registrare l'anagrafica "
            "di clienti e fornitori e la prima nota delle entrate e delle uscite tenendo due distinti registri, ossia "
            "uno per gli incassi e l'altro per i pagamenti.\n\n")));
        // Each paragraph is followed by an empty line.
        QCOMPARE(shownText.split(QStringLiteral("\n\n")).size(), 56);
        // Splitting on "\n\n" gives 56 paragraphs. The text document turns each separator into an
        // empty block between two paragraph blocks, so 56 paragraphs give 56 + 55 = 111 blocks.
        QCOMPARE(guida.txtGuida->document()->blockCount(), 2 * 56 - 1);
        // The text is read-only, so typed keys leave it exactly as shown.
        QTest::keyClicks(guida.txtGuida, QStringLiteral("xyz"));
        QCOMPARE(guida.txtGuida->toPlainText(), shownText);
    });
    click(m.menu->imgGuida);
    QVERIFY(shown);
    // The platform records each modal by object name; exactly one, the help dialog, was shown.
    QCOMPARE(m.app.platform.modals, QStringList{QStringLiteral("TfrmGuida")});
}

void MenuTest::dialogLinks_data() {
    // Each row gives the menu corner to click, the dialog it opens, the picture beside that
    // dialog's link, and the exact string the platform should be asked to open.
    QTest::addColumn<QString>("corner");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("opened");
    QTest::newRow("guida") << "imgGuida"
                           << "TfrmGuida"
                           << "imgPDF"
                           << "\"%1Guida.pdf\"";
    QTest::newRow("info") << "imgInfo"
                          << "TfrmInfo"
                          << "imgEmail"
                          << "\"mailto:" + kMakerEmail +
                                 "?subject=Software Tallivo&body=Salve, desidererei avere le seguenti informazioni sul "
                                 "software in oggetto:\"";
    QTest::newRow("splash") << "imgAutore"
                            << "TfrmSplash"
                            << "imgWeb" << kMakerWebSite;
}

// The link and the picture beside it do the same, the window stays open, and the link turns
// orange while either is pressed.
void MenuTest::dialogLinks() {
    QFETCH(QString, corner);
    QFETCH(QString, dialog);
    QFETCH(QString, picture);
    QFETCH(QString, opened);
    Menu m;
    // Only the help row holds %1; the other rows are used unchanged.
    if (opened.contains(QStringLiteral("%1")))
        opened = opened.arg(m.app.ctx.folder.dir());
    bool shown = false;
    m.app.platform.onModal([&](QDialog& d) {
        shown = true;
        QCOMPARE(d.parentWidget(), m.menu);
        // Every one of these dialogs names its link lnkWeb, whatever it opens.
        auto* link = control<PictureButton>(&d, "lnkWeb");
        auto* pic = control<PictureButton>(&d, qPrintable(picture));
        // The information window says which folder the run keeps its data in.
        if (dialog == QLatin1String("TfrmInfo"))
            QVERIFY(control<QLabel>(&d, "lblCartella")->text().endsWith(m.app.ctx.folder.dir()));
        QVERIFY(link && pic);
        // The link shows the pressed look even when the picture beside it is the one held down.
        for (PictureButton* pressed : {link, pic}) {
            QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, pressed->rect().center());
            QVERIFY(link->pressedLook());
            QTest::mouseRelease(pressed, Qt::LeftButton, Qt::NoModifier, pressed->rect().center());
            QVERIFY(!link->pressedLook());
        }
        // One press and release on each control gives two identical opens.
        QCOMPARE(m.app.platform.opened, QStringList({opened, opened}));
        // The colour follows the mouse button, not the pointer: dragged off and released elsewhere,
        // the link stays orange until the release and nothing is opened.
        for (PictureButton* pressed : {link, pic}) {
            const QPoint outside = pressed->rect().bottomRight() + QPoint(40, 40);
            QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, pressed->rect().center());
            QTest::mouseMove(pressed, outside);
            QVERIFY(link->pressedLook());
            // Released outside the control, the press opens nothing, so the count below stays at
            // two.
            QTest::mouseRelease(pressed, Qt::LeftButton, Qt::NoModifier, outside);
            QVERIFY(!link->pressedLook());
        }
        QCOMPARE(m.app.platform.opened.size(), 2);
        QVERIFY(d.isVisible());
        // The dialog stays open after the links are used and closes only with Chiudi.
        click(control(&d, "btnChiudi"));
        QVERIFY(!d.isVisible());
    });
    click(control(m.menu, qPrintable(corner)));
    QVERIFY(shown);
    QCOMPARE(m.app.platform.modals, QStringList{dialog});
    // A fresh instance each time: nothing of it is left.
    QVERIFY(m.menu->findChildren<QDialog*>().isEmpty());
    QVERIFY(m.app.platform.messages.empty());
}

void MenuTest::webStrip() {
    Menu m;
    // The web strip opens the site without leaving the menu.
    click(m.menu->icoSito);
    QCOMPARE(m.app.platform.opened, QStringList{kMakerWebSite});
    QVERIFY(m.menu->isVisible());
}

TALLIVO_TEST_MAIN(MenuTest)
#include "MenuTest.moc"
