#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/base/OutputFile.h"
#include "core/report/Report.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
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
    bool drawsPages = false; // needs fonts and a painter: runs in a GUI application without a screen
    QStringList flags = {};  // options that take no value
};

// Every command of tallivo-cli, in the order the usage lists them.
const std::vector<Command>& commands();

// Standard output that cannot be written (a full disk, a closed pipe): the command fails, exit 3.
class StandardOutputError : public Failure {
public:
    explicit StandardOutputError(int errnum);
    QString userText() const override;

private:
    OutputCause m_cause;
};

void out(const QString& text);  // standard output, UTF-8; throws StandardOutputError
void out(QByteArrayView bytes); // the same, bytes as they are
void err(const QString& text);  // standard error, UTF-8
// Flushes and closes standard output, which a command's last lines may still wait in; throws
// StandardOutputError.
void finishOutput();
int usageError(const QString& message);

// Record N (1-based) of an archive, N as typed; nothing, after the usage error, when the archive has no
// record of that number. Throws ArchiveError.
std::optional<Record> recordArgument(const Context& ctx, ArchiveKind kind, const QString& number);

// Takes "NAME VALUE" out of the options that follow the first `positional` arguments: the value, an empty
// text when NAME stands last without one, or nothing when NAME is not there.
std::optional<QString> takeOption(QStringList& args, int positional, const QString& name);

// Reads the "NAME VALUE" pairs that follow the first `positional` arguments into the texts their names point to;
// nothing when all were read, else the usage error's exit code for an option unknown or left without its value.
std::optional<int> readOptionValues(const QStringList& args, int positional,
                                    const std::vector<std::pair<QLatin1String, QString*>>& options);

// Writes a print as a PDF file and prints the file's full path; the file's Italian message and 3 when it
// cannot be written.
int writePdfFile(const report::PreparedReport& print, const report::PdfInfo& info, const QString& path);

// Command groups, each in a file of its own.
std::vector<Command> archiveCommands();
std::vector<Command> checkCommands();
std::vector<Command> loginCommands();
std::vector<Command> pdfCommands();
std::vector<Command> listCommands();
std::vector<Command> statementCommands();
std::vector<Command> yearCommands();
std::vector<Command> exportCommands();
std::vector<Command> backupCommands();
std::vector<Command> invoiceCommands();
std::vector<Command> issueCommands();

} // namespace tallivo::cli
