#include "ui/base/Conventions.h"
#include "core/report/Template.h"
#include "core/rules/SaveRules.h"
#include "support/TestMain.h"
#include "support/ui/FakePlatform.h"
#include "ui/base/EnterChain.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/FocusFrame.h"
#include "ui/base/LongWork.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/StatusLine.h"
#include "ui/contacts/ContactProfile.h"
#include "ui/registers/OperationProfile.h"
#include "ui/shell/Application.h"
#include "ui/statements/StatementProfile.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

using namespace tallivo;

namespace {

// A window with two edits, a command, a band and the status line, as the cards have.
struct Form {
    QWidget window;
    QLineEdit* txtUno = new QLineEdit(&window);
    QLineEdit* txtDue = new QLineEdit(&window);
    QLineEdit* txtTre = new QLineEdit(&window);
    Panel* band = new Panel(QStringLiteral("shpBand"), Qt::cyan, &window);
    PictureButton* cmdSalva = new PictureButton(QStringLiteral("cmdSalva"), QString(), QStringLiteral("Salva"),
                                                PictureButton::Style::Command, &window);
    QLabel* panInfo = new QLabel(&window);
    StatusLine* status = nullptr;

    Form() {
        txtUno->setObjectName(QStringLiteral("txtUno"));
        txtDue->setObjectName(QStringLiteral("txtDue"));
        txtTre->setObjectName(QStringLiteral("txtTre"));
        window.resize(400, 300);
        txtUno->setGeometry(20, 20, 100, 24);
        txtDue->setGeometry(20, 60, 100, 24);
        txtTre->setGeometry(20, 100, 100, 24);
        band->setGeometry(200, 20, 150, 100);
        cmdSalva->setGeometry(200, 150, 150, 40);
        panInfo->setGeometry(0, 270, 400, 30);
        status = new StatusLine(panInfo, QStringLiteral("Pronto per archiviare una nuova scheda..."));
        status->setHint(cmdSalva, QStringLiteral("Salva la scheda in archivio."));
        status->watch(&window);
        for (QLineEdit* e : {txtUno, txtDue, txtTre})
            FocusFrame::attach(e);
        new EnterChain(&window, {txtUno, txtDue, txtTre});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class ConventionsTest : public QObject {
    Q_OBJECT
private slots:
    void workspaceBackgroundsStartFromABlue();
    void typingRulesAgreeWithImport();
    void statusLineHintsAndEmptying();
    void focusFrameFollowsFocus();
    void enterRing();
    void commandPictureLeavesFocusInField();
    void uncaughtFailureIsReported();
    void decimalComma();
    void longWorkWithoutAnnulla();
};

// Work that may not be stopped and does not count its units (the day's safety copy) shows, past half a second,
// a bar that moves without a figure and no Annulla; the work runs to its end.
void ConventionsTest::longWorkWithoutAnnulla() {
    QWidget window;
    window.setGeometry(700, 400, 500, 300);
    window.show();
    // The bar is looked at as it shows, and the work ends only after that: however slow or fast the machine,
    // no timer decides what the test sees.
    struct BarWatch : QObject {
        std::mutex lock;
        std::condition_variable shown;
        bool seen = false, offeredAnnulla = true, busy = false;
        QRect at;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* bar = qobject_cast<QProgressDialog*>(watched);
            if (event->type() == QEvent::Show && bar && bar->objectName() == QLatin1String("dlgAvanzamento")) {
                const std::lock_guard<std::mutex> guard(lock);
                seen = true;
                offeredAnnulla = bar->findChild<QPushButton*>() != nullptr;
                busy = bar->maximum() == 0;
                at = bar->frameGeometry();
                shown.notify_all();
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    bool finished = false;
    QVERIFY(runLongWork(
        &window, QStringLiteral("Copia"),
        [&](const WorkProgress&) {
            std::unique_lock<std::mutex> guard(watch.lock);
            watch.shown.wait_for(guard, std::chrono::seconds(60), [&] { return watch.seen; });
            finished = true;
        },
        Stopping::NotOffered));
    qApp->removeEventFilter(&watch);
    QVERIFY(finished);
    QVERIFY(watch.seen);
    QVERIFY(!watch.offeredAnnulla);
    QVERIFY(watch.busy);
    // Over its window, not where a window of its own would go.
    QVERIFY(window.frameGeometry().contains(watch.at.center()));
}

void ConventionsTest::statusLineHintsAndEmptying() {
    Form f;
    QCOMPARE(f.panInfo->text(), QStringLiteral("Pronto per archiviare una nuova scheda..."));
    QTest::mouseMove(f.cmdSalva, QPoint(10, 10));
    QCOMPARE(f.panInfo->text(), QStringLiteral("Salva la scheda in archivio."));
    // An edit leaves the hint where it is.
    QTest::mouseMove(f.txtUno, QPoint(5, 5));
    QCOMPARE(f.panInfo->text(), QStringLiteral("Salva la scheda in archivio."));
    // A band empties it, and nothing brings the starting text back.
    QTest::mouseMove(f.band, QPoint(20, 20));
    QCOMPARE(f.panInfo->text(), QString());
    QTest::mouseMove(f.cmdSalva, QPoint(12, 12));
    QTest::mouseMove(&f.window, QPoint(150, 240));
    QCOMPARE(f.panInfo->text(), QString());
}

void ConventionsTest::focusFrameFollowsFocus() {
    Form f;
    auto* effUno = f.window.findChild<QWidget*>(QStringLiteral("effUno"));
    auto* effDue = f.window.findChild<QWidget*>(QStringLiteral("effDue"));
    QVERIFY(effUno && effDue);
    f.txtUno->setFocus();
    QVERIFY(effUno->isVisible() && !effDue->isVisible());
    QCOMPARE(effUno->geometry(), f.txtUno->geometry().adjusted(-4, -4, 4, 4));
    f.txtDue->setFocus();
    QVERIFY(!effUno->isVisible() && effDue->isVisible());
}

void ConventionsTest::enterRing() {
    Form f;
    f.txtUno->setFocus();
    QTest::keyClick(f.txtUno, Qt::Key_Return);
    QVERIFY(f.txtDue->hasFocus());
    QTest::keyClick(f.txtDue, Qt::Key_Enter);
    QVERIFY(f.txtTre->hasFocus());
    QTest::keyClick(f.txtTre, Qt::Key_Return);
    QVERIFY(f.txtUno->hasFocus());
}

void ConventionsTest::commandPictureLeavesFocusInField() {
    Form f;
    f.txtDue->setFocus();
    QTest::keyClicks(f.txtDue, QStringLiteral("Rossi"));
    QString seen;
    QObject::connect(f.cmdSalva, &QAbstractButton::clicked, [&] { seen = f.txtDue->text(); });
    QTest::mouseClick(f.cmdSalva, Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("Rossi"));
    QVERIFY(f.txtDue->hasFocus());
}

void ConventionsTest::uncaughtFailureIsReported() {
    test::FakePlatform platform;
    // Commands whose work fails in a way they do not handle themselves: a failure of ours shows its Italian
    // text, any other fault a text of ours, never its own English one.
    QWidget w;
    auto* cmdStampa = new QPushButton(QStringLiteral("Stampa"), &w);
    onClick(cmdStampa, &w, platform,
            [] { throw report::ReportError(QStringLiteral("Impossibile aprire la stampante.")); });
    auto* cmdAltro = new QPushButton(QStringLiteral("Altro"), &w);
    cmdAltro->move(0, 30);
    onClick(cmdAltro, &w, platform, [] { throw std::runtime_error("open /tmp/x: No such file or directory"); });
    w.resize(100, 80);
    w.show();
    QTest::mouseClick(cmdStampa, Qt::LeftButton);
    QTest::mouseClick(cmdAltro, Qt::LeftButton);
    QCOMPARE(platform.messages,
             (test::Messages{{MessageKind::Error, QStringLiteral("Impossibile aprire la stampante.")},
                             {MessageKind::Error, kUnexpectedFailureText}}));
    QVERIFY(w.isVisible());
}

void ConventionsTest::decimalComma() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    applyFormatConventions();
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    QCOMPARE(QLocale().toString(1250.5, 'f', 2).remove(QLocale().groupSeparator()), QStringLiteral("1250,50"));
}

// What a card upper-cases or keeps to digits as it is typed, an import applies by the same core table.
void ConventionsTest::typingRulesAgreeWithImport() {
    const CardProfile* profiles[] = {&clientProfile(), &supplierProfile(), &receiptsProfile(), &paymentsProfile()};
    for (const CardProfile* profile : profiles) {
        QStringList upper, digits;
        for (const SectionSpec& section : profile->sections)
            for (const FieldSpec& field : section.fields) {
                const QString name = field.control.mid(3);
                if (field.rule == InputRule::Upper || field.rule == InputRule::TrimmedUpper ||
                    field.rule == InputRule::Province)
                    upper.append(name);
                else if (field.rule == InputRule::Digits)
                    digits.append(name);
            }
        const CardRules& rules = cardRules(profile->archive);
        QStringList coreUpper = rules.upperFields, coreDigits = rules.digitFields;
        for (QStringList* list : {&upper, &digits, &coreUpper, &coreDigits})
            list->sort();
        QCOMPARE(upper, coreUpper);
        QCOMPARE(digits, coreDigits);
    }
}

// Every workspace window and statement view draws its background from a blue of its family down to white.
void ConventionsTest::workspaceBackgroundsStartFromABlue() {
    const std::pair<const char*, QColor> families[] = {
        {"clients", clientProfile().gradient},    {"suppliers", supplierProfile().gradient},
        {"receipts", receiptsProfile().gradient}, {"payments", paymentsProfile().gradient},
        {"income", incomeProfile().gradient},     {"expense", expenseProfile().gradient},
    };
    for (const auto& [family, colour] : families) {
        const int hue = colour.hslHue();
        QVERIFY2(hue >= 180 && hue <= 250, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(family)).arg(hue)));
    }
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    ConventionsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ConventionsTest.moc"
