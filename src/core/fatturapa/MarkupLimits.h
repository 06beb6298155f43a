#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace tallivo::einvoice {

// The most attributes, and the most namespace declarations, one element may carry; an invoice needs a handful.
constexpr int kMaxAttributes = 256;
// The longest start tag, from "<" to ">".
constexpr qsizetype kMaxStartTag = 64 * 1024;

// The reason, in Italian, why a document from outside is refused before it is parsed: an element with more than
// kMaxAttributes attributes or namespace declarations, a start tag longer than kMaxStartTag, or a DOCTYPE. The
// toolkit's XML reader spends time that grows with the square of an element's attributes (a 5 MB root element of
// short attributes takes half an hour), so they are counted first, in one pass over the bytes. Anything else
// malformed is left to the parser, which says where. Documents in UTF-16 or UTF-32 are scanned as such.
//
// Given `bulk`, a document of 8 bits a character also says there where the text of each embedded file lies: the bytes
// between an "<Attachment>" and its "</Attachment>" when they are base64 and blanks only.
// A character of the base64 alphabet, but for the "=" that pads.
constexpr bool isBase64Letter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}
struct BulkText {
    qsizetype begin = 0, end = 0;
};
std::optional<QString> markupProblem(QByteArrayView document, std::vector<BulkText>* bulk = nullptr);

// Why a document with a DOCTYPE is refused: no entity of any kind is expanded and no outside file is ever read.
QString doctypeRefusal();

} // namespace tallivo::einvoice
