#pragma once

#include "core/charts/YearView.h"
#include "core/report/Report.h"
#include "ui/base/AppContext.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace tallivo {

class Banner;
class PictureButton;
class YearChart;

// "Andamento dell'anno": the year month by month (or quarter by quarter) against the year before, as a chart and as
// a table, from the year and filters of the statement selection that opened it, the filters on both registers. It
// reads the registers once it is on screen, beside it, with a progress bar when that takes long, and again for
// another year chosen in it; Stampa and Crea PDF put the chart and the table on one page.
class TfrmAndamento : public QDialog {
public:
    TfrmAndamento(AppContext& ctx, QWidget* owner, const charts::YearQuery& query, const QColor& gradient);

    Banner* imgLogo;
    PictureButton* imgGuida;
    QLabel *lblAnno, *lblFiltri, *lblVuoto;
    QSpinBox* spnAnno;
    QRadioButton *optMesi, *optTrimestri;
    QCheckBox* chkAnnoPrecedente;
    YearChart* grfAndamento;
    QTableWidget* tblMesi;
    QPushButton *btnEsci, *btnPDF, *btnStampa;

    // Whether the registers have been read and drawn.
    bool filled() const { return m_filled; }
    const charts::YearFigures& figures() const { return m_figures; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Reading { Done, Stopped, Failed };
    Reading read(int year);
    void fill();
    void spnAnnoChanged();
    charts::ChartOptions options() const;
    void draw();
    void showTable();
    void fitTable();
    report::PreparedReport page() const;
    void btnStampaClick();
    void btnPDFClick();

    AppContext& m_ctx;
    charts::YearQuery m_query;
    charts::YearFigures m_figures;
    bool m_started = false;
    bool m_filled = false;
};

} // namespace tallivo
