/*
 * Reads the lines of an invoice from a CSV file. The header is matched to kLineColumns without
 * regard to case, and each row's cells are placed by that mapping into the texts the issuing
 * window would hold. lineFromTexts then turns those texts into lines and adds their problems.
 * After the header and again after the rows, the reader is checked for a stop that was not the end
 * of the file (bytes that are not UTF-8, an unclosed quote, a read error); such a stop discards
 * every line. The result's lines stay aligned with row numbers: a row that fails its shape checks
 * still takes its place as an empty line, and its number goes into badRows.
 */
#include "core/issuing/LinesCsv.h"

#include "core/base/Csv.h"
#include "core/base/InputFile.h"
#include "core/base/Text.h"

#include <QFile>

#include <algorithm>

namespace tallivo::einvoice {
namespace {

// Code points below 32 and 127 count, so a tab inside a value is refused as well.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

// The column of each header cell (an index of kLineColumns), or the header's problems.
std::vector<int> headerColumns(const CsvRow& header, QStringList& problems) {
    std::vector<int> columns;
    QStringList unknown;
    // Builds one column index per header cell, in the header's order; rowTexts later uses the
    // cell's position to find which field it fills.
    for (const QString& cell : header.cells) {
        const QString name = trimmed(cell);
        const auto at = std::find_if(kLineColumns.begin(), kLineColumns.end(), [&](const QString& column) {
            return column.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (at == kLineColumns.end()) {
            unknown.append(QStringLiteral("\"%1\"").arg(echoed(name, 30)));
            continue;
        }
        // The index into kLineColumns, so for example "prezzounitario" gives 3, the place rowTexts
        // reads the price from.
        const int column = int(at - kLineColumns.begin());
        if (std::find(columns.begin(), columns.end(), column) != columns.end())
            problems.append(QStringLiteral("Intestazione: la colonna %1 è ripetuta.").arg(*at));
        // A repeated column is still pushed so that positions keep matching the header cells; the
        // recorded problem stops readLinesCsv before any row is read.
        columns.push_back(column);
    }
    // A cut header is reported in place of its unknown names, since its last cells are not whole.
    if (header.cut)
        problems.append(QStringLiteral("Intestazione: le colonne sono più di quelle previste (%1).")
                            .arg(kLineColumns.join(QStringLiteral(", "))));
    else if (!unknown.isEmpty())
        problems.append(QStringLiteral("Intestazione: %1 %2 (le colonne sono %3).")
                            .arg(unknown.size() == 1 ? QStringLiteral("colonna sconosciuta")
                                                     : QStringLiteral("colonne sconosciute"),
                                 unknown.join(QStringLiteral(", ")), kLineColumns.join(QStringLiteral(", "))));
    // The two required columns are checked even when other problems were found, so every header
    // problem is named at once.
    for (const QString& needed : {QStringLiteral("Descrizione"), QStringLiteral("PrezzoUnitario")})
        if (std::find(columns.begin(), columns.end(), kLineColumns.indexOf(needed)) == columns.end())
            problems.append(QStringLiteral("Intestazione: manca la colonna %1.").arg(needed));
    return columns;
}

// One row as the window's row would hold it.
LineTexts rowTexts(const CsvRow& row, const std::vector<int>& columns, const OutLine& proposed, const QString& at,
                   QStringList& problems) {
    // Nine slots, one per kLineColumns entry; a column the header leaves out stays empty and takes
    // the default below.
    QString cells[9];
    for (std::size_t c = 0; c < columns.size(); ++c)
        cells[columns[c]] = trimmed(row.cells[qsizetype(c)]);
    const QString &description = cells[0], &quantity = cells[1], &unit = cells[2], &price = cells[3],
                  &discount = cells[4], &rate = cells[5], &nature = cells[6], &code = cells[7], &delivery = cells[8];
    LineTexts t;
    t.description = description;
    t.code = code;
    // A missing quantity means one unit, the same text the window would show.
    t.quantity = quantity.isEmpty() ? QStringLiteral("1") : quantity;
    t.unitPrice = price;
    t.unit = unit;
    t.discount = discount;
    t.withholding = proposed.withholding;
    if (!nature.isEmpty()) {
        // A rate beside a nature may only be the zero the nature stands for.
        const std::optional<LineVat> vat = parseLineVat(rate);
        // A rate is allowed beside a nature only when it parses as zero without a nature of its
        // own: "0" passes, while "22" or "N2.2" is refused.
        if (!rate.isEmpty() && (!vat || vat->rate != 0 || !vat->nature.isEmpty()))
            problems.append(at + QStringLiteral("indicare l'aliquota (%1) oppure la natura (%2), non entrambe.")
                                     .arg(echoed(rate), echoed(nature)));
        t.vat = nature;
    } else {
        // Without a nature, an empty rate takes the VAT that `proposed` gives, as text such as
        // "22" or a nature code.
        t.vat = rate.isEmpty() ? shownVat(proposed.rate, proposed.nature) : rate;
    }
    if (!delivery.isEmpty()) {
        // The last colon splits the value, so "7:dd/mm/yyyy" gives "7" and the date part. With no
        // colon, lastIndexOf gives -1: left(0) is empty and mid(0) is the whole value.
        const qsizetype colon = delivery.lastIndexOf(QLatin1Char(':'));
        t.deliveryNumber = delivery.left(std::max<qsizetype>(colon, 0)).trimmed();
        t.deliveryDate = delivery.mid(colon + 1).trimmed();
        // A value with no colon, one that starts with a colon, or one with an empty side is
        // refused, and both fields are cleared so that lineFromTexts adds no second problem about
        // the date.
        if (colon <= 0 || t.deliveryNumber.isEmpty() || t.deliveryDate.isEmpty()) {
            problems.append(at + QStringLiteral("il documento di trasporto \"%1\" va indicato come NUMERO:GG/MM/AAAA.")
                                     .arg(echoed(delivery)));
            t.deliveryNumber.clear();
            t.deliveryDate.clear();
        }
    }
    return t;
}

} // namespace

LinesRead readLinesCsv(const QString& path, const OutLine& proposed) {
    LinesRead read;
    OpenedInput opened = openInput(path);
    if (opened.status != InputStatus::Ok) {
        // Only failures to open or read set `unreadable`; problems with the content leave it
        // false.
        read.unreadable = true;
        read.problems.append(opened.status == InputStatus::Missing
                                 ? QStringLiteral("Il file delle righe \"%1\" non esiste.").arg(echoed(path))
                             : opened.status == InputStatus::NotRegular
                                 ? QStringLiteral("Il file delle righe \"%1\" non è un file normale.").arg(echoed(path))
                                 : QStringLiteral("Impossibile leggere il file delle righe \"%1\".").arg(echoed(path)));
        return read;
    }
    CsvReader reader(*opened.file);
    CsvRow header;
    // A file with no first row cannot be headed; the lambda below tells whether that comes from a
    // read failure or from an empty file.
    const bool headed = reader.next(header);
    // Why the file stopped being read, when it was not its end.
    const auto unreadable = [&]() -> std::optional<QString> {
        // The lambda is used twice: when the header cannot be read and after the last row. Only
        // the read error sets `unreadable`, since bad encoding or an open quote is a fault of the
        // content.
        if (reader.notUtf8() || reader.cutSequenceLine())
            return QStringLiteral("Il file delle righe \"%1\" non è un testo UTF-8.").arg(echoed(path));
        if (reader.unterminatedQuoteLine())
            return QStringLiteral("Il file delle righe ha virgolette non chiuse alla riga %1 del file.")
                .arg(reader.unterminatedQuoteLine());
        if (opened.file->error() != QFileDevice::NoError) {
            read.unreadable = true;
            return QStringLiteral("Impossibile leggere il file delle righe \"%1\".").arg(echoed(path));
        }
        return std::nullopt;
    };
    if (!headed) {
        read.problems.append(
            unreadable().value_or(QStringLiteral("Il file delle righe è vuoto: la prima riga è l'intestazione (%1).")
                                      .arg(kLineColumns.join(QStringLiteral(",")))));
        return read;
    }
    const std::vector<int> columns = headerColumns(header, read.problems);
    // Any header problem stops the reading, because the rows cannot be mapped reliably.
    if (!read.problems.isEmpty())
        return read;
    CsvRow row;
    int n = 0;
    // Rows are read to the reader's own caps, so that a row of a few values too many is named and the next read;
    // a row past a cap ends the reading.
    while (reader.next(row)) {
        // Going past kMostLines drops every line read so far, so a file that is too long gives no
        // lines at all.
        if (++n > kMostLines) {
            read.problems.append(
                QStringLiteral("Il file ha più di %1 righe: una fattura ne può avere al più %1.").arg(kMostLines));
            read.lines.clear();
            return read;
        }
        const QString at = QStringLiteral("Riga %1: ").arg(n);
        const qsizetype before = read.problems.size();
        // The checks are exclusive and ordered: a cut row is named first (the reader gave up on
        // it), then too many values, then too few, and only a row of the right width is scanned
        // for control characters.
        if (row.cut)
            read.problems.append(at + QStringLiteral("un valore supera i %1 caratteri, o i valori le %2 colonne: il "
                                                     "resto del file non è stato letto.")
                                          .arg(CsvReader::kMaxCellChars)
                                          .arg(CsvReader::kMaxCells));
        else if (row.cellCount > qsizetype(columns.size()))
            read.problems.append(
                at + QStringLiteral("i valori sono più delle colonne dell'intestazione (%1).").arg(columns.size()));
        else if (row.cellCount != qsizetype(columns.size()))
            read.problems.append(at + QStringLiteral("i valori sono %1, le colonne dell'intestazione %2.")
                                          .arg(row.cellCount)
                                          .arg(columns.size()));
        else if (std::any_of(row.cells.begin(), row.cells.end(), hasControlCharacter))
            read.problems.append(at + QStringLiteral("il testo contiene caratteri di controllo."));
        // Only a row whose shape passed is turned into a line; lineFromTexts may still add
        // problems about its values.
        if (read.problems.size() == before) {
            const LineTexts texts = rowTexts(row, columns, proposed, at, read.problems);
            read.lines.push_back(lineFromTexts(texts, n, nullptr, read.problems));
        } else {
            // A placeholder keeps lines[i] on row i+1.
            read.lines.emplace_back();
        }
        // Measured after lineFromTexts, so a row is listed as bad whether its shape or its values
        // failed.
        if (read.problems.size() != before)
            read.badRows.push_back(n);
    }
    // A stop that was not the end of the file overrides the rows: every line is dropped, even the
    // ones that read correctly.
    if (const std::optional<QString> problem = unreadable()) {
        read.problems.append(*problem);
        read.lines.clear();
    } else if (n == 0) {
        read.problems.append(QStringLiteral("Il file delle righe non contiene righe dopo l'intestazione."));
    }
    return read;
}

} // namespace tallivo::einvoice
