#pragma once

#include "core/fatturapa/MarkupLimits.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QXmlStreamReader;

namespace tallivo::einvoice {

// An element of an XML document read from outside: its local name (whatever the namespace prefix), its own
// text and its child elements. Attributes are not kept: the invoice carries nothing in them.
struct XmlNode {
    QString name;
    QString text;
    std::vector<XmlNode> children;
    // An embedded file's size, for a reading that measures its text without keeping it (XmlKeep::bulkText).
    qint64 bulkBytes = 0;

    // The first child of that local name, or nothing.
    const XmlNode* child(QStringView local) const;
    // Every child of that local name, in order.
    std::vector<const XmlNode*> all(QStringView local) const;
    // The node at a path of local names ("DatiAnagrafici/Anagrafica/Denominazione"), or nothing.
    const XmlNode* at(QStringView path) const;
    // The text at that path with the blanks at either end removed; empty when missing.
    QString textAt(QStringView path) const;
};

// Why a document was refused, in Italian.
struct XmlRefusal {
    QString reason;
};

// Parses a whole document held in memory (already capped by the caller) as hostile input: what markupProblem()
// finds (a DOCTYPE, floods of attributes, huge start tags) is refused before parsing, and then text longer than
// 64 KiB in one element (but for an embedded file's base64), nesting deeper than 64 levels, more than 500,000
// elements, and malformed XML. An element's text is its characters as the document has them (the parser turns
// line ends into LF); an element with children has none.
std::optional<XmlNode> parseXml(const QByteArray& bytes, XmlRefusal& refusal);

// What a reading keeps, for a document read only to be shown: what it lets go is read and checked all the same.
struct XmlKeep {
    // Only the first element of this local name under each parent is kept; the others are checked and let go, but
    // for the first after it that `passes` fails, which stays for the caller to refuse where it reads it.
    QString firstOnly;
    std::function<bool(const XmlNode&)> passes;
    // An embedded file's text is kept; when not, it is measured (XmlNode::bulkBytes), its decoded size.
    bool bulkText = true;
};
// Without the embedded files' texts, those found by markupProblem() are in `bulk`, for a caller that keeps the
// document without them.
std::optional<XmlNode> parseXml(const QByteArray& bytes, XmlRefusal& refusal, const XmlKeep& keep,
                                std::vector<BulkText>* bulk = nullptr);

// The element whose start `reader` has just read, to its end, as parseXml() reads it: for a document that
// parseXml() accepted, read again a part at a time.
XmlNode readElement(QXmlStreamReader& reader);

} // namespace tallivo::einvoice
