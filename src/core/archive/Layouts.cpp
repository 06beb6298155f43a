/*
 * Declares the fixed field tables of the four archive records and builds from them layouts giving
 * each field's name, capacity and offset. Each field takes a length byte plus its capacity, so
 * offsets are running sums over the table. Compile-time checks pin the record sizes and some
 * offsets, so changing a table fails the build. Each layout is made once, on first use, and keeps
 * a span over its static table.
 */
#include "core/archive/Layouts.h"

#include <array>

namespace tallivo {
namespace {

// Record size is the sum of capacity + 1 over the fields, the extra byte holding each string's
// length.
template <std::size_t N> constexpr int recordSize(const std::array<FieldDef, N>& fields) {
    int size = 0;
    for (const FieldDef& f : fields)
        size += f.capacity + 1;
    return size;
}

// Offset of the named field, or -1 if the table has none; used only in the checks below.
template <std::size_t N> constexpr int offsetOf(const std::array<FieldDef, N>& fields, std::string_view name) {
    int offset = 0;
    for (const FieldDef& f : fields) {
        if (f.name == name)
            return offset;
        offset += f.capacity + 1;
    }
    return -1;
}

constexpr std::array<FieldDef, 36> kClient = {{
    {"Cliente", 50},  {"DataNasc", 30},     {"ComuneNasc", 50}, {"ProvNasc", 2},    {"Sesso", 1},
    {"Recapito", 50}, {"IndirizzoRes", 50}, {"ProvRes", 2},     {"ComuneRes", 50},  {"CapRes", 5},
    {"Estremi", 250}, {"TelCasa", 30},      {"TelUff", 30},     {"TelCel", 30},     {"Fax", 30},
    {"Email", 50},    {"CodFisc", 16},      {"Carta", 30},      {"ScadeCarta", 30}, {"PartitaIva", 11},
    {"Iban", 27},     {"Documento", 120},   {"EnteRil", 50},    {"DataRil", 50},    {"Servizi", 250},
    {"Tariffa", 120}, {"Tessera", 30},      {"Questioni", 250}, {"Note", 250},      {"Ricontatta", 2},
    {"File01", 250},  {"File02", 250},      {"File03", 250},    {"Desc01", 250},    {"Desc02", 250},
    {"Desc03", 250},
}};

constexpr std::array<FieldDef, 30> kSupplier = {{
    {"Ditta", 50},      {"Titolare", 120},  {"Recapito", 50},   {"IndirizzoRes", 50}, {"ProvRes", 2},
    {"ComuneRes", 50},  {"CapRes", 5},      {"Pagamento", 250}, {"TelCasa", 30},      {"TelUff", 30},
    {"TelCel", 30},     {"Fax", 30},        {"Email", 50},      {"CodFisc", 16},      {"Carta", 30},
    {"ScadeCarta", 30}, {"PartitaIva", 11}, {"Iban", 27},       {"Articoli", 250},    {"Offerte", 250},
    {"Ordine", 250},    {"Questioni", 250}, {"Note", 250},      {"Ricontatta", 2},    {"File01", 250},
    {"File02", 250},    {"File03", 250},    {"Desc01", 250},    {"Desc02", 250},      {"Desc03", 250},
}};

// Takes the party field's name as a template reference to a constant so that both tables are built
// at compile time; only the third field differs.
template <std::string_view const& Party> constexpr std::array<FieldDef, 20> operationFields() {
    return {{
        {"NumDoc", 20},  {"DataDoc", 10},   {Party, 50},      {"CodFisc", 16},   {"Data", 10},
        {"Codice", 30},  {"Tipologia", 50}, {"Servizi", 120}, {"Dettagli", 250}, {"Dovuto", 15},
        {"Acconto", 15}, {"Saldo", 15},     {"Note", 250},    {"DaSaldare", 2},  {"File01", 250},
        {"File02", 250}, {"File03", 250},   {"Desc01", 250},  {"Desc02", 250},   {"Desc03", 250},
    }};
}
constexpr std::string_view kClientParty = "Cliente";
constexpr std::string_view kSupplierParty = "Fornitore";
constexpr std::array<FieldDef, 20> kReceipt = operationFields<kClientParty>();
constexpr std::array<FieldDef, 20> kPayment = operationFields<kSupplierParty>();

// Files written by earlier installations must keep working byte for byte.
static_assert(recordSize(kClient) == 3482);
static_assert(recordSize(kSupplier) == 3643);
static_assert(recordSize(kReceipt) == 2373);
static_assert(recordSize(kPayment) == 2373);
static_assert(offsetOf(kClient, "CodFisc") == 726 && offsetOf(kClient, "Ricontatta") == 1973);
static_assert(offsetOf(kClient, "Desc03") == 3231);
static_assert(offsetOf(kSupplier, "CodFisc") == 760 && offsetOf(kSupplier, "Ricontatta") == 2134);
static_assert(offsetOf(kSupplier, "Desc03") == 3392);
// Dovuto follows NumDoc through Dettagli: 21+11+51+17+11+31+51+121+251 = 565.
static_assert(offsetOf(kReceipt, "Dovuto") == 565 && offsetOf(kReceipt, "DaSaldare") == 864);
// Fornitore sits after NumDoc and DataDoc: 21 + 11 = 32.
static_assert(offsetOf(kPayment, "Fornitore") == 32 && offsetOf(kPayment, "Desc03") == 2122);

} // namespace

// Offsets are the same running sum as offsetOf, so m_size ends equal to recordSize of the table.
RecordLayout::RecordLayout(std::string_view name, std::span<const FieldDef> fields)
    : m_name(QString::fromUtf8(name.data(), qsizetype(name.size()))), m_fields(fields) {
    m_offsets.reserve(fields.size());
    for (const FieldDef& f : fields) {
        m_names.append(QString::fromUtf8(f.name.data(), qsizetype(f.name.size())));
        m_offsets.push_back(m_size);
        m_size += f.capacity + 1;
    }
}

// Linear, case-sensitive search returning the first match.
int RecordLayout::indexOf(QStringView fieldName) const {
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i] == fieldName)
            return i;
    return -1;
}

namespace layouts {

const RecordLayout& client() {
    // A function-local static is built once on first call, with thread-safe initialization, and
    // the span it holds stays valid because kClient has static storage.
    static const RecordLayout layout("client", kClient);
    return layout;
}
const RecordLayout& supplier() {
    static const RecordLayout layout("supplier", kSupplier);
    return layout;
}
const RecordLayout& receipt() {
    static const RecordLayout layout("receipt", kReceipt);
    return layout;
}
const RecordLayout& payment() {
    static const RecordLayout layout("payment", kPayment);
    return layout;
}

} // namespace layouts
} // namespace tallivo
