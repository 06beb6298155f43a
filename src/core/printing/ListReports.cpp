#include "core/printing/ListReports.h"

namespace tallivo {
namespace {

const QString kTitle = QStringLiteral("txtTitolo");
const QString kBody = QStringLiteral("txtRiepilogo");

} // namespace

QString listPrintTitle(ArchiveKind kind, ListKind list) {
    const bool clients = kind == ArchiveKind::Clienti, suppliers = kind == ArchiveKind::Fornitori;
    const bool receipts = kind == ArchiveKind::Incassi;
    switch (list) {
    case ListKind::Search:
        return clients     ? QStringLiteral("Riepilogo clienti")
               : suppliers ? QStringLiteral("Riepilogo fornitori")
               : receipts  ? QStringLiteral("Riepilogo incassi in Registro")
                           : QStringLiteral("Riepilogo pagamenti in Registro");
    case ListKind::Recontact:
        return suppliers ? QStringLiteral("Riepilogo fornitori da ricontattare")
                         : QStringLiteral("Riepilogo persone da ricontattare");
    case ListKind::OpenBalance:
        break;
    }
    return receipts ? QStringLiteral("Riepilogo conti da saldare in entrata")
                    : QStringLiteral("Riepilogo conti da saldare in uscita");
}

QStringList wrapLines(const QStringList& lines, int width, qsizetype indent) {
    width = std::max(width, 2);
    // An indent that leaves too little room for the text goes back to the margin.
    if (width - indent < 8)
        indent = 0;
    QStringList out;
    for (const QString& line : lines) {
        QStringView rest(line);
        qsizetype room = width;
        QString lead;
        bool midWord = false; // the last break had no blank to take
        while (true) {
            // A word (an amount) too long for the room beside the indent but not for the line goes on at the
            // margin rather than being cut.
            const qsizetype blank = rest.indexOf(QLatin1Char(' ')), word = blank < 0 ? rest.size() : blank;
            if (!lead.isEmpty() && !midWord && word > room && word <= width) {
                lead.clear();
                room = width;
            }
            if (rest.size() <= room)
                break;
            qsizetype cut = rest.left(room + 1).lastIndexOf(QLatin1Char(' '));
            // A break inside the indent or at the line's start would make no progress.
            midWord = cut <= 0;
            if (midWord)
                cut = room;
            out.append(lead + rest.left(cut).toString());
            rest = rest.mid(cut);
            while (rest.startsWith(QLatin1Char(' ')))
                rest = rest.mid(1);
            lead = QString(indent, QLatin1Char(' '));
            room = width - indent;
        }
        out.append(lead + rest.toString());
    }
    return out;
}

report::Report listReport(const QString& title, const QStringList& lines, qsizetype indent) {
    report::Report r = report::Report::load(QStringLiteral("riepilogo_dati"));
    r.setText(kTitle, title);
    // The job's name is the list's: what the print dialog proposes for a file ("Riepilogo persone da ricontattare.pdf")
    // and the preview's title, rather than the template's for every list.
    r.setName(title.trimmed());
    r.setLines(kBody, wrapLines(lines, r.charactersPerLine(kBody), indent));
    return r;
}

QString statementPrintTitle(ArchiveKind kind) {
    return kind == ArchiveKind::Incassi ? QStringLiteral("Riepilogo entrate") : QStringLiteral("Riepilogo uscite");
}

report::Report statementReport(ArchiveKind kind, const QStringList& body) {
    report::Report r = report::Report::load(kind == ArchiveKind::Incassi ? QStringLiteral("riepilogo_incassi")
                                                                         : QStringLiteral("riepilogo_pagamenti"));
    r.setText(kTitle, statementPrintTitle(kind));
    r.setLines(kBody, body);
    return r;
}

report::PdfInfo printPdfInfo(const QString& title) {
    return {title, title, QStringLiteral("Tallivo"), QStringLiteral("Tallivo")};
}

} // namespace tallivo
