#pragma once

#include "core/report/Template.h"

#include <QDateTime>
#include <QRectF>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tallivo::report {

// Where an object of a template is: in a band (its index) or on the page (-1), and its place there.
struct ObjectRef {
    int band = -1;
    int index = 0;
};

// One drawn object of a prepared page, in millimetres from the top left of the paper.
struct PageItem {
    ObjectKind kind;
    QRectF rect;
    QStringList lines; // a memo's text, one entry a line
    ObjectRef object;  // its look, in the report's template
};

struct PreparedPage {
    std::vector<PageItem> items;
};

// A report laid out on its pages, ready for any of the outputs. A plain value: copies and moves keep their
// items pointing at their own template.
struct PreparedReport {
    Template layout;
    std::vector<PreparedPage> pages;
    double paperWidth() const { return layout.landscape ? layout.pageHeight : layout.pageWidth; }
    double paperHeight() const { return layout.landscape ? layout.pageWidth : layout.pageHeight; }
    const ReportObject& objectOf(const PageItem& item) const;
};

// A report being filled: a copy of its template whose memos and bands the caller changes by name.
class Report {
public:
    explicit Report(Template layout);
    // Loads the template ":/reports/<name>.json".
    static Report load(const QString& name);

    const Template& layout() const { return m_layout; }
    void setLandscape(bool landscape) { m_layout.landscape = landscape; }
    void setName(const QString& name) { m_layout.name = name; }

    // The memo or band of that name; ReportError when the template has none.
    ReportObject& memo(const QString& name);
    Band& band(const QString& name);

    // Adds an object on the page, placed from the top left of the printable area: for drawings made of the
    // template's kinds of objects (a chart's bars, lines and labels), which no template could list beforehand.
    void addObject(ReportObject object);

    void setText(const QString& memo, const QString& text);
    // Puts `lines` in a memo that grows (or shrinks) to hold them at the template's line height, and its band
    // with it, keeping the room the design leaves under the memo.
    void setLines(const QString& memo, const QStringList& lines);

    // Lays the report out on pages: the objects on the page, then the title band, the master band (flowing its
    // lines onto further pages when it may split) and the footer band once after it. [DATE] and [TIME] in the
    // memos that allow expressions become `printedAt`.
    PreparedReport prepare(const QDateTime& printedAt) const;

private:
    Template m_layout;
};

// Paints one page on a painter whose device has `dotsPerMm` in both directions.
void paintPage(QPainter& painter, const PreparedReport& report, const PreparedPage& page, double dotsPerMm);
// Paints every page on a paged device, one after the other; the device's page size must be the paper's.
void paintReport(QPagedPaintDevice& device, const PreparedReport& report);

// The document data of a PDF: all four in the document's information dictionary, which every viewer shows.
struct PdfInfo {
    QString title;
    QString subject;
    QString author;
    QString creator;
};

// Writes the report as a PDF file, whole or not at all: a temporary file renamed over `path` once
// complete. Throws OutputError when the file cannot be written (a symbolic link at `path` among the causes)
// and ReportError when the pages cannot be drawn.
void writePdf(const PreparedReport& report, const QString& path, const PdfInfo& info);

// Font names of the templates mapped to the fonts the program installs, so that every output looks the
// same on every machine.
void installFontSubstitutions();

} // namespace tallivo::report
