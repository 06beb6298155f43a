/*
 * Finds a card profile's field bindings, provides the fixed list of province codes, and builds the
 * default field-to-control mapping from a record layout.
 */
#include "ui/cards/CardProfile.h"

#include <stdexcept>

namespace tallivo {

const FieldBinding& CardProfile::binding(const QString& field) const {
    for (const FieldBinding& b : bindings)
        if (b.field == field)
            return b;
    // A field with no binding is a programming error, reported by an exception rather than by
    // returning a dangling reference.
    throw std::logic_error("no binding for record field " + field.toStdString());
}

const QStringList& provinceCodes() {
    // Built once on the first call and then shared; splitting on single spaces keeps the string's
    // order.
    static const QStringList codes =
        QStringLiteral(
            "AG AL AN AO AP AQ AR AT AV BA BG BI BL BN BO BR BS BT BZ CA CB CE CH CI CL CN CO CR CS CT CZ EE EN FC FE "
            "FG FI FM FO FR GE GO GR IM IS KR LC LE LI LO LT LU MB MC MD ME MI MN MO MS MT NA NO NU OG OR OT PA PC PD "
            "PE PG PI PN PO PR PT PU PV PZ RA RC RE RG RI RM RN RO SA SI SO SP SR SS SV TA TE TN TO TP TR TS TV UD VA "
            "VB VC VE VI VR VT VV")
            .split(QLatin1Char(' '));
    return codes;
}

std::vector<FieldBinding> standardBindings(const RecordLayout& layout, const QString& flagField,
                                           const QString& flagControl) {
    std::vector<FieldBinding> bindings;
    for (int i = 0; i < layout.fieldCount(); ++i) {
        const QString& field = layout.fieldName(i);
        QString control = QStringLiteral("txt") + field;
        // The binding keeps i, the field's position in the layout; e.g. "Cliente" maps to
        // "txtCliente" and "File01" to "lblFile01", while the flag field takes flagControl
        // whatever its name.
        if (field == flagField)
            control = flagControl;
        else if (field.startsWith(QLatin1String("File")) || field.startsWith(QLatin1String("Desc")))
            control = QStringLiteral("lbl") + field;
        bindings.push_back({field, i, control});
    }
    return bindings;
}

} // namespace tallivo
