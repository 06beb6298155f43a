#include "cli/Cli.h"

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

const std::vector<Command>& commands() {
    static const std::vector<Command> all = [] {
        std::vector<Command> list;
        for (auto group : {archiveCommands, loginCommands, checkCommands})
            for (Command& c : group())
                list.push_back(std::move(c));
        return list;
    }();
    return all;
}

} // namespace tallivo::cli
