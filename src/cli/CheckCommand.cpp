/*
 * Implements the check command, which runs one of four validators on a text and prints the
 * verdict's message. checkByName maps the typed name to a validator. check requires exactly two
 * positionals and turns the verdict's outcome into the exit status.
 */
#include "cli/Cli.h"
#include "core/validators/CardNumberCheck.h"
#include "core/validators/CodiceFiscaleCheck.h"
#include "core/validators/IbanCheck.h"
#include "core/validators/PartitaIvaCheck.h"

namespace tallivo::cli {
namespace {

using CheckFunction = Verdict (*)(const QString&);

// cf, piva, carta and iban are the only names, compared case-sensitively; any other gives nullptr
// and so the usage error.
CheckFunction checkByName(const QString& name) {
    if (name == QLatin1String("cf"))
        return checkCodiceFiscale;
    if (name == QLatin1String("piva"))
        return checkPartitaIva;
    if (name == QLatin1String("carta"))
        return checkCardNumber;
    if (name == QLatin1String("iban"))
        return checkIban;
    return nullptr;
}

// The text goes to the check as a card would fill the window with it: no typing rules.
int check(Context&, const Arguments& arguments) {
    const QStringList& args = arguments.positional;
    // With other than two positionals no name is looked up, and function stays null.
    const CheckFunction function = args.size() == 2 ? checkByName(args.at(0)) : nullptr;
    if (!function)
        return usageError(QStringLiteral("Indicare il controllo (cf, piva, carta o iban) e il testo da controllare, "
                                         "tra virgolette se contiene spazi."));
    const Verdict verdict = function(args.at(1));
    out(verdict.message + QLatin1Char('\n'));
    // The message is printed whatever the outcome; the status is 0 for valid, 1 for invalid, 2 for
    // an input warning.
    switch (verdict.outcome) {
    case Verdict::Outcome::Valid:
        return kOk;
    case Verdict::Outcome::Invalid:
        return kRefused;
    case Verdict::Outcome::InputWarning:
        break;
    }
    // Also reached by an outcome outside the three cases.
    return kUsage;
}

} // namespace

std::vector<Command> checkCommands() {
    return {
        {QStringLiteral("check"),
         QStringLiteral("cf|piva|carta|iban TESTO"),
         QStringLiteral("Controlla un codice fiscale, una partita IVA, un numero di carta di credito o un IBAN come la "
                        "finestra di controllo riempita con TESTO, e stampa il messaggio che la finestra mostrerebbe. "
                        "Uscita: 0 valido, 1 errato, 2 lunghezza errata o testo vuoto."),
         {},
         check},
    };
}

} // namespace tallivo::cli
