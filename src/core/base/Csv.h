#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringList>

class QIODevice;

namespace tallivo {

struct CsvRow {
    int line = 0; // the line of the file where the row begins, from 1
    QStringList cells;
    // Cells beyond what a row keeps are counted, not held; cells longer than what a cell keeps are
    // marked and cut. No sound row comes near either limit.
    int cellCount = 0;
    QList<bool> overlong;
    // The row was not read to its end: a cell passed the cap of a cell, or the cells the cap the caller set.
    // Such a row is refused whatever else it holds, so the rest of it is never read.
    bool cut = false;
};

// Reads a CSV file row by row, holding one row at a time however large the file: comma separated,
// double-quote quoting ("" inside quotes is one quote), CR LF or LF line ends, line breaks allowed
// inside quotes, a leading UTF-8 byte-order mark ignored, empty lines skipped.
class CsvReader {
public:
    static constexpr int kMaxCellChars = 4096;
    static constexpr int kMaxCells = 512;

    explicit CsvReader(QIODevice& input);

    // The next row, or false at the end of the file or on an error. Reading stops as soon as the row has
    // more than `maxCells` cells or a cell longer than a cell keeps (the row then comes back cut).
    bool next(CsvRow& row, int maxCells = kMaxCells);

    bool notUtf8() const { return m_notUtf8; }
    // Where the file ends inside a UTF-8 sequence: the line (from 1, 0 when it does not) and the cell of
    // the row (from 0).
    int cutSequenceLine() const { return m_cutSequenceLine; }
    int cutSequenceCell() const { return m_cutSequenceCell; }
    // The line where a quoted cell opened that never closed, or 0.
    int unterminatedQuoteLine() const { return m_unterminatedQuoteLine; }

private:
    bool fill();
    // A UTF-8 sequence that the file's last bytes leave unfinished.
    bool endsInsideSequence() const;
    void addChar(CsvRow& row, QChar c);
    void endCell(CsvRow& row);

    QIODevice& m_input;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_notUtf8 = false;
    bool m_cut = false;
    bool m_endsInsideSequence = false;
    int m_cutSequenceLine = 0;
    int m_cutSequenceCell = 0;
    bool m_started = false;
    int m_line = 1;
    int m_unterminatedQuoteLine = 0;
    QByteArray m_tail; // the last bytes read, for the check at the end of the file
    QString m_cell;
    bool m_cellOverlong = false;
};

// A cell of a register we write (FattureEmesse.csv, IVA.csv), UTF-8: line ends made blanks, and quoted when it holds a
// comma or a quote or starts with a blank, so that CsvReader and a spreadsheet read it back as it was.
QByteArray csvCell(const QString& text);

} // namespace tallivo
