/*
 * Checks a password given on the command line against the program folder's password store, as the
 * login window does, and turns each login outcome into an exit status with its message on standard
 * error.
 */
#include "cli/Cli.h"
#include "core/archive/ArchiveError.h"
#include "core/shell/PasswordStore.h"

namespace tallivo::cli {
namespace {

// Exactly one positional argument, the password; any other count is a usage error before the store
// is opened.
int login(Context& ctx, const Arguments& args) {
    if (args.positional.size() != 1)
        return usageError(QStringLiteral("Indicare la password da verificare."));
    switch (PasswordStore(ctx.folder).login(args.positional.front())) {
    case LoginResult::Accepted:
        return kOk;
    case LoginResult::Wrong:
        err(kPasswordWrongText + QLatin1Char('\n'));
        return kRefused;
    case LoginResult::NotRegular:
        err(notRegularText(kPasswordStoreName) + QLatin1Char('\n'));
        return kFileError;
    case LoginResult::RestoreBlocked:
        err(ArchiveError::textFor(ArchiveError::Cause::RestoreBlocked) + QLatin1Char('\n'));
        return kFileError;
    // A read error leaves the switch to share its message and status with any outcome not handled
    // above.
    case LoginResult::ReadError:
        break;
    }
    err(kPasswordReadErrorText + QLatin1Char('\n'));
    return kFileError;
}

} // namespace

// The login command, which takes no options.
std::vector<Command> loginCommands() {
    return {
        {QStringLiteral("login"),
         QStringLiteral("TESTO"),
         QStringLiteral("Confronta TESTO con la password di accesso come la finestra di accesso (maiuscole e "
                        "minuscole delle lettere a-z sono uguali, gli spazi ai lati non contano). Uscita 0 se "
                        "accettata, 1 se errata, 3 se la password non si può leggere."),
         {},
         login},
    };
}

} // namespace tallivo::cli
