#pragma once

#include "core/archive/Archive.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tallivo::cli {

enum Exit { kOk = 0, kRefused = 1, kUsage = 2, kFileError = 3 };

struct Context {
    ProgramFolder folder;
};

struct Command {
    QString name;
    QString synopsis; // the arguments after the name
    QString help;     // one paragraph, Italian
    std::function<int(Context&, const QStringList&)> run;
};

// Every command of tallivo-cli, in the order the usage lists them.
const std::vector<Command>& commands();

void out(const QString& text); // standard output, UTF-8
void err(const QString& text); // standard error, UTF-8
int usageError(const QString& message);

// Command groups, each in a file of its own.
std::vector<Command> archiveCommands();
std::vector<Command> checkCommands();
std::vector<Command> loginCommands();

} // namespace tallivo::cli
