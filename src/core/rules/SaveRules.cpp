/*
 * Holds the save rules of each archive's card and applies them to a record. cardRules builds the
 * rule table once, with one entry per ArchiveKind. checkForStore works on its own copy of the
 * record: it first writes the flags, then for the two operation archives reads and balances the
 * amounts through settleAmounts, then checks the required fields. It returns the record with the
 * first rule broken. The two amount warnings are shared with the CSV import, so both paths show
 * the same text.
 */
#include "core/rules/SaveRules.h"

#include "core/base/Text.h"
#include "core/rules/Amounts.h"

#include <array>
#include <utility>

namespace tallivo {
namespace {

// Every required-field warning shares this opening and ends with a full stop.
QString warningFor(const QString& what) {
    return QStringLiteral("Attenzione: per salvare la scheda è necessario indicare ") + what + QLatin1Char('.');
}

// Only "Dovuto" gets a longer label in the warnings; the other two fields are named as they are.
QString amountLabel(const QString& field) {
    if (field == QLatin1String("Dovuto"))
        return QStringLiteral("Totale dovuto");
    return field; // "Acconto", "Saldo"
}

// The five fields an operation is never saved without, in the order they are checked.
std::vector<RequiredField> operationRequired(const QString& partyField, const QString& party) {
    // The party's name field comes first, so an operation missing both name and date reports the
    // name; with "cliente" its warning reads "…indicare il nome del cliente.".
    return {
        {partyField, warningFor(QStringLiteral("il nome del ") + party)},
        {QStringLiteral("CodFisc"), warningFor(QStringLiteral("il codice fiscale del ") + party)},
        {QStringLiteral("Data"), warningFor(QStringLiteral("la data dell'operazione"))},
        {QStringLiteral("Codice"), warningFor(QStringLiteral("il codice del prodotto o servizio fornito"))},
        {QStringLiteral("Servizi"), warningFor(QStringLiteral("il prodotto o servizio fornito"))},
    };
}

// The amounts of an operation, before anything else: the due and the deposit must read as numbers
// (else the balance would zero all three and store the zeros), the balance is computed, and none
// may be longer than a record keeps (else it would be stored cut, another value).
std::optional<SaveViolation> settleAmounts(Record& record) {
    // Both texts are read before anything is written, so the balance works from the amounts as
    // typed.
    const QString dovuto = record.text(u"Dovuto");
    const QString acconto = record.text(u"Acconto");
    // Only non-blank texts must parse; a blank due or deposit is allowed and the balance turns it
    // into "0,00". The balance field itself is not checked, because it is computed.
    for (const auto& [field, text] :
         {std::pair{QStringLiteral("Dovuto"), dovuto}, {QStringLiteral("Acconto"), acconto}})
        if (!trimmed(text).isEmpty() && !amounts::parse(text))
            return SaveViolation{field, invalidAmountWarning(field)};
    const amounts::Balance b = amounts::balance(dovuto, acconto, record.text(u"Saldo"));
    // Each result is measured in its normalised form against kStoredLength (15): a due of 13 whole
    // digits, "1234567890123,00", has 16 characters and is refused.
    for (const auto& [field, text] : {std::pair{QStringLiteral("Dovuto"), b.dovuto},
                                      {QStringLiteral("Acconto"), b.acconto},
                                      {QStringLiteral("Saldo"), b.saldo}})
        if (amounts::normalised(text).size() > amounts::kStoredLength)
            return SaveViolation{field, tooLargeAmountWarning(field)};
    // The record is written only after all three fields pass, so a violation leaves the amounts as
    // they were typed.
    record.setText(u"Dovuto", b.dovuto);
    record.setText(u"Acconto", b.acconto);
    record.setText(u"Saldo", b.saldo);
    return std::nullopt;
}

} // namespace

QString invalidAmountWarning(const QString& field) {
    return QStringLiteral("Attenzione: l'importo indicato nel campo %1 non è valido.").arg(amountLabel(field));
}

QString tooLargeAmountWarning(const QString& field) {
    return QStringLiteral("Attenzione: l'importo indicato nel campo %1 è troppo grande per essere archiviato.")
        .arg(amountLabel(field));
}

const CardRules& cardRules(ArchiveKind kind) {
    // Built on the first call only. Entries must follow the order of ArchiveKind's values, because
    // the lookup below indexes by that value.
    static const std::array<CardRules, 4> rules = [] {
        const QStringList codes = {QStringLiteral("CodFisc"), QStringLiteral("Iban")};
        const QStringList digits = {QStringLiteral("PartitaIva"), QStringLiteral("Carta")};
        // Each entry lists, in order, the kind, the required fields, the flag fields, the
        // upper-cased fields and the digit fields.
        return std::array<CardRules, 4>{{
            {ArchiveKind::Clienti,
             {{QStringLiteral("Cliente"),
               QStringLiteral("Attenzione: per salvare la scheda è necessario indicare il nome del cliente.")}},
             {QStringLiteral("Ricontatta")},
             codes + QStringList{QStringLiteral("Sesso"), QStringLiteral("ProvNasc"), QStringLiteral("ProvRes"),
                                 QStringLiteral("CapRes")},
             digits},
            {ArchiveKind::Fornitori,
             {{QStringLiteral("Ditta"), QStringLiteral("Attenzione: per salvare la scheda è necessario indicare la "
                                                       "denominazione della Ditta fornitrice.")}},
             {QStringLiteral("Ricontatta")},
             codes + QStringList{QStringLiteral("ProvRes")},
             digits},
            {ArchiveKind::Incassi,
             operationRequired(QStringLiteral("Cliente"), QStringLiteral("cliente")),
             {QStringLiteral("DaSaldare")},
             {QStringLiteral("CodFisc")},
             {}},
            {ArchiveKind::Pagamenti,
             operationRequired(QStringLiteral("Fornitore"), QStringLiteral("fornitore")),
             {QStringLiteral("DaSaldare")},
             {QStringLiteral("CodFisc")},
             {}},
        }};
    }();
    return rules[static_cast<std::size_t>(kind)];
}

SaveCheck checkForStore(ArchiveKind kind, Record record) {
    const CardRules& rules = cardRules(kind);
    // A flag is stored as "Sì" or "No"; one that is not ticked is "No".
    for (const QString& flag : rules.flagFields)
        if (record.text(flag) != kYes)
            record.setText(flag, kNo);
    // Amounts are settled before the required fields, so a record that breaks both reports the
    // amount.
    if (kind == ArchiveKind::Incassi || kind == ArchiveKind::Pagamenti)
        if (auto violation = settleAmounts(record))
            return {std::move(record), violation};
    // Emptiness is tested without trimming, so a field holding only blanks counts as filled.
    for (const RequiredField& required : rules.required)
        if (record.text(required.field).isEmpty())
            return {std::move(record), SaveViolation{required.field, required.warning}};
    return {std::move(record), std::nullopt};
}

} // namespace tallivo
