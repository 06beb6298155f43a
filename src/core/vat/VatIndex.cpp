#include "core/vat/VatIndex.h"

#include "core/archive/ArchiveError.h"
#include "core/base/InputFile.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace tallivo::vat {
namespace {

using einvoice::kVatIndexFile;
using einvoice::VatMark;
using Cells = std::array<QByteArrayView, einvoice::kVatColumns>;

bool isCreditNote(QStringView type) {
    return type == QLatin1String("TD04") || type == QLatin1String("TD08");
}

// The cells of one line, as views into it or, for a quoted cell, into `unquoted`; false for a line with fewer cells.
// No cell holds a line end: the writer makes them blanks.
// `registeredAt`: where the registration date's cell starts in `line`; what stands before it names the invoice.
bool split(QByteArrayView line, Cells& cells, std::array<QByteArray, einvoice::kVatColumns>& unquoted,
           qsizetype& registeredAt) {
    qsizetype at = 0;
    for (int c = 0; c < einvoice::kVatColumns; ++c) {
        if (at > line.size())
            return false;
        if (c == einvoice::kVatRegistered)
            registeredAt = at;
        if (at < line.size() && line[at] == '"') {
            QByteArray& text = unquoted[std::size_t(c)];
            text.clear();
            for (++at; at < line.size(); ++at) {
                if (line[at] != '"') {
                    text.append(line[at]);
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    text.append('"');
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
            cells[std::size_t(c)] = text;
            ++at; // the comma after the closing quote
            continue;
        }
        const qsizetype comma = line.sliced(at).indexOf(',');
        const qsizetype end = comma < 0 ? line.size() : at + comma;
        cells[std::size_t(c)] = line.sliced(at, end - at);
        at = end + 1;
    }
    return true;
}

int digits(QByteArrayView text) {
    if (text.size() > 9)
        return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return text.isEmpty() ? -1 : n;
}

// dd/mm/yyyy, as the writer writes it. The lines come about in order of date: the date of the line before is kept, and
// made again only when the text changes.
class Dates {
public:
    QDate of(QByteArrayView text) {
        if (text.size() != 10 || text[2] != '/' || text[5] != '/')
            return {};
        if (text != QByteArrayView(m_text, 10)) {
            std::copy(text.begin(), text.end(), m_text);
            m_date = QDate(digits(text.sliced(6, 4)), digits(text.sliced(3, 2)), digits(text.sliced(0, 2)));
        }
        return m_date;
    }

private:
    char m_text[10] = {};
    QDate m_date;
};

// "1234.56", "-0.05": cents; nothing for anything else.
std::optional<qint64> centsOf(QByteArrayView text) {
    const bool minus = text.startsWith('-');
    if (minus)
        text = text.sliced(1);
    const qsizetype point = text.size() - 3;
    if (point < 1 || text[point] != '.')
        return std::nullopt;
    const int part = digits(text.sliced(point + 1));
    qint64 whole = 0;
    for (char c : text.first(point)) {
        if (c < '0' || c > '9' || whole > (qint64(1) << 50))
            return std::nullopt;
        whole = whole * 10 + (c - '0');
    }
    if (part < 0)
        return std::nullopt;
    return (minus ? -1 : 1) * (whole * 100 + part);
}

// The column of a rate or a nature: "22%", "5,5%", "N4".
QString columnOf(const QString& rate, const QString& nature) {
    if (!nature.isEmpty())
        return nature;
    QString shown = rate;
    if (shown.contains(QLatin1Char('.'))) {
        while (shown.endsWith(QLatin1Char('0')))
            shown.chop(1);
        if (shown.endsWith(QLatin1Char('.')))
            shown.chop(1);
    }
    return shown.replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
}

// The few texts that repeat on every line (rates, natures, types, chargeabilities) made once and shared.
class Words {
public:
    QString of(QByteArrayView bytes) {
        for (const auto& [key, text] : m_words)
            if (key == bytes)
                return text;
        QString text = QString::fromUtf8(bytes);
        if (m_words.size() < 64)
            m_words.emplace_back(bytes.toByteArray(), text);
        return text;
    }

    // The column of a rate or a nature, its texts being the shared words.
    QString column(const QString& rate, const QString& nature) {
        for (const auto& [r, n, column] : m_columns)
            if (r.constData() == rate.constData() && n.constData() == nature.constData())
                return column;
        QString column = columnOf(rate, nature);
        if (m_columns.size() < 64)
            m_columns.emplace_back(rate, nature, column);
        return column;
    }

private:
    std::vector<std::pair<QByteArray, QString>> m_words;
    std::vector<std::tuple<QString, QString, QString>> m_columns;
};

} // namespace

bool IndexedInvoice::creditNote() const {
    return isCreditNote(type);
}

qint64 IndexedInvoice::total() const {
    qint64 sum = 0;
    for (const VatAmount& a : amounts)
        sum += a.taxable + a.tax;
    return sum;
}

IndexRead readVatIndex(const ProgramFolder& folder, const Wanted& wanted) {
    return withArchive(folder, ArchiveKind::Incassi, Access::Read, [&](RecordFile&) {
        IndexRead read;
        const QString path = folder.file(kVatIndexFile);
        OpenedInput input = openInput(path, Links::Refuse);
        switch (input.status) {
        case InputStatus::Ok:
            break;
        case InputStatus::Missing:
            return read;
        case InputStatus::NotRegular:
            throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(path), ArchiveError::Cause::NotRegular,
                               kVatIndexFile);
        case InputStatus::TooLarge:
        case InputStatus::Unreadable:
            throw ArchiveError(QStringLiteral("%1: non si legge").arg(path), ArchiveError::Cause::Damaged,
                               kVatIndexFile);
        }
        read.present = true;
        QSet<QString> marked; // issued invoices rejected or replaced
        Words words;
        Dates dates, registrations;
        Cells cells;
        std::array<QByteArray, einvoice::kVatColumns> unquoted;
        // The invoice being read: its first line's key, and whether it is wanted.
        QByteArray key;
        Take taking = Take::Nothing;
        bool heading = true;
        const auto line = [&](QByteArrayView text) {
            if (text.endsWith('\r'))
                text.chop(1);
            if (text.isEmpty() || std::exchange(heading, false))
                return;
            qsizetype registeredAt = 0;
            if (!split(text, cells, unquoted, registeredAt) ||
                (cells[einvoice::kVatSide] != "V" && cells[einvoice::kVatSide] != "A")) {
                ++read.unreadLines;
                return;
            }
            const VatSide side = cells[einvoice::kVatSide] == "V" ? VatSide::Sales : VatSide::Purchases;
            if (!cells[einvoice::kVatState].isEmpty()) {
                const std::optional<VatMark> mark = einvoice::vatMarkFrom(cells[einvoice::kVatState]);
                if (!mark)
                    ++read.unreadLines;
                else if (*mark == VatMark::Incomplete)
                    read.incomplete = true;
                else if (side == VatSide::Sales)
                    marked.insert(QString::fromUtf8(cells[einvoice::kVatFile]));
                return;
            }
            const QDate date = dates.of(cells[einvoice::kVatDate]);
            QDate registered = registrations.of(cells[einvoice::kVatRegistered]);
            if (!registered.isValid())
                registered = date;
            const std::optional<qint64> taxable = centsOf(cells[einvoice::kVatTaxable]);
            const std::optional<qint64> tax = centsOf(cells[einvoice::kVatTax]);
            const int entry = digits(cells[einvoice::kVatEntry]);
            if (!date.isValid() || !taxable || !tax || entry < 0) {
                ++read.unreadLines;
                return;
            }
            // The lines of one invoice follow each other: the first says whether the invoice is wanted.
            const QByteArrayView lineKey = text.first(std::min(registeredAt, text.size()));
            if (taking == Take::Nothing || lineKey != key) {
                key = lineKey.toByteArray();
                taking = wanted(side, date, registered);
                if (taking != Take::Nothing) {
                    IndexedInvoice i;
                    i.side = side;
                    i.file = QString::fromUtf8(cells[einvoice::kVatFile]);
                    i.entry = entry;
                    i.type = words.of(cells[einvoice::kVatType]);
                    i.date = date;
                    i.registered = registered;
                    if (taking == Take::Whole) {
                        i.number = QString::fromUtf8(cells[einvoice::kVatNumber]);
                        i.party = QString::fromUtf8(cells[einvoice::kVatParty]);
                        i.vat = QString::fromUtf8(cells[einvoice::kVatVat]);
                        i.fiscalCode = QString::fromUtf8(cells[einvoice::kVatFiscalCode]);
                    }
                    read.invoices.push_back(std::move(i));
                }
            }
            if (taking == Take::Nothing)
                return;
            IndexedInvoice& i = read.invoices.back();
            const qint64 sign = isCreditNote(i.type) ? -1 : 1;
            const QString nature = words.of(cells[einvoice::kVatNature]);
            const QString rate = nature.isEmpty() ? words.of(cells[einvoice::kVatRate]) : QString();
            i.amounts.push_back({rate, nature, sign * *taxable, sign * *tax,
                                 words.of(cells[einvoice::kVatChargeability]), words.column(rate, nature)});
        };
        // Read a block at a time: memory stays flat however long the index. No line of ours comes near kLongest: a
        // longer one (a damaged or foreign file) is counted unreadable and skipped to its end, never held whole.
        constexpr qint64 kBlock = 1 << 20;
        constexpr qsizetype kLongest = 64 * 1024;
        QByteArray pending;
        bool skipping = false;
        for (;;) {
            const QByteArray block = input.file->read(kBlock);
            if (block.isEmpty())
                break;
            qsizetype from = pending.size();
            pending += block;
            qsizetype start = 0;
            for (qsizetype end; (end = pending.indexOf('\n', from)) >= 0; start = from = end + 1) {
                if (!std::exchange(skipping, false))
                    line(QByteArrayView(pending).sliced(start, end - start));
            }
            pending.remove(0, start);
            if (pending.size() > kLongest) {
                if (!skipping)
                    ++read.unreadLines;
                skipping = true;
                pending.clear();
            }
        }
        if (input.file->error() != QFileDevice::NoError)
            throw ArchiveError(QStringLiteral("%1: non si legge").arg(path), ArchiveError::Cause::Damaged,
                               kVatIndexFile);
        if (!skipping)
            line(pending);
        if (!marked.isEmpty())
            std::erase_if(read.invoices,
                          [&](const IndexedInvoice& i) { return i.side == VatSide::Sales && marked.contains(i.file); });
        return read;
    });
}

QStringList indexWarnings(const IndexRead& read) {
    QStringList warnings;
    if (!read.present)
        warnings.append(kIndexMissingText);
    if (read.incomplete)
        warnings.append(kIndexIncompleteText);
    if (read.unreadLines > 0)
        warnings.append(QStringLiteral("L'indice IVA ha %1 righe illeggibili, tralasciate: ricostruirlo con "
                                       "\"Ricostruisci indice IVA\".")
                            .arg(read.unreadLines));
    return warnings;
}

} // namespace tallivo::vat
