#pragma once

#include "core/report/Report.h"
#include "ui/shell/AppContext.h"

#include <QDialog>
#include <QPrinter>

class QAction;
class QPrintPreviewWidget;
class QToolBar;

namespace tallivo {

// The preview of a prepared report: its pages, and only the actions to print, zoom, see it full screen
// and close. Nothing of the report can be changed from here.
class ReportPreview : public QDialog {
public:
    ReportPreview(AppContext& ctx, QWidget* owner, report::PreparedReport report);

    QToolBar* toolbar;
    QPrintPreviewWidget* preview;
    QAction *actStampa, *actZoomAvanti, *actZoomIndietro, *actAdatta, *actSchermoIntero, *actChiudi;

private:
    AppContext& m_ctx;
    report::PreparedReport m_report;
    QPrinter m_printer;
};

} // namespace tallivo
