#pragma once

#include <QString>
#include <QStringList>

namespace tallivo::cli {

// The program that runs the commands drawing pages, linked with the toolkit's graphics that tallivo-cli does
// without.
inline const QString kPagesProgram = QStringLiteral("tallivo-cli-pagine");

// Where tallivo-cli, standing in `folder`, looks for it, in order: beside itself (a build, a folder carried
// around), then in ../libexec/tallivo, where the package installs it.
QStringList pagesProgramPlaces(const QString& folder);

// Replaces this process with that program, given the same arguments: the command's output, messages and exit
// status are its. Returns only when the program is missing or cannot be started, after saying so on standard
// error, with the status of a file not accessible.
int handOver(int argc, char** argv);

} // namespace tallivo::cli
