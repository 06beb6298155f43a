#include "core/report/Pagination.h"

#include "core/archive/DateText.h"

#include <algorithm>
#include <cmath>

namespace tallivo::report {
namespace {

const std::vector<ReportObject>& objectsOf(const Template& t, int band) {
    return band < 0 ? t.objects : t.bands[std::size_t(band)].objects;
}

} // namespace

Paginator::Paginator(PreparedReport& out, const QDateTime& printedAt)
    : m_out(out), m_at(printedAt), m_left(out.layout.marginLeft), m_top(out.layout.marginTop),
      m_bottom(out.paperHeight() - out.layout.marginBottom - out.layout.marginTop) {
    m_out.pages.emplace_back();
}

QStringList Paginator::linesOf(const ReportObject& o) const {
    if (!o.expressions)
        return o.lines;
    QStringList lines = o.lines;
    for (QString& line : lines) {
        line.replace(QStringLiteral("[DATE]"), dateText(m_at.date()));
        line.replace(QStringLiteral("[TIME]"), m_at.time().toString(QStringLiteral("HH:mm:ss")));
    }
    return lines;
}

void Paginator::add(ObjectRef ref, const QRectF& rect, QStringList lines) {
    const ObjectKind kind = objectsOf(m_out.layout, ref.band)[std::size_t(ref.index)].kind;
    m_out.pages.back().items.push_back({kind, rect, std::move(lines), ref});
}

void Paginator::place(int band, double y) {
    const std::vector<ReportObject>& objects = objectsOf(m_out.layout, band);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ReportObject& o = objects[i];
        add({band, int(i)}, QRectF(m_left + o.x, m_top + y + o.y, o.width, o.height), linesOf(o));
    }
}

void Paginator::band(int index) {
    const Band& b = m_out.layout.bands[std::size_t(index)];
    if (b.kind == BandKind::Master && b.split && m_y + b.height > m_bottom) {
        splitBand(index);
        return;
    }
    if (b.kind != BandKind::Title && m_y + b.height > m_bottom && m_y > 0)
        newPage();
    place(index, m_y);
    m_y += b.height;
}

void Paginator::newPage() {
    m_out.pages.emplace_back();
    m_y = 0;
}

// The band's memo with the most lines flows over as many pages as it needs; the band's other objects come
// with its first piece.
void Paginator::splitBand(int index) {
    const Band& b = m_out.layout.bands[std::size_t(index)];
    int flowing = -1;
    QStringList lines;
    for (std::size_t i = 0; i < b.objects.size(); ++i) {
        const QStringList l = linesOf(b.objects[i]);
        if (b.objects[i].kind == ObjectKind::Memo && (flowing < 0 || l.size() > lines.size())) {
            flowing = int(i);
            lines = l;
        }
    }
    if (flowing < 0) {
        newPage();
        place(index, m_y);
        m_y += b.height;
        return;
    }
    const ReportObject& memo = b.objects[std::size_t(flowing)];
    const double step = Template::lineHeightOf(memo);
    const double below = std::max(0.0, b.height - memo.y - memo.height);
    qsizetype next = 0;
    bool first = true;
    while (first || next < lines.size()) {
        // Lines that fit below, counted in floating point and brought into an int's range only then.
        const double room = std::floor((m_bottom - m_y - memo.y) / step + 1e-6);
        int fit = int(std::clamp(room, -1.0, double(lines.size()) + 1.0));
        if (fit <= 0 && m_y > 0) {
            newPage();
            continue;
        }
        fit = std::max(fit, 1);
        const QStringList piece = lines.mid(next, fit);
        if (first)
            for (std::size_t i = 0; i < b.objects.size(); ++i)
                if (int(i) != flowing) {
                    const ReportObject& o = b.objects[i];
                    add({index, int(i)}, QRectF(m_left + o.x, m_top + m_y + o.y, o.width, o.height), linesOf(o));
                }
        add({index, flowing}, QRectF(m_left + memo.x, m_top + m_y + memo.y, memo.width, piece.size() * step), piece);
        m_y += memo.y + piece.size() * step;
        next += piece.size();
        first = false;
        if (next < lines.size())
            newPage();
    }
    m_y += below;
}

} // namespace tallivo::report
