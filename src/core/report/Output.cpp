#include "core/report/Report.h"

#include "core/base/OutputFile.h"

#include <QDateTime>
#include <QPdfWriter>

#include <optional>

namespace tallivo::report {
namespace {

QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Qt's writer has setters for the title and the creator only: the author and the subject travel in the
// document's XMP metadata, with the rest of its description.
QByteArray xmp(const PdfInfo& info) {
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
               "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
               "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
               "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li></rdf:Alt></dc:description>\n"
               "<dc:creator><rdf:Seq><rdf:li>%3</rdf:li></rdf:Seq></dc:creator>\n"
               "<xmp:CreatorTool>%4</xmp:CreatorTool>\n"
               "<pdf:Producer>Tallivo</pdf:Producer>\n"
               "</rdf:Description>\n"
               "</rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end='w'?>")
        .arg(xmlEscaped(info.title), xmlEscaped(info.subject), xmlEscaped(info.author), xmlEscaped(info.creator))
        .toUtf8();
}

// A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal, whatever the characters.
QByteArray pdfText(const QString& text) {
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

// Qt's writer puts only the title and the creator in the document information dictionary, where viewers
// look. A new dictionary with all four is added as an incremental update: a new object, a cross-reference
// section for it and a trailer that points to both it and the original table. `tail` is the end of the document,
// whose first byte stands at `offset` in it; the update to append, or nothing when the tail holds no trailer.
std::optional<QByteArray> information(const QByteArray& tail, qint64 offset, const PdfInfo& info,
                                      const QDateTime& created) {
    const qsizetype trailer = tail.lastIndexOf("trailer");
    const qsizetype start = tail.lastIndexOf("startxref");
    if (trailer < 0 || start < trailer)
        return std::nullopt;
    const QByteArray dictionary = tail.mid(trailer, start - trailer);
    const auto number = [&](const char* key) -> qint64 {
        const qsizetype at = dictionary.indexOf(key);
        if (at < 0)
            return -1;
        bool ok = false;
        const qint64 n = dictionary.mid(at + qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? n : -1;
    };
    const qint64 size = number("/Size"), root = number("/Root");
    bool ok = false;
    const qint64 previous = tail.mid(start + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (size <= 0 || root <= 0 || !ok)
        return std::nullopt;
    QByteArray update = tail.endsWith('\n') ? QByteArray() : QByteArray("\n");
    const qint64 object = offset + tail.size() + update.size();
    update += QByteArray::number(size) + " 0 obj\n<< /Title " + pdfText(info.title) + " /Subject " +
              pdfText(info.subject) + " /Author " + pdfText(info.author) + " /Creator " + pdfText(info.creator) +
              " /Producer " + pdfText(QStringLiteral("Tallivo")) +
              " /CreationDate (D:" + created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
              "Z) >>\nendobj\n";
    const qint64 table = offset + tail.size() + update.size();
    update += "xref\n" + QByteArray::number(size) + " 1\n" + QByteArray::number(object).rightJustified(10, '0') +
              " 00000 n \n";
    update += "trailer\n<< /Size " + QByteArray::number(size + 1) + " /Root " + QByteArray::number(root) +
              " 0 R /Info " + QByteArray::number(size) + " 0 R /Prev " + QByteArray::number(previous) +
              " >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return update;
}

// What the PDF writer writes, passed on to the file as it comes, keeping only the last bytes, where the trailer
// stands: a document of thousands of pages never sits whole in memory.
class PassingOn : public QIODevice {
public:
    explicit PassingOn(QIODevice& out) : m_out(out) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }
    // The last bytes written, and the place of the first of them in the document.
    const QByteArray& tail() const { return m_tail; }
    qint64 tailOffset() const { return m_written - m_tail.size(); }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (m_failed || m_out.write(data, length) != length) {
            m_failed = true;
            return -1;
        }
        m_written += length;
        m_tail.append(data, length);
        if (m_tail.size() > 2 * kKept)
            m_tail.remove(0, m_tail.size() - kKept);
        return length;
    }

private:
    static constexpr qsizetype kKept = 64 * 1024; // far more than a trailer
    QIODevice& m_out;
    QByteArray m_tail;
    qint64 m_written = 0;
    bool m_failed = false;
};

// A PDF of `info` painted by `paint` on its writer, whole or not at all.
void writePdfWith(const QString& path, const PdfInfo& info, const std::function<void(QPdfWriter&)>& paint) {
    OutputFile file(path);
    PassingOn device(file.open());
    {
        QPdfWriter writer(&device);
        writer.setResolution(1200);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        writer.setDocumentXmpMetadata(xmp(info));
        paint(writer);
    }
    if (device.failed())
        file.abandon();
    const std::optional<QByteArray> update =
        information(device.tail(), device.tailOffset(), info, QDateTime::currentDateTime());
    if (!update)
        throw ReportError(QStringLiteral("Impossibile completare il documento PDF."));
    if (device.write(*update) != update->size())
        file.abandon();
    file.commit();
}

} // namespace

void writePdf(const PreparedReport& report, const QString& path, const PdfInfo& info) {
    writePdfWith(path, info, [&](QPdfWriter& writer) { paintReport(writer, report); });
}

void writePdf(Report&& report, const QDateTime& printedAt, const QString& path, const PdfInfo& info) {
    writePdfWith(path, info, [&](QPdfWriter& writer) {
        std::optional<PagePainter> painter;
        std::move(report).layOut(printedAt, [&](const PreparedReport& laid, const PreparedPage& page) {
            if (!painter)
                painter.emplace(writer, laid);
            painter->paint(laid, page);
        });
        if (painter)
            painter->end();
    });
}

} // namespace tallivo::report
