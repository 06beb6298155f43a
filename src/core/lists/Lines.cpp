#include "core/lists/Lines.h"

#include "core/archive/Windows1252.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tallivo::lists {
namespace {

char16_t foldAZ(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

struct ColumnSpec {
    const char16_t* label;
    const char* field; // nullptr: the closing field the caller names
    int width;         // -1: the whole text
};

// The lines of the lists and statements. The payments line gives the supplier 28 columns where the client
// has 30: both lines are as wide.
std::vector<ColumnSpec> columnsOf(ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::Clienti:
        return {{u"", "Cliente", 26},
                {u"  Tel. ", "Recapito", 15},
                {u"  Servizi: ", "Servizi", 30},
                {u"  Città: ", "ComuneRes", 26},
                {u"  ", nullptr, -1}};
    case ArchiveKind::Fornitori:
        return {{u"", "Ditta", 30}, {u"  ", "Titolare", 30}, {u"  Tel. ", "Recapito", 20}, {u"  ", nullptr, -1}};
    case ArchiveKind::Incassi:
    case ArchiveKind::Pagamenti:
        break;
    }
    const bool payments = kind == ArchiveKind::Pagamenti;
    return {{u"Data: ", "Data", 10},
            {u"  Cod. ", "Codice", 26},
            {u"  ", "Servizi", 45},
            {payments ? u"  Fornitore: " : u"  Cliente: ", payments ? "Fornitore" : "Cliente", payments ? 28 : 30},
            {u"  Tot. € ", "Dovuto", -1}};
}

QString fieldOf(const ColumnSpec& spec, const QString& closingField) {
    return spec.field ? QString::fromLatin1(spec.field) : closingField;
}

} // namespace

LineComposer::LineComposer(ArchiveKind kind, const QString& closingField) {
    const RecordLayout& layout = archiveInfo(kind).layout;
    for (const ColumnSpec& spec : columnsOf(kind)) {
        const QString name = fieldOf(spec, closingField);
        const int field = layout.indexOf(name);
        if (field < 0)
            throw std::invalid_argument("line field missing from " + layout.name().toStdString() + ": " +
                                        name.toStdString());
        const QStringView label(spec.label);
        m_columns.push_back({label, field, spec.width});
        m_fixedLength += label.size() + std::max(spec.width, 0);
    }
    if (m_columns.size() > kMostColumns)
        throw std::invalid_argument("a line of more columns than a composer takes");
}

QStringList LineComposer::fieldNames(ArchiveKind kind, const QString& closingField) {
    QStringList names;
    for (const ColumnSpec& spec : columnsOf(kind))
        names.append(fieldOf(spec, closingField));
    return names;
}

std::vector<int> LineComposer::fieldWidths(ArchiveKind kind) {
    std::vector<int> widths;
    for (const ColumnSpec& spec : columnsOf(kind))
        widths.push_back(spec.width);
    return widths;
}

std::vector<int> LineComposer::fields() const {
    std::vector<int> out;
    for (const Column& c : m_columns)
        out.push_back(c.field);
    return out;
}

QString LineComposer::line(const Record& record) const {
    std::array<QByteArrayView, kMostColumns> texts;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        texts[i] = record.trimmedView(m_columns[i].field);
    return line(texts.data());
}

// The line is written into a string made once at its final length: the lists and statements compose a line
// for every record of an archive.
QString LineComposer::line(const QByteArrayView* texts) const {
    qsizetype length = m_fixedLength;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].width < 0)
            length += texts[i].size();
    QString line(length, Qt::Uninitialized);
    QChar* at = line.data();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        at = std::copy(c.label.begin(), c.label.end(), at);
        const QByteArrayView bytes = texts[i];
        const qsizetype shown = c.width >= 0 ? std::min<qsizetype>(bytes.size(), c.width) : bytes.size();
        cp1252::decodeInto(bytes.data(), shown, at);
        at += shown;
        for (qsizetype j = shown; j < c.width; ++j)
            *at++ = QLatin1Char(' ');
    }
    return line;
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
