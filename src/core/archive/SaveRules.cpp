#include "core/archive/CardRules.h"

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
    return rules[static_cast<std::size_t>(kind)];
}

} // namespace tallivo
