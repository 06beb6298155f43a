/*
 * Keeps where each client's invoices go, one INI section per client key, and derives from a
 * Recipient the file format and whether its PEC is used. readFile loads the whole file for both
 * readRecipient and writeRecipient; the writer changes that one section in memory and writes the
 * file back whole only when its bytes changed.
 */
#include "core/issuing/Recipients.h"

#include "core/archive/ArchiveError.h"
#include "core/base/IniFile.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"

namespace tallivo::einvoice {
namespace {

// Reads stop at 4 MiB (4 << 20 bytes).
constexpr qint64 kMaxBytes = 4 << 20;
const QString kCodeKey = QStringLiteral("CodiceDestinatario");
const QString kPecKey = QStringLiteral("PECDestinatario");
const QString kCountryKey = QStringLiteral("IdPaese");
const QString kIdKey = QStringLiteral("IdCodice");

IniFile readFile(const ProgramFolder& folder) {
    const WholeInput input = readWholeInput(folder.file(kRecipientsFile), kMaxBytes, Links::Refuse);
    if (input.status == InputStatus::NotRegular)
        throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(folder.file(kRecipientsFile)),
                           ArchiveError::Cause::NotRegular, kRecipientsFile);
    // Any status but Ok reads as a file of no sections, so a lookup finds nothing and a first
    // write starts from empty.
    return IniFile(input.status == InputStatus::Ok ? input.bytes : QByteArray());
}

} // namespace

QString recipientKey(const QString& vat, const QString& fiscalCode) {
    // A VAT number of blanks counts as none: vat " " with fiscal code " ab12 " gives the key
    // "AB12"; a VAT number that is not blank wins over any fiscal code.
    return (vat.trimmed().isEmpty() ? fiscalCode : vat).trimmed().toUpper();
}

std::optional<Recipient> readRecipient(const ProgramFolder& folder, const QString& key) {
    if (key.isEmpty())
        return std::nullopt;
    const IniFile ini = readFile(folder);
    const std::optional<QString> code = ini.value(key, kCodeKey);
    // A section whose code is missing or empty counts as nothing kept, whatever PEC it holds.
    if (!code || code->isEmpty())
        return std::nullopt;
    // Code, country and identifier are upper-cased on reading; the PEC is kept as written.
    return Recipient{code->toUpper(), ini.value(key, kPecKey).value_or(QString()),
                     ini.value(key, kCountryKey).value_or(QString()).toUpper(),
                     ini.value(key, kIdKey).value_or(QString()).toUpper()};
}

void writeRecipient(const ProgramFolder& folder, const QString& key, const Recipient& recipient,
                    Durability durability) {
    IniFile ini = readFile(folder);
    const QByteArray before = ini.bytes();
    ini.setValue(key, kCodeKey, recipient.code);
    ini.setValue(key, kPecKey, recipient.pec);
    // A section that never held a client abroad is left without these keys.
    if (!recipient.country.isEmpty() || ini.value(key, kCountryKey))
        ini.setValue(key, kCountryKey, recipient.country);
    // A section that already has these keys gets them overwritten even with empty text, so a
    // foreign identifier no longer given is cleared.
    if (!recipient.foreignId.isEmpty() || ini.value(key, kIdKey))
        ini.setValue(key, kIdKey, recipient.foreignId);
    // The same client invoiced again leaves the file as it was, and costs no sync.
    if (ini.bytes() == before)
        return;
    OutputFile file(folder.file(kRecipientsFile), durability);
    file.open().write(ini.bytes());
    file.commit();
}

QString formatOf(const Recipient& recipient) {
    // Only the length decides: "ABC123" gives FPA12, while "0000000" or an empty code gives FPR12.
    return recipient.code.size() == 6 ? QStringLiteral("FPA12") : QStringLiteral("FPR12");
}

bool pecDelivers(const Recipient& recipient) {
    return !recipient.pec.isEmpty() && recipient.code == kNoRecipientCode;
}

std::optional<QString> unusedPecText(const Recipient& recipient) {
    if (recipient.pec.isEmpty() || recipient.code.isEmpty() || pecDelivers(recipient))
        return std::nullopt;
    return QStringLiteral("La PEC %1 non è usata: il cliente ha il codice destinatario %2, al quale la fattura è "
                          "recapitata (la PEC vale solo con %3).")
        .arg(recipient.pec, recipient.code, kNoRecipientCode);
}

} // namespace tallivo::einvoice
