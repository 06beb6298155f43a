#pragma once

#include "core/incoming/ImportRun.h"
#include "core/incoming/InvoiceImport.h"
#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"
#include "ui/base/RowsModel.h"

#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace tallivo {

// The outcomes of an import, a row each, as the table of the import window shows them.
class OutcomeModel : public RowsModel<einvoice::InvoiceOutcome> {
public:
    explicit OutcomeModel(QObject* parent);
    const std::vector<einvoice::InvoiceOutcome>& outcomes() const { return rows(); }
    QStringList rowTexts(int row) const override;

protected:
    QVariant styleOf(const einvoice::InvoiceOutcome& o, int column, int role) const override;
};

// The import of invoice files: it runs beside the window, which stays live. Each batch's outcomes fill the table
// once they are on disk, the bar moves with every file, "Interrompi" stops after the file at hand (what was
// imported stays), and a command opens the selected entry in its register card.
class TfrmImportaFatture : public FixedDialog {
public:
    TfrmImportaFatture(AppContext& ctx, QWidget* owner, einvoice::Identity us, QStringList files);
    ~TfrmImportaFatture() override;

    // Starts the import beside the window; called once the window is on screen.
    void start();
    bool running() const { return m_worker.joinable() && !m_finished; }
    const std::vector<einvoice::InvoiceOutcome>& outcomes() const { return m_model->outcomes(); }
    OutcomeModel* model() const { return m_model; }

    QTableView* grdEsiti;
    QProgressBar* prgAvanzamento;
    QLabel *lblRiepilogo, *lblDettaglio;
    QPushButton *btnApri, *btnVisualizza, *btnInterrompi, *btnChiudi;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void finish(const einvoice::ImportSummary& summary);
    void btnApriClick();
    void btnVisualizzaClick();
    // The outcome of the selected row, when it is not a refusal.
    const einvoice::InvoiceOutcome* selected() const;
    void btnInterrompiClick();
    void showDetail();
    // False while the import runs: the user is asked whether to stop it, and the window stays.
    bool mayClose();
    // Waits for the import to end, once it was told to stop.
    void join();

    AppContext& m_ctx;
    QWidget* m_owner;
    OutcomeModel* m_model;
    std::unique_ptr<einvoice::ImportRun> m_run;
    std::thread m_worker;
    bool m_started = false;
    bool m_finished = false;
    bool m_stopping = false;
};

// Imports invoice files or folders (dropped on `owner`, the main menu or a register card, or chosen from its
// "Fatture" button): asks the business's identity first when there is none, then shows the import window.
void importInvoices(AppContext& ctx, QWidget* owner, const QStringList& paths);

// Lets `target` take invoice files and folders dropped on it.
void acceptInvoiceDrops(AppContext& ctx, QWidget* target);

} // namespace tallivo
