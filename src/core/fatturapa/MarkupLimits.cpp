#include "core/fatturapa/MarkupLimits.h"

#include <QStringDecoder>

namespace tallivo::einvoice {
namespace {

char16_t unitAt(QByteArrayView text, qsizetype i) {
    return uchar(text[i]);
}
char16_t unitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}
qsizetype indexIn(QByteArrayView text, const char* what, qsizetype from) {
    return text.indexOf(QByteArrayView(what), from);
}
qsizetype indexIn(QStringView text, const char* what, qsizetype from) {
    return text.indexOf(QLatin1StringView(what), from);
}
qsizetype indexIn(QByteArrayView text, char16_t what, qsizetype from) {
    return text.indexOf(char(what), from);
}
qsizetype indexIn(QStringView text, char16_t what, qsizetype from) {
    return text.indexOf(QChar(what), from);
}

// An embedded file's start tag, as the FatturaPA writes it: nothing else in it.
constexpr const char* kBulkOpen = "<Attachment>";

QString tagTooLong() {
    return QStringLiteral("un tag di apertura è più lungo di 64 KiB (rifiutato per sicurezza)");
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// One pass over a document's markup, 8-bit or 16-bit units alike. Comments, CDATA sections and processing
// instructions are stepped over whole; a start tag is read attribute by attribute, a value to its closing quote
// (a value may hold ">"). Where the markup is malformed the scan stops and leaves the fault to the parser.
template <class View> class TagScan {
public:
    explicit TagScan(View text, std::vector<BulkText>* bulk = nullptr) : m_text(text), m_bulk(bulk) {}

    std::optional<QString> run() {
        qsizetype i = 0;
        while (i >= 0 && i < m_text.size()) {
            i = indexIn(m_text, u'<', i);
            if (i < 0)
                break;
            if (startsAt(i, "<!--"))
                i = after(i + 4, "-->");
            else if (startsAt(i, "<![CDATA["))
                i = after(i + 9, "]]>");
            else if (startsAt(i, "<?"))
                i = after(i + 2, "?>");
            else if (startsAt(i, "<!DOCTYPE"))
                return doctypeRefusal();
            else if (startsAt(i, "<!") || startsAt(i, "</"))
                i = after(i + 2, ">");
            else if (const qsizetype tag = i; std::optional<QString> problem = startTag(i))
                return problem;
            else if (m_bulk && i - tag == qsizetype(qstrlen(kBulkOpen)) && startsAt(tag, kBulkOpen))
                bulkText(i);
        }
        return std::nullopt;
    }

private:
    bool startsAt(qsizetype i, const char* what) const {
        for (qsizetype k = 0; what[k]; ++k)
            if (i + k >= m_text.size() || unitAt(m_text, i + k) != char16_t(uchar(what[k])))
                return false;
        return true;
    }

    // Just past the next `what` from `from`, or -1 (the end of the scan) when there is none.
    qsizetype after(qsizetype from, const char* what) const {
        const qsizetype at = indexIn(m_text, what, from);
        return at < 0 ? -1 : at + qsizetype(qstrlen(what));
    }

    void skipBlanks(qsizetype& i) const {
        while (i < m_text.size() && isBlank(unitAt(m_text, i)))
            ++i;
    }

    // `i` stands on the "<" of a start tag; it ends past the tag, or at -1 where the scan stops.
    std::optional<QString> startTag(qsizetype& i) {
        const qsizetype begin = i;
        const auto tooLong = [&] { return i - begin > kMaxStartTag; };
        ++i;
        while (i < m_text.size() && !isBlank(unitAt(m_text, i)) && unitAt(m_text, i) != u'>' &&
               unitAt(m_text, i) != u'/')
            ++i;
        int attributes = 0, namespaces = 0;
        for (;;) {
            skipBlanks(i);
            if (tooLong())
                return tagTooLong();
            if (i >= m_text.size()) {
                i = -1;
                return std::nullopt;
            }
            if (unitAt(m_text, i) == u'>' || startsAt(i, "/>")) {
                i += unitAt(m_text, i) == u'>' ? 1 : 2;
                return std::nullopt;
            }
            const qsizetype name = i;
            while (i < m_text.size() && unitAt(m_text, i) != u'=' && !isBlank(unitAt(m_text, i)) &&
                   unitAt(m_text, i) != u'>')
                ++i;
            const bool declaration = startsAt(name, "xmlns") && (i - name == 5 || unitAt(m_text, name + 5) == u':');
            if (declaration ? ++namespaces > kMaxAttributes : ++attributes > kMaxAttributes)
                return declaration ? QStringLiteral("un elemento dichiara più di %1 spazi dei nomi (rifiutato per "
                                                    "sicurezza)")
                                         .arg(kMaxAttributes)
                                   : QStringLiteral("un elemento ha più di %1 attributi (rifiutato per sicurezza)")
                                         .arg(kMaxAttributes);
            skipBlanks(i);
            if (i >= m_text.size() || unitAt(m_text, i) != u'=') {
                i = -1;
                return std::nullopt;
            }
            ++i;
            skipBlanks(i);
            if (i >= m_text.size() || (unitAt(m_text, i) != u'"' && unitAt(m_text, i) != u'\'')) {
                i = -1;
                return std::nullopt;
            }
            const qsizetype close = indexIn(m_text, unitAt(m_text, i), i + 1);
            if (close < 0) {
                i = m_text.size();
                return tooLong() ? std::optional<QString>(tagTooLong()) : std::nullopt;
            }
            i = close + 1;
        }
    }

    // `i` stands past "<Attachment>".
    void bulkText(qsizetype i) const {
        qsizetype end = i;
        while (end < m_text.size()) {
            const char16_t c = unitAt(m_text, end);
            if (!isBase64Letter(c) && c != u'=' && !isBlank(c))
                break;
            ++end;
        }
        if (startsAt(end, "</Attachment>"))
            m_bulk->push_back({i, end});
    }

    View m_text;
    std::vector<BulkText>* m_bulk;
};

} // namespace

QString doctypeRefusal() {
    return QStringLiteral("il file contiene una dichiarazione DOCTYPE, che una fattura elettronica non ha (rifiutata "
                          "per sicurezza)");
}

std::optional<QString> markupProblem(QByteArrayView document, std::vector<BulkText>* bulk) {
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(document, u'<');
    if (!encoding || *encoding == QStringConverter::Utf8 || *encoding == QStringConverter::Latin1 ||
        *encoding == QStringConverter::System)
        return TagScan<QByteArrayView>(document, bulk).run();
    // A document of 16 or 32 bits a character has no "<" among its bytes to find: scanned as text.
    QStringDecoder decoder(*encoding);
    const QString text = decoder.decode(document);
    return TagScan<QStringView>(text).run();
}

} // namespace tallivo::einvoice
