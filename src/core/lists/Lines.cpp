#include "core/lists/Lines.h"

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

LineComposer::LineComposer(ArchiveKind kind, const QString& closingField) : m_kind(kind) {
    const RecordLayout& layout = archiveInfo(kind).layout;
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
        m_fields = {field(layout, "Data"), field(layout, "Codice"), field(layout, "Servizi"), 2 /* the party */,
                    field(layout, "Dovuto")};
        break;
    }
}

QString LineComposer::line(const Record& r) const {
    // Written straight into one string: the lists compose a line for every record of an archive.
    const std::vector<int>& f = m_fields;
    QString out;
    out.reserve(192);
    switch (m_kind) {
    case ArchiveKind::Clienti:
        r.appendText(f[0], out, 26);
        out.append(u"  Tel. ");
        r.appendText(f[1], out, 15);
        out.append(u"  Servizi: ");
        r.appendText(f[2], out, 30);
        out.append(u"  Città: ");
        r.appendText(f[3], out, 26);
        out.append(u"  ");
        r.appendText(f[4], out);
        return out;
    case ArchiveKind::Fornitori:
        r.appendText(f[0], out, 30);
        out.append(u"  ");
        r.appendText(f[1], out, 30);
        out.append(u"  Tel. ");
        r.appendText(f[2], out, 20);
        out.append(u"  ");
        r.appendText(f[3], out);
        return out;
    case ArchiveKind::Incassi:
    case ArchiveKind::Pagamenti:
        break;
    }
    out.append(u"Data: ");
    r.appendText(f[0], out, 10);
    out.append(u"  Cod. ");
    r.appendText(f[1], out, 26);
    out.append(u"  ");
    r.appendText(f[2], out, 45);
    // The payments form gives the supplier 28 columns where the client has 30: both lines are as wide.
    if (m_kind == ArchiveKind::Pagamenti) {
        out.append(u"  Fornitore: ");
        r.appendText(f[3], out, 28);
    } else {
        out.append(u"  Cliente: ");
        r.appendText(f[3], out, 30);
    }
    out.append(u"  Tot. € ");
    r.appendText(f[4], out);
    return out;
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
