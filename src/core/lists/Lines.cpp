#include "core/lists/Lines.h"

#include "core/archive/Windows1252.h"

#include <algorithm>

namespace tallivo::lists {
namespace {

int field(const RecordLayout& layout, const char* name) {
    return layout.indexOf(QString::fromLatin1(name));
}

char16_t foldAZ(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

} // namespace

LineComposer::LineComposer(ArchiveKind kind, const QString& closingField)
    : LineComposer(kind, archiveInfo(kind).layout, closingField) {}

LineComposer::LineComposer(ArchiveKind kind, const RecordLayout& layout, const QString& closingField) : m_kind(kind) {
    switch (kind) {
    case ArchiveKind::Clienti:
        m_fields = {field(layout, "Cliente"), field(layout, "Recapito"), field(layout, "Servizi"),
                    field(layout, "ComuneRes"), layout.indexOf(closingField)};
        break;
    case ArchiveKind::Fornitori:
        m_fields = {field(layout, "Ditta"), field(layout, "Titolare"), field(layout, "Recapito"),
                    layout.indexOf(closingField)};
        break;
    case ArchiveKind::Incassi:
    case ArchiveKind::Pagamenti:
        m_fields = {field(layout, "Data"), field(layout, "Codice"), field(layout, "Servizi"),
                    field(layout, kind == ArchiveKind::Incassi ? "Cliente" : "Fornitore"), field(layout, "Dovuto")};
        break;
    }
}

namespace {

// Writes a line into a string made once at its final length: the lists and statements compose a line for
// every record of an archive.
class LineWriter {
public:
    LineWriter(const Record& record, qsizetype length) : m_record(record), m_line(length, Qt::Uninitialized) {
        m_at = m_line.data();
    }
    void put(QStringView text) {
        std::copy(text.begin(), text.end(), m_at);
        m_at += text.size();
    }
    // The field to text, cut to `width` or filled with blanks up to it; the whole text without a width.
    void field(int index, int width = -1) {
        const QByteArrayView bytes = m_record.trimmedView(index);
        const qsizetype length = width >= 0 ? std::min<qsizetype>(bytes.size(), width) : bytes.size();
        cp1252::decodeInto(bytes.data(), length, m_at);
        m_at += length;
        for (qsizetype i = length; i < width; ++i)
            *m_at++ = QLatin1Char(' ');
    }
    QString take() { return std::move(m_line); }

private:
    const Record& m_record;
    QString m_line;
    QChar* m_at;
};

} // namespace

QString LineComposer::line(const Record& r) const {
    const std::vector<int>& f = m_fields;
    switch (m_kind) {
    case ArchiveKind::Clienti: {
        LineWriter w(r, 26 + 7 + 15 + 11 + 30 + 9 + 26 + 2 + r.trimmedView(f[4]).size());
        w.field(f[0], 26);
        w.put(u"  Tel. ");
        w.field(f[1], 15);
        w.put(u"  Servizi: ");
        w.field(f[2], 30);
        w.put(u"  Città: ");
        w.field(f[3], 26);
        w.put(u"  ");
        w.field(f[4]);
        return w.take();
    }
    case ArchiveKind::Fornitori: {
        LineWriter w(r, 30 + 2 + 30 + 7 + 20 + 2 + r.trimmedView(f[3]).size());
        w.field(f[0], 30);
        w.put(u"  ");
        w.field(f[1], 30);
        w.put(u"  Tel. ");
        w.field(f[2], 20);
        w.put(u"  ");
        w.field(f[3]);
        return w.take();
    }
    case ArchiveKind::Incassi:
    case ArchiveKind::Pagamenti:
        break;
    }
    // The payments form gives the supplier 28 columns where the client has 30: both lines are as wide.
    const bool payments = m_kind == ArchiveKind::Pagamenti;
    LineWriter w(r, 6 + 10 + 7 + 26 + 2 + 45 + (payments ? 13 + 28 : 11 + 30) + 9 + r.trimmedView(f[4]).size());
    w.put(u"Data: ");
    w.field(f[0], 10);
    w.put(u"  Cod. ");
    w.field(f[1], 26);
    w.put(u"  ");
    w.field(f[2], 45);
    if (payments) {
        w.put(u"  Fornitore: ");
        w.field(f[3], 28);
    } else {
        w.put(u"  Cliente: ");
        w.field(f[3], 30);
    }
    w.put(u"  Tot. € ");
    w.field(f[4]);
    return w.take();
}

QString lowerAZ(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 32));
    }
    return out;
}

bool contactOrder(const QString& a, const QString& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](QChar x, QChar y) { return foldAZ(x.unicode()) < foldAZ(y.unicode()); });
}

} // namespace tallivo::lists
