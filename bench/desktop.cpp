// The desktop windows driven offscreen over a program folder of a million receipts. For each action: the longest
// the event loop goes without handling its events while the action runs (`<action>_gap_ms`, told by a timer that
// should tick every 10 ms), the time until its answer is on screen (`<action>_ms`), and, where a progress bar
// showed (with Annulla or without), after how long (`<action>_progress_ms`) and whether it counted up
// (`<action>_progress_counted`: 1 when it showed a share done). What they are held against: an answer within 100 ms or
// the progress bar within half a second, and no wait of the loop past 50 ms.
#include "core/archive/RecordActions.h"
#include "core/backup/Backup.h"
#include "core/report/Report.h"
#include "generator/ArchiveGenerator.h"
#include "ui/attachments/AllegaCartella.h"
#include "ui/base/Conventions.h"
#include "ui/base/PictureButton.h"
#include "ui/base/Platform.h"
#include "ui/base/PrintBeside.h"
#include "ui/charts/Andamento.h"
#include "ui/contacts/ContactCard.h"
#include "ui/export/ExportWindow.h"
#include "ui/lists/ListWindow.h"
#include "ui/registers/OperationCard.h"
#include "ui/shell/Backups.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/statements/StatementMenu.h"
#include "ui/statements/StatementView.h"

#include "support/WindowMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tallivo;

namespace {

constexpr gen::Counts kCounts{10'000, 1'000, 1'000'000, 100'000};
// The generated operations run from 2019 to 2026: a statement of the whole of 2026 reads every operation and
// lists an eighth of them.
const QString kYear = QStringLiteral("2026");
const QString kPrinting = QStringLiteral("(stampa)");
const QString kInserted = QStringLiteral("La scheda corrente è stata inserita in archivio.");

// An archive, the name its actions go by here and the card that shows it.
struct Archive {
    ArchiveKind kind;
    const char* noun;
    const char* card;
};
const Archive kArchives[] = {{ArchiveKind::Clienti, "client", "TfrmClienti"},
                             {ArchiveKind::Fornitori, "supplier", "TfrmFornitori"},
                             {ArchiveKind::Incassi, "receipt", "TfrmRegistro"},
                             {ArchiveKind::Pagamenti, "payment", "TfrmRegPagamenti"}};

const Archive& archive(ArchiveKind kind) {
    return *std::find_if(std::begin(kArchives), std::end(kArchives), [&](const Archive& a) { return a.kind == kind; });
}

// The real platform but for what would wait on a user: messages are kept, not shown; a question is answered Yes
// and a choice with its preferred button; a print goes to a PDF file, painted as it would be for a printer.
class BenchPlatform : public RealPlatform {
public:
    Answer message(QWidget*, MessageKind kind, const QString& text) override {
        tell(text);
        return kind == MessageKind::Question ? Answer::Yes : Answer::Ok;
    }
    int ask(QWidget*, const QString& text, const QStringList&, int preferred) override {
        tell(text);
        return preferred;
    }
    void shellOpen(const QString&) override {}
    QString chooseFile(QWidget*, const QString&, const QString&) override { return fileToChoose; }
    bool print(QWidget* owner, const report::PreparedReport& report) override {
        tell(kPrinting);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
        printer.setDocName(report.layout.name);
        printer.setFullPage(true);
        return paintBeside(owner, printer, report);
    }
    void quit() override {}

    QString said; // the last message, question or print
    QString fileToChoose;
    QString printFile;
    std::function<void()> poke; // told of each of them, the moment it comes: it may be an action's answer

private:
    void tell(const QString& text) {
        said = text;
        if (poke)
            poke();
    }
};

// The program over a folder of generated archives, made once a run: every workspace window, the day's backup
// before the first write, the format conventions of the program.
struct Desktop {
    QTemporaryDir dir;
    BenchPlatform platform;
    AppContext ctx;
    WindowRegistry windows;

    Desktop() : ctx{ProgramFolder(dir.path()), platform}, windows(ctx) {
        gen::generateArchives(ctx.folder, kCounts, 9);
        applyFormatConventions();
        installDailyBackup(ctx);
        ctx.windows = &windows;
        windows.createAll();
        platform.printFile = dir.filePath(QStringLiteral("Stampa.pdf"));
        windows.open(windows.menu(), nullptr);
    }

    // The workspace window of that name opened from the main menu and active, as after a click on its tile.
    template <class T> T* open(const QString& name) {
        auto* window = dynamic_cast<T*>(windows.byName(name));
        windows.open(window, windows.menu());
        activate(window);
        return window;
    }
    void backToMenu(QWidget* from) {
        windows.open(windows.menu(), from);
        activate(windows.menu());
    }
    static void activate(QWidget* window) {
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
    }
    qint64 count(ArchiveKind kind) const {
        return readChosen(ctx.folder, kind, [](qint64) { return std::optional<qint64>(); }).count;
    }
};

std::unique_ptr<Desktop> theDesktop;

Desktop& desktop() {
    if (!theDesktop) {
        theDesktop = std::make_unique<Desktop>();
        // The windows go before the application does: its destructor calls this first.
        qAddPostRoutine([] { theDesktop.reset(); });
    }
    return *theDesktop;
}

// The visible window of that objectName, if any.
template <class T = QWidget> T* shown(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            if (auto* t = dynamic_cast<T*>(w))
                return t;
    return nullptr;
}

// Every progress bar, with "Annulla" or without (the day's backup, which may not be stopped).
const QProgressDialog* progressShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* bar = qobject_cast<QProgressDialog*>(w); bar && bar->isVisible())
            return bar;
    return nullptr;
}

void click(QWidget* button) {
    static_cast<QAbstractButton*>(button)->click();
}

struct Action {
    std::string name;
    std::function<void()> start;    // may run a window modally, and return only once it is closed
    std::function<bool()> answered; // asked at every tick and at each message or print
    std::function<void()> close{};  // once answered: closes the window the action opened
};

struct Figures {
    double gap = 0;
    double answer = -1;
    double progress = -1;
    bool counted = false; // the bar showed a share done, not only a moving bar
    double done = 0;      // when start() returned
};

// Runs one action inside an event loop of its own, from a call queued to it as a click is.
Figures measure(BenchPlatform& platform, const Action& action) {
    Figures f;
    QEventLoop loop;
    QElapsedTimer clock, sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    bool returned = false;
    const auto ms = [](const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; };
    const auto check = [&] {
        if (f.answer >= 0 || !action.answered())
            return;
        // On screen once what the answer changed has been painted: a window just shown is exposed first.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        f.answer = ms(clock);
        if (action.close)
            QTimer::singleShot(0, action.close);
    };
    const auto finish = [&] {
        if (!returned || f.answer < 0)
            return;
        f.gap = std::max(f.gap, ms(sinceTick));
        ticks.stop();
        loop.quit();
    };
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        f.gap = std::max(f.gap, ms(sinceTick));
        sinceTick.start();
        if (const QProgressDialog* bar = progressShown()) {
            if (f.progress < 0)
                f.progress = ms(clock);
            f.counted = f.counted || (bar->maximum() > 0 && bar->value() > 0);
        }
        check();
        finish();
    });
    platform.said.clear();
    platform.poke = check;
    QTimer::singleShot(0, [&] {
        clock.start();
        sinceTick.start();
        ticks.start();
        action.start();
        f.done = ms(clock);
        returned = true;
        check();
        finish();
    });
    loop.exec();
    platform.poke = nullptr;
    return f;
}

Figures run(benchmark::State& state, const Action& action) {
    const Figures f = measure(desktop().platform, action);
    state.counters[action.name + "_gap_ms"] = f.gap;
    state.counters[action.name + "_ms"] = f.answer;
    if (f.progress >= 0) {
        state.counters[action.name + "_progress_ms"] = f.progress;
        state.counters[action.name + "_progress_counted"] = f.counted ? 1 : 0;
    }
    return f;
}

// Opening a workspace window from the main menu, as its tile does.
void openFromMenu(benchmark::State& state, const std::string& name, WorkspaceWindow* window) {
    Desktop& d = desktop();
    run(state, {name, [&] { d.windows.open(window, d.windows.menu()); }, [&] { return window->isVisible(); }});
    Desktop::activate(window);
}

// Opening the client card and the receipts card from the menu, then the four arrows.
void BM_Cards(benchmark::State& state) {
    Desktop& d = desktop();
    for (auto _ : state)
        for (const Archive& a : {kArchives[0], kArchives[2]}) {
            const std::string n = std::string(a.noun) + "_card";
            auto* card = dynamic_cast<SectionedCard*>(d.windows.byName(QLatin1String(a.card)));
            openFromMenu(state, n + "_open", card);
            const qint64 last = d.count(a.kind);
            const struct {
                const char* step;
                const char* button;
                qint64 shows;
            } steps[] = {{"first", "cmdPrimo", 1},
                         {"last", "cmdUltimo", last},
                         {"previous", "cmdIndietro", last - 1},
                         {"next", "cmdAvanti", last}};
            for (const auto& s : steps)
                run(state, {n + "_" + s.step, [&] { click(card->control(QLatin1String(s.button))); },
                            [&] { return card->lblPosizione->text() == QString::number(s.shows); }});
            d.backToMenu(card);
        }
}

// The eight lists over their whole archives: a search with no criterion from its Cerca, a list of marked
// records from its opening.
void BM_Lists(benchmark::State& state) {
    Desktop& d = desktop();
    for (auto _ : state)
        for (const ListProfile& profile : listProfiles()) {
            ListWindow window(d.ctx, d.windows.menu(), profile);
            const QString kind = profile.isSearch()                                 ? QStringLiteral("search")
                                 : profile.flagField == QLatin1String("Ricontatta") ? QStringLiteral("recontact")
                                                                                    : QStringLiteral("open_balances");
            const std::string n = std::string(archive(profile.archive).noun) + "_" + kind.toStdString();
            if (profile.isSearch()) {
                window.show();
                Desktop::activate(&window);
            }
            run(state, {n, [&] { profile.isSearch() ? window.btnCerca->click() : window.show(); },
                        [&] { return window.listed(); }});
            const bool whole = !profile.isSearch() || qint64(window.entries().size()) == d.count(profile.archive);
            if (window.entries().empty() || !whole)
                state.SkipWithError((n + ": not every line listed").c_str());
        }
}

// Both statements of the whole year from their selection windows, opened from the menu, the chart of the year from each
// (it reads both registers), and the print of each statement.
void BM_Statements(benchmark::State& state) {
    Desktop& d = desktop();
    const struct {
        const char* noun;
        const char* selection;
        const StatementProfile& profile;
    } statements[] = {{"income", "TfrmMenuRiepCosti", incomeProfile()},
                      {"expense", "TfrmMenuRiepPagamenti", expenseProfile()}};
    for (auto _ : state) {
        for (const auto& s : statements) {
            const std::string n = std::string(s.noun) + "_statement";
            auto* menu = dynamic_cast<StatementMenu*>(d.windows.byName(QLatin1String(s.selection)));
            openFromMenu(state, std::string(s.noun) + "_selection_open", menu);
            menu->txtAnno->setText(kYear);
            menu->txtGiornoInizio->setCurrentIndex(0);
            menu->txtMeseInizio->setCurrentIndex(0);
            menu->txtGiornoFine->setCurrentIndex(30);
            menu->txtMeseFine->setCurrentIndex(11);
            const auto view = [&] { return shown<StatementView>(s.profile.viewWindow); };
            run(state, {n, [&] { menu->btnVisualizza->click(); }, [&] { return view() && !view()->lines().empty(); },
                        [&] { view()->reject(); }});
            run(state, {std::string(s.noun) + "_year_chart", [&] { menu->btnAndamento->click(); },
                        [&] {
                            auto* chart = shown<TfrmAndamento>(QStringLiteral("TfrmAndamento"));
                            return chart && chart->filled();
                        },
                        [&] { shown<TfrmAndamento>(QStringLiteral("TfrmAndamento"))->reject(); }});

            StatementView whole(d.ctx, menu, s.profile,
                                {s.profile.archive, QStringLiteral("01/01/") + kYear, QStringLiteral("31/12/") + kYear,
                                 QString(), QString()});
            whole.show(); // reads the register before it returns
            Desktop::activate(&whole);
            const Figures f = run(
                state, {n + "_print", [&] { whole.btnStampa->click(); }, [&] { return d.platform.said == kPrinting; }});
            // The print dialog is the answer; the pages painted for the printer come after it.
            state.counters[n + "_print_done_ms"] = f.done;
            whole.close();
            d.backToMenu(menu);
        }
    }
}

// The four export windows opened from their cards, and each archive written from its window.
void BM_Exports(benchmark::State& state) {
    Desktop& d = desktop();
    for (auto _ : state)
        for (const Archive& a : kArchives) {
            const std::string n = std::string(a.noun) + "_export";
            const ExportProfile& profile = exportProfile(a.kind);
            auto* card = d.open<SectionedCard>(QLatin1String(a.card));
            run(state, {n + "_open", [&] { click(card->control(QStringLiteral("cmdEsporta"))); },
                        [&] { return shown(profile.windowName) != nullptr; },
                        [&] { shown<QDialog>(profile.windowName)->reject(); }});

            ExportWindow window(d.ctx, card, profile);
            if (window.fill())
                state.SkipWithError((n + ": the archive cannot be read").c_str());
            window.show();
            Desktop::activate(&window);
            run(state,
                {n, [&] { window.cmdEsporta->click(); },
                 [&] { return d.platform.said.startsWith(QStringLiteral("Le schede in archivio sono state")); }});
            window.close();
            d.backToMenu(card);
        }
}

// A client card's PDF and preview, and the attachments window of a receipt.
void BM_CardOutputs(benchmark::State& state) {
    Desktop& d = desktop();
    for (auto _ : state) {
        auto* client = d.open<ContactCard>(QStringLiteral("TfrmClienti"));
        client->cmdPrimo->click();
        run(state, {"client_pdf", [&] { client->cmdPDF->click(); },
                    [&] { return d.platform.said.startsWith(QStringLiteral("L'esportazione della scheda in PDF")); }});
        run(state, {"client_preview", [&] { client->cmdAnteprima->click(); },
                    [&] { return shown(QStringLiteral("frmAnteprima")) != nullptr; },
                    [&] { shown<QDialog>(QStringLiteral("frmAnteprima"))->reject(); }});
        d.backToMenu(client);

        auto* receipt = d.open<OperationCard>(QStringLiteral("TfrmRegistro"));
        receipt->cmdPrimo->click();
        run(state, {"receipt_attachments", [&] { receipt->cmdFile->click(); },
                    [&] { return shown(QStringLiteral("TfrmAllegaCartella")) != nullptr; },
                    [&] { shown<QDialog>(QStringLiteral("TfrmAllegaCartella"))->reject(); }});
        d.backToMenu(receipt);
    }
}

// The writes, last since they change the archives: the first of the day makes the day's backup of every archive
// before it, the others save alone; then a file attached to a receipt.
void BM_Writes(benchmark::State& state) {
    Desktop& d = desktop();
    const auto saved = [&] { return d.platform.said == kInserted; };
    for (auto _ : state) {
        auto* client = d.open<ContactCard>(QStringLiteral("TfrmClienti"));
        const auto newClient = [&](const QString& name) {
            client->cmdNuovo->click();
            client->nameEdit()->setText(name);
        };
        newClient(QStringLiteral("Bianchi Srl"));
        run(state, {"first_save_of_day", [&] { client->cmdSalva->click(); }, saved});
        if (!QFileInfo(backup::backupFolder(d.ctx.folder)).isDir())
            state.SkipWithError("the first save of the day made no backup");
        newClient(QStringLiteral("Verdi Snc"));
        run(state, {"client_save", [&] { client->cmdSalva->click(); }, saved});
        d.backToMenu(client);

        auto* receipt = d.open<OperationCard>(QStringLiteral("TfrmRegistro"));
        receipt->cmdNuovo->click();
        receipt->txtParty->setText(QStringLiteral("Bianchi Srl"));
        receipt->txtCodFisc->setText(QStringLiteral("01234567890"));
        receipt->txtCodice->setText(QStringLiteral("P-7"));
        receipt->txtServizi->setText(QStringLiteral("Manutenzione"));
        receipt->txtDovuto->setText(QStringLiteral("100,00"));
        receipt->txtAcconto->setText(QStringLiteral("30,00"));
        run(state, {"receipt_save", [&] { receipt->cmdSalva->click(); }, saved});

        TfrmAllegaCartella attachments(d.ctx, receipt);
        attachments.show();
        Desktop::activate(&attachments);
        QFile file(d.dir.filePath(QStringLiteral("contratto.pdf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(200'000, 'x')) < 0)
            state.SkipWithError("the file to attach cannot be written");
        file.close();
        d.platform.fileToChoose = file.fileName();
        run(state, {"attachment_store", [&] { attachments.btnSfoglia[0]->click(); },
                    [&] { return attachments.txtFile[0]->text() == QStringLiteral("contratto.pdf"); }});
        attachments.close();
        d.backToMenu(receipt);
    }
}

} // namespace

BENCHMARK(BM_Cards)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lists)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statements)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Exports)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CardOutputs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Writes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return tallivo::bench::runWindowBenchmarks(argc, argv);
}
