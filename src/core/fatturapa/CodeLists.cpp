/*
 * Holds a constant table that pairs each code of the e-invoice code lists with words a reader
 * understands, and turns codes into those words. The table is fixed when the program is built and
 * never changes, so the three functions share no changing state and need no order of calls.
 * codeWords hands out the whole table, wordsOf scans it for one code within one list, and
 * codeAndWords builds a label on top of wordsOf. A code is looked up together with its list
 * because the same code can stand in more than one list with different words, as "S" does.
 */
#include "core/fatturapa/CodeLists.h"

namespace tallivo::einvoice {
namespace {

using L = CodeList;

// The words are the schema's own, made readable; the document types' are those a register card shows.
constexpr CodeWords kCodes[] = {
    {L::TipoDocumento, u"TD01", u"Fattura"},
    {L::TipoDocumento, u"TD02", u"Acconto su fattura"},
    {L::TipoDocumento, u"TD03", u"Acconto su parcella"},
    {L::TipoDocumento, u"TD04", u"Nota di credito"},
    {L::TipoDocumento, u"TD05", u"Nota di debito"},
    {L::TipoDocumento, u"TD06", u"Parcella"},
    {L::TipoDocumento, u"TD16", u"Integrazione reverse charge interno"},
    {L::TipoDocumento, u"TD17", u"Autofattura servizi dall'estero"},
    {L::TipoDocumento, u"TD18", u"Integrazione beni intracomunitari"},
    {L::TipoDocumento, u"TD19", u"Integrazione beni art. 17 c. 2"},
    {L::TipoDocumento, u"TD20", u"Autofattura di regolarizzazione"},
    {L::TipoDocumento, u"TD21", u"Autofattura per splafonamento"},
    {L::TipoDocumento, u"TD22", u"Estrazione beni da deposito IVA"},
    {L::TipoDocumento, u"TD23", u"Estrazione da deposito IVA con versamento"},
    {L::TipoDocumento, u"TD24", u"Fattura differita"},
    {L::TipoDocumento, u"TD25", u"Fattura differita triangolare"},
    {L::TipoDocumento, u"TD26", u"Cessione di beni ammortizzabili"},
    {L::TipoDocumento, u"TD27", u"Fattura per autoconsumo"},
    {L::TipoDocumento, u"TD28", u"Acquisti da San Marino"},

    {L::RegimeFiscale, u"RF01", u"Regime ordinario"},
    {L::RegimeFiscale, u"RF02", u"Regime dei contribuenti minimi (art. 1, c. 96-117, L. 244/2007)"},
    {L::RegimeFiscale, u"RF04", u"Agricoltura e attività connesse e pesca (artt. 34 e 34-bis, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF05", u"Vendita sali e tabacchi (art. 74, c. 1, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF06", u"Commercio dei fiammiferi (art. 74, c. 1, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF07", u"Editoria (art. 74, c. 1, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF08", u"Gestione di servizi di telefonia pubblica (art. 74, c. 1, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF09",
     u"Rivendita di documenti di trasporto pubblico e di sosta (art. 74, c. 1, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF10", u"Intrattenimenti, giochi e altre attività (art. 74, c. 6, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF11", u"Agenzie di viaggi e turismo (art. 74-ter, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF12", u"Agriturismo (art. 5, c. 2, L. 413/1991)"},
    {L::RegimeFiscale, u"RF13", u"Vendite a domicilio (art. 25-bis, c. 6, DPR 600/1973)"},
    {L::RegimeFiscale, u"RF14",
     u"Rivendita di beni usati, di oggetti d'arte, d'antiquariato o da collezione (art. 36, DL 41/1995)"},
    {L::RegimeFiscale, u"RF15",
     u"Agenzie di vendite all'asta di oggetti d'arte, antiquariato o da collezione (art. 40-bis, DL 41/1995)"},
    {L::RegimeFiscale, u"RF16", u"IVA per cassa P.A. (art. 6, c. 5, DPR 633/1972)"},
    {L::RegimeFiscale, u"RF17", u"IVA per cassa (art. 32-bis, DL 83/2012)"},
    {L::RegimeFiscale, u"RF18", u"Altro regime"},
    {L::RegimeFiscale, u"RF19", u"Regime forfettario"},

    {L::Natura, u"N1", u"Escluse ex art. 15 del DPR 633/1972"},
    {L::Natura, u"N2", u"Non soggette"},
    {L::Natura, u"N2.1", u"Non soggette ad IVA ai sensi degli artt. da 7 a 7-septies del DPR 633/1972"},
    {L::Natura, u"N2.2", u"Non soggette - altri casi"},
    {L::Natura, u"N3", u"Non imponibili"},
    {L::Natura, u"N3.1", u"Non imponibili - esportazioni"},
    {L::Natura, u"N3.2", u"Non imponibili - cessioni intracomunitarie"},
    {L::Natura, u"N3.3", u"Non imponibili - cessioni verso San Marino"},
    {L::Natura, u"N3.4", u"Non imponibili - operazioni assimilate alle cessioni all'esportazione"},
    {L::Natura, u"N3.5", u"Non imponibili - a seguito di dichiarazioni d'intento"},
    {L::Natura, u"N3.6", u"Non imponibili - altre operazioni che non concorrono alla formazione del plafond"},
    {L::Natura, u"N4", u"Esenti"},
    {L::Natura, u"N5", u"Regime del margine / IVA non esposta in fattura"},
    {L::Natura, u"N6", u"Inversione contabile"},
    {L::Natura, u"N6.1", u"Inversione contabile - cessione di rottami e altri materiali di recupero"},
    {L::Natura, u"N6.2", u"Inversione contabile - cessione di oro e argento"},
    {L::Natura, u"N6.3", u"Inversione contabile - subappalto nel settore edile"},
    {L::Natura, u"N6.4", u"Inversione contabile - cessione di fabbricati"},
    {L::Natura, u"N6.5", u"Inversione contabile - cessione di telefoni cellulari"},
    {L::Natura, u"N6.6", u"Inversione contabile - cessione di prodotti elettronici"},
    {L::Natura, u"N6.7", u"Inversione contabile - prestazioni comparto edile e settori connessi"},
    {L::Natura, u"N6.8", u"Inversione contabile - operazioni settore energetico"},
    {L::Natura, u"N6.9", u"Inversione contabile - altri casi"},
    {L::Natura, u"N7", u"IVA assolta in altro Stato UE"},

    {L::ModalitaPagamento, u"MP01", u"Contanti"},
    {L::ModalitaPagamento, u"MP02", u"Assegno"},
    {L::ModalitaPagamento, u"MP03", u"Assegno circolare"},
    {L::ModalitaPagamento, u"MP04", u"Contanti presso Tesoreria"},
    {L::ModalitaPagamento, u"MP05", u"Bonifico"},
    {L::ModalitaPagamento, u"MP06", u"Vaglia cambiario"},
    {L::ModalitaPagamento, u"MP07", u"Bollettino bancario"},
    {L::ModalitaPagamento, u"MP08", u"Carta di pagamento"},
    {L::ModalitaPagamento, u"MP09", u"RID"},
    {L::ModalitaPagamento, u"MP10", u"RID utenze"},
    {L::ModalitaPagamento, u"MP11", u"RID veloce"},
    {L::ModalitaPagamento, u"MP12", u"RIBA"},
    {L::ModalitaPagamento, u"MP13", u"MAV"},
    {L::ModalitaPagamento, u"MP14", u"Quietanza erario"},
    {L::ModalitaPagamento, u"MP15", u"Giroconto su conti di contabilità speciale"},
    {L::ModalitaPagamento, u"MP16", u"Domiciliazione bancaria"},
    {L::ModalitaPagamento, u"MP17", u"Domiciliazione postale"},
    {L::ModalitaPagamento, u"MP18", u"Bollettino di c/c postale"},
    {L::ModalitaPagamento, u"MP19", u"SEPA Direct Debit"},
    {L::ModalitaPagamento, u"MP20", u"SEPA Direct Debit CORE"},
    {L::ModalitaPagamento, u"MP21", u"SEPA Direct Debit B2B"},
    {L::ModalitaPagamento, u"MP22", u"Trattenuta su somme già riscosse"},
    {L::ModalitaPagamento, u"MP23", u"PagoPA"},

    {L::CondizioniPagamento, u"TP01", u"Pagamento a rate"},
    {L::CondizioniPagamento, u"TP02", u"Pagamento completo"},
    {L::CondizioniPagamento, u"TP03", u"Anticipo"},

    {L::EsigibilitaIVA, u"I", u"Immediata"},
    {L::EsigibilitaIVA, u"D", u"Differita"},
    {L::EsigibilitaIVA, u"S", u"Scissione dei pagamenti"},

    {L::TipoRitenuta, u"RT01", u"Ritenuta d'acconto persone fisiche"},
    {L::TipoRitenuta, u"RT02", u"Ritenuta d'acconto persone giuridiche"},
    {L::TipoRitenuta, u"RT03", u"Contributo INPS"},
    {L::TipoRitenuta, u"RT04", u"Contributo ENASARCO"},
    {L::TipoRitenuta, u"RT05", u"Contributo ENPAM"},
    {L::TipoRitenuta, u"RT06", u"Altro contributo previdenziale"},

    // The reasons of the certificazione unica.
    {L::CausalePagamento, u"A", u"Lavoro autonomo nell'esercizio abituale di arte o professione"},
    {L::CausalePagamento, u"B",
     u"Utilizzazione economica di opere dell'ingegno, brevetti e processi da parte "
     u"dell'autore o dell'inventore"},
    {L::CausalePagamento, u"C", u"Utili da contratti di associazione in partecipazione con apporto di solo lavoro"},
    {L::CausalePagamento, u"D", u"Utili spettanti ai soci promotori e ai soci fondatori di società di capitali"},
    {L::CausalePagamento, u"E", u"Levata di protesti cambiari da parte dei segretari comunali"},
    {L::CausalePagamento, u"G", u"Indennità per la cessazione di attività sportiva professionale"},
    {L::CausalePagamento, u"H", u"Indennità per la cessazione di rapporti di agenzia"},
    {L::CausalePagamento, u"I", u"Indennità per la cessazione da funzioni notarili"},
    {L::CausalePagamento, u"L",
     u"Utilizzazione economica di opere dell'ingegno da parte di chi le ha avute a "
     u"titolo gratuito"},
    {L::CausalePagamento, u"L1",
     u"Utilizzazione economica di opere dell'ingegno da parte di chi ne ha acquistato i "
     u"diritti a titolo oneroso"},
    {L::CausalePagamento, u"M", u"Lavoro autonomo non esercitato abitualmente"},
    {L::CausalePagamento, u"M1", u"Assunzione di obblighi di fare, non fare o permettere"},
    {L::CausalePagamento, u"M2",
     u"Lavoro autonomo non abituale con obbligo di iscrizione alla gestione separata "
     u"ENPAPI"},
    {L::CausalePagamento, u"N", u"Indennità e compensi per attività sportive dilettantistiche"},
    {L::CausalePagamento, u"O", u"Lavoro autonomo non abituale senza obbligo di iscrizione alla gestione separata"},
    {L::CausalePagamento, u"O1",
     u"Obblighi di fare, non fare o permettere, senza obbligo di iscrizione alla "
     u"gestione separata"},
    {L::CausalePagamento, u"P",
     u"Uso o concessione di attrezzature industriali, commerciali o scientifiche da "
     u"parte di non residenti"},
    {L::CausalePagamento, u"Q", u"Provvigioni ad agente o rappresentante di commercio monomandatario"},
    {L::CausalePagamento, u"R", u"Provvigioni ad agente o rappresentante di commercio plurimandatario"},
    {L::CausalePagamento, u"S", u"Provvigioni a commissionario"},
    {L::CausalePagamento, u"T", u"Provvigioni a mediatore"},
    {L::CausalePagamento, u"U", u"Provvigioni per procacciamento di affari"},
    {L::CausalePagamento, u"V", u"Provvigioni a incaricato delle vendite a domicilio o porta a porta"},
    {L::CausalePagamento, u"V1", u"Attività commerciali non esercitate abitualmente"},
    {L::CausalePagamento, u"W", u"Corrispettivi di contratti d'appalto (art. 25-ter DPR 600/1973)"},
    {L::CausalePagamento, u"X", u"Canoni corrisposti nel 2004 a società o enti di altri Stati UE"},
    {L::CausalePagamento, u"Y",
     u"Canoni corrisposti dal 1° gennaio al 26 luglio 2005 a società o enti di altri "
     u"Stati UE"},
    {L::CausalePagamento, u"Z", u"Titolo diverso dai precedenti"},
    {L::CausalePagamento, u"ZO", u"Titolo diverso dai precedenti"},

    {L::TipoCassa, u"TC01", u"Cassa nazionale previdenza e assistenza avvocati e procuratori legali"},
    {L::TipoCassa, u"TC02", u"Cassa previdenza dottori commercialisti"},
    {L::TipoCassa, u"TC03", u"Cassa previdenza e assistenza geometri"},
    {L::TipoCassa, u"TC04", u"Cassa nazionale previdenza e assistenza ingegneri e architetti liberi professionisti"},
    {L::TipoCassa, u"TC05", u"Cassa nazionale del notariato"},
    {L::TipoCassa, u"TC06", u"Cassa nazionale previdenza e assistenza ragionieri e periti commerciali"},
    {L::TipoCassa, u"TC07", u"Ente nazionale assistenza agenti e rappresentanti di commercio (ENASARCO)"},
    {L::TipoCassa, u"TC08", u"Ente nazionale previdenza e assistenza consulenti del lavoro (ENPACL)"},
    {L::TipoCassa, u"TC09", u"Ente nazionale previdenza e assistenza medici (ENPAM)"},
    {L::TipoCassa, u"TC10", u"Ente nazionale previdenza e assistenza farmacisti (ENPAF)"},
    {L::TipoCassa, u"TC11", u"Ente nazionale previdenza e assistenza veterinari (ENPAV)"},
    {L::TipoCassa, u"TC12", u"Ente nazionale previdenza e assistenza impiegati dell'agricoltura (ENPAIA)"},
    {L::TipoCassa, u"TC13", u"Fondo previdenza impiegati imprese di spedizione e agenzie marittime"},
    {L::TipoCassa, u"TC14", u"Istituto nazionale previdenza giornalisti italiani (INPGI)"},
    {L::TipoCassa, u"TC15", u"Opera nazionale assistenza orfani sanitari italiani (ONAOSI)"},
    {L::TipoCassa, u"TC16", u"Cassa autonoma assistenza integrativa giornalisti italiani (CASAGIT)"},
    {L::TipoCassa, u"TC17", u"Ente previdenza periti industriali e periti industriali laureati (EPPI)"},
    {L::TipoCassa, u"TC18", u"Ente previdenza e assistenza pluricategoriale (EPAP)"},
    {L::TipoCassa, u"TC19", u"Ente nazionale previdenza e assistenza biologi (ENPAB)"},
    {L::TipoCassa, u"TC20", u"Ente nazionale previdenza e assistenza professione infermieristica (ENPAPI)"},
    {L::TipoCassa, u"TC21", u"Ente nazionale previdenza e assistenza psicologi (ENPAP)"},
    {L::TipoCassa, u"TC22", u"INPS"},

    {L::SocioUnico, u"SU", u"Socio unico"},
    {L::SocioUnico, u"SM", u"Più soci"},

    {L::StatoLiquidazione, u"LS", u"In liquidazione"},
    {L::StatoLiquidazione, u"LN", u"Non in liquidazione"},

    {L::TipoScontoMaggiorazione, u"SC", u"Sconto"},
    {L::TipoScontoMaggiorazione, u"MG", u"Maggiorazione"},

    {L::TipoCessionePrestazione, u"SC", u"Sconto"},
    {L::TipoCessionePrestazione, u"PR", u"Premio"},
    {L::TipoCessionePrestazione, u"AB", u"Abbuono"},
    {L::TipoCessionePrestazione, u"AC", u"Spesa accessoria"},

    {L::SoggettoEmittente, u"CC", u"Cessionario/committente"},
    {L::SoggettoEmittente, u"TZ", u"Terzo"},

    {L::FormatoTrasmissione, u"FPA12", u"Fattura verso la pubblica amministrazione"},
    {L::FormatoTrasmissione, u"FPR12", u"Fattura verso privati"},
};

} // namespace

// Returns the whole table as a read-only span, its entries in the order written above and grouped
// by list. The span points into the static array, so it stays valid for the program's whole life
// and may be kept by the caller. Nothing here picks out one list, so finding one list's entries
// means checking each entry's list field.
std::span<const CodeWords> codeWords() {
    // The built-in array converts to a span of its full length, so there is no terminating entry
    // or sentinel for a reader of the span to skip.
    return kCodes;
}

// Compares both the list and the code exactly, unit for unit, so case and spaces count: "td04" or
// "TD04 " find nothing, and nothing is trimmed or normalised first. Example: (EsigibilitaIVA, "S")
// gives "Scissione dei pagamenti", while (CausalePagamento, "S") gives "Provvigioni a
// commissionario"; the list is what tells them apart.
QString wordsOf(CodeList list, QStringView code) {
    // A straight linear scan from the top that returns on the first match. No index or sorted
    // order is kept, so the cost of a lookup grows with the number of entries before the match,
    // and a code looked up in the wrong list runs through the whole table. Were one list ever to
    // hold the same code twice, the earlier entry would win.
    for (const CodeWords& c : kCodes)
        if (c.list == list && c.code == code)
            return c.words.toString();
    // An unknown pair of list and code gives an empty string, and so does an empty code, since no
    // entry has an empty code. Every entry in the table has non-empty words, so an empty result
    // can only mean "not found"; codeAndWords relies on exactly that to choose its fallback.
    return {};
}

// Builds a label made of the code followed by its words. The code is part of the result on both
// paths, whatever the lookup finds, so the caller never loses the value it passed in.
QString codeAndWords(CodeList list, QStringView code) {
    // Looks the words up once and keeps them, since both the emptiness test and the joined label
    // need them and a second scan would repeat the same work.
    const QString words = wordsOf(list, code);
    // Joins code and words with a space, a hyphen and a space. With no words, the bare code is
    // returned, so an unknown code still shows as itself instead of vanishing. Example:
    // (TipoDocumento, "TD04") gives "TD04 - Nota di credito"; (TipoDocumento, "TD99") gives just
    // "TD99"; an empty code gives an empty string.
    return words.isEmpty() ? code.toString() : code.toString() + QStringLiteral(" - ") + words;
}

} // namespace tallivo::einvoice
