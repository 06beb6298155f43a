#include "core/shell/PasswordStore.h"

#include "core/base/OutputFile.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/RestoreJournal.h"
#include "core/base/IniFile.h"
#include "core/base/InputFile.h"
#include "core/base/Text.h"
#include "core/shell/Crypt.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace tallivo {

namespace {

const QString kSection = QStringLiteral("Accesso");
const QString kKey = QStringLiteral("Valore");

// A store holds one short section: anything larger is not ours.
constexpr qint64 kMaxStoreBytes = 64 * 1024;

// The store as text; an empty one when there is no file; nothing when it cannot be read or is not a
// file of a sane size (`notRegular` says when it is a link, a folder or a device).
std::optional<IniFile> load(const ProgramFolder& folder, const QString& path, bool* notRegular = nullptr,
                            bool* restoreBlocked = nullptr) {
    // A restore that died half-way is completed first: the store is one of the files it puts back.
    if (restorejournal::pending(folder.dir())) {
        try {
            restorejournal::complete(folder.dir(), folder.lockWait());
        } catch (const ArchiveError& e) {
            if (restoreBlocked)
                *restoreBlocked = e.cause() == ArchiveError::Cause::RestoreBlocked;
            return std::nullopt;
        }
    }
    const WholeInput input = readWholeInput(path, kMaxStoreBytes, Links::Refuse);
    if (notRegular)
        *notRegular = input.status == InputStatus::NotRegular;
    if (input.status == InputStatus::Missing)
        return IniFile();
    if (input.status != InputStatus::Ok)
        return std::nullopt;
    return IniFile(input.bytes);
}

std::optional<QString> storedPassword(const IniFile& ini) {
    const auto plain = unscramble(ini.value(kSection, kKey).value_or(QString()));
    if (!plain)
        return std::nullopt;
    return trimmed(*plain);
}

bool writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool save(const QString& path, const QString& dir, const QByteArray& bytes) {
    // Replacing the file by a rename would succeed over a store the user may not write: refuse first.
    if (QFileInfo::exists(path) && !writable(path))
        return false;
    if (::access(QFile::encodeName(dir).constData(), W_OK | X_OK) != 0)
        return false;
    try {
        OutputFile file(path);
        file.open().write(bytes);
        file.commit();
        return true;
    } catch (const OutputError&) {
        return false;
    }
}

// The scrambling keeps only the low byte of a character: a higher one would come back different and
// the password could never be matched again.
bool storable(const QString& password) {
    for (QChar c : password)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

PasswordStore::PasswordStore(const ProgramFolder& folder)
    : m_folder(folder), m_path(folder.file(kPasswordStoreName)), m_dir(folder.dir()) {}

std::optional<QString> PasswordStore::read() const {
    const auto ini = load(m_folder, m_path);
    if (!ini)
        return std::nullopt;
    return storedPassword(*ini);
}

LoginResult PasswordStore::login(const QString& typed) const {
    bool notRegular = false;
    bool restoreBlocked = false;
    const auto ini = load(m_folder, m_path, &notRegular, &restoreBlocked);
    if (notRegular)
        return LoginResult::NotRegular;
    if (restoreBlocked)
        return LoginResult::RestoreBlocked;
    const auto stored = ini ? storedPassword(*ini) : std::nullopt;
    if (!stored)
        return LoginResult::ReadError;
    const QString entered = trimmed(upperAZ(typed));
    if (entered.isEmpty() || entered != *stored)
        return LoginResult::Wrong;
    return LoginResult::Accepted;
}

ChangeResult PasswordStore::change(const QString& oldTyped, const QString& newTyped,
                                   const QString& confirmation) const {
    bool notRegular = false;
    bool restoreBlocked = false;
    auto ini = load(m_folder, m_path, &notRegular, &restoreBlocked);
    if (notRegular)
        return ChangeResult::NotRegular;
    if (restoreBlocked)
        return ChangeResult::RestoreBlocked;
    if (!ini)
        return ChangeResult::Error;
    const auto stored = storedPassword(*ini);
    if (!stored)
        return ChangeResult::Error;
    // As at login, a blank entry never matches, not even a store that is missing.
    const QString oldPassword = trimmed(upperAZ(oldTyped));
    if (oldPassword.isEmpty() || oldPassword != *stored)
        return ChangeResult::OldWrong;
    if (trimmed(newTyped) != trimmed(confirmation))
        return ChangeResult::NotConfirmed;
    const QString password = trimmed(upperAZ(newTyped));
    // A blank password could never be typed at login; the window never sends one.
    if (password.isEmpty())
        return ChangeResult::NotConfirmed;
    if (!storable(password))
        return ChangeResult::Forbidden;
    ini->setValue(kSection, kKey, trimmed(scramble(password)));
    m_folder.beforeWrite();
    return save(m_path, m_dir, ini->bytes()) ? ChangeResult::Changed : ChangeResult::Error;
}

} // namespace tallivo
