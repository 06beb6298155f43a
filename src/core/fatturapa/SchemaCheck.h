#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <future>

// Validation against the official FatturaPA 1.2.2 schema, which travels inside the program (resources/schemas)
// with the XML signature schema it imports, by libxml2, the reference validator of XML Schema: offline, nothing
// fetched.
namespace tallivo::einvoice {

// What the schema finds wrong with a FatturaPA file, in libxml2's words with their lines, each once; empty when the
// file is valid. A file that does not even parse is wrong too.
QStringList schemaErrors(QByteArrayView xml);

// A schema's text as libxml2 is given it: its documentation (the xs:annotation elements) and the blanks between its
// tags left out, which validate nothing and were a quarter of its compilation, paid at every invoice issued from the
// terminal. Every other element and attribute stays as the official file has it.
QByteArray compactSchema(QByteArrayView xsd);

// Compiles the schema beside the caller while it lives (once a process): the compilation is most of the cost of
// checking one file, and a command that will check one can read its archives meanwhile; schemaErrors waits for it.
// Its end waits too, so that no compilation outlives the command that started it and meets the process's exit.
class SchemaPreparation {
public:
    SchemaPreparation();
    ~SchemaPreparation();
    SchemaPreparation(const SchemaPreparation&) = delete;
    SchemaPreparation& operator=(const SchemaPreparation&) = delete;

private:
    std::future<void> m_compiled;
};

} // namespace tallivo::einvoice
