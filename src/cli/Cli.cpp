#include "cli/Cli.h"

#include "core/archive/RecordActions.h"
#include "core/base/InputFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tallivo::cli {

StandardOutputError::StandardOutputError(int errnum)
    : Failure(lcProgram(), QStringLiteral("stdout: %1").arg(QString::fromLocal8Bit(std::strerror(errnum)))),
      m_cause(outputCause(errnum)) {}

QString StandardOutputError::userText() const {
    return QStringLiteral("Attenzione: impossibile scrivere sull'uscita standard: %1.").arg(causeText(m_cause));
}

void out(const QString& text) {
    out(QByteArrayView(text.toUtf8()));
}

void out(QByteArrayView bytes) {
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        throw StandardOutputError(errno ? errno : EIO);
}

void finishOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw StandardOutputError(errno ? errno : EIO);
    errno = 0;
    if (std::fclose(stdout) != 0)
        throw StandardOutputError(errno ? errno : EIO);
}

void err(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usageError(const QString& message) {
    err(message + QStringLiteral("\nUsa \"tallivo-cli --help\" per l'elenco dei comandi.\n"));
    return kUsage;
}

std::optional<Record> recordArgument(const Context& ctx, ArchiveKind kind, const QString& number) {
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    const Reading reading = readChosen(ctx.folder, kind, [&](qint64 count) -> std::optional<qint64> {
        if (ok && n >= 1 && n <= count)
            return n - 1;
        return std::nullopt;
    });
    if (!reading.record)
        usageError(QStringLiteral("Numero di scheda non valido: \"%1\" (l'archivio ne contiene %2).")
                       .arg(echoed(number))
                       .arg(reading.count));
    return reading.record;
}

std::optional<QString> takeOption(QStringList& args, int positional, const QString& name) {
    for (qsizetype i = positional; i < args.size(); i += 2) {
        if (args.at(i) != name)
            continue;
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        args.remove(i, i + 1 < args.size() ? 2 : 1);
        return value;
    }
    return std::nullopt;
}

std::optional<int> readOptionValues(const QStringList& args, int positional,
                                    const std::vector<std::pair<QLatin1String, QString*>>& options) {
    for (qsizetype i = positional; i < args.size(); i += 2) {
        const QString& option = args.at(i);
        const auto named =
            std::find_if(options.begin(), options.end(), [&](const auto& o) { return option == o.first; });
        if (named == options.end() || i + 1 >= args.size())
            return usageError(QStringLiteral("Opzione non valida: \"%1\".").arg(echoed(option)));
        *named->second = args.at(i + 1);
    }
    return std::nullopt;
}

int writePdfFile(const report::PreparedReport& print, const report::PdfInfo& info, const QString& path) {
    if (path.trimmed().isEmpty())
        return usageError(QStringLiteral("Manca il nome del file PDF."));
    const QString full = QFileInfo(path).absoluteFilePath();
    try {
        report::writePdf(print, full, info);
    } catch (const Failure& e) {
        err(e.userText() + QLatin1Char('\n'));
        return kFileError;
    }
    out(full + QLatin1Char('\n'));
    return kOk;
}

const std::vector<Command>& commands() {
    static const std::vector<Command> all = [] {
        std::vector<Command> list;
        for (auto group : {archiveCommands, listCommands, statementCommands, yearCommands, exportCommands, pdfCommands,
                           invoiceCommands, issueCommands, backupCommands, loginCommands, checkCommands})
            for (Command& c : group())
                list.push_back(std::move(c));
        return list;
    }();
    return all;
}

} // namespace tallivo::cli
