/*
 * A print preview dialog for a prepared report. It sets up a high-resolution printer whose page
 * matches the report layout's size and orientation in millimetres, with no margins. A
 * QPrintPreviewWidget draws through report::paintReport each time it asks for pages. The toolbar
 * offers print, zoom, fit, full screen and close, and addCommand inserts further actions before
 * the closing separator so that Chiudi stays last. startAt chooses the page first shown and
 * applies it once, when the preview first reports its pages.
 */
#include "ui/printing/ReportPreview.h"

#include "ui/base/ErrorReport.h"

#include <QAction>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace tallivo {

// CustomizeWindowHint keeps only the listed hints, so the title bar shows a title and a maximize
// button; Chiudi accepts the dialog.
ReportPreview::ReportPreview(AppContext& ctx, QWidget* owner, report::PreparedReport report)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint),
      m_ctx(ctx), m_report(std::move(report)), m_printer(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("frmAnteprima"));
    setWindowTitle(QStringLiteral(" Anteprima di stampa - ") + m_report.layout.name);
    // Full-page mode measures from the paper's edge, matching the zero margins below.
    m_printer.setFullPage(true);
    m_printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(m_report.layout.pageWidth, m_report.layout.pageHeight), QPageSize::Millimeter),
                    m_report.layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                    QPageLayout::Millimeter));

    toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tlbAnteprima"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    preview = new QPrintPreviewWidget(&m_printer, this);
    preview->setObjectName(QStringLiteral("pvwPagine"));
    // Paints onto the printer the preview passes in, inside runGuarded.
    connect(preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        runGuarded(m_ctx.platform, this, [&] { report::paintReport(*printer, m_report); });
    });

    const auto action = [this](const QString& name, QStyle::StandardPixmap icon, const QString& text) {
        QAction* a = toolbar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(name);
        return a;
    };
    actStampa = action(QStringLiteral("actStampa"), QStyle::SP_DialogSaveButton, QStringLiteral("Stampa"));
    actStampa->setIcon(QIcon(QStringLiteral(":/images/cmd_stampa.svg")));
    toolbar->addSeparator();
    actZoomAvanti = action(QStringLiteral("actZoomAvanti"), QStyle::SP_ArrowUp, QStringLiteral("Ingrandisci"));
    actZoomIndietro = action(QStringLiteral("actZoomIndietro"), QStyle::SP_ArrowDown, QStringLiteral("Riduci"));
    actAdatta = action(QStringLiteral("actAdatta"), QStyle::SP_FileDialogContentsView, QStringLiteral("Pagina intera"));
    toolbar->addSeparator();
    actSchermoIntero =
        action(QStringLiteral("actSchermoIntero"), QStyle::SP_TitleBarMaxButton, QStringLiteral("Schermo intero"));
    actSchermoIntero->setCheckable(true);
    // This separator is the anchor before which addCommand inserts its actions.
    m_closing = toolbar->addSeparator();
    actChiudi = action(QStringLiteral("actChiudi"), QStyle::SP_DialogCloseButton, QStringLiteral("Chiudi"));
    actChiudi->setIcon(QIcon(QStringLiteral(":/images/cmd_esci.svg")));

    connect(actStampa, &QAction::triggered, this,
            [this] { runGuarded(m_ctx.platform, this, [this] { m_ctx.platform.print(this, m_report); }); });
    // A lambda is used because triggered carries a bool, which would otherwise reach zoomIn and
    // zoomOut as the zoom factor.
    connect(actZoomAvanti, &QAction::triggered, preview, [this] { preview->zoomIn(); });
    connect(actZoomIndietro, &QAction::triggered, preview, [this] { preview->zoomOut(); });
    connect(actAdatta, &QAction::triggered, preview, &QPrintPreviewWidget::fitInView);
    // Checked means full screen; unchecking restores the normal window.
    connect(actSchermoIntero, &QAction::toggled, this, [this](bool on) { on ? showFullScreen() : showNormal(); });
    connect(actChiudi, &QAction::triggered, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(preview, 1);

    // At 100 %, in a window most of the screen's size.
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview->setZoomFactor(1.0);
    // primaryScreen can be null, and then the dialog keeps its default size. Otherwise an
    // available 1920×1040 gives 1632×884.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 0.85);
}

// index is zero-based and setCurrentPage is one-based. With 5 pages, index 2 shows page 3; index
// 0, or an index past the last page, leaves the preview on page 1.
void ReportPreview::startAt(int index) {
    m_startPage = index;
    // The preview draws its pages when first shown, and only then knows them.
    connect(
        preview, &QPrintPreviewWidget::previewChanged, this,
        [this] {
            if (m_startPage > 0 && m_startPage < preview->pageCount())
                preview->setCurrentPage(m_startPage + 1);
        },
        Qt::SingleShotConnection);
}

// An empty picture gives an action with no icon. The action belongs to the toolbar and sits
// between Schermo intero and the closing separator, and run executes inside runGuarded.
QAction* ReportPreview::addCommand(const QString& objectName, const QString& text, const QString& picture,
                                   std::function<void()> run) {
    auto* a = new QAction(picture.isEmpty() ? QIcon() : QIcon(picture), text, toolbar);
    a->setObjectName(objectName);
    toolbar->insertAction(m_closing, a);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] { runGuarded(m_ctx.platform, this, run); });
    return a;
}

} // namespace tallivo
