/*
 * Holds one record as a byte buffer sized by its RecordLayout, where each field is a length byte
 * followed by `capacity` bytes of Windows-1252 text. Every read goes through trimmedBytes, which
 * caps the length byte at the capacity and trims the bytes, and then decodes, views or appends
 * them. Writes trim, encode, cut and zero-fill the field. The layout is kept by pointer, so it
 * must outlive the record.
 */
#include "core/archive/Record.h"

#include "core/base/Text.h"
#include "core/base/Windows1252.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tallivo {

Record::Record(const RecordLayout& layout) : m_layout(&layout), m_bytes(layout.size(), '\0') {}

int Record::fieldIndex(QStringView fieldName) const {
    const int i = m_layout->indexOf(fieldName);
    if (i < 0)
        throw std::invalid_argument("unknown record field " + fieldName.toString().toStdString());
    return i;
}

std::pair<const char*, const char*> Record::trimmedBytes(int field) const {
    const char* p = m_bytes.constData() + m_layout->offset(field);
    const char* begin = p + 1;
    // A damaged length byte of 200 on a field of capacity 30 reads 30 bytes, never past the field.
    const char* end = begin + std::min<int>(static_cast<unsigned char>(p[0]), m_layout->capacity(field));
    // Trimming the bytes before decoding trims the text (the bytes 0 to 32 are the only ones that decode to
    // characters 0 to 32) and spares a second string: lists decode every field of every record.
    while (begin < end && static_cast<unsigned char>(*begin) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 32)
        --end;
    return {begin, end};
}

QByteArrayView Record::trimmedView(int field) const {
    const auto [begin, end] = trimmedBytes(field);
    return QByteArrayView(begin, end - begin);
}

QString Record::text(int field) const {
    const auto [begin, end] = trimmedBytes(field);
    return cp1252::decode(begin, end - begin);
}

void Record::appendText(int field, QString& out, int width) const {
    const auto [begin, end] = trimmedBytes(field);
    // With width 10, a trimmed field of 4 bytes decodes 4 characters and pads 6 blanks, and one of
    // 15 bytes is cut to 10. With width -1, max(length, -1) grows `out` by exactly the length and
    // nothing is padded.
    const qsizetype length = width >= 0 ? std::min<qsizetype>(end - begin, width) : end - begin;
    const qsizetype at = out.size();
    out.resize(at + std::max<qsizetype>(length, width));
    QChar* d = out.data() + at;
    cp1252::decodeInto(begin, length, d);
    for (qsizetype i = length; i < width; ++i)
        d[i] = QLatin1Char(' ');
}

QString Record::text(QStringView fieldName) const {
    return text(fieldIndex(fieldName));
}

void Record::setText(int field, const QString& text) {
    const int capacity = m_layout->capacity(field);
    const QByteArray encoded = cp1252::encode(trimmed(text)).left(capacity);
    char* p = m_bytes.data() + m_layout->offset(field);
    p[0] = char(encoded.size());
    std::memcpy(p + 1, encoded.constData(), size_t(encoded.size()));
    // Zeroing the unused room keeps no stale bytes from a longer earlier value.
    std::memset(p + 1 + encoded.size(), 0, size_t(capacity - encoded.size()));
}

void Record::setText(QStringView fieldName, const QString& text) {
    setText(fieldIndex(fieldName), text);
}

void Record::clear() {
    m_bytes.fill('\0');
}

} // namespace tallivo
