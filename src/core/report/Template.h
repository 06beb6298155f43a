#pragma once

#include "core/base/Failure.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace tallivo::report {

// Report units are 1/96 inch; templates place objects in millimetres.
constexpr double kUnitsPerMm = 96.0 / 25.4;
inline double unitsToMm(double units) {
    return units / kUnitsPerMm;
}

// A failure of the report engine: a template that does not load, pages that cannot be drawn. (A PDF file
// that cannot be written is an OutputError.)
class ReportError : public Failure {
public:
    explicit ReportError(const QString& text) : Failure(lcReport(), text), m_text(text) {}
    QString userText() const override { return m_text; }

private:
    QString m_text;
};

enum class ObjectKind { Memo, Line, Rectangle, Picture };

// One object of a template, placed in millimetres from the top left of its band (or of the printable
// area for objects that lie on the page).
struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;
    QColor fill;              // none when invalid
    QColor stroke;            // lines and outlines; none when invalid
    double strokeWidth = 0.2; // mm
    QString font = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;    // no template of the product wraps: text is cut at the memo's edge
    bool expressions = false; // [DATE] and [TIME] expanded
    double lineHeight = 0;    // mm between the lines of a memo; 0: from the font
    QStringList lines;        // a memo's text, a line each
    QString image;            // a picture's resource name (":/images/<image>")
};

enum class BandKind {
    Title,      // once, at the top of the first page
    Master,     // one row; may split its lines across pages
    Footer,     // once, after the master band
    Detail,     // a design: laid out only as the copies a report adds (Report::addBand), as many as it wants
    PageFooter, // at the foot of every page; [PAGE] and [PAGES] in its memos are the page's number and the count,
                // [PAGINA] "Pagina 2 di 14" when there are several pages
};

// Where the maker of a band writes its memos' texts, by name.
class BandTexts {
public:
    virtual ~BandTexts() = default;
    virtual void setText(const QString& memo, const QString& text) = 0;
};
// The copies of a run of bands, one at a time: fills the next into `texts` and says true, or says false after the
// last.
using BandCursor = std::function<bool(BandTexts& texts)>;

struct Band {
    QString name;
    BandKind kind = BandKind::Master;
    double height = 0; // mm
    bool split = false;
    bool keepWithNext = false; // never the last band of a page: it goes to the next page with the band after it
    bool newPage = false;      // begins a page, unless it stands at the top of one already
    std::vector<ReportObject> objects;
    int design = -1; // the copy of a detail band: that band's index
    int header = -1; // a band laid out again at the top of every page this band opens
    // A copy holds no objects of its own, only what it changes in its design's memos: a document of thousands of
    // lines keeps their texts, not thousands of copies of the design.
    struct Filled {
        int index = 0; // in the design's objects
        QStringList lines;
        double height = 0;
    };
    std::vector<Filled> filled;
    // A run stands for copies of its design made only as they are laid out: each laying out opens a cursor and
    // fills them into this band in turn (Report::addRun).
    std::function<BandCursor()> run;
};

// A report as designed: its page and its objects, directly on the page or in bands.
struct Template {
    QString name; // the report's name: the document title of its PDF and print job
    QString author;
    double pageWidth = 210, pageHeight = 297; // mm, portrait
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    std::vector<ReportObject> objects;
    std::vector<Band> bands;

    // The distance between two lines of a memo: as the template says, or the font's own line spacing.
    static double lineHeightOf(const ReportObject& memo);
};

// Parses a template from its JSON text, strictly: an unknown key, band kind or picture is a ReportError, as is
// malformed JSON.
Template parseTemplate(const QByteArray& json);
// Loads ":/reports/<name>.json".
Template loadTemplate(const QString& name);

} // namespace tallivo::report
