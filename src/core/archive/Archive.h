#pragma once

#include "core/archive/Layouts.h"
#include "core/archive/RecordFile.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tallivo {

enum class ArchiveKind { Clienti, Fornitori, Incassi, Pagamenti };

struct ArchiveInfo {
    ArchiveKind kind;
    QString fileName; // in the program folder
    QString cliName;  // the name tallivo-cli uses
    const RecordLayout& layout;
};

const ArchiveInfo& archiveInfo(ArchiveKind kind);
std::optional<ArchiveKind> archiveByCliName(const QString& name);

class ProgramFolder;

// What runs before every write into the program folder (the daily backup). Set by each executable; tests
// that do not look at it leave it unset.
class WriteHook {
public:
    virtual ~WriteHook() = default;
    virtual void beforeWrite(const ProgramFolder& folder) = 0;
};

// The folder that holds the program and all its data; handed down from main, never global.
class ProgramFolder {
public:
    static constexpr std::chrono::milliseconds kProductLockWait{10000};

    explicit ProgramFolder(QString dir, std::chrono::milliseconds lockWait = kProductLockWait);

    const QString& dir() const { return m_dir; }
    // The path of a file of the program folder.
    QString file(const QString& name) const { return m_dir + name; }
    std::chrono::milliseconds lockWait() const { return m_lockWait; }

    // Copies share the hook, and so its state (a backup made once a day, a warning given once a run).
    void setWriteHook(std::shared_ptr<WriteHook> hook) { m_writeHook = std::move(hook); }
    // Every action that writes a record, an attachment or the password store calls this first, before it
    // takes any lock.
    void beforeWrite() const {
        if (m_writeHook)
            m_writeHook->beforeWrite(*this);
    }

private:
    QString m_dir; // with a trailing separator
    std::chrono::milliseconds m_lockWait;
    std::shared_ptr<WriteHook> m_writeHook;
};

// The access cycle every action follows: open or create the archive, lock it, do the work,
// unlock and close on every path. Failures throw ArchiveError; no handle outlives the call.
template <class Work> auto withArchive(const ProgramFolder& folder, ArchiveKind kind, Access access, Work&& work) {
    const ArchiveInfo& info = archiveInfo(kind);
    RecordFile file(folder.file(info.fileName), info.layout.size());
    file.open(access, folder.lockWait());
    if constexpr (std::is_void_v<decltype(work(file))>) {
        std::forward<Work>(work)(file);
        file.close();
    } else {
        auto result = std::forward<Work>(work)(file);
        file.close();
        return result;
    }
}

} // namespace tallivo
