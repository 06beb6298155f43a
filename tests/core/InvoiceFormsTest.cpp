// The reader takes every lexical form the FatturaPA schema allows for each element, and says why it refuses the
// forms the schema refuses. Every form claimed here is first put to xmllint against the shared schema.
#include "core/fatturapa/InvoiceDocument.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/fatturapa/SchemaTypes.h"
#include "support/Schema.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QXmlStreamReader>

using namespace tallivo;
using namespace tallivo::einvoice;

// Registers SimpleType as a metatype so that QTest::addColumn<SimpleType> and QFETCH can carry it
// through the data rows of typeForms.
Q_DECLARE_METATYPE(tallivo::einvoice::SimpleType)

namespace {

// All fixtures here come from the lettura subfolder. Both the form rows, through kBase, and the
// whole-invoice rows draw from it.
QByteArray fixture(const QString& name) {
    return test::readFixture(QStringLiteral("fatture/lettura/") + name);
}

// The invoice every form is tried in: it holds an element of each type the reader takes.
const QString kBase = QStringLiteral("IT01234567897_00100.xml");

// The base invoice with the first `element`'s text replaced by `form`.
QByteArray withForm(const QString& element, const QString& form) {
    // Finds the first bare opening tag of `element` and the first matching close after it. It
    // swaps that whole span, tags included, for a fresh element holding the escaped form. For
    // example, Data with "2014-12-18Z" becomes <Data>2014-12-18Z</Data>. The base must hold the
    // element as a plain <element> tag without attributes.
    QString text = QString::fromUtf8(fixture(kBase));
    const QString close = QStringLiteral("</%1>").arg(element);
    const qsizetype from = text.indexOf(QStringLiteral("<%1>").arg(element));
    const qsizetype to = text.indexOf(close, from) + close.size();
    // toHtmlEscaped turns &, <, > and quotes into entities, so any form lands as text and cannot
    // change the document's structure.
    return text.replace(from, to - from, QStringLiteral("<%1>%2</%1>").arg(element, form.toHtmlEscaped())).toUtf8();
}

// Pads the absolute year to at least four digits and puts a minus in front of negative years. For
// example, -1 gives "-0001", 2026 gives "2026" and 12026 stays "12026", matching the rows'
// expected dates.
QString yearText(int year) {
    return (year < 0 ? QStringLiteral("-") : QString()) +
           QStringLiteral("%1").arg(std::abs(year), 4, 10, QLatin1Char('0'));
}

// A value as the table's rows write it.
QString shown(const SimpleValue& v) {
    // Each branch renders one alternative of SimpleValue in the text the expected column uses, so
    // one string comparison covers every type.
    if (const QString* text = std::get_if<QString>(&v))
        return *text;
    if (const QDate* d = std::get_if<QDate>(&v))
        return yearText(d->year()) + d->toString(QStringLiteral("-MM-dd"));
    // Milliseconds are always shown with three digits, so a read of "2026-02-27T10:00:00" appears
    // as "2026-02-27T10:00:00.000".
    if (const QDateTime* at = std::get_if<QDateTime>(&v))
        return yearText(at->date().year()) + at->toString(QStringLiteral("-MM-ddTHH:mm:ss.zzz"));
    // Shows both the kept source text and the parsed number to eight places. For example, "022.00"
    // shows "022.00 = 22.00000000", which checks that the text survives unchanged while the value
    // drops the leading zero.
    if (const Decimal* d = std::get_if<Decimal>(&v))
        return d->text + QStringLiteral(" = ") + QString::number(d->value, 'f', 8);
    if (const int* n = std::get_if<int>(&v))
        return QString::number(*n);
    // The remaining alternative is the bytes decoded from base64, shown as UTF-8. For example,
    // "Q2lhbw==" shows "Ciao".
    return QString::fromUtf8(std::get<QByteArray>(v));
}

// One table row. `row` serves both as the QTest data tag and as the key into m_verdicts, so row
// names must be unique. `valid` is what the reader must do and also what xmllint must say of the
// form.
struct Form {
    const char* row;
    SimpleType type;
    const char* element;
    QString form;
    QString expected; // the value read, or the reason of the refusal
    bool valid;
};

using T = SimpleType;

// Forms from each type's pattern and facets, valid and not; a refused form's reason is what the reader says.
const std::vector<Form>& forms() {
    // Built once on first call. initTestCase and typeForms_data both walk it in this order, and
    // initTestCase relies on that order to pair each row with xmllint's verdict by index.
    static const std::vector<Form> all = {
        {"invoice date", T::InvoiceDate, "Data", "2026-03-05", "2026-03-05", true},
        {"invoice date in UTC", T::InvoiceDate, "Data", "2014-12-18Z", "2014-12-18", true},
        {"invoice date east", T::InvoiceDate, "Data", "2014-12-18+02:00", "2014-12-18", true},
        {"invoice date far west", T::InvoiceDate, "Data", "2014-12-18-14:00", "2014-12-18", true},
        {"invoice date first day", T::InvoiceDate, "Data", "1970-01-01", "1970-01-01", true},
        {"invoice date year 12026", T::InvoiceDate, "Data", "12026-03-05", "12026-03-05", true},
        {"invoice date before 1970", T::InvoiceDate, "Data", "1969-12-31",
         "la data \"1969-12-31\" di Data è anteriore al 01/01/1970", false},
        {"invoice date 30 February", T::InvoiceDate, "Data", "2026-02-30",
         "la data \"2026-02-30\" di Data non è una data valida (AAAA-MM-GG)", false},
        {"invoice date zone past 14", T::InvoiceDate, "Data", "2026-03-05+14:01",
         "la data \"2026-03-05+14:01\" di Data non è una data valida (AAAA-MM-GG)", false},
        {"invoice date one-digit month", T::InvoiceDate, "Data", "2026-3-05",
         "la data \"2026-3-05\" di Data non è una data valida (AAAA-MM-GG)", false},
        {"invoice date year with leading zero", T::InvoiceDate, "Data", "02026-03-05",
         "la data \"02026-03-05\" di Data non è una data valida (AAAA-MM-GG)", false},
        {"due date east", T::Date, "DataScadenzaPagamento", "2015-06-03+02:00", "2015-06-03", true},
        {"due date in UTC", T::Date, "DataScadenzaPagamento", "2015-06-03Z", "2015-06-03", true},
        {"due date leap day", T::Date, "DataScadenzaPagamento", "2024-02-29", "2024-02-29", true},
        {"due date before the era", T::Date, "DataScadenzaPagamento", "-0001-03-31", "-0001-03-31", true},
        {"due date not a leap year", T::Date, "DataScadenzaPagamento", "2023-02-29",
         "la data \"2023-02-29\" di DataScadenzaPagamento non è una data valida (AAAA-MM-GG)", false},
        {"due date year 0", T::Date, "DataScadenzaPagamento", "0000-03-31",
         "la data \"0000-03-31\" di DataScadenzaPagamento non è una data valida (AAAA-MM-GG)", false},
        {"due date with a time", T::Date, "DataScadenzaPagamento", "2015-06-03T10:00:00",
         "la data \"2015-06-03T10:00:00\" di DataScadenzaPagamento non è una data valida (AAAA-MM-GG)", false},
        {"delivery", T::DateTime, "DataOraConsegna", "2026-02-27T10:00:00", "2026-02-27T10:00:00.000", true},
        {"delivery in UTC", T::DateTime, "DataOraConsegna", "2026-02-27T10:00:00Z", "2026-02-27T10:00:00.000", true},
        {"delivery with fraction", T::DateTime, "DataOraConsegna", "2026-02-27T10:00:00.123+02:00",
         "2026-02-27T10:00:00.123", true},
        {"delivery at the end of the day", T::DateTime, "DataOraConsegna", "2026-02-27T24:00:00",
         "2026-02-28T00:00:00.000", true},
        {"delivery far west", T::DateTime, "DataOraConsegna", "2026-02-27T23:59:59.999999-14:00",
         "2026-02-27T23:59:59.999", true},
        {"delivery without seconds", T::DateTime, "DataOraConsegna", "2026-02-27T10:00",
         "la data e ora \"2026-02-27T10:00\" di DataOraConsegna non è una data e ora valida (AAAA-MM-GGThh:mm:ss)",
         false},
        {"delivery past midnight", T::DateTime, "DataOraConsegna", "2026-02-27T24:00:01",
         "la data e ora \"2026-02-27T24:00:01\" di DataOraConsegna non è una data e ora valida (AAAA-MM-GGThh:mm:ss)",
         false},
        {"stamp", T::Amount2, "ImportoBollo", "2.00", "2.00 = 2.00000000", true},
        {"stamp negative", T::Amount2, "ImportoBollo", "-2.00", "-2.00 = -2.00000000", true},
        {"stamp leading zero", T::Amount2, "ImportoBollo", "02.00", "02.00 = 2.00000000", true},
        {"stamp eleven digits", T::Amount2, "ImportoBollo", "12345678901.00", "12345678901.00 = 12345678901.00000000",
         true},
        {"stamp among blanks", T::Amount2, "ImportoBollo", "\n 2.00\t", "2.00 = 2.00000000", true},
        {"stamp one decimal", T::Amount2, "ImportoBollo", "2.0",
         "l'importo \"2.0\" di ImportoBollo non è un numero valido (fino a 11 cifre, il punto e 2 decimali)", false},
        {"stamp whole", T::Amount2, "ImportoBollo", "2",
         "l'importo \"2\" di ImportoBollo non è un numero valido (fino a 11 cifre, il punto e 2 decimali)", false},
        {"stamp plus", T::Amount2, "ImportoBollo", "+2.00",
         "l'importo \"+2.00\" di ImportoBollo non è un numero valido (fino a 11 cifre, il punto e 2 decimali)", false},
        {"stamp twelve digits", T::Amount2, "ImportoBollo", "123456789012.00",
         "l'importo \"123456789012.00\" di ImportoBollo non è un numero valido (fino a 11 cifre, il punto e 2 "
         "decimali)",
         false},
        {"stamp comma", T::Amount2, "ImportoBollo", "2,00",
         "l'importo \"2,00\" di ImportoBollo non è un numero valido (fino a 11 cifre, il punto e 2 decimali)", false},
        {"price eight decimals", T::Amount8, "PrezzoUnitario", "5.12345678", "5.12345678 = 5.12345678", true},
        {"price negative", T::Amount8, "PrezzoUnitario", "-5.10", "-5.10 = -5.10000000", true},
        {"price nine decimals", T::Amount8, "PrezzoUnitario", "5.123456789",
         "l'importo \"5.123456789\" di PrezzoUnitario non è un numero valido (fino a 11 cifre, il punto e da 2 a 8 "
         "decimali)",
         false},
        {"price one decimal", T::Amount8, "PrezzoUnitario", "-5.1",
         "l'importo \"-5.1\" di PrezzoUnitario non è un numero valido (fino a 11 cifre, il punto e da 2 a 8 "
         "decimali)",
         false},
        {"rate at most", T::Rate, "AliquotaRitenuta", "100.00", "100.00 = 100.00000000", true},
        {"rate three digits", T::Rate, "AliquotaRitenuta", "022.00", "022.00 = 22.00000000", true},
        {"rate nothing", T::Rate, "AliquotaRitenuta", "0.00", "0.00 = 0.00000000", true},
        {"rate past 100", T::Rate, "AliquotaRitenuta", "100.01",
         "l'aliquota \"100.01\" di AliquotaRitenuta non è un numero valido (da 0.00 a 100.00, con il punto e 2 "
         "decimali)",
         false},
        {"rate negative", T::Rate, "AliquotaRitenuta", "-0.00",
         "l'aliquota \"-0.00\" di AliquotaRitenuta non è un numero valido (da 0.00 a 100.00, con il punto e 2 "
         "decimali)",
         false},
        {"quantity eight decimals", T::Quantity, "Quantita", "20.12345678", "20.12345678 = 20.12345678", true},
        {"quantity twelve digits", T::Quantity, "Quantita", "123456789012.00",
         "123456789012.00 = 123456789012.00000000", true},
        {"quantity negative", T::Quantity, "Quantita", "-20.00",
         "la quantità \"-20.00\" di Quantita non è un numero valido (fino a 12 cifre, il punto e da 2 a 8 decimali, "
         "senza segno)",
         false},
        {"weight one decimal", T::Weight, "PesoLordo", "1.5", "1.5 = 1.50000000", true},
        {"weight among blanks", T::Weight, "PesoLordo", " 3.50 ", "3.50 = 3.50000000", true},
        {"weight five digits", T::Weight, "PesoLordo", "12345.00",
         "il peso \"12345.00\" di PesoLordo non è un numero valido (fino a 4 cifre, il punto e 1 o 2 decimali)", false},
        {"weight whole", T::Weight, "PesoLordo", "1",
         "il peso \"1\" di PesoLordo non è un numero valido (fino a 4 cifre, il punto e 1 o 2 decimali)", false},
        {"packages with sign and zeros", T::LineNumber, "NumeroColli", "+0001", "1", true},
        {"packages among blanks", T::LineNumber, "NumeroColli", " 9999 ", "9999", true},
        {"packages none", T::LineNumber, "NumeroColli", "0",
         "il numero \"0\" di NumeroColli non è un numero intero da 1 a 9999", false},
        {"packages too many", T::LineNumber, "NumeroColli", "10000",
         "il numero \"10000\" di NumeroColli non è un numero intero da 1 a 9999", false},
        {"days none", T::Days, "GiorniTerminiPagamento", "-0", "0", true},
        {"days with sign", T::Days, "GiorniTerminiPagamento", "+5", "5", true},
        {"days too many", T::Days, "GiorniTerminiPagamento", "1000",
         "il numero \"1000\" di GiorniTerminiPagamento non è un numero intero da 0 a 999", false},
        {"phase", T::Phase, "RiferimentoFase", "999", "999", true},
        {"phase decimal", T::Phase, "RiferimentoFase", "1.0",
         "il numero \"1.0\" di RiferimentoFase non è un numero intero da 1 a 999", false},
        {"description of blanks", T::Text, "Descrizione", "  \t ", "", true},
        {"description over lines", T::Text, "Descrizione", "\n  Calendari    da\ttavolo\n", "Calendari    da tavolo",
         true},
        {"title collapsed", T::Token, "Titolo", " Dott.   Ing. ", "Dott. Ing.", true},
        {"document type", T::Code, "TipoDocumento", "TD04", "TD04", true},
        {"embedded file", T::Binary, "Attachment", "Q2lhbw==", "Ciao", true},
        {"embedded file over lines", T::Binary, "Attachment", "Q2lh\nbw==", "Ciao", true},
        {"embedded file of no bytes", T::Binary, "Attachment", "", "", true},
        {"embedded file cut short", T::Binary, "Attachment", "Q2lhbw", "il contenuto di Attachment non è in base64",
         false},
    };
    return all;
}

// What a failed read says, for a test's failure; empty when it read.
QString whyNot(const std::variant<SimpleValue, QString>& read) {
    // Gives the reason of a failed single-value read, used as the failure message in QVERIFY2.
    const QString* reason = std::get_if<QString>(&read);
    return reason ? *reason : QString();
}
// The same, for a whole-file read, taking the reason carried by Refused.
QString whyNot(const std::variant<InvoiceFile, Refused>& read) {
    const Refused* refused = std::get_if<Refused>(&read);
    return refused ? refused->reason : QString();
}

// The reader's whole refusal of the base invoice with `form` put in: empty when read.
QString refusalWith(const Form& f) {
    // Runs the full document reader on the base invoice with the form put in. typeForms requires
    // this reason to equal the single-value reason exactly, so the document reader must pass the
    // element's refusal text through unchanged.
    std::variant<InvoiceDocument, Refused> read = readInvoiceDocument(withForm(QLatin1String(f.element), f.form));
    const Refused* refused = std::get_if<Refused>(&read);
    return refused ? refused->reason : QString();
}

// The XSD type's reader, from what the schema says of the type.
std::optional<SimpleType> readerOfXsdType(const QString& type, const QHash<QString, QString>& bases,
                                          const QSet<QString>& collapsing) {
    // XSD types that have a reader of their own. The three line-number types share the LineNumber
    // reader; any other type is judged by the base it restricts.
    static const QHash<QString, SimpleType> named = {
        {"xs:date", T::Date},
        {"DataFatturaType", T::InvoiceDate},
        {"xs:dateTime", T::DateTime},
        {"Amount2DecimalType", T::Amount2},
        {"Amount8DecimalType", T::Amount8},
        {"RateType", T::Rate},
        {"QuantitaType", T::Quantity},
        {"PesoType", T::Weight},
        {"NumeroLineaType", T::LineNumber},
        {"RiferimentoNumeroLineaType", T::LineNumber},
        {"NumeroColliType", T::LineNumber},
        {"GiorniTerminePagamentoType", T::Days},
        {"RiferimentoFaseType", T::Phase},
        {"xs:base64Binary", T::Binary},
    };
    // Named types are checked first, so a named type restricting xs:string still gets its own
    // reader rather than Code.
    if (named.contains(type))
        return named.value(type);
    // An unknown type gives an empty base, which matches none of the cases below. The result is
    // nullopt, and the comparison in tableFollowsTheSchema then fails with the type named in its
    // message.
    const QString base = bases.value(type);
    // A normalizedString with a collapse facet reads as Token. The rows show the difference:
    // Titolo " Dott.   Ing. " gives "Dott. Ing.", while Descrizione keeps its inner run of spaces.
    if (base == QLatin1String("xs:normalizedString"))
        return collapsing.contains(type) ? T::Token : T::Text;
    if (base == QLatin1String("xs:token"))
        return T::Token;
    if (base == QLatin1String("xs:string"))
        return T::Code;
    return std::nullopt;
}

} // namespace

// initTestCase runs before the data-driven slots and fills m_verdicts, which typeForms then reads
// by data tag.
class InvoiceFormsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void typeForms_data();
    void typeForms();
    void tableFollowsTheSchema();
    void wholeInvoices_data();
    void wholeInvoices();

private:
    QHash<QString, bool> m_verdicts; // row -> whether the schema takes its form
};

// Every form, in the base invoice, past xmllint at once.
void InvoiceFormsTest::initTestCase() {
    // Without the base invoice every form file would be empty, and each verdict would say nothing
    // about the form.
    QVERIFY(!fixture(kBase).isEmpty());
    // The directory and its files are removed when this function returns, after schemaVerdicts has
    // finished with them.
    const QTemporaryDir dir;
    QStringList files;
    for (const Form& f : forms()) {
        // Files are named by index (0.xml, 1.xml, and so on), so file i holds forms()[i].
        files.append(dir.filePath(QString::number(files.size()) + QStringLiteral(".xml")));
        QFile out(files.back());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(withForm(QLatin1String(f.element), f.form));
    }
    // The untouched base goes last. Its verdict must be true, or the verdicts on the forms would
    // be judging a broken invoice rather than the form.
    files.append(QStringLiteral(TALLIVO_FIXTURES "/fatture/lettura/") + kBase);
    QString said;
    // A single xmllint pass over every file. The verdicts are read here as one per file in the
    // order given, and `said` holds the output used as the failure message.
    const std::optional<QList<bool>> verdicts = test::schemaVerdicts(files, &said);
    QVERIFY(verdicts);
    QVERIFY2(verdicts->back(), qPrintable(said));
    // Pairs the i-th verdict with the i-th row's name. This works because the file list follows
    // forms() with the base appended after it.
    for (std::size_t i = 0; i < forms().size(); ++i)
        m_verdicts.insert(QLatin1String(forms()[i].row), verdicts->at(qsizetype(i)));
}

// One data row per form, tagged by its row name. typeForms recovers the xmllint verdict through
// that tag.
void InvoiceFormsTest::typeForms_data() {
    QTest::addColumn<SimpleType>("type");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("valid");
    for (const Form& f : forms())
        QTest::newRow(f.row) << f.type << QString::fromLatin1(f.element) << f.form << f.expected << f.valid;
}

// A form the schema takes reads to its value, in the whole invoice too; a form it refuses is refused with the
// reason, and refuses the invoice.
void InvoiceFormsTest::typeForms() {
    QFETCH(SimpleType, type);
    QFETCH(QString, element);
    QFETCH(QString, form);
    QFETCH(QString, expected);
    QFETCH(bool, valid);
    // The row's claim about the schema must match xmllint's verdict, so a row cannot claim a form
    // is valid or invalid without the schema agreeing.
    QCOMPARE(m_verdicts.value(QString::fromLatin1(QTest::currentDataTag())), valid);
    // The reader's own element table must assign this element the row's type, looked up with
    // DatiGeneraliDocumento as the first argument for every row.
    QVERIFY(typeOf(QStringLiteral("DatiGeneraliDocumento"), element) == type);
    // The raw form is read directly, unescaped, including its blanks and line ends.
    const std::variant<SimpleValue, QString> read = readSimple(type, form, element);
    if (valid) {
        QVERIFY2(std::holds_alternative<SimpleValue>(read), qPrintable(whyNot(read)));
        QCOMPARE(shown(std::get<SimpleValue>(read)), expected);
        // A temporary Form carries only the element, type and form. The pointer from qPrintable
        // lives until the end of this full expression, which covers the call.
        QCOMPARE(refusalWith({"", type, qPrintable(element), form, {}, valid}), QString());
    } else {
        QVERIFY(std::holds_alternative<QString>(read));
        QCOMPARE(std::get<QString>(read), expected);
        // A refused form must refuse the whole invoice with exactly its own reason and nothing
        // added.
        QCOMPARE(refusalWith({"", type, qPrintable(element), form, {}, valid}), expected);
    }
}

// Each element of the reader's table has, wherever the schema declares it (under the parent the table names),
// a type whose reader is the one the table gives it.
void InvoiceFormsTest::tableFollowsTheSchema() {
    // Scans the XSD once as a flat stream of start elements, gathering declarations, restriction
    // bases and collapse facets.
    QFile xsd(test::schemaFile());
    QVERIFY2(xsd.open(QIODevice::ReadOnly), qPrintable(test::schemaFile()));
    struct Declared {
        QString complexType, type;
    };
    QMultiHash<QString, Declared> elements; // element name -> where and as what
    QHash<QString, QString> bases;          // simple type -> the type it restricts
    QSet<QString> collapsing;               // simple types that collapse their blanks
    QXmlStreamReader r(&xsd);
    // These hold the name of the most recently opened type of each kind. End tags do not reset
    // them, so each declaration is attributed to the last complexType opened before it.
    QString complexType, simpleType;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = r.attributes().value(QStringLiteral("name")).toString();
        // r.name() is the local name, so the xs: prefix on schema tags does not matter.
        if (r.name() == QLatin1String("complexType"))
            complexType = name;
        else if (r.name() == QLatin1String("simpleType"))
            simpleType = name;
        else if (r.name() == QLatin1String("element") && !name.isEmpty())
            elements.insert(name, {complexType, r.attributes().value(QStringLiteral("type")).toString()});
        else if (r.name() == QLatin1String("restriction"))
            bases.insert(simpleType, r.attributes().value(QStringLiteral("base")).toString());
        else if (r.name() == QLatin1String("whiteSpace") &&
                 r.attributes().value(QStringLiteral("value")) == QLatin1String("collapse"))
            collapsing.insert(simpleType);
    }
    QVERIFY(!r.hasError());
    // In each table path, the last segment is the element and the one before it is the parent
    // element's name. The parent is empty for a path of a single segment.
    for (const ElementType& e : elementTypes()) {
        const QString path = e.element.toString();
        const QString name = path.section(QLatin1Char('/'), -1), parent = path.section(QLatin1Char('/'), -2, -2);
        // Collects every type the schema gives the parent element. A declaration of `name` counts
        // only when it sits inside one of those complex types.
        QSet<QString> parentTypes;
        for (const Declared& d : elements.values(parent))
            parentTypes.insert(d.type);
        int declarations = 0;
        for (const Declared& d : elements.values(name)) {
            // With no parent in the path, every declaration of the name is checked.
            if (!parent.isEmpty() && !parentTypes.contains(d.complexType))
                continue;
            ++declarations;
            QVERIFY2(readerOfXsdType(d.type, bases, collapsing) == e.type,
                     qPrintable(QStringLiteral("%1 in %2 is %3").arg(path, d.complexType, d.type)));
        }
        // At least one declaration must match, so a table entry with a misspelt name or parent
        // fails here.
        QVERIFY2(declarations > 0, qPrintable(path + QStringLiteral(" is not in the schema")));
    }
}

// Each fixture is a complete invoice checked for date, first due date, the first-description
// summary and its line descriptions. The shared total of 122 and seller town are asserted in
// wholeInvoices.
void InvoiceFormsTest::wholeInvoices_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("firstDescription");
    QTest::addColumn<QStringList>("descriptions");
    const QDate date(2026, 3, 5), due(2026, 4, 4);
    QTest::newRow("dates in UTC") << "date_z.xml" << QDate(2014, 12, 18) << QDate(2015, 6, 3) << "Manutenzione caldaia"
                                  << QStringList{"Manutenzione caldaia"};
    QTest::newRow("dates two hours east") << "date_fuso.xml" << QDate(2014, 12, 18) << QDate(2015, 6, 3)
                                          << "Manutenzione caldaia" << QStringList{"Manutenzione caldaia"};
    // Blank descriptions stay as empty strings in the line list, and inner runs of spaces are kept
    // as written.
    QTest::newRow("a blank description among others") << "descrizione_vuota.xml" << date << due << "Seconda   riga"
                                                      << QStringList{"", "Seconda   riga", "Terza riga"};
    QTest::newRow("an only line without description")
        << "unica_descrizione_vuota.xml" << date << due << "Fattura" << QStringList{""};
    // Expects the description as plain text, with &, < and > coming through literally.
    QTest::newRow("CDATA, comments and instructions")
        << "cdata_commenti.xml" << date << due << "Viti & bulloni <M8> zincati inox"
        << QStringList{"Viti & bulloni <M8> zincati inox"};
    QTest::newRow("CR LF line ends") << "crlf.xml" << date << due << "Prima parte seconda parte"
                                     << QStringList{"Prima parte seconda parte"};
    // The declared encoding must be honoured, so è reads as itself. Every row also checks the
    // seller town Forlì.
    QTest::newRow("declared Latin-1") << "latin1.xml" << date << due << "Caffè e tè per l'ufficio"
                                      << QStringList{"Caffè e tè per l'ufficio"};
}

// Invoices in the forms invoicing programs write, each past xmllint first: read by the import and whole.
void InvoiceFormsTest::wholeInvoices() {
    QFETCH(QString, file);
    QFETCH(QDate, date);
    QFETCH(QDate, due);
    QFETCH(QString, firstDescription);
    QFETCH(QStringList, descriptions);
    const QString path = QStringLiteral(TALLIVO_FIXTURES "/fatture/lettura/") + file;
    QString said;
    // The fixture must pass xmllint first, so a failure below points at the reader rather than at
    // the file.
    const std::optional<QList<bool>> verdicts = test::schemaVerdicts({path}, &said);
    QVERIFY(verdicts);
    QVERIFY2(verdicts->front(), qPrintable(said));

    // The summary read and the whole-document read take the same path, so both must accept each
    // form.
    std::variant<InvoiceFile, Refused> summary = readInvoiceFile(path);
    QVERIFY2(std::holds_alternative<InvoiceFile>(summary), qPrintable(whyNot(summary)));
    // Takes the first invoice and, below, the first payment and body. Each fixture must therefore
    // hold at least one of each.
    const Invoice& inv = std::get<InvoiceFile>(summary).invoices.front();
    QCOMPARE(inv.date, date);
    QCOMPARE(inv.payments.front().due, due);
    QCOMPARE(inv.firstDescription, firstDescription);
    // Exact comparison of a double, which every fixture's total must reach.
    QCOMPARE(inv.total, 122.0);

    std::variant<InvoiceDocument, Refused> whole = readInvoiceDocumentFile(path);
    QVERIFY(std::holds_alternative<InvoiceDocument>(whole));
    const InvoiceBody& body = std::get<InvoiceDocument>(whole).bodies.front();
    QStringList read;
    for (const Line& l : body.lines)
        read.append(l.description);
    QCOMPARE(read, descriptions);
    QCOMPARE(std::get<InvoiceDocument>(whole).seller.office.town, QStringLiteral("Forlì"));
}

// A test main without a GUI. The moc include after it is needed because Q_OBJECT is declared in
// this .cpp file.
TALLIVO_TEST_GUILESS_MAIN(InvoiceFormsTest)
#include "InvoiceFormsTest.moc"
