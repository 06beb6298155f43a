#pragma once

#include "core/fatturapa/XmlTree.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace tallivo::einvoice {

// The simple types of the FatturaPA schema that the reader takes. Each has one reader, which accepts every
// lexical form the type allows: invoicing programs write them in all of those forms.
enum class SimpleType {
    Text,        // xs:normalizedString (String10Type to String1000LatinType, TelFaxType): tabs and line ends are
                 // blanks; the blanks at either end go, and a text of blanks only is no text
    Token,       // xs:token and whiteSpace collapse (EmailType, TitoloType): runs of blanks become one blank
    Code,        // xs:string with an enumeration or a pattern (TipoDocumentoType, CAPType, IBANType)
    Date,        // xs:date: [-]YYYY-MM-DD and a time zone or none (Z, +02:00); the calendar date counts
    InvoiceDate, // DataFatturaType: an xs:date from 1970-01-01
    DateTime,    // xs:dateTime: a date, T, hh:mm:ss[.s] and a time zone or none; 24:00:00 is the next midnight
    Amount2,     // Amount2DecimalType: [-], 1 to 11 digits, a point and 2 decimals
    Amount8,     // Amount8DecimalType: [-], 1 to 11 digits, a point and 2 to 8 decimals
    Rate,        // RateType: 1 to 3 digits, a point and 2 decimals, at most 100.00
    Quantity,    // QuantitaType: 1 to 12 digits, a point and 2 to 8 decimals
    Weight,      // PesoType: 1 to 4 digits, a point and 1 or 2 decimals
    LineNumber,  // NumeroLineaType, RiferimentoNumeroLineaType, NumeroColliType: an xs:integer from 1 to 9999
    Days,        // GiorniTerminePagamentoType: an xs:integer from 0 to 999
    Phase,       // RiferimentoFaseType: an xs:integer from 1 to 999
    Binary,      // xs:base64Binary
};

// A decimal number as the file writes it: the text is its lexical form without the blanks around it, so that
// what the file states is shown as stated; the value is for sums.
struct Decimal {
    QString text;
    double value = 0;
};

using SimpleValue = std::variant<QString, QDate, QDateTime, Decimal, int, QByteArray>;

// Reads `lexical`, the text of element `element`, as `type`: its value, or the reason in Italian why it is not
// one of that type. A text of blanks only reads as an empty text.
std::variant<SimpleValue, QString> readSimple(SimpleType type, const QString& lexical, QStringView element);

// What the reader takes of the schema: each element it reads and the type of its text. An element is named
// alone, or "Parent/Element" where elements of one name have different types under different parents.
struct ElementType {
    QStringView element;
    SimpleType type;
};
std::span<const ElementType> elementTypes();
// The type of element `element` under an element named `parent`; nothing when the reader takes no such element.
std::optional<SimpleType> typeOf(QStringView parent, QStringView element);

// A required element missing or empty, a value that does not read: the reason goes up as the file's refusal.
struct Unreadable {
    QString reason;
};

// The elements under one element of a document, each read through its type in the table. Paths are local names
// ("IdFiscaleIVA/IdPaese"). An element that is absent, or empty, or (a text) blank, reads as nothing; a value
// that is not of its type throws Unreadable, as does a required element that reads as nothing.
class Fields {
public:
    explicit Fields(const XmlNode& node) : m_node(node) {}

    QString text(QStringView path) const;
    QString requiredText(QStringView path) const;
    std::optional<QDate> date(QStringView path) const;
    QDate requiredDate(QStringView path) const;
    std::optional<QDateTime> dateTime(QStringView path) const;
    std::optional<Decimal> decimal(QStringView path) const;
    Decimal requiredDecimal(QStringView path) const;
    std::optional<int> integer(QStringView path) const;
    std::optional<QByteArray> binary(QStringView path) const;
    // Every child of that name that reads as something: texts, or integers.
    QStringList texts(QStringView name) const;
    std::vector<int> integers(QStringView name) const;

private:
    std::optional<SimpleValue> value(QStringView path, bool required) const;
    std::optional<SimpleValue> valueOf(const XmlNode& parent, const XmlNode& node, QStringView path,
                                       bool required) const;
    template <class V> std::optional<V> as(QStringView path, bool required) const;
    template <class V> QList<V> every(QStringView name) const;

    const XmlNode& m_node;
};

} // namespace tallivo::einvoice
