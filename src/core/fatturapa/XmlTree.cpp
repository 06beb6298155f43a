#include "core/fatturapa/XmlTree.h"

#include "core/fatturapa/MarkupLimits.h"

#include <QBuffer>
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

std::optional<XmlNode> parseXml(const QByteArray& bytes, XmlRefusal& refusal, const XmlKeep& keep) {
    if (std::optional<QString> problem = markupProblem(bytes)) {
        refusal.reason = *problem;
        return std::nullopt;
    }
    NamePool names;
    // Through a device, the reader decodes the document a piece at a time; given the bytes, it would decode them
    // all at once, twice their size.
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    // The reader never fetches an outside entity; a document type is refused before anything it declares
    // could be used.
    reader.setNamespaceProcessing(true);
    std::vector<XmlNode*> open;
    XmlNode root;
    bool haveRoot = false;
    int elements = 0;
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
                if (!keep.bulkText && closed->name == kBulkElement)
                    closed->bulkBytes = closed->bulkBytes * 6 / 8; // base64: six bits a character
                if (!open.empty() && !keep.firstOnly.isEmpty() && closed->name == keep.firstOnly) {
                    // The ones let go never stay, so the parent's children are few to look through.
                    std::vector<XmlNode>& siblings = open.back()->children;
                    if (std::any_of(siblings.begin(), siblings.end() - 1,
                                    [&](const XmlNode& n) { return n.name == keep.firstOnly; }))
                        siblings.pop_back();
                }
            }
            break;
        case QXmlStreamReader::Characters:
            // Only an element without children has text (the invoice has no mixed content); its every piece
            // counts, blanks, CDATA sections and pieces between comments alike.
            if (!open.empty() && open.back()->children.empty()) {
                const bool bulk = open.back()->name == kBulkElement;
                if (bulk && !keep.bulkText) {
                    for (QChar c : reader.text())
                        if (c.isLetterOrNumber() ? c.unicode() < 128 : c == u'+' || c == u'/')
                            ++open.back()->bulkBytes;
                    break;
                }
                QString& text = open.back()->text;
                const qsizetype most = bulk ? bytes.size() : kMaxText;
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
