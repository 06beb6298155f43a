#include "cli/Cli.h"

#include "core/archive/InputFile.h"
#include "core/archive/RecordActions.h"

#include <cstdio>

namespace tallivo::cli {

void out(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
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

const std::vector<Command>& commands() {
    static const std::vector<Command> all = [] {
        std::vector<Command> list;
        for (auto group : {archiveCommands, listCommands, statementCommands, exportCommands, pdfCommands, loginCommands,
                           checkCommands})
            for (Command& c : group())
                list.push_back(std::move(c));
        return list;
    }();
    return all;
}

} // namespace tallivo::cli
