#include "core/fatturapa/XmlTree.h"

#include "core/base/PieceDevice.h"
#include "core/fatturapa/MarkupLimits.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace tallivo::einvoice {
namespace {

constexpr qsizetype kMaxText = 64 * 1024;
constexpr int kMaxDepth = 64;
constexpr int kMaxElements = 500'000;
// An embedded file travels as base64 in one element: it may take as much of the document as there is.
constexpr QStringView kBulkElement = u"Attachment";

// Element names repeat: each distinct one is made once per document and shared by its elements.
class NamePool {
public:
    const QString& of(QStringView name) {
        const std::u16string_view key(reinterpret_cast<const char16_t*>(name.utf16()), std::size_t(name.size()));
        auto found = m_names.find(key);
        if (found == m_names.end()) {
            QString made = name.toString();
            // The key views the stored string's characters, which stay where they are when it moves in.
            const std::u16string_view stored(reinterpret_cast<const char16_t*>(made.utf16()), std::size_t(made.size()));
            found = m_names.emplace(stored, std::move(made)).first;
        }
        return found->second;
    }

private:
    std::unordered_map<std::u16string_view, QString> m_names;
};

// The size an embedded file's base64 text decodes to, taken a piece at a time, and whether it is base64 as the whole
// reading wants it: groups of four characters, "=" only to pad the last, blanks anywhere.
class Base64Measure {
public:
    void add(QStringView text) {
        for (QChar c : text) {
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
                continue;
            if (c == u'=')
                ++m_pads;
            else if (isBase64Letter(c.unicode()) && m_pads == 0)
                ++m_characters;
            else
                m_bad = true;
        }
    }
    // The decoded size, or nothing when the text is not base64.
    std::optional<qint64> size() const {
        if (m_bad || m_pads > 2 || (m_characters + m_pads) % 4 != 0)
            return std::nullopt;
        return m_characters * 6 / 8;
    }

private:
    qint64 m_characters = 0, m_pads = 0;
    bool m_bad = false;
};

// The document as the reader reads it, with an empty comment every 64 KiB of an embedded file's text, which is base64
// and blanks only there: the reader then hands the text over in pieces, where it would gather it whole, twice its size,
// before handing it over. A comment is no part of an element's text.
class PiecedDevice : public PieceDevice {
public:
    PiecedDevice(const QByteArray& bytes, const std::vector<BulkText>& bulk) : m_bytes(bytes) {
        for (const BulkText& text : bulk)
            for (qsizetype at = text.begin + kMaxText; at < text.end; at += kMaxText)
                m_breaks.push_back(at);
        open(QIODevice::ReadOnly);
    }

protected:
    // The document's bytes up to the next break, then the comment, and so on: views of the bytes, never copies.
    std::optional<QByteArray> nextPiece() override {
        if (m_comment) {
            m_comment = false;
            return QByteArray::fromRawData("<!---->", 7);
        }
        const qsizetype upTo = m_next < m_breaks.size() ? m_breaks[m_next++] : m_bytes.size();
        m_comment = upTo < m_bytes.size();
        const QByteArray piece = QByteArray::fromRawData(m_bytes.constData() + m_at, upTo - m_at);
        m_at = upTo;
        return piece;
    }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_breaks;
    std::size_t m_next = 0;
    qsizetype m_at = 0;
    bool m_comment = false; // the next piece is the comment
};

} // namespace

const XmlNode* XmlNode::child(QStringView local) const {
    for (const XmlNode& c : children)
        if (c.name == local)
            return &c;
    return nullptr;
}

std::vector<const XmlNode*> XmlNode::all(QStringView local) const {
    std::vector<const XmlNode*> found;
    for (const XmlNode& c : children)
        if (c.name == local)
            found.push_back(&c);
    return found;
}

const XmlNode* XmlNode::at(QStringView path) const {
    const XmlNode* node = this;
    for (QStringView part : path.split(u'/')) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

QString XmlNode::textAt(QStringView path) const {
    const XmlNode* node = at(path);
    return node ? node->text.trimmed() : QString();
}

std::optional<XmlNode> parseXml(const QByteArray& bytes, XmlRefusal& refusal) {
    return parseXml(bytes, refusal, XmlKeep{});
}

XmlNode readElement(QXmlStreamReader& reader) {
    XmlNode node;
    node.name = reader.name().toString();
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            node.text.clear();
            node.children.push_back(readElement(reader));
            break;
        case QXmlStreamReader::EndElement:
            return node;
        case QXmlStreamReader::Characters:
            if (node.children.empty())
                node.text += reader.text();
            break;
        default:
            break;
        }
    }
    return node;
}

std::optional<XmlNode> parseXml(const QByteArray& bytes, XmlRefusal& refusal, const XmlKeep& keep,
                                std::vector<BulkText>* bulk) {
    std::vector<BulkText> found;
    if (std::optional<QString> problem = markupProblem(bytes, keep.bulkText ? nullptr : &found)) {
        refusal.reason = *problem;
        return std::nullopt;
    }
    NamePool names;
    // Through a device, the reader decodes the document a piece at a time; given the bytes, it would decode them
    // all at once, twice their size.
    PiecedDevice device(bytes, found);
    QXmlStreamReader reader(&device);
    // The reader never fetches an outside entity; a document type is refused before anything it declares
    // could be used.
    reader.setNamespaceProcessing(true);
    std::vector<XmlNode*> open;
    XmlNode root;
    bool haveRoot = false;
    int elements = 0;
    XmlNode* measured = nullptr; // the embedded file whose text is measured, not kept
    Base64Measure measure;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            refusal.reason = doctypeRefusal();
            return std::nullopt;
        case QXmlStreamReader::EntityReference:
            refusal.reason = QStringLiteral("il file usa entità XML non ammesse");
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            if (int(open.size()) >= kMaxDepth || ++elements > kMaxElements) {
                refusal.reason = QStringLiteral("la struttura XML è troppo profonda o troppo grande");
                return std::nullopt;
            }
            XmlNode* node;
            if (open.empty()) {
                if (haveRoot)
                    break;
                haveRoot = true;
                node = &root;
            } else {
                // What came before the first child was the blanks that indent it: no one's text.
                open.back()->text.clear();
                if (open.back() == measured)
                    measured = nullptr;
                open.back()->children.emplace_back();
                node = &open.back()->children.back();
            }
            node->name = names.of(reader.name());
            open.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                XmlNode* closed = open.back();
                open.pop_back();
                if (closed == measured) {
                    // Not base64, it keeps a text that is not either, for the reader to refuse as it refuses the
                    // whole text.
                    if (const std::optional<qint64> size = measure.size())
                        closed->bulkBytes = *size;
                    else
                        closed->text = QStringLiteral("!");
                    measured = nullptr;
                }
                if (!open.empty() && !keep.firstOnly.isEmpty() && closed->name == keep.firstOnly) {
                    // The ones let go never stay, so the parent's children are few to look through: the first, and
                    // the first that failed its check after it.
                    std::vector<XmlNode>& siblings = open.back()->children;
                    const auto before = std::count_if(siblings.begin(), siblings.end() - 1,
                                                      [&](const XmlNode& n) { return n.name == keep.firstOnly; });
                    if (before > 0 && (before > 1 || !keep.passes || keep.passes(*closed)))
                        siblings.pop_back();
                }
            }
            break;
        case QXmlStreamReader::Characters:
            // Only an element without children has text (the invoice has no mixed content); its every piece
            // counts, blanks, CDATA sections and pieces between comments alike.
            if (!open.empty() && open.back()->children.empty()) {
                const bool inBulk = open.back()->name == kBulkElement;
                if (inBulk && !keep.bulkText) {
                    if (measured != open.back()) {
                        measured = open.back();
                        measure = {};
                    }
                    measure.add(reader.text());
                    break;
                }
                QString& text = open.back()->text;
                const qsizetype most = inBulk ? bytes.size() : kMaxText;
                if (text.size() + reader.text().size() > most) {
                    refusal.reason = QStringLiteral("un elemento contiene un testo più lungo di 64 KiB");
                    return std::nullopt;
                }
                text += reader.text();
            }
            break;
        default:
            break;
        }
    }
    if (bulk)
        *bulk = std::move(found);
    if (reader.hasError() || !haveRoot) {
        refusal.reason =
            reader.hasError()
                ? QStringLiteral("il file non è un documento XML valido (errore alla riga %1)").arg(reader.lineNumber())
                : QStringLiteral("il file non contiene un documento XML");
        return std::nullopt;
    }
    return root;
}

} // namespace tallivo::einvoice
