/*
 * Shared machinery of tallivo-cli commands: output, usage and failure messages with their exit
 * statuses, option parsing, per-command help and the full command table. parseArguments builds a
 * QCommandLineParser from a command's option table plus --help. It returns either the positionals
 * and options in the order typed, or an Italian message made from what the parser found. Commands
 * write with out, which throws StandardOutputError on a short write. finishOutput runs last, so
 * errors from buffered bytes surface too, and failed turns a thrown failure into a message and an
 * exit status.
 */
#include "cli/Cli.h"

#include "core/archive/RecordActions.h"
#include "core/base/InputFile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tallivo::cli {

// The log text carries strerror's wording, while m_cause keeps the classified cause that userText
// puts in Italian.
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
    // errno is cleared so that a short write which sets none is reported as EIO rather than with a
    // stale code.
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        throw StandardOutputError(errno ? errno : EIO);
}

void finishOutput() {
    // Buffered bytes are only written by the flush, so their error shows up here; ferror also
    // catches an error flagged on the stream earlier.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw StandardOutputError(errno ? errno : EIO);
    errno = 0;
    // fclose can fail on its own, so it is checked separately after the flush.
    if (std::fclose(stdout) != 0)
        throw StandardOutputError(errno ? errno : EIO);
}

void err(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Unlike out, nothing is thrown when this write falls short.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usageError(const QString& message) {
    err(message + QStringLiteral("\nUsa \"tallivo-cli --help\" per l'elenco dei comandi.\n"));
    return kUsage;
}

std::optional<Record> recordArgument(const Context& ctx, ArchiveKind kind, const QString& number) {
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    // The chooser gets the archive's record count and returns a 0-based index only for 1 ≤ n ≤
    // count. With 5 records, "3" gives 2, while "0", "6" or "abc" (ok false, n 0) give nothing.
    const Reading reading = readChosen(ctx.folder, kind, [&](qint64 count) -> std::optional<qint64> {
        if (ok && n >= 1 && n <= count)
            return n - 1;
        return std::nullopt;
    });
    // usageError's status is dropped here; callers return kUsage when the result is empty.
    if (!reading.record)
        usageError(QStringLiteral("Numero di scheda non valido: \"%1\" (l'archivio ne contiene %2).")
                       .arg(echoed(number))
                       .arg(reading.count));
    return reading.record;
}

namespace {

const QString kHelpOption = QStringLiteral("help");

// The command's table and the --help every command takes.
std::vector<Option> withHelp(const Command& command) {
    std::vector<Option> all = command.options;
    all.push_back({kHelpOption, QString(), QStringLiteral("Mostra questo aiuto.")});
    return all;
}

const Option* optionNamed(const std::vector<Option>& options, const QString& name) {
    const auto found = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

// The name an argument gives an option: "--NAME", "-NAME", either with "=VALUE".
QString nameOf(const QString& argument) {
    // Only the part before the first '=' counts, and one or two leading dashes are cut:
    // "--pdf=a.pdf" gives pdf, "-abc" gives abc.
    return argument.section(QLatin1Char('='), 0, 0).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

QString invalidOptionText(const QString& option) {
    QString text = QStringLiteral("Opzione non valida: \"%1\".").arg(echoed(option));
    // More often a text than a mistyped option: a password, a file name.
    if (!option.startsWith(QLatin1String("--")))
        text += QStringLiteral(" Un argomento che comincia con \"-\" va scritto dopo \"--\".");
    return text;
}

// The parser's own texts are English: the message is made from what it found.
QString errorMessage(const QCommandLineParser& parser, const Command& command, const std::vector<Option>& options,
                     const QStringList& args) {
    // typed finds the first argument that looks like an option (it starts with '-' and is not '-'
    // alone) and passes the given test.
    const auto typed = [&](const auto& named) {
        return std::find_if(args.begin(), args.end(), [&](const QString& arg) {
            return arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-") && named(arg);
        });
    };
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const auto found = typed([&](const QString& arg) { return nameOf(arg) == unknown.front(); });
        // Only the first unknown name is reported: as it was typed when it can be found among the
        // arguments, else as --NAME. A command's own unknownOption hook takes precedence over the
        // general text.
        const QString option = found != args.end() ? *found : QStringLiteral("--") + unknown.front();
        return command.unknownOption ? command.unknownOption(option, parser.positionalArguments())
                                     : invalidOptionText(option);
    }
    // Else an option that wants a value stands last without one, or one that takes none was given one.
    const QString last = args.isEmpty() ? QString() : args.last();
    const Option* lastOption = optionNamed(options, nameOf(last));
    if (lastOption && !lastOption->valueName.isEmpty() && !last.contains(QLatin1Char('=')))
        return QStringLiteral("Manca il valore dopo --%1.").arg(lastOption->name);
    const auto flagWithValue = typed([&](const QString& arg) {
        const Option* o = optionNamed(options, nameOf(arg));
        return arg.contains(QLatin1Char('=')) && o && o->valueName.isEmpty();
    });
    // When no flag was given a value, the last argument is named.
    return invalidOptionText(flagWithValue != args.end() ? *flagWithValue : last);
}

// The description's words in lines that end before column 80, each after `indent` blanks.
QString wrapped(const QString& text, qsizetype indent) {
    QString lines, line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Greedy filling: with indent 32 and a 40-character line, a 7-character word needs 32 + 40
        // + 1 + 7 = 80 > 79 columns, so it starts the next line.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > 79) {
            lines += line + QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The first line carries no indent, since the caller has already padded to the column; empty
    // text gives just a newline.
    return lines + line + QLatin1Char('\n');
}

} // namespace

bool Arguments::has(QStringView name) const {
    return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
}

std::optional<QString> Arguments::value(QStringView name) const {
    // Searched from the end, so "--party a --party b" gives b.
    const auto last = std::find_if(options.rbegin(), options.rend(), [&](const auto& o) { return o.first == name; });
    if (last == options.rend())
        return std::nullopt;
    return last->second;
}

ParsedArguments parseArguments(const Command& command, const QStringList& args) {
    const std::vector<Option> options = withHelp(command);
    QCommandLineParser parser;
    // No option has a one-letter name: "-abc" is the option abc, told whole when it is not in the table.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option& o : options)
        parser.addOption(o.valueName.isEmpty() ? QCommandLineOption(o.name, o.description)
                                               : QCommandLineOption(o.name, o.description, o.valueName));
    ParsedArguments parsed;
    // The parser passes over the first argument, as a program's name.
    const bool read = parser.parse(QStringList{command.name} + args);
    // help is read before the success test, so --help is known even when the rest failed to parse.
    parsed.help = parser.isSet(kHelpOption);
    if (!read) {
        parsed.error = errorMessage(parser, command, options, args);
        return parsed;
    }
    parsed.arguments.positional = parser.positionalArguments();
    // The names come in the order given, one for each time; the values of each name in that order too.
    QHash<QString, qsizetype> seen;
    // seen[name] counts the occurrences so far and picks the nth value for the nth occurrence:
    // "--party a --code x --party b" gives party a, code x, party b. For a flag, values() is empty
    // and value() yields an empty string.
    for (const QString& name : parser.optionNames())
        if (name != kHelpOption)
            parsed.arguments.options.emplace_back(name, parser.values(name).value(seen[name]++));
    return parsed;
}

QString commandHelp(const Command& command) {
    QString text = QStringLiteral("Uso: tallivo-cli [--dir CARTELLA] %1 %2\n\n%3\n\nOpzioni:\n")
                       .arg(command.name, command.synopsis, command.help);
    const std::vector<Option> options = withHelp(command);
    QStringList heads;
    for (const Option& o : options)
        heads.append(QStringLiteral("--") + o.name +
                     (o.valueName.isEmpty() ? QString() : QLatin1Char(' ') + o.valueName));
    // Descriptions in one column, past the longest name but for the few that would push it too far right.
    qsizetype column = 0;
    // Each head wants its length plus 4, capped at 32: "--pdf FILE" asks for 14.
    for (const QString& head : heads)
        column = std::max(column, std::min<qsizetype>(head.size() + 4, 32));
    for (qsizetype i = 0; i < heads.size(); ++i) {
        const QString head = QStringLiteral("  ") + heads.at(i);
        // After the two-blank prefix, a head that would leave fewer than two blanks before the
        // column gets a line of its own, and its description starts on the next line at the
        // column.
        text += head.size() + 2 > column ? head + QLatin1Char('\n') + QString(column, QLatin1Char(' '))
                                         : head.leftJustified(column);
        text += wrapped(options.at(std::size_t(i)).description, column);
    }
    return text;
}

Option pdfOption(const QString& print) {
    return {QStringLiteral("pdf"), QStringLiteral("FILE"),
            QStringLiteral("Scrive in FILE %1 e ne stampa il percorso completo.").arg(print)};
}

std::vector<Option> operationOptions(std::vector<Option> period, const QString& print) {
    // The period's options come first, then party, code and pdf in that order; period is a copy,
    // so the caller's vector is untouched.
    period.push_back({QStringLiteral("party"), QStringLiteral("TESTO"),
                      QStringLiteral("Solo le operazioni del cliente (fornitore) che contiene TESTO.")});
    period.push_back({QStringLiteral("code"), QStringLiteral("TESTO"),
                      QStringLiteral("Solo le operazioni del prodotto o servizio il cui codice contiene TESTO.")});
    period.push_back(pdfOption(print));
    return period;
}

int unexpectedArgument(const QString& argument) {
    return usageError(QStringLiteral("Argomento non valido: \"%1\".").arg(echoed(argument)));
}

int failed(const Failure& failure, const QString& text) {
    err((text.isEmpty() ? failure.userText() : text) + QLatin1Char('\n'));
    // Refused gives 1; Unusable, and any kind not listed, give 3.
    switch (failure.kind()) {
    case FailureKind::Refused:
        return kRefused;
    case FailureKind::Unusable:
        break;
    }
    return kFileError;
}

int failed(const std::exception_ptr& failure, const QString& text) {
    try {
        // Rethrowing the stored exception is how its type is tested.
        std::rethrow_exception(failure);
    } catch (const Failure& e) {
        return failed(e, text);
    } catch (...) {
        // A fault no failure of ours describes (memory exhausted, a thread that could not start): said in Italian,
        // kept in the log.
        logUnexpected(failure);
        err(kUnexpectedFailureText + QLatin1Char('\n'));
        return kFileError;
    }
}

const std::vector<Command>& commands() {
    // Built once on the first call, as a function-local static, by moving each group's commands in
    // the listed order.
    static const std::vector<Command> all = [] {
        std::vector<Command> list;
        for (auto group : {archiveCommands, listCommands, statementCommands, yearCommands, exportCommands, pdfCommands,
                           invoiceCommands, issueCommands, vatCommands, backupCommands, loginCommands, checkCommands})
            for (Command& c : group())
                list.push_back(std::move(c));
        return list;
    }();
    return all;
}

} // namespace tallivo::cli
