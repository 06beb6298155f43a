#include "cli/Cli.h"
#include "core/base/InputFile.h"
#include "core/lists/Lists.h"
#include "core/printing/ListReports.h"

#include <QDateTime>

namespace tallivo::cli {
namespace {

int printLines(const lists::FillResult& result) {
    for (const lists::ListEntry& e : result.entries)
        out(e.line + QLatin1Char('\n'));
    if (result.failure) {
        err(*result.failure + QLatin1Char('\n'));
        return kFileError;
    }
    return kOk;
}

// The list's print, as its window's Stampa makes it, into a PDF file.
int printList(const lists::FillResult& result, const QString& title, const QString& pdfFile) {
    if (result.failure) {
        err(*result.failure + QLatin1Char('\n'));
        return kFileError;
    }
    QStringList lines;
    for (const lists::ListEntry& e : result.entries)
        lines.append(e.line);
    report::installFontSubstitutions();
    return writePdfFile(
        listReport(title, lines, result.entries.composer().closingStart()).prepare(QDateTime::currentDateTime()),
        printPdfInfo(title), pdfFile);
}

int search(Context& ctx, const QStringList& arguments) {
    QStringList args = arguments;
    const std::optional<QString> pdfFile = takeOption(args, 1, QStringLiteral("--pdf"));
    const auto kind = args.isEmpty() ? std::nullopt : archiveByCliName(args.front());
    if (!kind)
        return usageError(QStringLiteral("Indicare un archivio: clienti, fornitori, incassi o pagamenti."));
    const QStringList& fields = lists::searchFields(*kind);
    lists::Criteria criteria;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        const QString field = args.at(i).startsWith(QLatin1String("--")) ? args.at(i).mid(2) : QString();
        if (!fields.contains(field) || i + 1 >= args.size())
            return usageError(QStringLiteral("Criterio non valido: \"%1\". Criteri di %2: --%3.")
                                  .arg(echoed(args.at(i)), args.front(), fields.join(QStringLiteral(", --"))));
        criteria.emplace_back(field, args.at(i + 1));
    }
    const bool contacts = *kind == ArchiveKind::Clienti || *kind == ArchiveKind::Fornitori;
    const lists::FillResult result =
        lists::fill(ctx.folder, *kind, lists::Selection::search(archiveInfo(*kind).layout, criteria),
                    lists::LineComposer(*kind, QStringLiteral("Note")), contacts);
    if (pdfFile)
        return printList(result, listPrintTitle(*kind, ListKind::Search), *pdfFile);
    // A search that fails shows no list at all, as the window keeps its criteria on screen.
    if (result.failure) {
        err(*result.failure + QLatin1Char('\n'));
        return kFileError;
    }
    printLines(result);
    out(lists::countSentence(qint64(result.entries.size())) + QLatin1Char('\n'));
    return kOk;
}

// The lists of marked records: `contacts` tells the re-contact lists from the open balances.
int marked(Context& ctx, const QStringList& arguments, bool contacts) {
    QStringList args = arguments;
    const std::optional<QString> pdfFile = takeOption(args, 1, QStringLiteral("--pdf"));
    const auto kind = args.size() == 1 ? archiveByCliName(args.front()) : std::nullopt;
    const bool isContact = kind && (*kind == ArchiveKind::Clienti || *kind == ArchiveKind::Fornitori);
    if (!kind || isContact != contacts)
        return usageError(contacts ? QStringLiteral("Indicare l'archivio: clienti o fornitori.")
                                   : QStringLiteral("Indicare il registro: incassi o pagamenti."));
    const QString flag = contacts ? QStringLiteral("Ricontatta") : QStringLiteral("DaSaldare");
    const lists::FillResult result =
        lists::fill(ctx.folder, *kind, lists::Selection::flagged(archiveInfo(*kind).layout, flag),
                    lists::LineComposer(*kind, QStringLiteral("Questioni")), contacts);
    if (pdfFile)
        return printList(result, listPrintTitle(*kind, contacts ? ListKind::Recontact : ListKind::OpenBalance),
                         *pdfFile);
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
         search},
        {QStringLiteral("ricontatta"), QStringLiteral("clienti|fornitori [--pdf FILE]"),
         QStringLiteral("Stampa le righe dell'elenco delle schede da ricontattare, nell'ordine dell'elenco; con --pdf "
                        "ne scrive la stampa in FILE."),
         [](Context& ctx, const QStringList& args) { return marked(ctx, args, true); }},
        {QStringLiteral("sospese"), QStringLiteral("incassi|pagamenti [--pdf FILE]"),
         QStringLiteral("Stampa le righe dell'elenco dei conti da saldare, nell'ordine dell'elenco; con --pdf ne "
                        "scrive la stampa in FILE."),
         [](Context& ctx, const QStringList& args) { return marked(ctx, args, false); }},
    };
}

} // namespace tallivo::cli
