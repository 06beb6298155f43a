#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>
#include <vector>

namespace tallivo {

// One short-string field of a record: a length byte and `capacity` bytes of text.
struct FieldDef {
    std::string_view name;
    int capacity;
};

// Offsets and sizes of a record, computed from its table of fields.
class RecordLayout {
public:
    RecordLayout(std::string_view name, std::span<const FieldDef> fields);

    const QString& name() const { return m_name; }
    int size() const { return m_size; }
    int fieldCount() const { return int(m_fields.size()); }
    const QString& fieldName(int field) const { return m_names[field]; }
    int capacity(int field) const { return m_fields[field].capacity; }
    const FieldDef& def(int field) const { return m_fields[field]; }
    int offset(int field) const { return m_offsets[field]; }
    // -1 when the layout has no field of that name.
    int indexOf(QStringView fieldName) const;
    const QStringList& fieldNames() const { return m_names; }

private:
    QString m_name;
    std::span<const FieldDef> m_fields;
    QStringList m_names;
    std::vector<int> m_offsets;
    int m_size = 0;
};

namespace layouts {

const RecordLayout& client();
const RecordLayout& supplier();
// Receipts and payments share one record; only the name of field 3 differs.
const RecordLayout& receipt();
const RecordLayout& payment();

} // namespace layouts
} // namespace tallivo
