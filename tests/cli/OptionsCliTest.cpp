/*
 * Runs the command-line program as a child process in throwaway folders to check how it reads its
 * arguments. Each data function pairs argument lists with what the program should print. `lay`
 * fills a folder according to a setup name, and `cli` points `--dir` at that folder. `cli` also
 * writes the folder's path as "@" in both the arguments and the outputs, so runs in different
 * folders can be compared byte for byte. The tests check that the order of options does not change
 * the output, that bad usage exits with 2 and writes nothing, that `--help` lists each option, and
 * that "--" ends option parsing.
 */
#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "core/issuing/Business.h"
#include "core/lists/Lists.h"
#include "core/shell/PasswordStore.h"
#include "support/IssueFixture.h"
#include "support/Operations.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using test::runProcess;

namespace {

// `badOptions` compares standard error to a row's message followed by this hint, exactly. Changing
// its wording or either of its newlines therefore fails every row.
const QString kUsageHint = QStringLiteral("\nUsa \"tallivo-cli --help\" per l'elenco dei comandi.\n");

// What a folder holds before the command runs: "register" operations, "clients" cards, "sale" a business, its
// client and one sale; anything else nothing.
void lay(const test::TempFolder& tmp, const QString& setup) {
    // The names match the "setup" column. An empty name leaves the folder empty, which is what the
    // "azienda" row relies on.
    if (setup == QLatin1String("register")) {
        // Only the 14/03 receipt matches party "nord", code "man-1" and March. MAN-2 has another
        // code, Bottega Sud another party, and 01/04 falls outside the range. That is why both the
        // statement total and the Marzo line of andamento come to 10,10. The rows also rely on
        // "nord" and "man-1" matching text that differs in case.
        test::appendOperations(tmp.folder(), ArchiveKind::Incassi,
                               {{"14/03/2025", "Officina Nord", "10,10", "MAN-1"},
                                {"15/03/2025", "Officina Nord", "20,20", "MAN-2"},
                                {"16/03/2025", "Bottega Sud", "5,00", "MAN-1"},
                                {"01/04/2025", "Officina Nord", "7,00", "MAN-1"}});
    } else if (setup == QLatin1String("clients")) {
        // Rossi Mario in Roma is the only card that passes both Cliente "rossi" and ComuneRes
        // "roma", and also both Cliente "rossi" and Cliente "mario". The expected count of 1
        // therefore holds only if every criterion given is applied together.
        std::vector<Record> cards;
        for (const auto& [name, town] :
             {std::pair{"Rossi Mario", "Roma"}, {"Rossi Luca", "Milano"}, {"Bianchi Anna", "Roma"}}) {
            Record card(layouts::client());
            card.setText(u"Cliente", QLatin1String(name));
            card.setText(u"ComuneRes", QLatin1String(town));
            cards.push_back(card);
        }
        appendRecords(tmp.folder(), ArchiveKind::Clienti, cards);
    } else if (setup == QLatin1String("sale")) {
        const QString client = QStringLiteral("Officina Nord Srl"), vat = QStringLiteral("09876543217");
        // Sets up a business, one client card and one receipt, numbered 15, for 1220,00. The
        // "emetti" rows name the register entry with the positional argument "1".
        test::layIssuing(tmp, test::sampleBusiness(), {test::clientCard(client, vat, {})},
                         {test::receipt(QStringLiteral("15"), client, vat, QStringLiteral("1220,00"))});
    }
}

// Runs the command in `tmp`; an argument that begins with "@" names a file there. The outputs tell the folder
// as "@", so that runs in two folders compare.
test::ProcessResult cli(const test::TempFolder& tmp, QStringList args) {
    // Every '@' is replaced, not only a leading one, so "--pdf=@/elenco.pdf" gets the folder
    // inside the option's value too.
    for (QString& arg : args)
        arg.replace(QLatin1Char('@'), tmp.dir());
    // `--dir` goes first, before the command, so every row runs against `tmp` whatever the order
    // of its own arguments.
    test::ProcessResult r =
        runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
    // Without this step, outputs that name written files would carry different temporary paths,
    // and comparing two orders would fail. It also lets expectations be written as
    // "@/Clienti.xlsx\n".
    r.out.replace(tmp.dir(), QStringLiteral("@"));
    r.err.replace(tmp.dir(), QStringLiteral("@"));
    return r;
}

} // namespace

class OptionsCliTest : public QObject {
    Q_OBJECT
private slots:
    void optionsInAnyOrder_data();
    void optionsInAnyOrder();
    void badOptions_data();
    void badOptions();
    void helpListsTheOptions_data();
    void helpListsTheOptions();
    void textAfterDoubleDash();
};

void OptionsCliTest::optionsInAnyOrder_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<QStringList>>("orders");
    QTest::addColumn<QString>("shows"); // in the output of each order: every option was read
    // The three orders mix separate values with the "--option=value" form, and put the positional
    // "incassi" first, in the middle or last.
    QTest::newRow("statement") << "register"
                               << QList<QStringList>{{"statement", "incassi", "--from", "01/03/2025", "--to",
                                                      "31/03/2025", "--party", "nord", "--code", "man-1"},
                                                     {"statement", "--code", "man-1", "--to", "31/03/2025", "incassi",
                                                      "--party", "nord", "--from", "01/03/2025"},
                                                     {"statement", "--party=nord", "--from=01/03/2025", "--code=man-1",
                                                      "--to=31/03/2025", "incassi"}}
                               << "TOTALE IMPORTI INCASSATI:  € 10,10";
    // Only two orders are given. The command takes no positional argument, so only the options
    // move.
    QTest::newRow("andamento")
        << "register"
        << QList<QStringList>{{"andamento", "--anno", "2025", "--party", "nord", "--code", "man-1"},
                              {"andamento", "--code", "man-1", "--party", "nord", "--anno", "2025"}}
        << "Marzo\t10,10\t";
    // A criterion given twice is two criteria, as before.
    QTest::newRow("search") << "clients"
                            << QList<QStringList>{{"search", "clienti", "--Cliente", "rossi", "--ComuneRes", "roma"},
                                                  {"search", "--ComuneRes", "roma", "clienti", "--Cliente", "rossi"},
                                                  {"search", "--Cliente", "rossi", "clienti", "--Cliente", "mario"}}
                            << "Il presente riepilogo contiene 1 schede.";
    // --pdf=FILE draws the pages as --pdf FILE does.
    QTest::newRow("search into a PDF")
        << "clients"
        << QList<QStringList>{{"search", "clienti", "--Cliente", "rossi", "--pdf", "@/elenco.pdf"},
                              {"search", "--pdf=@/elenco.pdf", "--Cliente", "rossi", "clienti"}}
        << "@/elenco.pdf\n";
    // Needs no setup: the command writes the business's values and echoes them back, here the CAP.
    QTest::newRow("azienda")
        << ""
        << QList<QStringList>{{"azienda", "--piva", "01234567897", "--nome", "Bottega Srl", "--cap", "47121"},
                              {"azienda", "--cap", "47121", "--nome", "Bottega Srl", "--piva", "01234567897"}}
        << "CAP: 47121";
    // "--di-nuovo" is a flag with no value. The orders move it and the entry number "1" between
    // options that do take values.
    QTest::newRow("emetti")
        << "sale"
        << QList<QStringList>{{"emetti", "1", "--di-nuovo", "--destinatario", "0000000", "--tipo", "TD01"},
                              {"emetti", "--destinatario", "0000000", "1", "--di-nuovo", "--tipo", "TD01"},
                              {"emetti", "--tipo=TD01", "--di-nuovo", "--destinatario=0000000", "1"}}
        << ".xml\n";
    // The positional archive name is given before and after the option in turn.
    QTest::newRow("export") << "clients"
                            << QList<QStringList>{{"export", "--formato", "xlsx", "clienti"},
                                                  {"export", "clienti", "--formato", "xlsx"}}
                            << "@/Clienti.xlsx\n";
    QTest::newRow("pdf") << "clients"
                         << QList<QStringList>{{"pdf", "clienti", "1", "--out", "@/scheda.pdf"},
                                               {"pdf", "--out", "@/scheda.pdf", "clienti", "1"}}
                         << "@/scheda.pdf\n";
}

// Each order in a folder of its own: the same outputs, and what the options ask for is there.
void OptionsCliTest::optionsInAnyOrder() {
    QFETCH(QString, setup);
    QFETCH(QList<QStringList>, orders);
    QFETCH(QString, shows);
    // Holds the result of the first order. Every later order must match its standard output and
    // standard error.
    std::optional<test::ProcessResult> first;
    for (const QStringList& args : orders) {
        // Each order gets a fresh folder, so files written by an earlier order (a PDF, an XML, an
        // export) cannot change what a later one prints.
        test::TempFolder tmp;
        lay(tmp, setup);
        const test::ProcessResult r = cli(tmp, args);
        // On failure the message shows the arguments tried and the program's standard error.
        QVERIFY2(r.exitCode == 0, qPrintable(args.join(QLatin1Char(' ')) + QStringLiteral(": ") + r.err));
        QVERIFY2(r.out.contains(shows), qPrintable(r.out));
        // The first order is only checked for exit code and content. The comparisons start from
        // the second order.
        if (!first) {
            first = r;
            continue;
        }
        QCOMPARE(r.out, first->out);
        QCOMPARE(r.err, first->err);
    }
}

void OptionsCliTest::badOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"emetti", "1", "--colore", "blu"}
                                    << "Opzione non valida: \"--colore\".";
    QTest::newRow("unknown option with its value")
        << QStringList{"statement", "incassi", "--dal=01/03/2025"} << "Opzione non valida: \"--dal=01/03/2025\".";
    QTest::newRow("a word after one dash")
        << QStringList{"login", "-segreta"}
        << "Opzione non valida: \"-segreta\". Un argomento che comincia con \"-\" va scritto dopo \"--\".";
    QTest::newRow("a flag given a value")
        << QStringList{"backup", "--elenco=si"} << "Opzione non valida: \"--elenco=si\".";
    // The list of criteria in the message follows the search fields of the named archive, in their
    // defined order.
    QTest::newRow("a field that is no criterion")
        << QStringList{"search", "clienti", "--Sesso", "M"}
        << "Criterio non valido: \"--Sesso\". Criteri di clienti: --Cliente, --ComuneRes, --PartitaIva, --CodFisc, "
           "--Documento, --EnteRil, --Servizi, --Tessera, --Questioni, --Note.";
    // The criterion comes before the archive name, yet it is still checked against incassi, the
    // archive named later.
    QTest::newRow("a criterion of another archive")
        << QStringList{"search", "--Ditta", "Verdi", "incassi"}
        << "Criterio non valido: \"--Ditta\". Criteri di incassi: --NumDoc, --DataDoc, --Data, --Codice, --Tipologia, "
           "--Servizi, --Dettagli, --Dovuto, --Cliente, --Note.";
    QTest::newRow("no value, last") << QStringList{"statement", "incassi", "--from", "01/03/2025", "--to"}
                                    << "Manca il valore dopo --to.";
    QTest::newRow("no PDF file") << QStringList{"andamento", "--anno", "2025", "--pdf"}
                                 << "Manca il valore dopo --pdf.";
    QTest::newRow("no recipient") << QStringList{"emetti", "1", "--destinatario"}
                                  << "Manca il valore dopo --destinatario.";
    QTest::newRow("no format") << QStringList{"export", "clienti", "--formato"} << "Manca il valore dopo --formato.";
    // andamento takes its year only through `--anno`, so a bare "2025" is a positional argument it
    // does not accept.
    QTest::newRow("an argument too many")
        << QStringList{"andamento", "2025", "--anno", "2025"} << "Argomento non valido: \"2025\".";
    QTest::newRow("a second entry") << QStringList{"emetti", "--di-nuovo", "1", "2"} << "Argomento non valido: \"2\".";
    // A flag and an option are given but no positional number, so the missing-entry message is
    // expected instead of an option error.
    QTest::newRow("no entry") << QStringList{"emetti", "--di-nuovo", "--tipo", "TD01"}
                              << "Indicare il numero della scheda del registro incassi.";
    QTest::newRow("no register") << QStringList{"statement", "--from", "01/03/2025", "--to", "31/03/2025"}
                                 << "Indicare il registro: incassi o pagamenti.";
}

// Bad usage, exit 2: the Italian message and the way to the help, nothing else, nothing written.
void OptionsCliTest::badOptions() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    test::TempFolder tmp;
    const test::ProcessResult r = cli(tmp, args);
    QCOMPARE(r.err, message + kUsageHint);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    // Checks that nothing at all appears in the folder, hidden files included, because
    // `NoDotAndDotDot` excludes only "." and "..".
    QCOMPARE(QDir(tmp.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void OptionsCliTest::helpListsTheOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("options");
    // `--help` comes after other options and still prints help. The list gives the expected order
    // of lines, not only the set of options.
    QTest::newRow("emetti, after other options") << QStringList{"emetti", "1", "--tipo", "TD04", "--help"}
                                                 << QStringList{"--tipo TD01|TD06|TD24|TD04",
                                                                "--aliquota R",
                                                                "--natura CODICE",
                                                                "--righe FILE.csv",
                                                                "--destinatario CODICE",
                                                                "--pec INDIRIZZO",
                                                                "--collegata NUMERO:GG/MM/AAAA",
                                                                "--esigibilita I|D|S",
                                                                "--ordine NUMERO:GG/MM/AAAA",
                                                                "--contratto",
                                                                "--cig CODICE",
                                                                "--cup CODICE",
                                                                "--paese XX",
                                                                "--id-estero CODICE",
                                                                "--di-nuovo"};
    // `--help` placed before the positional register name is still honoured.
    QTest::newRow("statement") << QStringList{"statement", "--help", "incassi"}
                               << QStringList{"--from GG/MM/AAAA", "--to GG/MM/AAAA", "--party TESTO", "--code TESTO",
                                              "--pdf FILE"};
    QTest::newRow("andamento") << QStringList{"andamento", "--help"}
                               << QStringList{"--anno AAAA", "--party TESTO", "--code TESTO", "--pdf FILE"};
    QTest::newRow("export") << QStringList{"export", "--help"} << QStringList{"--formato xls|xlsx"};
    QTest::newRow("pdf") << QStringList{"pdf", "--help"} << QStringList{"--out FILE"};
    QTest::newRow("ricontatta") << QStringList{"ricontatta", "--help"} << QStringList{"--pdf FILE"};
    QTest::newRow("fatture") << QStringList{"fatture", "--help"} << QStringList{"--mia-piva P"};
    QTest::newRow("backup") << QStringList{"backup", "--help"} << QStringList{"--elenco"};
    // An empty list means `--help` is the only option line expected.
    QTest::newRow("login, none of its own") << QStringList{"login", "--help"} << QStringList();
    // Every criterion of every archive's search window, and the business's values, from where they are defined.
    QStringList criteria;
    // Built from `lists::searchFields`, so the expectation follows the field definitions.
    // `removeDuplicates` keeps the first occurrence, so a field shared by several archives, such
    // as Cliente, Servizi or Note, is listed where the clienti archive first puts it.
    for (ArchiveKind kind :
         {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi, ArchiveKind::Pagamenti})
        for (const QString& field : lists::searchFields(kind))
            criteria.append(QStringLiteral("--%1 TESTO").arg(field));
    criteria.removeDuplicates();
    QTest::newRow("search") << QStringList{"search", "--help"} << criteria + QStringList{"--pdf FILE"};
    QStringList values;
    // Each expected line is the field's option followed by its key in upper case, used as the
    // value placeholder.
    for (const einvoice::BusinessField& f : einvoice::businessFields())
        values.append(QStringLiteral("%1 %2").arg(f.option, f.key.toString().toUpper()));
    QTest::newRow("azienda") << QStringList{"azienda", "--help"} << values;
}

// The synopsis, the paragraph and a line for each option with its value, --help among them.
void OptionsCliTest::helpListsTheOptions() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, options);
    test::TempFolder tmp;
    const test::ProcessResult r = cli(tmp, args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // The synopsis must begin the output and carry the command name followed by a space.
    QVERIFY2(r.out.startsWith(QStringLiteral("Uso: tallivo-cli [--dir CARTELLA] %1 ").arg(args.front())),
             qPrintable(r.out));
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    // `heading > 2` requires at least three lines before "Opzioni:", which leaves room for the
    // synopsis and the paragraph.
    const qsizetype heading = lines.indexOf(QStringLiteral("Opzioni:"));
    QVERIFY2(heading > 2, qPrintable(r.out));
    QStringList listed;
    // A line such as "  --tipo TD01|TD06|TD24|TD04  description" has an empty section 0 before its
    // leading two spaces. Section 1 is therefore the option with its value, ending at the next run
    // of two spaces. This works only if the option text uses single spaces and the description is
    // set off by at least two.
    for (const QString& line : lines.mid(heading + 1))
        if (line.startsWith(QLatin1String("  --")))
            listed.append(line.section(QStringLiteral("  "), 1, 1).trimmed());
    // `--help` must be the last option line, after the command's own options.
    QCOMPARE(listed, options + QStringList{"--help"});
}

// A text that begins with a dash, a password here, is an argument after "--".
void OptionsCliTest::textAfterDoubleDash() {
    test::TempFolder tmp;
    // Exit code 1 with the wrong-password text shows the dashed text reached the login as a
    // password. Had it been read as an option, the run would have ended with usage exit code 2
    // instead.
    tmp.layInitialPasswordStore();
    const test::ProcessResult r = cli(tmp, {"login", "--", "-primaccessouno"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, kPasswordWrongText + QLatin1Char('\n'));
}

TALLIVO_TEST_GUILESS_MAIN(OptionsCliTest)
#include "OptionsCliTest.moc"
