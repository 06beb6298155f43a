#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tallivo {

struct CsvRow {
    int line; // the line of the file where the row begins, from 1
    QStringList cells;
};

struct CsvDocument {
    std::vector<CsvRow> rows;
    std::optional<int> unterminatedQuoteLine; // a quoted cell that never closes
};

// Comma separated, double-quote quoting ("" inside quotes is one quote), CR LF or LF line ends,
// line breaks allowed inside quotes, a leading UTF-8 byte-order mark ignored. Empty lines are skipped.
CsvDocument parseCsv(const QString& text);

} // namespace tallivo
