/*
 * Draws laid-out pages on a paged device such as a printer or a PDF writer. paintPage() converts
 * each item's millimetre rectangle to device dots and draws it by kind, taking colours, fonts and
 * alignment from the item's designed object. PagePainter sets the page size and orientation,
 * begins painting and opens a device page before every page but the first; its end() must be
 * called once, after the last page. paintReport() drives it over a report whose pages are all
 * held, asking a progress callback before each page.
 */
#include "core/report/Report.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

namespace tallivo::report {
namespace {

QPageLayout pageLayout(const PreparedReport& report) {
    return QPageLayout(QPageSize(QSizeF(report.layout.pageWidth, report.layout.pageHeight), QPageSize::Millimeter),
                       report.layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

void paintPage(QPainter& p, const PreparedReport& report, const PreparedPage& page, double dotsPerMm) {
    const auto device = [dotsPerMm](const QRectF& r) {
        return QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm);
    };
    for (const PageItem& item : page.items) {
        const ReportObject& o = report.objectOf(item);
        const QRectF r = device(item.rect);
        p.save();
        switch (item.kind) {
        case ObjectKind::Line:
            p.setPen(QPen(o.stroke, o.strokeWidth * dotsPerMm));
            // The line runs from the rectangle's top-left corner to its bottom-right corner, so a
            // zero height gives a horizontal line.
            p.drawLine(r.topLeft(), QPointF(r.left() + r.width(), r.top() + r.height()));
            break;
        case ObjectKind::Rectangle:
            // An invalid colour means no border or no fill.
            p.setPen(o.stroke.isValid() ? QPen(o.stroke, o.strokeWidth * dotsPerMm) : QPen(Qt::NoPen));
            p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            break;
        case ObjectKind::Picture: {
            // The picture is an SVG from the application's resources. It is drawn within the
            // rectangle with its proportions kept, over the optional fill.
            QSvgRenderer picture(QStringLiteral(":/images/") + o.image);
            picture.setAspectRatioMode(Qt::KeepAspectRatio);
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            picture.render(&p, r);
            break;
        }
        case ObjectKind::Memo: {
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            if (o.stroke.isValid()) {
                p.setPen(QPen(o.stroke, o.strokeWidth * dotsPerMm));
                p.drawRect(r);
            }
            QFont font(o.font);
            font.setPointSizeF(o.pointSize);
            font.setBold(o.bold);
            p.setFont(font);
            p.setPen(o.color);
            // Text is cut at the memo's edge: no wrapping, no growing.
            p.setClipRect(r);
            const double inset = 0.5 * dotsPerMm;
            // Half a millimetre stays free at the left and right edges; Report::charactersPerLine
            // subtracts the same amount.
            const QRectF inner = r.adjusted(inset, 0, -inset, 0);
            // A single line follows the memo's full alignment. When there are several, each goes
            // in its own strip one line high from the top, keeping only the horizontal alignment
            // and centred vertically.
            if (item.lines.size() <= 1) {
                p.drawText(inner, int(o.align) | Qt::TextSingleLine, item.lines.value(0));
            } else {
                const double step = Template::lineHeightOf(o) * dotsPerMm;
                for (qsizetype i = 0; i < item.lines.size(); ++i)
                    p.drawText(QRectF(inner.left(), r.top() + i * step, inner.width(), step),
                               int(o.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                               item.lines.at(i));
            }
            break;
        }
        }
        p.restore();
    }
}

void installFontSubstitutions() {
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

PagePainter::PagePainter(QPagedPaintDevice& device, const PreparedReport& report)
    : m_device(device), m_painter(std::make_unique<QPainter>()) {
    // The layout is set before painting begins so that it applies to the first page.
    device.setPageLayout(pageLayout(report));
    if (!m_painter->begin(&device))
        throw ReportError(QStringLiteral("Impossibile avviare la stampa del documento."));
    // The device's own origin may lie inside its printable margins: items are placed from the paper's edge.
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QRectF printable = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // On a device without margins the shift is zero. With 4 mm printable margins, the painter
    // moves 4 mm up and left so that items are placed from the paper's edge.
    m_origin = paper.topLeft() - printable.topLeft();
    // At 1200 dpi this is about 47.24 dots per millimetre.
    m_dotsPerMm = device.logicalDpiX() / 25.4;
}

PagePainter::~PagePainter() = default;

void PagePainter::paint(const PreparedReport& report, const PreparedPage& page) {
    // Every page after the first needs a new device page, and a failure there stops the print with
    // an error.
    if (!m_first && !m_device.newPage())
        throw ReportError(QStringLiteral("Impossibile aggiungere una pagina al documento."));
    m_first = false;
    // The translation is saved and restored so that it does not add up from page to page.
    m_painter->save();
    m_painter->translate(m_origin);
    paintPage(*m_painter, report, page, m_dotsPerMm);
    m_painter->restore();
}

void PagePainter::end() {
    if (!m_painter->end())
        throw ReportError(QStringLiteral("Impossibile completare la stampa del documento."));
}

bool paintReport(QPagedPaintDevice& device, const PreparedReport& report, const PageProgress& going,
                 const std::function<void()>& abandon) {
    PagePainter painter(device, report);
    const qint64 total = qint64(report.pages.size());
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        // The callback gets the index of the page about to be painted and the total. A false
        // answer calls abandon if one is given, ends painting directly and returns false.
        if (going && !going(qint64(i), total)) {
            if (abandon)
                abandon();
            painter.painter().end();
            return false;
        }
        painter.paint(report, report.pages[i]);
    }
    painter.end();
    return true;
}

} // namespace tallivo::report
