#pragma once

#include "core/einvoice/InvoiceImport.h"
#include "ui/shell/AppContext.h"
#include "ui/widgets/FixedDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tallivo {

// The import of dropped invoice files: each file's outcome in a table as it is imported, a progress bar for
// hundreds of files, and a command that opens the selected entry in its register card.
class TfrmImportaFatture : public FixedDialog {
public:
    TfrmImportaFatture(AppContext& ctx, QWidget* owner, einvoice::Identity us, QStringList files);

    // Imports the files, one after the other, filling the table; called once the window is on screen.
    void run();
    const std::vector<einvoice::InvoiceOutcome>& outcomes() const { return m_outcomes; }

    QTableWidget* grdEsiti;
    QProgressBar* prgAvanzamento;
    QLabel* lblRiepilogo;
    QPushButton *btnApri, *btnChiudi;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addRow(const einvoice::InvoiceOutcome& outcome);
    void btnApriClick();

    AppContext& m_ctx;
    QWidget* m_owner;
    einvoice::Identity m_us;
    QStringList m_files;
    std::vector<einvoice::InvoiceOutcome> m_outcomes;
    bool m_ran = false;
};

// Imports invoice files dropped on `owner` (the main menu or a register card): asks the business's identity
// first when there is none, then shows the import window.
void importInvoices(AppContext& ctx, QWidget* owner, const QStringList& paths);

// Lets `target` take invoice files and folders dropped on it.
void acceptInvoiceDrops(AppContext& ctx, QWidget* target);

} // namespace tallivo
