#include "core/fatturapa/SchemaCheck.h"

#include <QFile>
#include <QHash>

#include <cstring>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

namespace tallivo::einvoice {
namespace {

// The schemas by the addresses the FatturaPA schema names them with: the signature schema is imported by its web
// address, which must never go to the network.
const QHash<QByteArray, QString>& schemaFiles() {
    static const QHash<QByteArray, QString> files = {
        {"http://www.w3.org/TR/2002/REC-xmldsig-core-20020212/xmldsig-core-schema.xsd",
         QStringLiteral(":/schemas/xmldsig-core-schema.xsd")},
    };
    return files;
}

QByteArray resourceBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every external entity libxml2 asks for while the schemas compile is one of ours from the resources, or nothing.
xmlParserInputPtr resourceLoader(const char* url, const char*, xmlParserCtxtPtr context) {
    const auto found = schemaFiles().constFind(QByteArray(url ? url : ""));
    if (found == schemaFiles().constEnd())
        return nullptr;
    const QByteArray bytes = resourceBytes(*found);
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(bytes.constData(), int(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!buffer)
        return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        return nullptr;
    }
    input->filename = reinterpret_cast<const char*>(xmlCharStrdup(url));
    return input;
}

void collect(void* errors, xmlErrorPtr error) {
    if (!error || !error->message)
        return;
    QString text = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0)
        text = QStringLiteral("riga %1: %2").arg(error->line).arg(text);
    static_cast<QStringList*>(errors)->append(text);
}

struct Schema {
    xmlSchemaPtr schema = nullptr;
    QStringList errors; // why it did not compile, which would be a fault of the program's resources
};

// Compiled once, at the first file; a compiled schema is only read while files are validated.
const Schema& compiled() {
    static const Schema s = [] {
        Schema made;
        const QByteArray xsd =
            compactSchema(resourceBytes(QStringLiteral(":/schemas/Schema_del_file_xml_FatturaPA_v1.2.2.xsd")));
        const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(resourceLoader);
        // The imported schema's own parser reports through the global handler: into the same list.
        xmlSetStructuredErrorFunc(&made.errors, collect);
        if (xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size()))) {
            xmlSchemaSetParserStructuredErrors(parser, collect, &made.errors);
            made.schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        xmlSetExternalEntityLoader(previous);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        if (!made.schema && made.errors.isEmpty())
            made.errors.append(QStringLiteral("lo schema FatturaPA incluso nel programma non si legge"));
        return made;
    }();
    return s;
}

} // namespace

QByteArray compactSchema(QByteArrayView xsd) {
    static constexpr QByteArrayView kOpen = "<xs:annotation", kClose = "</xs:annotation>";
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    QByteArray out(xsd.size(), Qt::Uninitialized);
    char* to = out.data();
    qsizetype at = 0;
    const auto copy = [&](qsizetype upTo) {
        std::memcpy(to, xsd.data() + at, std::size_t(upTo - at));
        to += upTo - at;
        at = upTo;
    };
    // Blanks between a tag's end and the next tag's start: in a schema nothing else can stand there (its elements hold
    // elements, never text, once the documentation is out), and no attribute holds a '<'.
    const auto pastBlanks = [&] {
        qsizetype next = at;
        while (next < xsd.size() && blank(xsd[next]))
            ++next;
        if (next < xsd.size() && xsd[next] == '<')
            at = next;
    };
    while (at < xsd.size()) {
        const qsizetype tag = xsd.indexOf('<', at);
        copy(tag < 0 ? xsd.size() : tag);
        if (tag < 0)
            break;
        // An annotation whole, but never an element whose name only begins so; one left unclosed stays, for libxml2
        // to refuse.
        const qsizetype name = tag + kOpen.size();
        if (xsd.sliced(tag).startsWith(kOpen) && name < xsd.size() && (blank(xsd[name]) || xsd[name] == '>'))
            if (const qsizetype close = xsd.indexOf(kClose, name); close >= 0) {
                at = close + kClose.size();
                pastBlanks();
                continue;
            }
        const qsizetype end = xsd.indexOf('>', tag);
        copy(end < 0 ? xsd.size() : end + 1);
        pastBlanks();
    }
    out.truncate(to - out.data());
    return out;
}

SchemaPreparation::SchemaPreparation() {
    // libxml2 sets itself up once, on the thread that uses it first.
    xmlInitParser();
    m_compiled = std::async(std::launch::async, [] { compiled(); });
}

SchemaPreparation::~SchemaPreparation() {
    if (m_compiled.valid())
        m_compiled.wait();
}

QStringList schemaErrors(QByteArrayView xml) {
    const Schema& s = compiled();
    if (!s.schema)
        return s.errors;
    QStringList errors;
    // No network, no entity expanded, no DTD loaded: the file is ours, but the validator never reaches out.
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "fattura.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        if (const xmlError* error = xmlGetLastError())
            collect(&errors, const_cast<xmlErrorPtr>(error));
        if (errors.isEmpty())
            errors.append(QStringLiteral("il file non è XML ben formato"));
        return errors;
    }
    if (xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(s.schema)) {
        xmlSchemaSetValidStructuredErrors(validator, collect, &errors);
        if (xmlSchemaValidateDoc(validator, doc) != 0 && errors.isEmpty())
            errors.append(QStringLiteral("il file non rispetta lo schema"));
        xmlSchemaFreeValidCtxt(validator);
    } else {
        errors.append(QStringLiteral("impossibile preparare la validazione"));
    }
    xmlFreeDoc(doc);
    errors.removeDuplicates();
    return errors;
}

} // namespace tallivo::einvoice
