#include "core/report/Report.h"

#include "core/archive/DateText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace tallivo::report {
namespace {

QStringList expanded(const ReportObject& o, const QDateTime& at) {
    if (!o.expressions)
        return o.lines;
    QStringList lines = o.lines;
    for (QString& line : lines) {
        line.replace(QStringLiteral("[DATE]"), dateText(at.date()));
        line.replace(QStringLiteral("[TIME]"), at.time().toString(QStringLiteral("HH:mm:ss")));
    }
    return lines;
}

// The distance between two lines of a memo: as the template says, or the font's own line spacing.
double lineHeightOf(const ReportObject& o) {
    if (o.lineHeight > 0)
        return o.lineHeight;
    return o.pointSize * 1.2 * 25.4 / 72.0;
}

class Layout {
public:
    Layout(PreparedReport& out, const QDateTime& at)
        : m_out(out), m_at(at), m_left(out.layout.marginLeft), m_top(out.layout.marginTop),
          m_bottom(out.paperHeight() - out.layout.marginBottom - out.layout.marginTop) {
        m_out.pages.emplace_back();
    }

    // Objects placed with their band (or the page) starting `y` mm below the top margin.
    void place(const std::vector<ReportObject>& objects, double y) {
        for (const ReportObject& o : objects)
            add(o, QRectF(m_left + o.x, m_top + y + o.y, o.width, o.height), expanded(o, m_at));
    }

    void band(const Band& b) {
        if (b.kind == BandKind::Master && b.split && m_y + b.height > m_bottom) {
            splitBand(b);
            return;
        }
        if (b.kind != BandKind::Title && m_y + b.height > m_bottom && m_y > 0)
            newPage();
        place(b.objects, m_y);
        m_y += b.height;
    }

private:
    void add(const ReportObject& o, const QRectF& rect, QStringList lines) {
        m_out.pages.back().items.push_back({o.kind, rect, std::move(lines), &o});
    }

    void newPage() {
        m_out.pages.emplace_back();
        m_y = 0;
    }

    // The band's memo with the most lines flows over as many pages as it needs; the band's other
    // objects come with its first piece.
    void splitBand(const Band& b) {
        const ReportObject* flowing = nullptr;
        QStringList lines;
        for (const ReportObject& o : b.objects) {
            const QStringList l = expanded(o, m_at);
            if (o.kind == ObjectKind::Memo && (!flowing || l.size() > lines.size())) {
                flowing = &o;
                lines = l;
            }
        }
        if (!flowing) {
            newPage();
            place(b.objects, m_y);
            m_y += b.height;
            return;
        }
        const double step = lineHeightOf(*flowing);
        const double below = std::max(0.0, b.height - flowing->y - flowing->height);
        qsizetype next = 0;
        bool first = true;
        while (first || next < lines.size()) {
            int fit = int(std::floor((m_bottom - m_y - flowing->y) / step + 1e-6));
            if (fit <= 0 && m_y > 0) {
                newPage();
                continue;
            }
            fit = std::max(fit, 1);
            const QStringList piece = lines.mid(next, fit);
            if (first)
                for (const ReportObject& o : b.objects)
                    if (&o != flowing)
                        add(o, QRectF(m_left + o.x, m_top + m_y + o.y, o.width, o.height), expanded(o, m_at));
            add(*flowing, QRectF(m_left + flowing->x, m_top + m_y + flowing->y, flowing->width, piece.size() * step),
                piece);
            m_y += flowing->y + piece.size() * step;
            next += piece.size();
            first = false;
            if (next < lines.size())
                newPage();
        }
        m_y += below;
    }

    PreparedReport& m_out;
    QDateTime m_at;
    double m_left, m_top, m_bottom;
    double m_y = 0;
};

} // namespace

PreparedReport::PreparedReport(const PreparedReport& other) {
    *this = other;
}

// The items point into the template: a copy points into its own.
PreparedReport& PreparedReport::operator=(const PreparedReport& other) {
    if (this == &other)
        return *this;
    layout = other.layout;
    pages = other.pages;
    const auto remap = [&](const ReportObject* style) -> const ReportObject* {
        for (std::size_t i = 0; i < other.layout.objects.size(); ++i)
            if (style == &other.layout.objects[i])
                return &layout.objects[i];
        for (std::size_t b = 0; b < other.layout.bands.size(); ++b)
            for (std::size_t i = 0; i < other.layout.bands[b].objects.size(); ++i)
                if (style == &other.layout.bands[b].objects[i])
                    return &layout.bands[b].objects[i];
        return style;
    };
    for (PreparedPage& page : pages)
        for (PageItem& item : page.items)
            item.style = remap(item.style);
    return *this;
}

Report::Report(Template layout) : m_layout(std::move(layout)) {}

Report Report::load(const QString& name) {
    return Report(loadTemplate(name));
}

ReportObject& Report::memo(const QString& name) {
    for (ReportObject& o : m_layout.objects)
        if (o.name == name)
            return o;
    for (Band& b : m_layout.bands)
        for (ReportObject& o : b.objects)
            if (o.name == name)
                return o;
    throw ReportError(
        QStringLiteral("Il modello di stampa \"%1\" non contiene l'oggetto \"%2\".").arg(m_layout.name, name));
}

Band& Report::band(const QString& name) {
    for (Band& b : m_layout.bands)
        if (b.name == name)
            return b;
    throw ReportError(
        QStringLiteral("Il modello di stampa \"%1\" non contiene la banda \"%2\".").arg(m_layout.name, name));
}

void Report::setText(const QString& name, const QString& text) {
    memo(name).lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Report::clearLines(const QString& name) {
    memo(name).lines.clear();
}

void Report::appendLine(const QString& name, const QString& line) {
    memo(name).lines.append(line);
}

void Report::setMemoHeight(const QString& name, double units) {
    memo(name).height = unitsToMm(units);
}

void Report::setBandHeight(const QString& name, double units) {
    band(name).height = unitsToMm(units);
}

PreparedReport Report::prepare(const QDateTime& printedAt) const {
    PreparedReport out;
    out.layout = m_layout;
    Layout layout(out, printedAt);
    layout.place(out.layout.objects, 0);
    for (const Band& b : out.layout.bands)
        layout.band(b);
    return out;
}

void paintPage(QPainter& p, const PreparedReport&, const PreparedPage& page, double dotsPerMm) {
    const auto device = [dotsPerMm](const QRectF& r) {
        return QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm);
    };
    for (const PageItem& item : page.items) {
        const ReportObject& o = *item.style;
        const QRectF r = device(item.rect);
        p.save();
        switch (item.kind) {
        case ObjectKind::Line:
            p.setPen(QPen(o.stroke, o.strokeWidth * dotsPerMm));
            p.drawLine(r.topLeft(), QPointF(r.left() + r.width(), r.top() + r.height()));
            break;
        case ObjectKind::Rectangle:
            p.setPen(o.stroke.isValid() ? QPen(o.stroke, o.strokeWidth * dotsPerMm) : QPen(Qt::NoPen));
            p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            break;
        case ObjectKind::Picture: {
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
            const QRectF inner = r.adjusted(inset, 0, -inset, 0);
            if (item.lines.size() <= 1) {
                p.drawText(inner, int(o.align) | Qt::TextSingleLine, item.lines.value(0));
            } else {
                const double step = lineHeightOf(o) * dotsPerMm;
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

} // namespace tallivo::report
