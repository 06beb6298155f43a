#include "core/report/Report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

namespace tallivo::report {
namespace {

// Text is measured as the PDF writer draws it, at 1200 dots an inch, on a device of that resolution: a screen's
// hinting would make lines that the page then cuts.
constexpr int kDotsPerInch = 1200;

const QImage& measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(kDotsPerInch / 0.0254));
        image.setDotsPerMeterY(int(kDotsPerInch / 0.0254));
        return image;
    }();
    return device;
}

// One paragraph, broken at blanks; a word wider than the line is broken where the line ends.
void wrapParagraph(const QFontMetricsF& metrics, double width, const QString& paragraph, QStringList& out) {
    const qsizetype before = out.size();
    QString line;
    double lineWidth = 0;
    const double blank = metrics.horizontalAdvance(QLatin1Char(' '));
    const auto flush = [&] {
        out.append(line);
        line.clear();
        lineWidth = 0;
    };
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const double wordWidth = metrics.horizontalAdvance(word);
        if (!line.isEmpty() && lineWidth + blank + wordWidth <= width) {
            line += QLatin1Char(' ') + word;
            lineWidth += blank + wordWidth;
            continue;
        }
        if (!line.isEmpty())
            flush();
        if (wordWidth <= width) {
            line = word;
            lineWidth = wordWidth;
            continue;
        }
        for (QChar c : word) {
            const double charWidth = metrics.horizontalAdvance(c);
            if (!line.isEmpty() && lineWidth + charWidth > width)
                flush();
            line += c;
            lineWidth += charWidth;
        }
    }
    if (!line.isEmpty() || out.size() == before)
        out.append(line);
}

} // namespace

QStringList wrapLines(const ReportObject& memo, const QString& text) {
    if (text.isEmpty())
        return {};
    QFont font(memo.font);
    font.setPointSizeF(memo.pointSize);
    font.setBold(memo.bold);
    const QFontMetricsF metrics(font, &measuringDevice());
    // The width the painter leaves inside the memo (half a millimetre each side), and a little more: the sum of
    // the words' widths is not quite the line's.
    const double width = std::max(1.0, (memo.width - 1.5) * kDotsPerInch / 25.4);
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        wrapParagraph(metrics, width, paragraph, lines);
    return lines;
}

} // namespace tallivo::report

namespace tallivo::report {

double textWidth(const ReportObject& memo, const QString& text) {
    QFont font(memo.font);
    font.setPointSizeF(memo.pointSize);
    font.setBold(memo.bold);
    return QFontMetricsF(font, &measuringDevice()).horizontalAdvance(text) * 25.4 / kDotsPerInch;
}

} // namespace tallivo::report
