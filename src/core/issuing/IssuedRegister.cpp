#include "core/issuing/IssuedRegister.h"

#include "core/archive/ArchiveError.h"
#include "core/attachments/Attachments.h"
#include "core/base/Csv.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"

#include <QBuffer>

namespace tallivo::einvoice {
namespace {

constexpr qint64 kMaxBytes = 64 << 20;
const QByteArray kHeader = "Numero,Data,Cliente,File,Scheda\r\n";

QByteArray cell(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.startsWith(QLatin1Char(' ')))
        t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return t.toUtf8();
}

} // namespace

QByteArray issuedBytes(const ProgramFolder& folder) {
    const WholeInput input = readWholeInput(folder.file(kIssuedFile), kMaxBytes, Links::Refuse);
    switch (input.status) {
    case InputStatus::Ok:
        return input.bytes;
    case InputStatus::Missing:
        return {};
    case InputStatus::NotRegular:
        throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(folder.file(kIssuedFile)),
                           ArchiveError::Cause::NotRegular, kIssuedFile);
    case InputStatus::TooLarge:
    case InputStatus::Unreadable:
        break;
    }
    throw ArchiveError(QStringLiteral("%1: non si legge").arg(folder.file(kIssuedFile)), ArchiveError::Cause::Damaged,
                       kIssuedFile);
}

std::vector<IssuedInvoice> readIssued(const ProgramFolder& folder) {
    QByteArray bytes = issuedBytes(folder);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    std::vector<IssuedInvoice> issued;
    CsvRow row;
    bool header = true;
    while (reader.next(row, 8)) {
        if (std::exchange(header, false) || row.cut || row.cells.size() < 5)
            continue;
        IssuedInvoice i{row.cells[0], parseDateText(row.cells[1]), row.cells[2], row.cells[3],
                        row.cells[4].toLongLong()};
        if (attachments::isStored(folder, i.file))
            issued.push_back(i);
    }
    return issued;
}

QByteArray issuedLine(const QByteArray& register_, const IssuedInvoice& i) {
    QByteArray bytes = register_.isEmpty() ? kHeader : QByteArray();
    if (!register_.isEmpty() && !register_.endsWith('\n'))
        bytes += "\r\n";
    bytes += cell(i.number) + ',' + cell(dateText(i.date)) + ',' + cell(i.client) + ',' + cell(i.file) + ',' +
             QByteArray::number(i.entry) + "\r\n";
    return bytes;
}

} // namespace tallivo::einvoice
