#include "core/report/Report.h"

#include "core/archive/OutputFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace tallivo::report {
namespace {

QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Qt's writer has setters for the title and the creator only: the author and the subject travel in the
// document's XMP metadata, with the rest of its description.
QByteArray xmp(const PdfInfo& info) {
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
               "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
               "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
               "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li></rdf:Alt></dc:description>\n"
               "<dc:creator><rdf:Seq><rdf:li>%3</rdf:li></rdf:Seq></dc:creator>\n"
               "<xmp:CreatorTool>%4</xmp:CreatorTool>\n"
               "<pdf:Producer>Tallivo</pdf:Producer>\n"
               "</rdf:Description>\n"
               "</rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end='w'?>")
        .arg(xmlEscaped(info.title), xmlEscaped(info.subject), xmlEscaped(info.author), xmlEscaped(info.creator))
        .toUtf8();
}

QPageLayout pageLayout(const PreparedReport& report) {
    return QPageLayout(QPageSize(QSizeF(report.layout.pageWidth, report.layout.pageHeight), QPageSize::Millimeter),
                       report.layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

void paintReport(QPagedPaintDevice& device, const PreparedReport& report) {
    device.setPageLayout(pageLayout(report));
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("Impossibile avviare la stampa del documento."));
    // The device's own origin may lie inside its printable margins: items are placed from the paper's edge.
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QRectF printable = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            throw ReportError(QStringLiteral("Impossibile aggiungere una pagina al documento."));
        painter.save();
        painter.translate(paper.topLeft() - printable.topLeft());
        paintPage(painter, report, report.pages[i], dotsPerMm);
        painter.restore();
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("Impossibile completare la stampa del documento."));
}

void writePdf(const PreparedReport& report, const QString& path, const PdfInfo& info) {
    OutputFile file(path);
    QIODevice& device = file.open();
    {
        QPdfWriter writer(&device);
        writer.setResolution(1200);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        writer.setDocumentXmpMetadata(xmp(info));
        paintReport(writer, report);
    }
    file.commit();
}

} // namespace tallivo::report
