#pragma once

#include "core/archive/Archive.h"

#include <QString>

#include <optional>

namespace tallivo {

inline const QString kPasswordStoreName = QStringLiteral("unins000.dll");

inline const QString kPasswordWrongText = QStringLiteral("Attenzione: password errata.");
inline const QString kPasswordReadErrorText =
    QStringLiteral("Attenzione: si è verificato un errore durante la procedura di lettura della password. Si consiglia "
                   "di reinstallare il software.");
inline const QString kPasswordOldWrongText = QStringLiteral("Attenzione: vecchia password errata.");
inline const QString kPasswordNotConfirmedText =
    QStringLiteral("Attenzione: la nuova password non è stata confermata correttamente. E' necessario reinserire "
                   "entrambi i valori.");
inline const QString kPasswordForbiddenText =
    QStringLiteral("Attenzione: la nuova password contiene caratteri non consentiti. E' necessario reinserire "
                   "entrambi i valori.");
inline const QString kPasswordChangedText = QStringLiteral("Modifica della password completata con successo.");
inline const QString kPasswordChangeErrorText =
    QStringLiteral("Attenzione: si è verificato un errore durante la procedura di modifica della password. Si "
                   "consiglia di reinstallare il software.");

// NotRegular: a link, a folder or a device stands at the store's name, which is never followed or read.
// RestoreBlocked: a restore that died cannot be completed, the folder not writable (ArchiveError::textFor says it).
enum class LoginResult { Accepted, Wrong, ReadError, NotRegular, RestoreBlocked };
enum class ChangeResult { Changed, OldWrong, NotConfirmed, Forbidden, Error, NotRegular, RestoreBlocked };

// The access password, kept scrambled as the value "Valore" of section "Accesso" of the INI file
// unins000.dll in the program folder. A missing file, section or key reads as an empty password,
// which no login matches.
class PasswordStore {
public:
    explicit PasswordStore(const ProgramFolder& folder);

    // The stored password, unscrambled and trimmed; nothing when the store cannot be read or its
    // value holds a pair that is not hexadecimal.
    std::optional<QString> read() const;

    // Compares a typed password, upper-cased (a to z only) and trimmed, with the stored one. A blank
    // entry is never accepted, even over a missing store.
    LoginResult login(const QString& typed) const;

    // Checks the old password, the confirmation (trimmed, case included) and the characters of the
    // new one, then stores the new password upper-cased and trimmed. The file is replaced whole, so
    // a failed write leaves the old store as it was.
    ChangeResult change(const QString& oldTyped, const QString& newTyped, const QString& confirmation) const;

private:
    ProgramFolder m_folder;
    QString m_path;
    QString m_dir;
};

} // namespace tallivo
