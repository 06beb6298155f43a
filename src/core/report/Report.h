#pragma once

#include "core/report/Template.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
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

// The objects of the page (band -1) or of a band as designed: a copy's are its design's.
const std::vector<ReportObject>& designedObjects(const Template& layout, int band);

// Told each page of a report as soon as it is laid out, whole with its page footer; `report` holds the template
// that the page's items point into.
using PageSink = std::function<void(const PreparedReport& report, const PreparedPage& page)>;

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
    // How many characters of its monospaced font a line of the memo shows before its edge.
    int charactersPerLine(const QString& memo);
    // Puts `lines` in a memo that grows (or shrinks) to hold them at the template's line height, and its band
    // with it, keeping the room the design leaves under the memo.
    void setLines(const QString& memo, const QStringList& lines);

    // Adds a copy of the detail band `design` after the bands added before and returns its index, by which the
    // function below fills it. `header`, the index of a band added before, is laid out again at the top of every
    // page this band opens, as the titles of a table's columns are.
    int addBand(const QString& design, int header = -1);
    // The text of a memo of an added band. A memo that wraps ("wrap" in the template) is broken into lines at its
    // width and grows to hold them, its band with it, keeping the room the design leaves under it; any other memo
    // is cut at its edge.
    void setText(int band, const QString& memo, const QString& text);
    // Adds a run of copies of the detail band `design`, laid out as that many copies added with addBand(), but made
    // only as they are laid out: `open` gives, each time the report is laid out, a cursor that fills them in order.
    // A document of many lines so never holds all their texts. The design may not keep with the next band.
    int addRun(const QString& design, int header, std::function<BandCursor()> open);

    // Lays the report out on pages: the objects on the page, then the bands in order: the title band, the master
    // band (flowing its lines onto further pages when it may split) and the footer band once after it, and the
    // copies of detail bands, each whole on one page (unless it is taller than a page: then it flows). [DATE] and
    // [TIME] in the memos that allow expressions become `printedAt`; a page footer closes every page.
    PreparedReport prepare(const QDateTime& printedAt) const&;
    // The same from a report no longer needed, whose bands, one a line of a long document, move rather than copy.
    PreparedReport prepare(const QDateTime& printedAt) &&;
    // Lays the report out as prepare() does, holding one page at a time: a first pass counts the pages for the page
    // footer's [PAGES], the second hands each page to `sink` and lets it go. A long document never has all its pages
    // in memory. Returns the count of pages.
    qint64 layOut(const QDateTime& printedAt, const PageSink& sink) &&;

private:
    Template m_layout;
};

// A text broken into the lines that a memo's width holds in its font: at blanks where it can, inside a word longer
// than the width; the text's own line breaks kept.
QStringList wrapLines(const ReportObject& memo, const QString& text);
// The width in millimetres of one line of text in a memo's font, as the PDF writer draws it.
double textWidth(const ReportObject& memo, const QString& text);

// Paints one page on a painter whose device has `dotsPerMm` in both directions.
void paintPage(QPainter& painter, const PreparedReport& report, const PreparedPage& page, double dotsPerMm);
// Told the pages painted and the pages in all before each page; false stops the painting.
using PageProgress = std::function<bool(qint64 done, qint64 total)>;
// Paints pages one after the other on a paged device, which it sets to the report's paper.
class PagePainter {
public:
    // ReportError when the device cannot be painted on.
    PagePainter(QPagedPaintDevice& device, const PreparedReport& report);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;
    // The next page, on a new sheet after the first. ReportError when the device takes no further page.
    void paint(const PreparedReport& report, const PreparedPage& page);
    // Ends the painting. ReportError when the device cannot complete it.
    void end();
    QPainter& painter() { return *m_painter; }

private:
    QPagedPaintDevice& m_device;
    std::unique_ptr<QPainter> m_painter;
    QPointF m_origin;
    double m_dotsPerMm = 0;
    bool m_first = true;
};

// Paints every page on a paged device, one after the other; the device's page size must be the paper's. Stopped
// by `going`, it calls `abandon` before the painter ends (a printer's job is aborted there, so that no part of it
// is printed) and returns false.
bool paintReport(QPagedPaintDevice& device, const PreparedReport& report, const PageProgress& going = {},
                 const std::function<void()>& abandon = {});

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
// The same from a report laid out and painted one page at a time (Report::layOut).
void writePdf(Report&& report, const QDateTime& printedAt, const QString& path, const PdfInfo& info);

// Font names of the templates mapped to the fonts the program installs, so that every output looks the
// same on every machine.
void installFontSubstitutions();

} // namespace tallivo::report
