#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tallivo {

// One help topic: the name of its text (":/help/<name>.txt") and the title the help window shows.
struct HelpTopic {
    QString name;
    QString title;
};

// Every help topic, in the order of the user guide (Guida.pdf).
const QList<HelpTopic>& helpTopics();

// The title of a topic; empty for a topic that is not in the table.
QString helpTitle(const QString& topic);

// The paragraphs of a help text as written in its file: separated by an empty line, LF or CR LF.
QStringList helpParagraphs(const QString& fileText);

// The text the help window shows for a topic: its paragraphs joined by an empty line in the
// product's convention, CR LF CR LF. Empty when the topic has no text.
QString helpText(const QString& topic);

} // namespace tallivo
