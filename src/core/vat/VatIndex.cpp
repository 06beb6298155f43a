#include "core/vat/VatIndex.h"

#include "core/archive/ArchiveError.h"
#include "core/base/InputFile.h"

#include <QFile>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

namespace tallivo::vat {
namespace {

using einvoice::kVatIndexFile;
using einvoice::VatMark;
using Cells = std::array<QByteArrayView, einvoice::kVatColumns>;

// Equal bytes, compared in line: the cells are short and a call a cell would cost more than the comparing.
bool same(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool isCreditNote(QByteArrayView type) {
    return same(type, "TD04") || same(type, "TD08");
}

// The cells of one line, as views into it or, for a quoted cell, into `unquoted`; false for a line with fewer cells.
// No cell holds a line end: the writer makes them blanks.
// `registeredAt`: where the registration date's cell starts in `line`; what stands before it names the invoice.
bool splitQuoted(QByteArrayView line, Cells& cells, std::array<QByteArray, einvoice::kVatColumns>& unquoted,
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

// The same for a line without quotes, as the writer makes every line whose texts need none: its commas found sixteen
// bytes at a time, the line read once. A line with a quote goes to splitQuoted.
bool split(QByteArrayView line, Cells& cells, std::array<QByteArray, einvoice::kVatColumns>& unquoted,
           qsizetype& registeredAt) {
    const char* const s = line.data();
    const qsizetype n = line.size();
    int c = 0;
    qsizetype start = 0;
    // The cell ending at `comma`; true once every cell is found (what follows the last is left).
    const auto cut = [&](qsizetype comma) {
        if (c == einvoice::kVatRegistered)
            registeredAt = start;
        cells[std::size_t(c++)] = QByteArrayView(s + start, comma - start);
        start = comma + 1;
        return c == einvoice::kVatColumns;
    };
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i commas = _mm_set1_epi8(','), quotes = _mm_set1_epi8('"');
    for (; at + 16 <= n; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quotes)) != 0)
            return splitQuoted(line, cells, unquoted, registeredAt);
        for (auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, commas))); mask != 0; mask &= mask - 1)
            if (cut(at + std::countr_zero(mask)))
                return true;
    }
#endif
    for (; at < n; ++at) {
        if (s[at] == '"')
            return splitQuoted(line, cells, unquoted, registeredAt);
        if (s[at] == ',' && cut(at))
            return true;
    }
    if (c != einvoice::kVatColumns - 1)
        return false;
    cut(n);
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

// dd/mm/yyyy, as the writer writes it, as yyyymmdd; 0 for anything else. The lines come about in order of date: the
// day of the line before is kept, and made again only when the text changes.
class Days {
public:
    int of(QByteArrayView text) {
        if (text.size() != 10 || text[2] != '/' || text[5] != '/')
            return 0;
        if (std::memcmp(text.data(), m_text, 10) != 0) {
            std::copy(text.begin(), text.end(), m_text);
            const int y = digits(text.sliced(6, 4)), m = digits(text.sliced(3, 2)), d = digits(text.sliced(0, 2));
            m_day = y > 0 && QDate::isValid(y, m, d) ? dayOf(y, m, d) : 0;
        }
        return m_day;
    }

private:
    char m_text[10] = {};
    int m_day = 0;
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

// The few texts that repeat on every line (types, chargeabilities) made once and shared.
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

private:
    std::vector<std::pair<QByteArray, QString>> m_words;
};

// The rates and natures met, each by its place: a line names one by bytes, looked up among a handful. The parts of a
// scan share one, so that a place is one column in all of them: looked up without a lock, added under one (a column is
// never changed nor moved once its place is published).
class Columns {
public:
    struct Column {
        QByteArray rateBytes, natureBytes;
        QString rate, nature, name;
    };

    // The place of the column; -1 past the most there may be (an index edited by hand with as many spellings of a
    // rate). `last`: the reader's place found last, asked first.
    int of(QByteArrayView rate, QByteArrayView nature, int& last) {
        const int known = m_count.load(std::memory_order_acquire);
        if (last >= 0 && last < known && matches((*this)[last], rate, nature))
            return last;
        for (int i = 0; i < known; ++i)
            if (matches((*this)[i], rate, nature))
                return last = i;
        const std::lock_guard lock(m_adding);
        const int count = m_count.load(std::memory_order_relaxed);
        for (int i = known; i < count; ++i)
            if (matches((*this)[i], rate, nature))
                return last = i;
        if (count == kMost)
            return -1;
        std::unique_ptr<Chunk>& chunk = m_chunks[std::size_t(count / kChunk)];
        if (!chunk)
            chunk = std::make_unique<Chunk>();
        Column& c = (*chunk)[std::size_t(count % kChunk)];
        c.natureBytes = nature.toByteArray();
        c.nature = QString::fromUtf8(nature);
        if (nature.isEmpty()) {
            c.rateBytes = rate.toByteArray();
            c.rate = QString::fromUtf8(rate);
        }
        c.name = columnOf(c.rate, c.nature);
        m_count.store(count + 1, std::memory_order_release);
        return last = count;
    }
    const Column& operator[](int i) const { return (*m_chunks[std::size_t(i / kChunk)])[std::size_t(i % kChunk)]; }
    QStringList names() const {
        QStringList n;
        for (int i = 0, count = m_count.load(std::memory_order_acquire); i < count; ++i)
            n.append((*this)[i].name);
        return n;
    }

private:
    static constexpr int kChunk = 256, kMost = 1024 * kChunk;
    using Chunk = std::array<Column, kChunk>;

    // Beside a nature the rate is left out (0.00).
    static bool matches(const Column& c, QByteArrayView rate, QByteArrayView nature) {
        return same(c.natureBytes, nature) && (!nature.isEmpty() || same(c.rateBytes, rate));
    }
    std::array<std::unique_ptr<Chunk>, kMost / kChunk> m_chunks;
    std::atomic<int> m_count{0};
    std::mutex m_adding;
};

enum class Kind { Invoice, Mark, Unreadable };

// Reads one line of the index at a time, as bytes, into its figures.
class LineReader {
public:
    explicit LineReader(Columns& columns) : columns(columns) {}

    Kind read(QByteArrayView text) {
        if (text.endsWith('\r'))
            text.chop(1);
        qsizetype registeredAt = 0;
        if (!split(text, m_cells, m_unquoted, registeredAt) ||
            !(same(cell(einvoice::kVatSide), "V") || same(cell(einvoice::kVatSide), "A")))
            return Kind::Unreadable;
        line.side = cell(einvoice::kVatSide)[0] == 'V' ? VatSide::Sales : VatSide::Purchases;
        line.file = cell(einvoice::kVatFile);
        if (!cell(einvoice::kVatState).isEmpty()) {
            const std::optional<VatMark> m = einvoice::vatMarkFrom(cell(einvoice::kVatState));
            if (!m)
                return Kind::Unreadable;
            mark = *m;
            return Kind::Mark;
        }
        line.date = m_dates.of(cell(einvoice::kVatDate));
        line.registered = m_registrations.of(cell(einvoice::kVatRegistered));
        if (line.registered == 0)
            line.registered = line.date;
        const std::optional<qint64> taxable = centsOf(cell(einvoice::kVatTaxable));
        const std::optional<qint64> tax = centsOf(cell(einvoice::kVatTax));
        if (line.date == 0 || !taxable || !tax || digits(cell(einvoice::kVatEntry)) < 0)
            return Kind::Unreadable;
        const qint64 sign = isCreditNote(cell(einvoice::kVatType)) ? -1 : 1;
        line.taxable = sign * *taxable;
        line.tax = sign * *tax;
        const QByteArrayView nature = cell(einvoice::kVatNature);
        line.column = columns.of(cell(einvoice::kVatRate), nature, m_lastColumn);
        if (line.column < 0)
            return Kind::Unreadable;
        line.reverseCharge = nature.startsWith("N6");
        const QByteArrayView chargeability = cell(einvoice::kVatChargeability);
        line.chargeability = chargeability.size() == 1 ? chargeability.front() : '\0';
        key = text.first(std::min(registeredAt, text.size()));
        return Kind::Invoice;
    }

    // The invoice of the line just read, with none of its amounts; its texts only when taken whole.
    IndexedInvoice invoice(Take take) {
        IndexedInvoice i;
        i.side = line.side;
        i.file = QString::fromUtf8(line.file);
        i.entry = digits(cell(einvoice::kVatEntry));
        i.type = m_words.of(cell(einvoice::kVatType));
        i.date = dateOfDay(line.date);
        i.registered = dateOfDay(line.registered);
        if (take == Take::Whole) {
            i.number = QString::fromUtf8(cell(einvoice::kVatNumber));
            i.party = QString::fromUtf8(cell(einvoice::kVatParty));
            i.vat = QString::fromUtf8(cell(einvoice::kVatVat));
            i.fiscalCode = QString::fromUtf8(cell(einvoice::kVatFiscalCode));
        }
        return i;
    }
    // The line just read as an amount of its invoice.
    VatAmount amount() {
        const Columns::Column& c = columns[line.column];
        return {c.rate, c.nature, line.taxable, line.tax, m_words.of(cell(einvoice::kVatChargeability)), c.name};
    }

    ScannedLine line;
    VatMark mark = VatMark::None;
    QByteArrayView key; // the cells that name the invoice: those before the registration date
    Columns& columns;

private:
    QByteArrayView cell(int c) const { return m_cells[std::size_t(c)]; }

    Cells m_cells;
    std::array<QByteArray, einvoice::kVatColumns> m_unquoted;
    Days m_dates, m_registrations;
    Words m_words;
    int m_lastColumn = -1;
};

// No line of ours comes near this: a longer one (a damaged or foreign file) is unread, wherever it lies.
constexpr qsizetype kLongestLine = 64 * 1024;
// What the scan reads at once.
constexpr qsizetype kBlock = 1 << 20;

// Hands each line that `read` gives (the file from `from` on) to `each` with where it begins, until `each` says to
// stop (false); a block at a time, so that memory stays flat however long the index. A line longer than kLongestLine is
// counted unreadable and passed over to its end, never held whole. False when `each` stopped it.
template <typename Read, typename Each>
bool eachLine(const Read& read, qint64 from, qint64 block, int& unreadLines, const Each& each) {
    // A block read after what is left of the one before: a line's start, at most kLongestLine.
    QByteArray buffer(kLongestLine + block, Qt::Uninitialized);
    qsizetype left = 0;
    qint64 bufferAt = from; // where the buffer begins in the file
    bool skipping = false;
    for (;;) {
        const qint64 got = read(buffer.data() + left, block);
        if (got <= 0)
            break;
        const QByteArrayView bytes(buffer.constData(), left + got);
        qsizetype start = 0;
        for (qsizetype end; (end = bytes.indexOf('\n', start)) >= 0; start = end + 1) {
            if (std::exchange(skipping, false))
                continue;
            if (end - start > kLongestLine)
                ++unreadLines;
            else if (!each(bytes.sliced(start, end - start), bufferAt + start))
                return false;
        }
        left = bytes.size() - start;
        bufferAt += start;
        if (left > kLongestLine) {
            if (!skipping)
                ++unreadLines;
            skipping = true;
            bufferAt += left;
            start += left;
            left = 0;
        }
        std::memmove(buffer.data(), buffer.constData() + start, std::size_t(left));
    }
    if (!skipping && left > 0)
        return each(QByteArrayView(buffer.constData(), left), bufferAt);
    return true;
}

// A line of the other side's invoices (no mark: its last cell empty), which a scan of one side passes over unread.
bool passedOver(std::optional<VatSide> only, QByteArrayView text) {
    return only && text.size() > 2 && text[1] == ',' && text[0] == (*only == VatSide::Sales ? 'A' : 'V') &&
           (text.endsWith(',') || text.endsWith(",\r"));
}

} // namespace

bool IndexedInvoice::creditNote() const {
    return type == QLatin1String("TD04") || type == QLatin1String("TD08");
}

qint64 IndexedInvoice::total() const {
    qint64 sum = 0;
    for (const VatAmount& a : amounts)
        sum += a.taxable + a.tax;
    return sum;
}

namespace {

// Up to `bytes` of the index from `at`, fewer only at the file's end. Throws ArchiveError.
qint64 readAt(int descriptor, const QString& path, char* into, qint64 bytes, qint64 at) {
    qint64 got = 0;
    while (got < bytes) {
        const ssize_t n = ::pread(descriptor, into + got, std::size_t(bytes - got), off_t(at + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ArchiveError(QStringLiteral("%1: non si legge").arg(path), ArchiveError::Cause::Damaged,
                               kVatIndexFile);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Smaller indexes are read by one core: a second costs more to start than it saves.
constexpr qint64 kCutFrom = 4 << 20;
std::atomic<qint64> g_cut{-1};

// What a part of a scan found besides its lines.
struct alignas(kPartApart) PartFound {
    int unreadLines = 0;
    bool incomplete = false;
    QSet<QByteArray> marked;
    std::vector<std::size_t> markedHashes;
};

// The lines of the index from `from` to `to` (a line's start, and the file's end or a line's start), handed to `each`.
// `heading`: the part begins the file, whose first line is the heading.
void scanPart(int descriptor, const QString& path, qint64 from, qint64 to, bool heading, std::optional<VatSide> only,
              Columns& columns, const LineSink& each, PartFound& found) {
    LineReader reader(columns);
    QByteArray key; // the invoice being read, by its first line
    qint64 invoiceAt = 0, next = from;
    eachLine(
        [&](char* into, qint64 bytes) {
            const qint64 got = readAt(descriptor, path, into, std::min(bytes, to - next), next);
            next += got;
            return got;
        },
        from, kBlock, found.unreadLines,
        [&](QByteArrayView text, qint64 at) {
            if (text.isEmpty() || text == "\r" || std::exchange(heading, false))
                return true;
            if (passedOver(only, text)) {
                key.truncate(0); // its room kept for the next sale
                return true;
            }
            switch (reader.read(text)) {
            case Kind::Unreadable:
                ++found.unreadLines;
                return true;
            case Kind::Mark:
                if (reader.mark == VatMark::Incomplete)
                    found.incomplete = true;
                else if (reader.line.side == VatSide::Sales) {
                    found.marked.insert(reader.line.file.toByteArray());
                    found.markedHashes.push_back(fileHash(reader.line.file));
                }
                return true;
            case Kind::Invoice:
                break;
            }
            // The lines of one invoice follow each other.
            reader.line.first = reader.key.size() != key.size() ||
                                std::memcmp(reader.key.data(), key.constData(), std::size_t(key.size())) != 0;
            if (reader.line.first) {
                key.resize(reader.key.size()); // in the room of the key before, mostly as long
                std::copy(reader.key.begin(), reader.key.end(), key.begin());
                invoiceAt = at;
            }
            reader.line.at = invoiceAt;
            reader.line.lineAt = at;
            each(reader.line);
            return true;
        });
}

// Where a second part of the scan may begin, sought from `from` on: the start of a line that begins an invoice for
// certain, as it follows a line of another invoice or one of the other side passed over; so each part reads its
// invoices whole and as one scan would. -1 when there is none within a stretch, or when the file does not begin with
// its heading (the line the scan skips would then lie further on).
qint64 cutAt(int descriptor, const QString& path, qint64 from, qint64 size, std::optional<VatSide> only,
             Columns& columns) {
    constexpr qint64 kSought = 256 * 1024;
    QByteArray start(qsizetype(std::min<qint64>(size, kLongestLine + 2)), Qt::Uninitialized);
    start.resize(qsizetype(readAt(descriptor, path, start.data(), start.size(), 0)));
    const qsizetype headingEnd = start.indexOf('\n');
    if (headingEnd <= 0 || headingEnd > kLongestLine || start.startsWith("\r\n"))
        return -1;
    from = std::max<qint64>(from, headingEnd + 1);
    if (from >= size)
        return -1;
    QByteArray window(qsizetype(std::min(kSought, size - from + 1)), Qt::Uninitialized);
    window.resize(qsizetype(readAt(descriptor, path, window.data(), window.size(), from - 1)));
    LineReader reader(columns);
    enum class Before { Other, Passed, Invoice } before = Before::Other;
    QByteArray key;
    // From the first line that begins at or after `from`: the byte before it is a line's end.
    for (qsizetype at = window.indexOf('\n') + 1, end; at > 0 && (end = window.indexOf('\n', at)) >= 0; at = end + 1) {
        const QByteArrayView text = QByteArrayView(window).sliced(at, end - at);
        if (text.isEmpty() || text == "\r" || text.size() > kLongestLine) {
            before = Before::Other;
        } else if (passedOver(only, text)) {
            before = Before::Passed;
        } else if (reader.read(text) != Kind::Invoice) {
            before = Before::Other;
        } else {
            if (before == Before::Passed || (before == Before::Invoice && !same(reader.key, key)))
                return from - 1 + at;
            before = Before::Invoice;
            key = reader.key.toByteArray();
        }
    }
    return -1;
}

} // namespace

void setScanCut(qint64 from) {
    g_cut.store(from);
}

IndexScan scanVatIndex(const ProgramFolder& folder, const std::function<LineSink(int part)>& sinkOf,
                       std::optional<VatSide> only) {
    return withArchive(folder, ArchiveKind::Incassi, Access::Read, [&](RecordFile&) {
        IndexScan scan;
        const QString path = folder.file(kVatIndexFile);
        OpenedInput input = openInput(path, Links::Refuse);
        switch (input.status) {
        case InputStatus::Ok:
            break;
        case InputStatus::Missing:
            return scan;
        case InputStatus::NotRegular:
            throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(path), ArchiveError::Cause::NotRegular,
                               kVatIndexFile);
        case InputStatus::TooLarge:
        case InputStatus::Unreadable:
            throw ArchiveError(QStringLiteral("%1: non si legge").arg(path), ArchiveError::Cause::Damaged,
                               kVatIndexFile);
        }
        scan.present = true;
        const int descriptor = input.file->handle();
        const qint64 size = input.file->size();
        Columns columns;
        // A large index is read in two parts at once, one a core: the second from an invoice's first line past the
        // middle, so that neither hands the other anything but what it found.
        const qint64 cut = g_cut.load();
        const qint64 seek = cut >= 0                                                      ? cut
                            : size >= kCutFrom && std::thread::hardware_concurrency() > 1 ? size / 2
                                                                                          : -1;
        qint64 second = seek > 0 ? cutAt(descriptor, path, seek, size, only, columns) : -1;
        std::array<PartFound, kScanParts> found;
        std::exception_ptr failed;
        std::thread other;
        if (second > 0) {
            try {
                other = std::thread([&] {
                    try {
                        scanPart(descriptor, path, second, size, false, only, columns, sinkOf(1), found[1]);
                    } catch (...) {
                        failed = std::current_exception();
                    }
                });
                scan.parts = 2;
            } catch (const std::system_error&) {
                second = -1; // no thread to be had (the system at its limit): read in one part
            }
        }
        try {
            scanPart(descriptor, path, 0, second > 0 ? second : size, true, only, columns, sinkOf(0), found[0]);
        } catch (...) {
            if (other.joinable())
                other.join();
            throw;
        }
        if (other.joinable())
            other.join();
        if (failed)
            std::rethrow_exception(failed);
        for (int p = 0; p < scan.parts; ++p) {
            PartFound& f = found[std::size_t(p)];
            scan.unreadLines += f.unreadLines;
            scan.incomplete |= f.incomplete;
            scan.marked.unite(f.marked);
            scan.markedHashes.insert(scan.markedHashes.end(), f.markedHashes.begin(), f.markedHashes.end());
        }
        std::sort(scan.markedHashes.begin(), scan.markedHashes.end());
        scan.markedHashes.erase(std::unique(scan.markedHashes.begin(), scan.markedHashes.end()),
                                scan.markedHashes.end());
        if (!scan.markedHashes.empty()) {
            scan.markedBuckets.assign(1024, 0);
            for (const std::size_t hash : scan.markedHashes)
                scan.markedBuckets[(hash & 0xffff) >> 6] |= quint64(1) << (hash & 63);
        }
        scan.columns = columns.names();
        scan.index = std::make_shared<IndexFile>(std::move(input.file), only);
        return scan;
    });
}

IndexRead readVatIndex(const ProgramFolder& folder, const Wanted& wanted) {
    IndexRead read;
    struct alignas(kPartApart) Part {
        std::vector<qint64> taken; // where each invoice taken begins, or its line where it was taken
        bool taking = false;
    };
    std::array<Part, kScanParts> parts;
    const IndexScan found = scanVatIndex(folder, [&](int p) -> LineSink {
        return [&wanted, &part = parts[std::size_t(p)]](const ScannedLine& l) {
            // Asked again on each line of an invoice not taken: its lines may differ in their dates (edited by hand).
            if (l.first || !part.taking) {
                part.taking = wanted(l.side, dateOfDay(l.date), dateOfDay(l.registered)) != Take::Nothing;
                if (part.taking)
                    part.taken.push_back(l.first ? l.at : l.lineAt);
            }
        };
    });
    static_cast<IndexState&>(read) = found;
    for (int p = 0; p < found.parts; ++p)
        for (const qint64 at : parts[std::size_t(p)].taken)
            if (std::optional<IndexedInvoice> i = found.index->invoiceAt(at))
                if (i->side != VatSide::Sales || !found.marked.contains(i->file.toUtf8()))
                    read.invoices.push_back(std::move(*i));
    return read;
}

std::optional<IndexedInvoice> IndexScan::markedAt(std::size_t file, qint64 at) const {
    const std::size_t bucket = file & 0xffff;
    if (markedBuckets.empty() || (markedBuckets[bucket >> 6] >> (bucket & 63) & 1) == 0)
        return std::nullopt;
    if (!std::binary_search(markedHashes.begin(), markedHashes.end(), file))
        return std::nullopt;
    std::optional<IndexedInvoice> i = index->invoiceAt(at);
    if (!i || !marked.contains(i->file.toUtf8()))
        return std::nullopt;
    return i;
}

namespace {

// Reads invoices again where they begin, as the scan took their lines, from the file as it was scanned.
class InvoiceReader {
public:
    InvoiceReader(int descriptor, QString path, std::optional<VatSide> only)
        : m_descriptor(descriptor), m_path(std::move(path)), m_only(only) {}

    // The invoice whose first line begins at `at`, whole; nothing when no invoice begins there.
    std::optional<IndexedInvoice> invoiceAt(qint64 at) {
        std::optional<IndexedInvoice> invoice;
        bool ended = false; // by a line of another invoice, read into the reader
        // The invoice line just read into the reader: false when it begins another invoice.
        const auto takeRead = [&] {
            if (invoice && !same(m_reader.key, m_key)) {
                ended = true;
                return false;
            }
            if (!invoice) {
                invoice = m_reader.invoice(Take::Whole);
                m_key.resize(m_reader.key.size());
                std::copy(m_reader.key.begin(), m_reader.key.end(), m_key.begin());
            }
            invoice->amounts.push_back(m_reader.amount());
            return true;
        };
        // A line taken as the scan took it: blank, unreadable and mark lines passed over; false once the invoice
        // ended.
        const auto take = [&](QByteArrayView text) {
            if (text.isEmpty() || text == "\r")
                return true;
            if (passedOver(m_only, text))
                return false;
            switch (m_reader.read(text)) {
            case Kind::Unreadable:
            case Kind::Mark:
                return true;
            case Kind::Invoice:
                break;
            }
            return takeRead();
        };
        // From the stretch read last, or from one read at `at`: invoices asked in order come from one, one asked
        // apart costs a small read.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool inWindow = m_windowAt >= 0 && at >= m_windowAt && at < m_windowAt + m_window.size();
            if (attempt == 1 && inWindow && m_windowAt == at && (m_windowEnds || m_window.size() == kStretch))
                break; // read from `at` already, all a stretch holds
            if (attempt == 1 || !inWindow) {
                // Asked in order, the next invoices follow: a stretch. Asked apart (a register out of the index's
                // order), a few lines, most invoices being one to three.
                const bool following =
                    m_windowAt >= 0 && at >= m_windowAt && at < m_windowAt + m_window.size() + kStretch;
                const qint64 wanted = attempt == 1 || following ? kStretch : kApart;
                m_window.resize(wanted);
                m_window.resize(qsizetype(readAt(m_window.data(), wanted, at)));
                m_windowAt = at;
                m_windowEnds = m_window.size() < wanted;
            }
            const QByteArrayView window(m_window);
            invoice.reset();
            bool known = false; // where the invoice ends is known
            qsizetype from = qsizetype(at - m_windowAt);
            // Its first line read already, as the end of the invoice before.
            if (at == m_pendingAt && attempt == 0 && inWindow) {
                takeRead();
                from = qsizetype(m_pendingEnd - m_windowAt);
            }
            m_pendingAt = -1;
            for (;;) {
                if (from >= window.size()) {
                    known = m_windowEnds;
                    break;
                }
                const qsizetype end = window.indexOf('\n', from);
                if (end < 0 && !m_windowEnds)
                    break; // the line goes on past the window
                const qsizetype lineAt = from;
                const QByteArrayView text = window.sliced(from, (end < 0 ? window.size() : end) - from);
                from = end < 0 ? window.size() : end + 1;
                ended = false;
                if (text.size() <= kLongestLine && !take(text)) {
                    known = true;
                    if (ended) {
                        m_pendingAt = m_windowAt + lineAt;
                        m_pendingEnd = m_windowAt + from;
                    }
                    break;
                }
            }
            if (known)
                return invoice;
        }
        // An invoice longer than a stretch, or a line longer than any of ours beside it: read as the scan reads.
        m_pendingAt = -1;
        invoice.reset();
        int unread = 0;
        qint64 next = at;
        eachLine(
            [&](char* into, qint64 bytes) {
                const qint64 got = readAt(into, bytes, next);
                next += got;
                return got;
            },
            at, kStretch, unread, [&](QByteArrayView text, qint64) { return take(text); });
        return invoice;
    }

private:
    static constexpr qint64 kStretch = 64 * 1024, kApart = 4 * 1024;

    qint64 readAt(char* into, qint64 bytes, qint64 at) const {
        return vat::readAt(m_descriptor, m_path, into, bytes, at);
    }

    int m_descriptor;
    QString m_path;
    std::optional<VatSide> m_only; // the side the scan read alone, the other's lines passed over as it passed them
    QByteArray m_window;           // a stretch of the file read at once: invoices asked in order come from it
    qint64 m_windowAt = -1;
    bool m_windowEnds = false; // the window reaches the file's end
    Columns m_columns;
    LineReader m_reader{m_columns};
    QByteArray m_key; // the invoice being read, by its first line
    // The line that ended the invoice read last, still read into the reader from the window: the invoice asked next,
    // in order, begins there, and its line is not read twice.
    qint64 m_pendingAt = -1, m_pendingEnd = -1;
};

} // namespace

struct IndexFile::State {
    State(std::unique_ptr<QFile> opened, std::optional<VatSide> side)
        : file(std::move(opened)), only(side), reader(file->handle(), file->fileName(), side) {}
    std::unique_ptr<QFile> file;
    std::optional<VatSide> only;
    InvoiceReader reader;
};

IndexFile::IndexFile(std::unique_ptr<QFile> file, std::optional<VatSide> only)
    : m(std::make_unique<State>(std::move(file), only)) {}

IndexFile::~IndexFile() = default;

std::optional<IndexedInvoice> IndexFile::invoiceAt(qint64 at) {
    return m->reader.invoiceAt(at);
}

struct IndexReader::State {
    State(const IndexFile::State& file) : reader(file.file->handle(), file.file->fileName(), file.only) {}
    InvoiceReader reader;
};

IndexReader::IndexReader(std::shared_ptr<IndexFile> file)
    : m_file(std::move(file)), m(std::make_unique<State>(*m_file->m)) {}

IndexReader::~IndexReader() = default;

std::optional<IndexedInvoice> IndexReader::invoiceAt(qint64 at) {
    return m->reader.invoiceAt(at);
}

QStringList indexWarnings(const IndexState& read) {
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
