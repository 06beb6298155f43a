#pragma once

#include "core/archive/Record.h"
#include "core/issuing/Business.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace tallivo::test {

// A business whose data an invoice needs in full: an ordinary regime at 22 %, paid by bank transfer in 30 days.
einvoice::Business sampleBusiness();

// A client's card with its seat in Milan.
Record clientCard(const QString& name, const QString& vat, const QString& fiscalCode);
// A receipts entry of 10/03/2026 for that client, as the card would save it.
Record receipt(const QString& number, const QString& client, const QString& code, const QString& due);

// The business's data, the client cards and the receipts entries, laid in a program folder.
void layIssuing(const TempFolder& tmp, const einvoice::Business& business, const std::vector<Record>& clients,
                const std::vector<Record>& entries);

// The arithmetic the exchange system checks, done again on the file itself: each line's total against quantity
// times unit price less its discount, each summary's taxable amount against its lines and its tax against its rate, the
// document's total against the summaries. Empty when the file passes.
QStringList fileArithmeticProblems(const QByteArray& xml);

// A message of the exchange system (RC, NS, MC, NE, DT, AT) about an invoice file, as the schema of the messages has
// it: `body` the elements of its type after NomeFile, then the message's identifier and the enveloped signature every
// message carries.
// `afterId` the elements that follow the identifier (an attestation's HashFileOriginale).
QByteArray exchangeMessage(const char* type, const QString& invoiceFile, qint64 sdiId, const QByteArray& body = {},
                           const QByteArray& afterId = {});

// The file without the blanks between its elements, to look for several of them together.
QString compactXml(const QByteArray& xml);

} // namespace tallivo::test
