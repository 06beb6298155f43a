/*
 * Keeps the save rules of each archive kind in one table and applies them to a record before it is
 * stored. Unticked flags become "No", then the first required field left empty is reported with
 * its warning. The record is taken by value and handed back normalised, whether it passes or not.
 */
#include "core/archive/SaveRules.h"

#include <array>

namespace tallivo {

const CardRules& cardRules(ArchiveKind kind) {
    static const std::array<CardRules, 4> rules = {{
        {ArchiveKind::Clienti,
         {{QStringLiteral("Cliente"),
           QStringLiteral("Attenzione: per salvare la scheda è necessario indicare il nome del cliente.")}},
         {QStringLiteral("Ricontatta")}},
        {ArchiveKind::Fornitori,
         {{QStringLiteral("Ditta"), QStringLiteral("Attenzione: per salvare la scheda è necessario indicare la "
                                                   "denominazione della Ditta fornitrice.")}},
         {QStringLiteral("Ricontatta")}},
        {ArchiveKind::Incassi, {}, {QStringLiteral("DaSaldare")}},
        {ArchiveKind::Pagamenti, {}, {QStringLiteral("DaSaldare")}},
    }};
    // Indexed by the kind's underlying value, so the rows must stay in the order of ArchiveKind's
    // values.
    return rules[static_cast<std::size_t>(kind)];
}

SaveCheck checkForStore(ArchiveKind kind, Record record) {
    const CardRules& rules = cardRules(kind);
    // A flag is stored as "Sì" or "No"; one that is not ticked is "No".
    for (const QString& flag : rules.flagFields)
        if (record.text(flag) != kYes)
            record.setText(flag, kNo);
    // Only the first empty required field, in table order, is reported; the flags are already
    // normalised by then.
    for (const RequiredField& required : rules.required)
        if (record.text(required.field).isEmpty())
            return {std::move(record), SaveViolation{required.field, required.warning}};
    return {std::move(record), std::nullopt};
}

} // namespace tallivo
