// Dates as typed or stored, and the period checks of the statement windows and tallivo-cli.
#include "core/base/DateText.h"
#include "core/statements/Statement.h"

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    parseDateText(text);
    dateKey(QByteArrayView(bytes));
    const QStringList parts = text.split(QLatin1Char('|'));
    statements::checkDates(parts.value(0), parts.value(1));
    statements::checkPeriod({parts.value(0), parts.value(1), parts.value(2), parts.value(3), parts.value(4)});
    statements::monthNumber(text);
    return 0;
}
