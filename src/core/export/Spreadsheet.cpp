/*
 * Builds the column tables of the four archives and writes one of them as an HTML table that
 * spreadsheet programs open as a .xls sheet, in Windows-1252. table() hands out one static Table
 * per ArchiveKind. A Writer turns each column's field names into record indexes once, then needs
 * begin, any number of rows and end in that order, gathering bytes in memory and sending them to
 * the device in blocks. writeFile runs a Writer over an OutputFile, and exportArchive feeds it
 * every record of an archive opened for reading.
 */
#include "core/export/Spreadsheet.h"

#include "core/archive/Text.h"
#include "core/archive/Windows1252.h"

#include <QIODevice>

#include <stdexcept>

namespace tallivo::spreadsheet {
namespace {

// A null exportHeader means the export uses the grid header, and exportWidth defaults to 250. For
// example, col("colCliente", "Cliente", 250, RO, {"Cliente"}, nullptr, 280) gives the export
// header "Cliente" at width 280.
Column col(const char* control, const char* header, int width, bool readOnly, QStringList fields,
           const char* exportHeader = nullptr, int exportWidth = 250) {
    return {QString::fromUtf8(control),
            QString::fromUtf8(header),
            width,
            readOnly,
            std::move(fields),
            QString::fromUtf8(exportHeader ? exportHeader : header),
            exportWidth};
}

// Named flags for the readOnly argument, so each table line says whether its grid column can be
// edited.
constexpr bool RO = true;
constexpr bool RW = false;

// The column order here is the order of cells in every exported row of this archive. Each field
// name must be one the Clienti layout knows, since the Writer looks it up there.
Table clients() {
    return {ArchiveKind::Clienti,
            QStringLiteral("Clienti.xls"),
            QStringLiteral("Archivio Clienti"),
            {
                col("colCliente", "Cliente", 250, RO, {"Cliente"}, nullptr, 280),
                col("colDataNasc", "Data di nascita", 120, RO, {"DataNasc"}, nullptr, 200),
                col("colComuneNasc", "Comune / Stato estero di nascita", 250, RO, {"ComuneNasc", "ProvNasc"},
                    "Comune di nascita"),
                col("colRecapito", "Tel. preferenziale", 200, RO, {"Recapito"}),
                col("colIndirizzoRes", "Indirizzo di residenza", 250, RO, {"IndirizzoRes"}, nullptr, 300),
                col("colComuneRes", "Comune di residenza", 250, RW, {"ComuneRes", "ProvRes"}),
                col("colEstremi", "Modalità di pagamento", 250, RO, {"Estremi"}),
                col("colTelCasa", "Tel. casa", 200, RO, {"TelCasa"}),
                col("colTelUff", "Tel. ufficio", 200, RO, {"TelUff"}),
                col("colTelCel", "Tel. cellulare", 200, RO, {"TelCel"}),
                col("colFax", "Fax", 200, RO, {"Fax"}),
                col("colEmail", "E-mail", 250, RO, {"Email"}),
                col("colCodFisc", "Codice fiscale", 150, RO, {"CodFisc"}),
                col("colPartitaIva", "Partita IVA", 150, RW, {"PartitaIva"}),
                col("colCarta", "Carta di credito n.", 250, RO, {"Carta"}, nullptr, 300),
                col("colScadeCarta", "Scadenza", 160, RW, {"ScadeCarta"}, nullptr, 150),
                col("colIban", "IBAN", 250, RW, {"Iban"}, nullptr, 300),
                col("colDocumento", "Tipo e numero documento", 280, RW, {"Documento"}, nullptr, 280),
                col("colEnteRil", "Ente di rilascio", 250, RO, {"EnteRil"}),
                col("colDataRil", "Data di rilascio", 150, RW, {"DataRil"}),
                col("colServizi", "Prodotti o servizi richiesti", 280, RW, {"Servizi"}, nullptr, 350),
                col("colTariffa", "Tariffa applicata", 250, RO, {"Tariffa"}),
                col("colTessera", "Tessera n.", 180, RO, {"Tessera"}),
                col("colQuestioni", "Questioni in sospeso", 300, RW, {"Questioni"}, nullptr, 350),
                col("colNote", "Note", 350, RW, {"Note"}, nullptr, 350),
            }};
}

// Same shape as clients(), with the field names of the Fornitori layout.
Table suppliers() {
    return {ArchiveKind::Fornitori,
            QStringLiteral("Fornitori.xls"),
            QStringLiteral("Riepilogo Fornitori"),
            {
                col("colDitta", "Denominazione Ditta", 250, RO, {"Ditta"}),
                col("colTitolare", "Titolare o responsabile", 250, RO, {"Titolare"}),
                col("colRecapito", "Recapito preferenziale", 200, RO, {"Recapito"}),
                col("colIndirizzoRes", "Indirizzo", 250, RO, {"IndirizzoRes"}, nullptr, 300),
                col("colComuneRes", "Città", 250, RW, {"ComuneRes", "ProvRes"}),
                col("colCapRes", "CAP", 100, RW, {"CapRes"}, nullptr, 150),
                col("colPagamento", "Modalità di pagamento", 250, RO, {"Pagamento"}),
                col("colTelCasa", "Tel. casa", 200, RO, {"TelCasa"}),
                col("colTelUff", "Tel. ufficio", 200, RO, {"TelUff"}),
                col("colTelCel", "Tel. cellulare", 200, RO, {"TelCel"}),
                col("colFax", "Fax", 200, RO, {"Fax"}),
                col("colEmail", "E-mail", 250, RO, {"Email"}),
                col("colCodFisc", "Codice fiscale", 150, RO, {"CodFisc"}),
                col("colPartitaIva", "Partita IVA", 150, RW, {"PartitaIva"}),
                col("colCarta", "Carta di credito n.", 250, RO, {"Carta"}, nullptr, 300),
                col("colScadeCarta", "Scadenza", 160, RW, {"ScadeCarta"}, nullptr, 150),
                col("colIban", "IBAN", 250, RW, {"Iban"}, nullptr, 300),
                col("colArticoli", "Articoli forniti", 300, RW, {"Articoli"}, nullptr, 300),
                col("colOfferte", "Offerte e sconti", 300, RW, {"Offerte"}, nullptr, 300),
                col("colOrdine", "Modalità di ordine merce", 250, RO, {"Ordine"}, nullptr, 300),
                col("colQuestioni", "Questioni in sospeso", 300, RW, {"Questioni"}, nullptr, 300),
                col("colNote", "Note", 350, RW, {"Note"}, nullptr, 300),
            }};
}

// One table serves both registers. receipts picks the Incassi archive, file and sheet, and puts a
// Cliente column third; otherwise Pagamenti, with a Fornitore column in that place.
Table operations(bool receipts) {
    return {receipts ? ArchiveKind::Incassi : ArchiveKind::Pagamenti,
            receipts ? QStringLiteral("Registro_Incassi.xls") : QStringLiteral("Registro_Pagamenti.xls"),
            receipts ? QStringLiteral("Registro Incassi") : QStringLiteral("Registro Pagamenti"),
            {
                col("colNumDoc", "Documento n.", 160, RW, {"NumDoc"}),
                col("colDataDoc", "Data emissione", 150, RW, {"DataDoc"}, nullptr, 200),
                receipts ? col("colCliente", "Cliente", 250, RW, {"Cliente"})
                         : col("colFornitore", "Fornitore", 250, RW, {"Fornitore"}),
                col("colCodFisc", "Codice fiscale", 200, RW, {"CodFisc"}),
                col("colData", "Data operazione", 150, RO, {"Data"}, nullptr, 200),
                col("colCodice", "Codice prodotto o servizio", 200, RO, {"Codice"}),
                col("colTipologia", "Tipologia", 200, RO, {"Tipologia"}),
                col("colServizi", "Prodotto o servizio fornito", 250, RO, {"Servizi"}, nullptr, 280),
                col("colDettagli", "Dettagli", 300, RW, {"Dettagli"}, nullptr, 400),
                col("colDovuto", "Totale dovuto", 150, RW, {"Dovuto"}, nullptr, 200),
                col("colAcconto", "Acconto", 150, RW, {"Acconto"}, nullptr, 200),
                col("colSaldo", "Saldo", 150, RW, {"Saldo"}, nullptr, 200),
                col("colNote", "Note", 350, RW, {"Note"}, nullptr, 400),
                col("colDaSaldare", "Conto da saldare", 150, RW, {"DaSaldare"}, nullptr, 200),
            }};
}

} // namespace

// The array is indexed by the kind's numeric value, so its order must follow ArchiveKind: Clienti,
// Fornitori, Incassi, Pagamenti.
const Table& table(ArchiveKind kind) {
    // Built once, on the first call. The returned references stay valid for the rest of the
    // program, which the Writer relies on because it keeps only a reference.
    static const Table tables[] = {clients(), suppliers(), operations(true), operations(false)};
    return tables[static_cast<int>(kind)];
}

// Requires at least one field, and reads no more than the first two. For example, "Roma" with an
// empty second field gives "Roma " with its trailing blank.
QString cellText(const Record& record, const Column& column) {
    QString text = record.text(column.fields.front());
    if (column.fields.size() > 1)
        text += QLatin1Char(' ') + record.text(column.fields.at(1));
    return text;
}

// Looks up each field name once, so that writing a record is indexing only. m_fields keeps the
// columns' order, one vector per column.
Writer::Writer(QIODevice& device, const Table& table) : m_device(device), m_table(table) {
    const RecordLayout& layout = archiveInfo(table.archive).layout;
    for (const Column& c : table.columns) {
        std::vector<int> fields;
        for (const QString& f : c.fields)
            fields.push_back(layout.indexOf(f));
        m_fields.push_back(std::move(fields));
    }
}

// Flushes once the pending bytes reach kFlushBytes, so a block sent may exceed 256 KiB by up to
// one row.
void Writer::write(const QByteArray& bytes) {
    m_pending.append(bytes);
    if (m_pending.size() >= kFlushBytes)
        flush();
}

void Writer::flush() {
    // A partial write counts as a failure. The pending bytes are left as they were, because the
    // clear below is never reached.
    if (m_device.write(m_pending) != m_pending.size())
        throw WriteFailed();
    // resize(0) keeps the allocated capacity for the next block.
    m_pending.resize(0);
}

void Writer::put(const QString& text) {
    write(cp1252::encode(text));
}

// A cell, trimmed; what spreadsheet programs would take for markup is written as the text the user typed.
void Writer::appendCell(QByteArray& out, QByteArrayView cell) {
    // Trims spaces and control characters (bytes up to 32) from both ends before escaping.
    qsizetype begin = 0, end = cell.size();
    while (begin < end && static_cast<unsigned char>(cell[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(cell[end - 1]) <= 32)
        --end;
    out.append("<td style=\"text-align: left;\">");
    // run marks the start of the bytes not yet copied. Each stretch between escapes goes out in
    // one append: "a<b" gives "a", "&lt;", then "b".
    qsizetype run = begin;
    for (qsizetype i = begin; i < end; ++i) {
        const char c = cell[i];
        const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        if (!entity)
            continue;
        out.append(cell.data() + run, i - run);
        out.append(entity);
        run = i + 1;
    }
    // The tail after the last escape, or the whole trimmed cell when it had none.
    out.append(cell.data() + run, end - run);
    out.append("</td>");
}

// The head declares the Excel namespaces and a worksheet named after the table's sheet. Then comes
// the bold header row, using each column's export header and width.
void Writer::begin() {
    put(QStringLiteral("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                       "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                       "xmlns=\"http://www.w3.org/TR/REC-html40\">"
                       "<head>"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                       "<!--[if gte mso 9]><xml>"
                       "<x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet><x:Name>") +
        m_table.sheetName +
        QStringLiteral("</x:Name><x:WorksheetOptions><x:Selected/><x:Panes><x:Pane><x:Number>1</x:Number>"
                       "<x:ActiveRow>3</x:ActiveRow></x:Pane></x:Panes>"
                       "<x:ProtectContents>False</x:ProtectContents><x:ProtectObjects>False</x:ProtectObjects>"
                       "<x:ProtectScenarios>False</x:ProtectScenarios></x:WorksheetOptions></x:ExcelWorksheet>"
                       "</x:ExcelWorksheets></x:ExcelWorkbook></xml><![endif]--></head><body><table x:str><tr>"));
    for (const Column& c : m_table.columns)
        put(QStringLiteral("<td style=\"text-align: left; font-weight: bold;\" width=%1>").arg(c.exportWidth) +
            c.exportHeader + QStringLiteral("</td>"));
    put(QStringLiteral("</tr>"));
}

// Writes the cells in the order given. m_row is reused, so each row needs no new allocation.
void Writer::row(const QStringList& cells) {
    m_row.resize(0);
    m_row.append("<tr>");
    for (const QString& cell : cells)
        appendCell(m_row, cp1252::encode(cell));
    m_row.append("</tr>");
    write(m_row);
}

// Writes the record's stored bytes without converting them to text. Each cell is trimmed here and
// again in appendCell.
void Writer::row(const Record& record) {
    m_row.resize(0);
    m_row.append("<tr>");
    for (const std::vector<int>& fields : m_fields) {
        if (fields.size() == 1) {
            appendCell(m_row, record.trimmedView(fields.front()));
            continue;
        }
        // Two fields joined by a blank, as the grid shows them.
        m_joined.resize(0);
        m_joined.append(record.trimmedView(fields.front()));
        m_joined.append(' ');
        m_joined.append(record.trimmedView(fields.back()));
        appendCell(m_row, m_joined);
    }
    m_row.append("</tr>");
    write(m_row);
}

// Sends whatever is pending, since write only flushes at the threshold.
void Writer::end() {
    put(QStringLiteral("</table></body></html>"));
    flush();
}

// Busy keeps the fixed message about the open file. Other causes get the common prefix, then
// causeText with its first letter capitalized and a closing full stop, so a cause text "x y" ends
// the message as "X y.".
QString failureText(OutputCause cause) {
    if (cause == OutputCause::Busy)
        return kExportFailedText;
    QString text = causeText(cause);
    text[0] = text[0].toUpper();
    return QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r") + text + QLatin1Char('.');
}

// WriteFailed is caught only to abandon the file before commit is called. An OutputError from
// opening, abandoning or committing is thrown again with the path and failureText. Any other
// exception from rows passes through unchanged while file and writer unwind.
void writeFile(const QString& path, const Table& table, const std::function<void(Writer&)>& rows) {
    try {
        OutputFile file(path);
        Writer writer(file.open(), table);
        try {
            writer.begin();
            rows(writer);
            writer.end();
        } catch (const WriteFailed&) {
            file.abandon();
        }
        file.commit();
    } catch (const OutputError& e) {
        throw OutputError(path, e.cause(), failureText(e.cause()));
    }
}

void exportArchive(const ProgramFolder& folder, ArchiveKind kind, const QString& path) {
    // The archive is opened inside rows, that is, after the output file is open and the header
    // written.
    writeFile(path, table(kind), [&](Writer& writer) {
        withArchive(folder, kind, Access::Read, [&](RecordFile& archive) {
            // One Record is reused for every read, and each is written before the next read fills
            // it.
            Record record(archiveInfo(kind).layout);
            while (!archive.atEnd()) {
                archive.readTransient(record);
                writer.row(record);
            }
        });
    });
}

} // namespace tallivo::spreadsheet
