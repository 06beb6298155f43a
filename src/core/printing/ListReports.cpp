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

report::Report listReport(const QString& title, const QStringList& lines) {
    report::Report r = report::Report::load(QStringLiteral("riepilogo_dati"));
    r.setText(kTitle, title);
    r.setLines(kBody, lines);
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
