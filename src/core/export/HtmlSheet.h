#pragma once

#include "core/export/SheetWriter.h"

class QIODevice;

namespace tallivo::spreadsheet {

// The compatible file (.xls): an HTML table in Windows-1252, on one line, that every spreadsheet program
// opens as a sheet. Every cell but the amounts is marked as text for both programs that read it, so that
// codes keep their leading zeros and a text that begins with "=" is never run as a formula.
class HtmlSheet : public SheetWriter {
public:
    HtmlSheet(QIODevice& device, const Table& table);
    void begin() override;
    void end() override;

private:
    void putRow(const Cells& cells) override;
    void put(const QString& text);
    // Rows gather in memory and go to the device a block at a time.
    void write(const QByteArray& bytes);
    void flush();
    static constexpr qsizetype kFlushBytes = 256 * 1024;

    QIODevice& m_device;
    const Table& m_table;
    QByteArray m_row;
    QByteArray m_pending;
};

} // namespace tallivo::spreadsheet
