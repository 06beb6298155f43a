/*
 * Imports a CSV file into one archive by reading the same file twice. RowSource opens the file,
 * maps each header name to a field index of the archive's layout, and turns every later row into a
 * Record: it applies the card's typing rules and then checkForStore, and keeps the first failure
 * as an ImportResult refusal. importCsv first runs one RowSource only to check and count the rows,
 * then calls afterCheck. It then opens a fresh RowSource and feeds its records to appendRecords. A
 * row that fails in that second pass leaves appendRecords as a thrown ChangedInput. On each
 * RowSource, open must succeed before next is called.
 */
#include "core/rules/CsvImport.h"

#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "core/base/Csv.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/base/Text.h"
#include "core/base/Windows1252.h"
#include "core/rules/Amounts.h"
#include "core/rules/SaveRules.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace tallivo {
namespace {

// Only status and message are set; first and last keep their default 0, so a refusal never reports
// appended records.
ImportResult refuse(ImportResult::Status status, const QString& message) {
    ImportResult r;
    r.status = status;
    r.message = message;
    return r;
}

// Checked by name in every archive; header names reach toRecord only through layout.indexOf, so an
// archive without these fields never meets them.
const QStringList kDateFields = {QStringLiteral("Data"), QStringLiteral("DataDoc")};
const QStringList kAmountFields = {QStringLiteral("Dovuto"), QStringLiteral("Acconto"), QStringLiteral("Saldo")};

// Codes 0 to 31 and 127 count, so a cell holding a tab or a line break is refused as well.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

// True on empty text, so an empty digit field passes and only a non-digit character is refused.
bool onlyDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The first arg fills %1 with the line number and the two-string arg fills %2 and %3 together,
// giving "Riga 4, campo Cliente: …".
QString at(int line, const QString& field, const QString& what) {
    return QStringLiteral("Riga %1, campo %2: %3").arg(line).arg(field, what);
}

// One pass over the file: the header, then each row as the record it stores.
class RowSource {
public:
    // Nothing is read here; open must be called before next.
    RowSource(const QString& path, ArchiveKind kind) : m_path(path), m_kind(kind) {}

    // Opens the file and reads the header; a refusal when either fails.
    std::optional<ImportResult> open() {
        OpenedInput opened = openInput(m_path);
        if (opened.status != InputStatus::Ok)
            return refuse(ImportResult::Status::Unreadable,
                          QStringLiteral("Attenzione: impossibile leggere il file \"%1\"%2.")
                              .arg(echoed(m_path), opened.status == InputStatus::NotRegular
                                                       ? QStringLiteral(": non è un file normale")
                                                       : QString()));
        // The reader is built on the opened file, which this object now owns for both the header
        // and all rows.
        m_file = std::move(opened.file);
        m_reader.emplace(*m_file);
        CsvRow header;
        const RecordLayout& layout = archiveInfo(m_kind).layout;
        // A header of more names than the archive has fields is refused as soon as it passes their number.
        if (!m_reader->next(header, layout.fieldCount()))
            return endRefusal(QStringLiteral("Il file non contiene l'intestazione."), ImportResult::Status::BadHeader);
        if (header.cellCount > layout.fieldCount())
            return refuse(ImportResult::Status::BadHeader,
                          QStringLiteral("Intestazione: i campi sono più di quelli dell'archivio %1 (%2).")
                              .arg(archiveInfo(m_kind).cliName)
                              .arg(layout.fieldCount()));
        // m_columns[c] becomes the layout index of header column c, which later places row cell c;
        // a header "Saldo;Cliente" gives {index of Saldo, index of Cliente}. A duplicate name is
        // found by a linear search over the columns kept so far.
        for (int c = 0; c < header.cells.size(); ++c) {
            const QString name = trimmed(header.cells[c]);
            const int field = layout.indexOf(name);
            if (field < 0)
                return refuse(ImportResult::Status::BadHeader,
                              QStringLiteral("Intestazione: il campo \"%1\" non esiste nell'archivio %2.")
                                  .arg(echoed(name), archiveInfo(m_kind).cliName));
            if (std::find(m_columns.begin(), m_columns.end(), field) != m_columns.end())
                return refuse(ImportResult::Status::BadHeader,
                              QStringLiteral("Intestazione: il campo \"%1\" è ripetuto.").arg(echoed(name)));
            m_columns.push_back(field);
        }
        // No refusal means the header was accepted and next may be called.
        return std::nullopt;
    }

    // The record of the next row into `record`; false at the end. A refusal is left in `refusal`.
    bool next(Record& record) {
        CsvRow row;
        // Rows are read with the header's width as their limit. When no row comes, only the
        // reader's flags and the file's error tell a clean end from a broken one; a clean end
        // leaves refusal empty.
        if (!m_reader->next(row, int(m_columns.size()))) {
            if (m_reader->notUtf8() || m_reader->unterminatedQuoteLine() || m_file->error() != QFileDevice::NoError)
                refusal = endRefusal(QString(), ImportResult::Status::Rejected);
            return false;
        }
        // Reassigned on every row, so a successful row clears any earlier value and true means the
        // record is ready.
        refusal = toRecord(row, record);
        return !refusal;
    }

    // Read by importCsv once next has returned false: empty after a clean end, set after a broken
    // file or a row that breaks a rule.
    std::optional<ImportResult> refusal;

private:
    // Why the file ended early, or `fallback` when it simply ended.
    ImportResult endRefusal(const QString& fallback, ImportResult::Status status) const {
        // A cut UTF-8 sequence is reported before the general "not UTF-8" message, and only when
        // its cell is one of the header's columns, so that its field name can be looked up.
        if (const int line = m_reader->cutSequenceLine(); line && m_reader->cutSequenceCell() < int(m_columns.size()))
            return refuse(ImportResult::Status::Rejected,
                          at(line, archiveInfo(m_kind).layout.fieldName(m_columns[m_reader->cutSequenceCell()]),
                             QStringLiteral("il testo finisce con un carattere UTF-8 incompleto.")));
        if (m_reader->notUtf8())
            return refuse(ImportResult::Status::Rejected,
                          QStringLiteral("Attenzione: il file \"%1\" non è un testo UTF-8.").arg(echoed(m_path)));
        if (m_reader->unterminatedQuoteLine())
            return refuse(ImportResult::Status::Rejected,
                          QStringLiteral("Riga %1: virgolette non chiuse.").arg(m_reader->unterminatedQuoteLine()));
        if (m_file->error() != QFileDevice::NoError)
            return refuse(ImportResult::Status::Unreadable,
                          QStringLiteral("Attenzione: impossibile leggere il file \"%1\".").arg(echoed(m_path)));
        // Reached only when the file simply ended; open passes the missing-header message with
        // BadHeader here.
        return refuse(status, fallback);
    }

    // Checks run in a fixed order: row width first, then each cell in header order, then the
    // card's save rules. The first failure wins, so the message names the leftmost bad cell.
    std::optional<ImportResult> toRecord(const CsvRow& row, Record& record) const {
        const ArchiveInfo& info = archiveInfo(m_kind);
        const CardRules& rules = cardRules(m_kind);
        // A cut row with more cells than columns is refused for its width, before anything is said
        // about capacity.
        if (row.cut && row.cellCount > qsizetype(m_columns.size()))
            return refuse(ImportResult::Status::Rejected,
                          QStringLiteral("Riga %1: i valori sono più dei campi dell'intestazione (%2).")
                              .arg(row.line)
                              .arg(m_columns.size()));
        // Otherwise the cut cell is the last one counted, at index cellCount - 1.
        if (row.cut) // a cell past what a cell keeps: no field holds it
            return refuse(ImportResult::Status::Rejected,
                          at(row.line, info.layout.fieldName(m_columns[std::size_t(row.cellCount - 1)]),
                             QStringLiteral("il testo supera la capacità del campo (%1 caratteri).")
                                 .arg(info.layout.capacity(m_columns[std::size_t(row.cellCount - 1)]))));
        // The count must match exactly; a short row is refused as much as a long one.
        if (row.cellCount != qsizetype(m_columns.size()))
            return refuse(ImportResult::Status::Rejected,
                          QStringLiteral("Riga %1: il numero dei valori (%2) non corrisponde all'intestazione (%3).")
                              .arg(row.line)
                              .arg(row.cellCount)
                              .arg(m_columns.size()));
        // Fields the header does not name stay empty, even though importCsv reuses one Record for
        // every row.
        record.clear();
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const int field = m_columns[c];
            const QString& name = info.layout.fieldName(field);
            // No card lets a control character be typed.
            if (hasControlCharacter(row.cells[qsizetype(c)]))
                return refuse(ImportResult::Status::Rejected,
                              at(row.line, name, QStringLiteral("il testo contiene caratteri di controllo.")));
            // As the card types it: upper-cased, or digits only.
            QString value = trimmed(row.cells[qsizetype(c)]);
            // Upper-casing comes before the digit, encoding and capacity checks, so those checks
            // see the text as it will be stored.
            if (rules.upperFields.contains(name))
                value = upperAZ(value);
            if (rules.digitFields.contains(name) && !onlyDigits(value))
                return refuse(ImportResult::Status::Rejected,
                              at(row.line, name, QStringLiteral("sono ammesse solo le cifre da 0 a 9.")));
            if (!cp1252::canEncode(value))
                return refuse(ImportResult::Status::Rejected,
                              at(row.line, name, QStringLiteral("il testo contiene caratteri non ammessi.")));
            // Either the reader marked the cell as overlong or the trimmed text is longer than the
            // field holds.
            if (row.overlong[qsizetype(c)] || value.size() > info.layout.capacity(field))
                return refuse(ImportResult::Status::Rejected,
                              at(row.line, name,
                                 QStringLiteral("il testo supera la capacità del campo (%1 caratteri).")
                                     .arg(info.layout.capacity(field))));
            // After trimming, the text must be exactly "Sì" or "No"; an empty flag is allowed and
            // checkForStore later writes it as "No".
            if (rules.flagFields.contains(name) && !value.isEmpty() && value != kYes && value != kNo)
                return refuse(ImportResult::Status::Rejected,
                              at(row.line, name, QStringLiteral("il valore deve essere \"Sì\", \"No\" o vuoto.")));
            // Dates reach a card only from its date picker, so only as existing days written dd/mm/yyyy.
            if (kDateFields.contains(name) && !value.isEmpty() && !parseDateText(value).isValid())
                return refuse(ImportResult::Status::Rejected,
                              at(row.line, name,
                                 QStringLiteral("la data deve essere un giorno esistente scritto "
                                                "gg/mm/aaaa.")));
            // An empty amount is allowed and normalised to "0,00", and "12,5" becomes "12,50". The
            // normalised text must then fit kStoredLength (15) characters, and continue skips the
            // plain store below.
            if (kAmountFields.contains(name)) {
                // As an amount field left on the card: normalised.
                if (!value.isEmpty() && !amounts::parse(value))
                    return refuse(ImportResult::Status::Rejected, at(row.line, name, invalidAmountWarning(name)));
                const QString amount = amounts::normalised(value);
                if (amount.size() > amounts::kStoredLength)
                    return refuse(ImportResult::Status::Rejected, at(row.line, name, tooLargeAmountWarning(name)));
                record.setText(field, amount);
                continue;
            }
            record.setText(field, value);
        }
        // The save rules may rewrite the record, so the checked copy replaces it only when no rule
        // is broken.
        SaveCheck check = checkForStore(m_kind, record);
        if (check.violation)
            return refuse(ImportResult::Status::Rejected,
                          at(row.line, check.violation->field, check.violation->warning));
        record = std::move(check.record);
        return std::nullopt;
    }

    QString m_path;
    ArchiveKind m_kind;
    std::unique_ptr<QFile> m_file;
    std::optional<CsvReader> m_reader;
    std::vector<int> m_columns;
};

// Thrown out of the appending pass to undo it when the file no longer reads as it did when checked.
struct ChangedInput {
    // Carries the refusal of a second-pass row out through appendRecords to importCsv.
    ImportResult refusal;
};

} // namespace

// The first pass sits in its own scope, so its file and reader are closed before afterCheck runs
// and the second pass starts.
ImportResult importCsv(const ProgramFolder& folder, ArchiveKind kind, const QString& csvPath,
                       const std::function<void()>& afterCheck) {
    // First pass: every row checked, nothing held, the archive not touched.
    {
        RowSource source(csvPath, kind);
        if (auto refusal = source.open())
            return *refusal;
        // One Record is reused for every row; toRecord clears it each time.
        Record record(archiveInfo(kind).layout);
        qint64 rows = 0;
        while (source.next(record))
            ++rows;
        if (source.refusal)
            return *source.refusal;
        // A file with a header and no rows returns Done with first and last at 0; afterCheck is
        // not called and the archive is not touched.
        if (rows == 0)
            return {};
    }
    if (afterCheck)
        afterCheck();

    // Second pass: the same rows appended under one lock. Should the file have changed in between and
    // a row now fail, the appended records are cut away again.
    RowSource source(csvPath, kind);
    // The file is reopened, so its header is read and checked again and may be refused this time.
    if (auto refusal = source.open())
        return *refusal;
    try {
        // The callback fills the next record and returns true while there is one. It returns false
        // at a clean end and throws when a row or the file's end is now refused.
        const AppendedRange range = appendRecords(folder, kind, [&](Record& record) {
            if (source.next(record))
                return true;
            if (source.refusal)
                throw ChangedInput{*source.refusal};
            return false;
        });
        ImportResult result;
        result.first = range.first;
        result.last = range.last;
        return result;
    } catch (const ChangedInput& changed) {
        return changed.refusal;
    }
}

} // namespace tallivo
