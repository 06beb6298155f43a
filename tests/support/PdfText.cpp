/*
 * Runs poppler's pdftotext and pdfinfo as child processes and normalises their output text. The
 * report overload writes a PDF into a temporary folder first and reads it back.
 */
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tallivo::test {
namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // It waits at most 30 seconds and keeps only standard output, so a missing program or a
    // timeout gives whatever was read, possibly nothing.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString& path) {
    // "-" makes pdftotext write to standard output.
    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.replace(blanks, QStringLiteral(" "));
}

QString pdfReadingText(const QString& path) {
    QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" "));
}

QString pdfText(const report::PreparedReport& report) {
    // The folder and the PDF are removed when `dir` goes out of scope, after the text is read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pagine.pdf"));
    report::writePdf(report, path, {});
    return pdfText(path);
}

QString pdfInfo(const QString& path, const QString& key) {
    // For key "Title", the line "Title:   Fattura" gives "Fattura". No matching line gives an
    // empty string.
    for (const QString& line : run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

QString pdfXmp(const QString& path) {
    return run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
}

} // namespace tallivo::test
