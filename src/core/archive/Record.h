#pragma once

#include "core/archive/Layouts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

namespace tallivo {

// The bytes of one record and their layout.
class Record {
public:
    explicit Record(const RecordLayout& layout);

    const RecordLayout& layout() const { return *m_layout; }
    QByteArray& bytes() { return m_bytes; }
    const QByteArray& bytes() const { return m_bytes; }

    // Field to text: the stored bytes decoded from Windows-1252, then trimmed. A length byte above
    // the capacity (a damaged or foreign file) is read as the capacity.
    QString text(int field) const;
    QString text(QStringView fieldName) const;
    // The stored bytes of a field, trimmed, not decoded: for the readers that only need digits.
    QByteArrayView trimmedView(int field) const;
    // The field to text, appended to `out`; with a `width`, cut to it or filled with blanks up to it. Spares
    // the lists a string a field.
    void appendText(int field, QString& out, int width = -1) const;
    // Text to field: trimmed, encoded to Windows-1252, cut to the capacity, unused bytes zeroed.
    void setText(int field, const QString& text);
    void setText(QStringView fieldName, const QString& text);

    // Every field empty, every byte zero.
    void clear();

private:
    int fieldIndex(QStringView fieldName) const;
    std::pair<const char*, const char*> trimmedBytes(int field) const;

    const RecordLayout* m_layout;
    QByteArray m_bytes;
};

} // namespace tallivo
