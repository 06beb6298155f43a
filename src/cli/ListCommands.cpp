#include "cli/Cli.h"
#include "cli/OutputSpool.h"
#include "cli/Pages.h"
#include "core/archive/ArchiveError.h"
#include "core/base/InputFile.h"
#include "core/lists/Lists.h"

#include <utility>

namespace tallivo::cli {
namespace {

int printLines(const lists::FillResult& result) {
    for (const lists::ListEntry& e : result.entries)
        out(e.line + QLatin1Char('\n'));
    if (result.failure)
        return failed(result.failure);
    return kOk;
}

// The list's print, as its window's Stampa makes it, into a PDF file.
int printList(const Context& ctx, const lists::FillResult& result, ArchiveKind kind, ListKind list,
              const QString& pdfFile) {
    if (result.failure)
        return failed(result.failure);
    return ctx.pages->list(result, kind, list, pdfFile);
}

// The lines of a register's list in file order, each going out as it is read: a million of them in the memory of
// a few. A failure part-way leaves the lines before it printed, and is said in place of the count, if `counted`.
int streamLines(Context& ctx, ArchiveKind kind, const lists::Selection& selection, const lists::LineComposer& composer,
                bool counted) {
    constexpr qsizetype kBatchBytes = 64 * 1024;
    OutputSpool spool;
    QByteArray batch;
    qint64 count = 0;
    try {
        lists::forEachLine(ctx.folder, kind, selection, composer, [&](const lists::ListEntry& e) {
            batch += e.line.toUtf8();
            batch += '\n';
            ++count;
            return batch.size() < kBatchBytes || spool.put(std::exchange(batch, QByteArray()));
        });
    } catch (const ArchiveError&) {
        spool.put(std::exchange(batch, QByteArray()));
        spool.finish();
        return failed(std::current_exception());
    }
    spool.put(std::exchange(batch, QByteArray()));
    spool.finish();
    if (counted)
        out(lists::countSentence(count) + QLatin1Char('\n'));
    return kOk;
}

const QString kPdfOption = QStringLiteral("pdf");

const QString kArchiveMissing = QStringLiteral("Indicare un archivio: clienti, fornitori, incassi o pagamenti.");

QString criterionText(const QString& option, ArchiveKind kind) {
    return QStringLiteral("Criterio non valido: \"%1\". Criteri di %2: --%3.")
        .arg(echoed(option), archiveInfo(kind).cliName, lists::searchFields(kind).join(QStringLiteral(", --")));
}

// An option no archive has a criterion for: the criteria of the archive named.
QString unknownCriterion(const QString& option, const QStringList& positional) {
    const auto kind = positional.isEmpty() ? std::nullopt : archiveByCliName(positional.front());
    return kind ? criterionText(option, *kind) : kArchiveMissing;
}

// A criterion for each field that the search window of some archive has, and --pdf.
std::vector<Option> searchOptions() {
    const ArchiveKind kinds[] = {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi,
                                 ArchiveKind::Pagamenti};
    std::vector<Option> options;
    for (ArchiveKind kind : kinds)
        for (const QString& field : lists::searchFields(kind))
            if (std::none_of(options.begin(), options.end(), [&](const Option& o) { return o.name == field; }))
                options.push_back({field, QStringLiteral("TESTO"), QString()});
    for (Option& o : options) {
        QStringList archives;
        for (ArchiveKind kind : kinds)
            if (lists::searchFields(kind).contains(o.name))
                archives.append(archiveInfo(kind).cliName);
        o.description =
            QStringLiteral("Testo da cercare nel campo (archivi: %1).").arg(archives.join(QStringLiteral(", ")));
    }
    options.push_back(pdfOption(QStringLiteral("la stampa dell'elenco")));
    return options;
}

int search(Context& ctx, const Arguments& args) {
    const auto kind = args.positional.isEmpty() ? std::nullopt : archiveByCliName(args.positional.front());
    if (!kind)
        return usageError(kArchiveMissing);
    if (args.positional.size() > 1)
        return unexpectedArgument(args.positional.at(1));
    const QStringList& fields = lists::searchFields(*kind);
    lists::Criteria criteria;
    for (const auto& [field, text] : args.options) {
        if (field == kPdfOption)
            continue;
        if (!fields.contains(field))
            return usageError(criterionText(QStringLiteral("--") + field, *kind));
        criteria.emplace_back(field, text);
    }
    const std::optional<QString> pdfFile = args.value(kPdfOption);
    const bool contacts = *kind == ArchiveKind::Clienti || *kind == ArchiveKind::Fornitori;
    const lists::Selection selection = lists::Selection::search(archiveInfo(*kind).layout, criteria);
    const lists::LineComposer composer(*kind, QStringLiteral("Note"));
    // The registers' lines go in file order: out as they are read. The contacts' are sorted first.
    if (!contacts && !pdfFile)
        return streamLines(ctx, *kind, selection, composer, true);
    const lists::FillResult result = lists::fill(ctx.folder, *kind, selection, composer, contacts);
    if (pdfFile)
        return printList(ctx, result, *kind, ListKind::Search, *pdfFile);
    // A search that fails shows no list at all, as the window keeps its criteria on screen.
    if (result.failure)
        return failed(result.failure);
    printLines(result);
    out(lists::countSentence(qint64(result.entries.size())) + QLatin1Char('\n'));
    return kOk;
}

// The lists of marked records: `contacts` tells the re-contact lists from the open balances.
int marked(Context& ctx, const Arguments& args, bool contacts) {
    const std::optional<QString> pdfFile = args.value(kPdfOption);
    const auto kind = args.positional.size() == 1 ? archiveByCliName(args.positional.front()) : std::nullopt;
    const bool isContact = kind && (*kind == ArchiveKind::Clienti || *kind == ArchiveKind::Fornitori);
    if (!kind || isContact != contacts)
        return usageError(contacts ? QStringLiteral("Indicare l'archivio: clienti o fornitori.")
                                   : QStringLiteral("Indicare il registro: incassi o pagamenti."));
    const QString flag = contacts ? QStringLiteral("Ricontatta") : QStringLiteral("DaSaldare");
    const lists::Selection selection = lists::Selection::flagged(archiveInfo(*kind).layout, flag);
    const lists::LineComposer composer(*kind, QStringLiteral("Questioni"));
    // The open balances go in file order: out as they are read. The contacts' are sorted first.
    if (!contacts && !pdfFile)
        return streamLines(ctx, *kind, selection, composer, false);
    const lists::FillResult result = lists::fill(ctx.folder, *kind, selection, composer, contacts);
    if (pdfFile)
        return printList(ctx, result, *kind, contacts ? ListKind::Recontact : ListKind::OpenBalance, *pdfFile);
    return printLines(result);
}

} // namespace

std::vector<Command> listCommands() {
    return {
        {QStringLiteral("search"), QStringLiteral("ARCHIVIO [--CAMPO TESTO]... [--pdf FILE]"),
         QStringLiteral(
             "Stampa le righe che la finestra di ricerca dell'archivio elenca per quei criteri (CAMPO è il "
             "nome del campo di un criterio della finestra, per esempio --Cliente ross --ComuneRes roma), "
             "nello stesso ordine, seguite dalla frase con il numero delle schede trovate. Con --pdf scrive invece in "
             "FILE la stampa dell'elenco, come il pulsante Stampa della finestra."),
         searchOptions(), search, false, unknownCriterion},
        {QStringLiteral("ricontatta"),
         QStringLiteral("clienti|fornitori [--pdf FILE]"),
         QStringLiteral("Stampa le righe dell'elenco delle schede da ricontattare, nell'ordine dell'elenco; con --pdf "
                        "ne scrive la stampa in FILE."),
         {pdfOption(QStringLiteral("la stampa dell'elenco"))},
         [](Context& ctx, const Arguments& args) { return marked(ctx, args, true); }},
        {QStringLiteral("sospese"),
         QStringLiteral("incassi|pagamenti [--pdf FILE]"),
         QStringLiteral("Stampa le righe dell'elenco dei conti da saldare, nell'ordine dell'elenco; con --pdf ne "
                        "scrive la stampa in FILE."),
         {pdfOption(QStringLiteral("la stampa dell'elenco"))},
         [](Context& ctx, const Arguments& args) { return marked(ctx, args, false); }},
    };
}

} // namespace tallivo::cli
