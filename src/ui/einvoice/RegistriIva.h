#pragma once

#include "core/report/Report.h"
#include "core/vat/Settlement.h"
#include "core/vat/VatRegister.h"
#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tallivo {

// "Registri IVA e liquidazione" of the Fatture menu: for a month or a quarter of a year, the sales and purchase VAT
// registers and the settlement with its lines of the quarterly communication, each in a tab; read from the VAT index
// beside the window. Stampa and Crea PDF give the tab shown on paper; "Ricostruisci indice IVA" makes the index again
// from the invoices' files.
class TfrmRegistriIva : public FixedDialog {
public:
    TfrmRegistriIva(AppContext& ctx, QWidget* owner);

    // Reads the period chosen and shows it.
    void refresh();
    vat::SettlementPeriod period() const;

    QComboBox *cboPeriodicita, *cboPeriodo;
    QLineEdit* txtAnno;
    QTabWidget* tabRegistri;
    QTableView *grdVendite, *grdAcquisti, *grdLiquidazione;
    QPlainTextEdit *txtTotaliVendite, *txtTotaliAcquisti, *txtNoteLiquidazione;
    QLabel* lblVersamento;
    QPushButton *btnMostra, *btnRicostruisci, *btnStampa, *btnPDF, *btnChiudi;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillPeriods();
    void showPeriod(const vat::VatRegister& sales, const vat::VatRegister& purchases,
                    const vat::Settlement& settlement);
    report::Report shownReport() const;
    QString shownPdfName() const;
    void btnRicostruisciClick();
    void btnStampaClick();
    void btnPDFClick();

    AppContext& m_ctx;
    bool m_shown = false;
    std::optional<vat::VatRegister> m_sales, m_purchases;
    std::optional<vat::Settlement> m_settlement;
};

} // namespace tallivo
