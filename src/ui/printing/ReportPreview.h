#pragma once

#include "core/report/Report.h"
#include "ui/base/AppContext.h"

#include <QDialog>
#include <QPrinter>

#include <functional>

class QAction;
class QPrintPreviewWidget;
class QToolBar;

namespace tallivo {

// The preview of a prepared report: its pages, and only the actions to print, zoom, see it full screen
// and close, and those its opener adds. Nothing of the report can be changed from here.
class ReportPreview : public QDialog {
public:
    ReportPreview(AppContext& ctx, QWidget* owner, report::PreparedReport report);

    // Adds an action of the opener's before "Chiudi" (its picture a resource of ours, ":/images/...", or none);
    // what it runs runs under the default error report.
    QAction* addCommand(const QString& objectName, const QString& text, const QString& picture,
                        std::function<void()> run);
    // Opens at page `index` (0 the first) once the pages are drawn.
    void startAt(int index);
    int startPage() const { return m_startPage; }

    QToolBar* toolbar;
    QPrintPreviewWidget* preview;
    QAction *actStampa, *actZoomAvanti, *actZoomIndietro, *actAdatta, *actSchermoIntero, *actChiudi;

private:
    QAction* m_closing = nullptr; // the separator before "Chiudi": added actions go before it
    AppContext& m_ctx;
    report::PreparedReport m_report;
    QPrinter m_printer;
    int m_startPage = 0;
};

} // namespace tallivo
