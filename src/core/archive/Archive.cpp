/*
 * Looks up, for each archive kind, its file in the program folder, its tallivo-cli name and its
 * record layout, and brings a folder path into the form the program folder keeps.
 */
#include "core/archive/Archive.h"

#include <QDir>

#include <array>

namespace tallivo {

const ArchiveInfo& archiveInfo(ArchiveKind kind) {
    static const std::array<ArchiveInfo, 4> infos = {{
        {ArchiveKind::Clienti, QStringLiteral("Contatti.pro"), QStringLiteral("clienti"), layouts::client()},
        {ArchiveKind::Fornitori, QStringLiteral("Fornitori.pro"), QStringLiteral("fornitori"), layouts::supplier()},
        {ArchiveKind::Incassi, QStringLiteral("Operazioni_Incassi.pro"), QStringLiteral("incassi"), layouts::receipt()},
        {ArchiveKind::Pagamenti, QStringLiteral("Operazioni_Pagamenti.pro"), QStringLiteral("pagamenti"),
         layouts::payment()},
    }};
    // The table is indexed by the enum's value, so its entries must stay in the enum's order.
    return infos[static_cast<std::size_t>(kind)];
}

std::optional<ArchiveKind> archiveByCliName(const QString& name) {
    for (ArchiveKind k : {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi, ArchiveKind::Pagamenti})
        if (archiveInfo(k).cliName == name)
            return k;
    return std::nullopt;
}

ProgramFolder::ProgramFolder(QString dir, std::chrono::milliseconds lockWait) : m_lockWait(lockWait) {
    dir = QDir::cleanPath(dir);
    // cleanPath drops a trailing slash, so one is put back: "/opt/t/" becomes "/opt/t" and then
    // "/opt/t/", and file() only appends a name.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    m_dir = dir;
}

} // namespace tallivo
