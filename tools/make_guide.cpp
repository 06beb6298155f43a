// Builds Guida.pdf, the user guide of the program folder: a title page with the contents, then one
// section per help topic, from the same texts the help window shows.

#include "core/shell/HelpTopics.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

using namespace tallivo;

namespace {

// Resolution of the PDF writer and the unit of every painter coordinate in this tool, so lengths
// from mm() are device dots at 300 per inch.
constexpr int kDpi = 300;
const QColor kCrimson(0xDC, 0x14, 0x3C);
const QColor kNavy(0x1F, 0x3A, 0x68);
const QString kFont = QStringLiteral("DejaVu Sans");

// Reports on stderr and returns 1, so callers in main can return its result directly as the exit
// status.
int fail(const QString& text) {
    std::fprintf(stderr, "make_guide: %s\n", qPrintable(text));
    return 1;
}

// Converts millimetres to dots at kDpi and rounds, e.g. mm(25.4) is 300 and mm(40) is
// qRound(472.44), which is 472.
int mm(double millimetres) {
    return qRound(millimetres * kDpi / 25.4);
}
// Block margins of a text document are scaled to the device from 96 units to the inch.
qreal docMm(double millimetres) {
    // For example docMm(3) is about 11.34 units, which the layout scales by 300/96 to about 35
    // dots, the same as mm(3).
    return millimetres * 96 / 25.4;
}

// The body: every topic as a heading on a new page followed by its paragraphs. Returns the
// heading blocks, to find their pages for the contents.
QList<QTextBlock> composeBody(QTextDocument& doc) {
    QList<QTextBlock> headings;
    QTextCursor cursor(&doc);
    QTextCharFormat headingChars;
    headingChars.setFont(QFont(kFont, 16, QFont::Bold));
    headingChars.setForeground(kCrimson);
    QTextCharFormat textChars;
    textChars.setFont(QFont(kFont, 10));
    textChars.setForeground(Qt::black);
    QTextBlockFormat paragraph;
    paragraph.setAlignment(Qt::AlignJustify);
    paragraph.setBottomMargin(docMm(3));
    paragraph.setLineHeight(125, QTextBlockFormat::ProportionalHeight);

    // The first heading reuses the empty block a new document already holds and gets no page
    // break, so the body does not open with a blank page.
    bool first = true;
    for (const HelpTopic& topic : helpTopics()) {
        QTextBlockFormat heading;
        heading.setBottomMargin(docMm(5));
        if (!first)
            heading.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (first)
            cursor.setBlockFormat(heading);
        else
            cursor.insertBlock(heading);
        cursor.setCharFormat(headingChars);
        cursor.insertText(topic.title, headingChars);
        // Taken right after the title is inserted, while the cursor is still in the heading block
        // and before any paragraph is added.
        headings.append(cursor.block());
        // Paragraphs are split on blank lines with CRLF endings; text separated only by bare LF
        // stays a single justified block.
        for (const QString& p : helpText(topic.name).split(QStringLiteral("\r\n\r\n"))) {
            cursor.insertBlock(paragraph, textChars);
            cursor.insertText(p, textChars);
        }
        first = false;
    }
    return headings;
}

// Topics and pages are matched by index, so pages needs at least one entry per topic.
void paintTitlePage(QPainter& p, const QRect& page, const QList<HelpTopic>& topics, const QList<int>& pages) {
    QSvgRenderer logo(QStringLiteral(":/images/logo.svg"));
    const int logoWidth = mm(110);
    // Integer arithmetic keeps a 4:1 ratio, e.g. mm(110) = 1299 gives 1299 * 90 / 360 = 324 dots.
    const int logoHeight = logoWidth * 90 / 360;
    logo.render(&p, QRectF(page.center().x() - logoWidth / 2, page.top() + mm(40), logoWidth, logoHeight));

    // Running top edge of the next item; each block below advances it by its own height plus a
    // gap.
    int y = page.top() + mm(40) + logoHeight + mm(18);
    p.setPen(kNavy);
    p.setFont(QFont(kFont, 24, QFont::Bold));
    p.drawText(QRect(page.left(), y, page.width(), mm(14)), Qt::AlignCenter,
               QStringLiteral("Guida all'utilizzo del software"));
    y += mm(16);
    p.setPen(kCrimson);
    p.setFont(QFont(kFont, 12));
    p.drawText(QRect(page.left(), y, page.width(), mm(8)), Qt::AlignCenter,
               QStringLiteral("Tallivo — gestionale per la piccola impresa, versione 1.0"));

    y += mm(30);
    p.setPen(kNavy);
    p.setFont(QFont(kFont, 13, QFont::Bold));
    const QRect contents(page.left() + mm(20), y, page.width() - mm(40), mm(8));
    p.drawText(contents, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Indice"));
    y += mm(11);
    p.setPen(QPen(QColor(0xFF, 0xE4, 0xC4), mm(0.6)));
    // Drawn 2 mm above the first entry, so it sits under the "Indice" heading.
    p.drawLine(contents.left(), y - mm(2), contents.right(), y - mm(2));
    p.setFont(QFont(kFont, 11));
    p.setPen(Qt::black);
    for (qsizetype i = 0; i < topics.size(); ++i) {
        const QRect line(contents.left(), y, contents.width(), mm(8));
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, topics[i].title);
        // The number shares the title's rectangle, so all numbers line up on the right edge of the
        // contents column.
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QString::number(pages[i]));
        y += mm(8);
    }

    p.setPen(QColor(0x46, 0x82, 0xB4));
    p.setFont(QFont(kFont, 9));
    p.drawText(QRect(page.left(), page.bottom() - mm(10), page.width(), mm(8)), Qt::AlignCenter,
               QStringLiteral("Studio Verdemare"));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("uso: make_guide <file PDF>"));
    // Every topic is checked before the output is opened, so missing text stops the run without
    // touching any file.
    for (const HelpTopic& topic : helpTopics())
        if (helpText(topic.name).isEmpty())
            return fail(QStringLiteral("manca il testo della guida \"%1\"").arg(topic.name));

    // QSaveFile writes to a temporary file and replaces the target only on commit(), so any early
    // return leaves an existing guide in place.
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("impossibile scrivere %1: %2").arg(file.fileName(), file.errorString()));

    QPdfWriter writer(&file);
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(22, 20, 22, 20), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Guida di Tallivo"));
    writer.setCreator(QStringLiteral("Tallivo"));
    // The painter's origin is the top left corner inside the margins.
    const QRect page(QPoint(0, 0), writer.pageLayout().paintRectPixels(kDpi).size());

    // The body is laid out first: the contents on the title page name the page of each topic.
    const int footer = mm(12);
    QTextDocument body;
    // Laying out with the writer's metrics makes the page breaks match what is later painted on
    // it.
    body.documentLayout()->setPaintDevice(&writer);
    body.setDocumentMargin(0);
    // Each body page is shorter than the paint rect by the footer band, which is kept free for the
    // rule and page number.
    body.setPageSize(QSizeF(page.width(), page.height() - footer));
    const QList<QTextBlock> headings = composeBody(body);
    const int bodyPages = body.pageCount();
    QList<int> firstPages;
    for (const QTextBlock& b : headings)
        firstPages.append(2 + int(body.documentLayout()->blockBoundingRect(b).top() / body.pageSize().height()));

    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted without newPage(), since the writer already starts on its first page.
    paintTitlePage(p, page, helpTopics(), firstPages);
    const qreal height = body.pageSize().height();
    for (int i = 0; i < bodyPages; ++i) {
        writer.newPage();
        p.save();
        // Moves slice i of the document to the top of this page; drawContents clips to that slice,
        // and save/restore keeps the shift off the footer.
        p.translate(0, -i * height);
        body.drawContents(&p, QRectF(0, i * height, page.width(), height));
        p.restore();
        p.setPen(QPen(QColor(0xFF, 0xE4, 0xC4), mm(0.4)));
        // The rule lies 4 mm below the body area, that is 8 mm above the bottom of the paint rect.
        p.drawLine(0, page.height() - footer + mm(4), page.width(), page.height() - footer + mm(4));
        p.setPen(QColor(0x46, 0x82, 0xB4));
        p.setFont(QFont(kFont, 8));
        const QRect line(0, page.height() - mm(7), page.width(), mm(7));
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Guida di Tallivo"));
        // Same i + 2 numbering as the contents on the title page.
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Pagina %1").arg(i + 2));
    }
    // Ending the painter finishes the PDF before commit(), so a failed composition never replaces
    // the target file.
    if (!p.end())
        return fail(QStringLiteral("impossibile comporre %1").arg(file.fileName()));
    if (!file.commit())
        return fail(QStringLiteral("impossibile scrivere %1: %2").arg(file.fileName(), file.errorString()));
    return 0;
}
