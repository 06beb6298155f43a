#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/base/OutputFile.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tallivo::cli {

enum Exit { kOk = 0, kRefused = 1, kUsage = 2, kFileError = 3 };

class Pages;

struct Context {
    ProgramFolder folder;
    // What draws pages: only in tallivo-cli-pagine, the only program that runs a command drawing them.
    const Pages* pages = nullptr;
};

// An option of a command, --NAME, as its table declares it.
struct Option {
    QString name;        // without the dashes
    QString valueName;   // the value as the help names it; empty for an option that takes none
    QString description; // Italian, for the command's help
};

// A command's arguments once its option table has read them.
struct Arguments {
    QStringList positional;
    std::vector<std::pair<QString, QString>> options; // name and value (empty for a flag), in the order given

    bool has(QStringView name) const;
    std::optional<QString> value(QStringView name) const; // the last one given
};

struct Command {
    QString name;
    QString synopsis; // the arguments after the name
    QString help;     // one paragraph, Italian
    std::vector<Option> options;
    std::function<int(Context&, const Arguments&)> run;
    bool drawsPages = false; // needs fonts and a painter: runs in a GUI application without a screen
    // The message for an option not in the table, given as typed, when a general one would say less.
    std::function<QString(const QString& option, const QStringList& positional)> unknownOption = {};
};

// What a command's arguments say by its option table: the arguments, whether --help was asked for, and the
// Italian usage message when they cannot be read.
struct ParsedArguments {
    Arguments arguments;
    bool help = false;
    QString error;
};
ParsedArguments parseArguments(const Command& command, const QStringList& args);

// "tallivo-cli COMMAND --help": the synopsis, the paragraph and the options of the table.
QString commandHelp(const Command& command);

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

// --pdf FILE, which writes `print` ("la stampa dell'elenco") into FILE.
Option pdfOption(const QString& print);
// The options of a command on the operations of a period: those that say the period, --party TESTO and
// --code TESTO, which choose a client's (supplier's) and a product's, and --pdf FILE for `print`.
std::vector<Option> operationOptions(std::vector<Option> period, const QString& print);

// The usage error for an argument past those the command takes.
int unexpectedArgument(const QString& argument);

// Says a failure on standard error and returns the exit status its kind gives: 1 refused, 3 a file, folder or
// archive not usable. `text`, when given, is the command's own words for it.
int failed(const Failure& failure, const QString& text = {});
// The same for a failure kept as a value, which there must be.
int failed(const std::exception_ptr& failure, const QString& text = {});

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
std::vector<Command> vatCommands();

} // namespace tallivo::cli
