/*
 * Keeps the table of help topics and turns a topic's resource file into the text the help window
 * shows. helpTitle looks up a title in the table. helpText reads ":/help/<topic>.txt" as UTF-8,
 * splits it into paragraphs with helpParagraphs, joins each paragraph's lines into one, and puts
 * CR LF CR LF between paragraphs.
 */
#include "core/shell/HelpTopics.h"

#include <QFile>
#include <QRegularExpression>

namespace tallivo {

const QList<HelpTopic>& helpTopics() {
    // Built on the first call and then shared by every caller.
    static const QList<HelpTopic> topics = {
        {QStringLiteral("generale"), QStringLiteral("Uno sguardo a Tallivo.")},
        {QStringLiteral("clienti"), QStringLiteral("Applicazione Anagrafica Clienti.")},
        {QStringLiteral("fornitori"), QStringLiteral("Applicazione Anagrafica Fornitori.")},
        {QStringLiteral("registro"), QStringLiteral("Applicazione Registro Incassi.")},
        {QStringLiteral("regpagamenti"), QStringLiteral("Applicazione Registro Pagamenti.")},
        {QStringLiteral("riepentrate"), QStringLiteral("Applicazione Riepilogo Entrate.")},
        {QStringLiteral("riepuscite"), QStringLiteral("Applicazione Riepilogo Uscite.")},
        {QStringLiteral("andamento"), QStringLiteral("Andamento dell'anno.")},
        {QStringLiteral("expclienti"), QStringLiteral("Esportazione archivio clienti in Microsoft Excel.")},
        {QStringLiteral("expfornitori"), QStringLiteral("Esportazione archivio fornitori in Microsoft Excel.")},
        {QStringLiteral("expregistro"), QStringLiteral("Esportazione Registro incassi in Microsoft Excel.")},
        {QStringLiteral("expregpagamenti"), QStringLiteral("Esportazione Registro pagamenti in Microsoft Excel.")},
    };
    return topics;
}

QString helpTitle(const QString& topic) {
    // A linear search; the first entry with that name gives the title.
    for (const HelpTopic& t : helpTopics())
        if (t.name == topic)
            return t.title;
    return {};
}

QStringList helpParagraphs(const QString& fileText) {
    QString text = fileText;
    // Removing CRs first lets the pattern below deal with LF alone.
    text.remove(QLatin1Char('\r'));
    // A line break, a line of only spaces or tabs, a line break, then any further whitespace:
    // "a\nb\n\n  c" splits into "a\nb" and "c", which become "a b" and "c".
    static const QRegularExpression blankLines(QStringLiteral("\\n[ \\t]*\\n\\s*"));
    QStringList paragraphs;
    for (const QString& block : text.split(blankLines)) {
        // Lines wrapped inside a paragraph flow together again.
        QStringList lines;
        for (const QString& line : block.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        const QString paragraph = lines.join(QLatin1Char(' '));
        // Blocks with nothing but blanks, such as leading empty lines, produce no paragraph.
        if (!paragraph.isEmpty())
            paragraphs.append(paragraph);
    }
    return paragraphs;
}

QString helpText(const QString& topic) {
    QFile file(QStringLiteral(":/help/") + topic + QStringLiteral(".txt"));
    // A topic with no resource file cannot be opened, so its text is empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return helpParagraphs(QString::fromUtf8(file.readAll())).join(QStringLiteral("\r\n\r\n"));
}

} // namespace tallivo
