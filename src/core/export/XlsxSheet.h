#pragma once

#include "core/export/SheetWriter.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tallivo::spreadsheet {

// A real workbook (.xlsx), written with libxlsxwriter in its constant-memory mode, so that memory stays flat
// however large the archive: one sheet named after the archive, a bold header row that stays in view, with
// an autofilter. Codes are text cells, amounts numbers with two decimals and a thousands separator, dates
// dates shown dd/mm/yyyy; a value that does not read as its type stays text. A cell's text is the text the
// compatible file shows.
class XlsxSheet : public SheetWriter {
public:
    // `path` is where the library writes the file (a name it may open by itself).
    XlsxSheet(const QString& path, const Table& table);
    ~XlsxSheet() override;
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    void begin() override;
    void row(const Cells& cells) override;
    void end() override;

private:
    [[noreturn]] void fail() const;
    void check(int error) const;

    QString m_path;
    const Table& m_table;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_header = nullptr;
    lxw_format* m_code = nullptr;
    lxw_format* m_amount = nullptr;
    lxw_format* m_date = nullptr;
    quint32 m_row = 0;
    QByteArray m_utf8;
};

} // namespace tallivo::spreadsheet
