/*
 * Locates the schema copies under the build-time schema folder and checks files against one of
 * them with xmllint, offline. A catalog passed through the environment resolves imported schemas
 * locally, and each file's verdict is read back from xmllint's output.
 */
#include "support/Schema.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace tallivo::test {

QString schemaFolder() {
    return QDir::cleanPath(QStringLiteral(TALLIVO_SCHEMA_DIR));
}

QString schemaFile() {
    return schemaFolder() + QStringLiteral("/Schema_del_file_xml_FatturaPA_v1.2.2.xsd");
}

QString messagesSchemaFile() {
    return schemaFolder() + QStringLiteral("/MessaggiTypes_v1.1.xsd");
}

std::optional<QList<bool>> schemaVerdicts(const QStringList& files, QString* report, const QString& schema) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XML_CATALOG_FILES"), schemaFolder() + QStringLiteral("/catalog.xml"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xmllint"),
            QStringList{QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"), schema} +
                files);
    // It allows 10 seconds to start and two minutes to finish. Either failure marks the running
    // test as failed.
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        QTest::qFail("xmllint cannot run: install libxml2-utils (scripts/install-deps.sh lists it)", __FILE__,
                     __LINE__);
        return std::nullopt;
    }
    // Standard error comes first, and xmllint reports its verdicts there.
    const QString said = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    if (report)
        *report = said;
    QList<bool> verdicts;
    // A file passes only if the output holds its path followed by " validates". The verdicts keep
    // the order of `files`.
    for (const QString& file : files)
        verdicts.append(said.contains(file + QStringLiteral(" validates")));
    return verdicts;
}

} // namespace tallivo::test
