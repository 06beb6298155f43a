/*
 * Reads, writes and checks the business's own identity, kept as key=value lines in a small file in
 * the program folder. readIdentity reads at most kMaxBytes without following links, and gives
 * nothing when the read fails or no partita IVA is found. writeIdentity writes the same three keys
 * under a section line, with CRLF endings, through an OutputFile that is committed at the end.
 * identityProblem turns a bad partita IVA or codice fiscale into a warning sentence.
 */
#include "core/einvoice/Identity.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/InputFile.h"
#include "core/archive/OutputFile.h"
#include "core/archive/Text.h"
#include "core/validators/PartitaIvaCheck.h"

namespace tallivo::einvoice {
namespace {

constexpr qint64 kMaxBytes = 16 * 1024;

} // namespace

std::optional<Identity> readIdentity(const ProgramFolder& folder) {
    const WholeInput input = readWholeInput(folder.file(kIdentityFile), kMaxBytes, Links::Refuse);
    // A path that is not a regular file is an error, while every other failed read only means
    // there is no identity.
    if (input.status == InputStatus::NotRegular)
        throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(folder.file(kIdentityFile)),
                           ArchiveError::Cause::NotRegular, kIdentityFile);
    if (input.status != InputStatus::Ok)
        return std::nullopt;
    Identity id;
    // One "key=value" a line, in UTF-8; the section line and anything else are passed over.
    for (const QByteArray& line : input.bytes.split('\n')) {
        // The line is split at its first '=', so "Nome=A=B" gives the name "A=B".
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals)).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        // A key given twice keeps its last value.
        if (key == QLatin1String("PartitaIva"))
            id.vat = value;
        else if (key == QLatin1String("CodiceFiscale"))
            id.fiscalCode = value.toUpper();
        else if (key == QLatin1String("Nome"))
            id.name = value;
    }
    if (id.vat.isEmpty())
        return std::nullopt;
    return id;
}

void writeIdentity(const ProgramFolder& folder, const Identity& identity) {
    const QString text = QStringLiteral("[Azienda]\r\nPartitaIva=%1\r\nCodiceFiscale=%2\r\nNome=%3\r\n")
                             .arg(identity.vat, identity.fiscalCode.toUpper(), identity.name.simplified());
    OutputFile file(folder.file(kIdentityFile));
    file.open().write(text.toUtf8());
    file.commit();
}

std::optional<QString> identityProblem(const Identity& identity) {
    // The business's own number: the checker's sentences speak of a number someone else gave.
    switch (checkPartitaIva(identity.vat).outcome) {
    case Verdict::Outcome::Valid:
        break;
    case Verdict::Outcome::Invalid:
        return QStringLiteral("La partita IVA dell'azienda non è valida: controllare le cifre.");
    case Verdict::Outcome::InputWarning:
        return QStringLiteral("La partita IVA dell'azienda deve essere di 11 cifre.");
    }
    // Spaces, punctuation and non-ASCII letters all give the warning, while an empty codice
    // fiscale passes.
    for (QChar c : identity.fiscalCode)
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            return QStringLiteral("Attenzione: il codice fiscale dell'azienda contiene caratteri non ammessi.");
    return std::nullopt;
}

} // namespace tallivo::einvoice
