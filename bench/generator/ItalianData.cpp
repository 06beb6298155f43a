/*
 * Holds the fixed pools of Italian sample data that the generator draws from: person names, towns
 * with their codes, streets, business words, payment and note texts, and the themes of sales and
 * purchases. Every pool is a constexpr array at namespace scope, handed out by its accessor as a
 * read-only std::span, so callers see data with static lifetime and cannot change it. Each array
 * has at least one entry, which Rng::below needs (0 < n) when a caller picks from it with
 * Rng::pick.
 */
#include "ItalianData.h"

namespace tallivo::gen::data {
namespace {

// Some surnames have a space or an apostrophe ("De Luca", "D'Angelo") and some end in an accented
// vowel ("Carrà", "Lucà"), so plainLetters must strip each kind before codiceFiscale takes
// consonants. For example, "D'Amico" reaches it as DAMICO and yields DMC.
constexpr const char* kSurnames[] = {
    "Rossi",      "Russo",     "Ferrari",    "Esposito",   "Bianchi",    "Romano",    "Colombo",     "Ricci",
    "Marino",     "Greco",     "Bruno",      "Gallo",      "Conti",      "De Luca",   "Mancini",     "Costa",
    "Giordano",   "Rizzo",     "Lombardi",   "Moretti",    "Barbieri",   "Fontana",   "Santoro",     "Mariani",
    "Rinaldi",    "Caruso",    "Ferrara",    "Galli",      "Martini",    "Leone",     "Longo",       "Gentile",
    "Martinelli", "Vitale",    "Lombardo",   "Serra",      "Coppola",    "De Santis", "D'Angelo",    "Marchetti",
    "Parisi",     "Villa",     "Conte",      "Ferraro",    "Ferri",      "Fabbri",    "Bianco",      "Marini",
    "Grasso",     "Valentini", "Messina",    "Sala",       "De Angelis", "Gatti",     "Pellegrini",  "Palumbo",
    "Sanna",      "Farina",    "Rizzi",      "Monti",      "Cattaneo",   "Morelli",   "Amato",       "Silvestri",
    "Mazza",      "Testa",     "Grassi",     "Pellegrino", "Carbone",    "Giuliani",  "Benedetti",   "Barone",
    "Rossetti",   "Caputo",    "Montanari",  "Guerra",     "Palmieri",   "Bernardi",  "Martino",     "Fiore",
    "De Rosa",    "Ferretti",  "Bellini",    "Basile",     "Riva",       "Donati",    "Piras",       "Vitali",
    "Battaglia",  "Sartori",   "Neri",       "Costantini", "Milani",     "Pagano",    "Ruggiero",    "Sorrentino",
    "D'Amico",    "Orlando",   "D'Agostino", "Carrà",      "Bernabò",    "Lucà",      "Mastrangelo", "Di Pietro",
};

// "Niccolò" and "Nicolò" differ by one c, yet both give NCL: NCCL has four consonants and takes
// the 1st, 3rd and 4th, while NCL has three and is used as it is. "Gian Luca" loses its space and
// gives GLC from GNLC.
constexpr const char* kMaleNames[] = {
    "Mario",   "Giuseppe", "Giovanni", "Antonio", "Luigi",     "Francesco", "Alessandro", "Andrea",
    "Marco",   "Luca",     "Matteo",   "Lorenzo", "Davide",    "Simone",    "Federico",   "Riccardo",
    "Stefano", "Paolo",    "Roberto",  "Massimo", "Salvatore", "Vincenzo",  "Fabio",      "Claudio",
    "Giorgio", "Enrico",   "Emanuele", "Daniele", "Michele",   "Filippo",   "Tommaso",    "Gabriele",
    "Niccolò", "Nicolò",   "Pietro",   "Carlo",   "Gian Luca", "Sergio",    "Alberto",    "Domenico",
};

// "Anna Maria" keeps its space until plainLetters removes it, which gives consonants NNMR and the
// name part NMR.
constexpr const char* kFemaleNames[] = {
    "Maria",      "Anna",     "Giulia", "Francesca", "Chiara",   "Sara",     "Laura",      "Valentina",
    "Alessandra", "Silvia",   "Elena",  "Federica",  "Martina",  "Paola",    "Roberta",    "Giorgia",
    "Sofia",      "Aurora",   "Alice",  "Elisa",     "Cristina", "Monica",   "Barbara",    "Daniela",
    "Simona",     "Claudia",  "Angela", "Rosa",      "Teresa",   "Giovanna", "Anna Maria", "Lucia",
    "Noemi",      "Beatrice", "Ilaria", "Marta",     "Caterina", "Irene",    "Serena",     "Gemma",
};

// Towns follow the field order of Town. Every cadastral code is one letter and three digits: the
// four characters codiceFiscale appends after 11 others to reach the 15 passed to
// oddEvenCheckLetter. Every CAP has five digits and keeps a leading zero as text ("00184",
// "09121"). Roma and Milano appear twice with different CAPs. Smaller towns share their city's
// province, area code and VAT office (Cantù and Como both use CO, 031 and 013), and several names
// carry accents (Forlì, Paternò).
constexpr Town kTowns[] = {
    {"Roma", "RM", "00184", "H501", "06", "058"},
    {"Roma", "RM", "00136", "H501", "06", "100"},
    {"Milano", "MI", "20121", "F205", "02", "015"},
    {"Milano", "MI", "20146", "F205", "02", "015"},
    {"Napoli", "NA", "80133", "F839", "081", "063"},
    {"Torino", "TO", "10121", "L219", "011", "001"},
    {"Palermo", "PA", "90133", "G273", "091", "082"},
    {"Genova", "GE", "16121", "D969", "010", "010"},
    {"Bologna", "BO", "40121", "A944", "051", "037"},
    {"Firenze", "FI", "50122", "D612", "055", "048"},
    {"Bari", "BA", "70121", "A662", "080", "072"},
    {"Catania", "CT", "95121", "C351", "095", "087"},
    {"Venezia", "VE", "30121", "L736", "041", "027"},
    {"Verona", "VR", "37121", "L781", "045", "023"},
    {"Messina", "ME", "98122", "F158", "090", "083"},
    {"Padova", "PD", "35121", "G224", "049", "028"},
    {"Trieste", "TS", "34121", "L424", "040", "032"},
    {"Brescia", "BS", "25121", "B157", "030", "017"},
    {"Parma", "PR", "43121", "G337", "0521", "034"},
    {"Modena", "MO", "41121", "F257", "059", "036"},
    {"Reggio Calabria", "RC", "89121", "H224", "0965", "080"},
    {"Reggio Emilia", "RE", "42121", "H223", "0522", "035"},
    {"Perugia", "PG", "06121", "G478", "075", "054"},
    {"Livorno", "LI", "57121", "E625", "0586", "049"},
    {"Ravenna", "RA", "48121", "H199", "0544", "039"},
    {"Cagliari", "CA", "09121", "B354", "070", "092"},
    {"Foggia", "FG", "71121", "D643", "0881", "071"},
    {"Salerno", "SA", "84121", "H703", "089", "065"},
    {"Ferrara", "FE", "44121", "D548", "0532", "038"},
    {"Sassari", "SS", "07100", "I452", "079", "090"},
    {"Latina", "LT", "04100", "E472", "0773", "059"},
    {"Bergamo", "BG", "24121", "A794", "035", "016"},
    {"Forlì", "FC", "47121", "D704", "0543", "040"},
    {"Trento", "TN", "38122", "L378", "0461", "022"},
    {"Vicenza", "VI", "36100", "L840", "0444", "024"},
    {"Bolzano", "BZ", "39100", "A952", "0471", "021"},
    {"Novara", "NO", "28100", "F952", "0321", "003"},
    {"Piacenza", "PC", "29121", "G535", "0523", "033"},
    {"Ancona", "AN", "60121", "A271", "071", "042"},
    {"Udine", "UD", "33100", "L483", "0432", "030"},
    {"Lecce", "LE", "73100", "E506", "0832", "075"},
    {"Pesaro", "PU", "61121", "G479", "0721", "041"},
    {"La Spezia", "SP", "19121", "E463", "0187", "011"},
    {"Como", "CO", "22100", "C933", "031", "013"},
    {"Pisa", "PI", "56121", "G702", "050", "050"},
    {"Lucca", "LU", "55100", "E715", "0583", "046"},
    {"Treviso", "TV", "31100", "L407", "0422", "026"},
    {"Varese", "VA", "21100", "L682", "0332", "012"},
    {"Asti", "AT", "14100", "A479", "0141", "005"},
    {"Cuneo", "CN", "12100", "D205", "0171", "004"},
    {"Arezzo", "AR", "52100", "A390", "0575", "051"},
    {"Siena", "SI", "53100", "I726", "0577", "052"},
    {"Pescara", "PE", "65121", "G482", "085", "068"},
    {"Terni", "TR", "05100", "L117", "0744", "055"},
    {"Prato", "PO", "59100", "G999", "0574", "097"},
    {"Monza", "MB", "20900", "F704", "039", "096"},
    {"Caserta", "CE", "81100", "B963", "0823", "061"},
    {"Taranto", "TA", "74121", "L049", "099", "073"},
    {"Cosenza", "CS", "87100", "D086", "0984", "078"},
    {"Potenza", "PZ", "85100", "G942", "0971", "076"},
    {"Campobasso", "CB", "86100", "B519", "0874", "070"},
    {"L'Aquila", "AQ", "67100", "A345", "0862", "066"},
    {"Aosta", "AO", "11100", "A326", "0165", "007"},
    {"Cantù", "CO", "22063", "B639", "031", "013"},
    {"Paternò", "CT", "95047", "G371", "095", "087"},
    {"Cefalù", "PA", "90015", "C421", "0921", "082"},
    {"Giugliano in Campania", "NA", "80014", "E054", "081", "102"},
    {"Torre del Greco", "NA", "80059", "L259", "081", "063"},
    {"Sesto San Giovanni", "MI", "20099", "I690", "02", "096"},
    {"Cinisello Balsamo", "MI", "20092", "C707", "02", "096"},
    {"Imola", "BO", "40026", "E289", "0542", "101"},
    {"Carpi", "MO", "41012", "B819", "059", "036"},
    {"Viareggio", "LU", "55049", "L833", "0584", "046"},
    {"Sanremo", "IM", "18038", "I138", "0184", "008"},
    {"Rimini", "RN", "47921", "H294", "0541", "040"},
    {"Chiavari", "GE", "16043", "C621", "0185", "099"},
};

// Street names mix Via, Viale, Corso, Piazza and Largo with Roman numerals ("Via XX Settembre")
// and with accents or apostrophes ("Via Unità d'Italia").
constexpr const char* kStreets[] = {
    "Via Roma",
    "Via Garibaldi",
    "Corso Vittorio Emanuele II",
    "Via Mazzini",
    "Piazza Cavour",
    "Via Dante Alighieri",
    "Viale della Repubblica",
    "Via XX Settembre",
    "Via Nazionale",
    "Via Verdi",
    "Via Marconi",
    "Via Matteotti",
    "Via Gramsci",
    "Corso Italia",
    "Via San Francesco",
    "Largo Augusto",
    "Via dei Mille",
    "Via Cesare Battisti",
    "Via Manzoni",
    "Piazza del Popolo",
    "Via Nino Bixio",
    "Via Papa Giovanni XXIII",
    "Via Leopardi",
    "Via Carducci",
    "Via Pascoli",
    "Via Kennedy",
    "Via Trieste",
    "Via Torino",
    "Via Sant'Antonio",
    "Via Unità d'Italia",
    "Via della Libertà",
    "Via Fratelli Cervi",
    "Viale Europa",
    "Via Aldo Moro",
    "Via Vittorio Veneto",
    "Via IV Novembre",
};

// Lines of business, one word each.
constexpr const char* kActivities[] = {
    "Costruzioni", "Impianti",   "Trasporti",   "Informatica", "Servizi",        "Arredamenti",
    "Alimentari",  "Ferramenta", "Elettronica", "Edilizia",    "Termoidraulica", "Tipografia",
    "Autoricambi", "Serramenti", "Ceramiche",   "Pulizie",     "Forniture",      "Meccanica",
};

// Srl is listed three times, so a uniform pick such as Rng::pick returns it three times in five,
// and Snc and Sas one time in five each.
constexpr const char* kLegalForms[] = {"Srl", "Srl", "Srl", "Snc", "Sas"};

// Three-digit mobile prefixes, kept as text like the other codes here.
constexpr const char* kMobilePrefixes[] = {"320", "328", "329", "333", "335", "338", "339", "340",
                                           "345", "347", "348", "349", "366", "380", "388", "393"};

// Domains for personal e-mail addresses, all plain ASCII.
constexpr const char* kPersonalMailDomains[] = {"gmail.com",  "libero.it", "alice.it",   "virgilio.it",
                                                "hotmail.it", "yahoo.it",  "tiscali.it", "outlook.it"};

// Five-digit bank codes, kept as text so that leading zeros ("01030", "02008") survive.
constexpr const char* kBankCodes[] = {"03069", "02008", "05034", "01030", "05696",
                                      "06230", "07601", "05387", "03032", "08327"};

// Payment methods range from one word to a whole phrase.
constexpr const char* kClientPayments[] = {
    "Contanti",
    "Bonifico bancario",
    "Carta di credito",
    "Bancomat",
    "Assegno bancario",
    "RiBa 30 giorni",
    "Bonifico a 60 giorni data fattura",
};

// Tariffs mix a percent sign with amounts written with a decimal comma ("45,00 €"), as Italian
// text writes them.
constexpr const char* kClientTariffs[] = {
    "Tariffa standard",      "Sconto 10%", "Convenzione aziendale", "Listino rivenditori", "Tariffa oraria 45,00 €",
    "Forfait mensile 120 €",
};

// Each note ends with a full stop, and several carry accents, a colon or a semicolon.
constexpr const char* kClientNotes[] = {
    "Preferisce essere contattato al mattino.",
    "Cliente dal 2015, molto puntuale nei pagamenti.",
    "Richiede sempre la fattura elettronica: codice destinatario M5UXCR1.",
    "Non chiamare il venerdì pomeriggio.",
    "Parla solo tedesco e italiano; la figlia segue la contabilità.",
    "Presentato da un altro cliente; applicare lo sconto di benvenuto.",
};

// Kept apart from kClientNotes, so the two fields draw from different texts.
constexpr const char* kOpenQuestions[] = {
    "Attende il preventivo per il rinnovo del contratto.",
    "Contesta l'ultima fattura: da verificare le ore fatturate.",
    "Da restituire la copia firmata del contratto.",
    "Manca il documento d'identità aggiornato.",
};

// Payment terms use the abbreviations found on invoices ("gg d.f.", "f.m."), so the text has dots
// inside it.
constexpr const char* kSupplierPayments[] = {
    "Bonifico 30 gg d.f.", "RiBa 60 gg f.m.", "Rimessa diretta", "Bonifico anticipato", "Contrassegno",
};

// Every entry lists goods separated by commas, so any CSV export of the field must quote it.
constexpr const char* kSupplierArticles[] = {
    "Materiale elettrico, cavi e quadri", "Toner, carta e cancelleria per ufficio",
    "Ricambi auto e lubrificanti",        "Piastrelle, sanitari e rubinetteria",
    "Computer, stampanti e assistenza",   "Prodotti per la pulizia professionale",
    "Legname e pannelli truciolari",      "Vernici, smalti e solventi",
};

constexpr const char* kSupplierOffers[] = {
    "Sconto 5% su ordini superiori a 1000 €",
    "Trasporto gratuito sopra i 300 €",
    "Sconto 3% per pagamento anticipato",
    "Listino 2024 con aumenti del 4%",
};

// Ordering habits; they include apostrophes and a time of day ("12:00").
constexpr const char* kSupplierOrdering[] = {
    "Ordine via e-mail all'ufficio commerciale",
    "Ordine telefonico entro le 12:00, consegna il giorno dopo",
    "Portale online del fornitore",
    "Tramite l'agente di zona, passa il martedì",
};

constexpr const char* kSupplierNotes[] = {
    "Consegne solo al mattino.",
    "Chiede la conferma d'ordine scritta.",
    "Chiuso per ferie in agosto.",
    "Referente amministrativo diverso dal titolare.",
};

// Sale themes follow the field order of OperationTheme: type, three-letter code prefix, three
// descriptions, then the euro range. In every entry minEuro is below maxEuro, so a draw such as
// Rng::between(minEuro, maxEuro) has a non-empty range; Manutenzione, 60..400, spans 400 - 60 + 1
// = 341 values.
constexpr OperationTheme kSaleThemes[] = {
    {"Consulenza",
     "CON",
     {"Consulenza fiscale trimestrale", "Consulenza del lavoro", "Parere legale scritto"},
     80,
     1500},
    {"Manutenzione",
     "MAN",
     {"Manutenzione caldaia annuale", "Manutenzione impianto di climatizzazione", "Controllo estintori"},
     60,
     400},
    {"Vendita",
     "PRD",
     {"Fornitura materiale di consumo", "Vendita stampante multifunzione", "Fornitura arredi per ufficio"},
     20,
     5000},
    {"Riparazione",
     "RIP",
     {"Riparazione impianto elettrico", "Sostituzione display smartphone", "Riparazione tapparelle"},
     40,
     800},
    {"Installazione",
     "INS",
     {"Installazione condizionatore 12000 BTU", "Posa in opera serramenti", "Installazione impianto d'allarme"},
     300,
     6000},
    {"Formazione",
     "FOR",
     {"Corso di formazione sulla sicurezza", "Corso di inglese commerciale", "Corso base di contabilità"},
     150,
     2500},
    {"Abbonamento",
     "ABB",
     {"Abbonamento annuale assistenza software", "Canone di manutenzione mensile", "Abbonamento palestra trimestrale"},
     30,
     900},
    {"Servizi",
     "SRV",
     {"Tinteggiatura locali", "Pulizia uffici mensile", "Servizio fotografico per l'attività"},
     100,
     3000},
};

// Purchase themes use the same layout as the sale ones. All sixteen prefixes across both tables
// differ (CAN, CAR and CON included), so a prefix identifies exactly one theme.
constexpr OperationTheme kPurchaseThemes[] = {
    {"Acquisto merce", "ACQ", {"Acquisto merce per la rivendita", "Materiale di magazzino", "Ricambi"}, 50, 8000},
    {"Utenze", "UTE", {"Fornitura energia elettrica", "Fornitura gas metano", "Servizio idrico"}, 40, 1200},
    {"Affitto", "AFF", {"Canone di locazione mensile", "Spese condominiali", "Affitto magazzino"}, 400, 2500},
    {"Servizi professionali",
     "PRO",
     {"Servizio di contabilità", "Consulenza legale", "Elaborazione buste paga"},
     100,
     3000},
    {"Cancelleria", "CAN", {"Acquisto toner e carta", "Materiale di cancelleria", "Buste e carta intestata"}, 15, 400},
    {"Carburante",
     "CAR",
     {"Rifornimento carburante automezzi", "Carta carburante mensile", "Gasolio furgone"},
     30,
     600},
    {"Assicurazione",
     "ASS",
     {"Polizza RC professionale", "Assicurazione automezzi", "Polizza incendio e furto"},
     200,
     2800},
    {"Telefonia", "TEL", {"Abbonamento linea fibra", "Traffico telefonico mobile", "Centralino in cloud"}, 25, 300},
};

// Some details hold digits and semicolons inside the sentence ("Ore di lavoro: 4; ...").
constexpr const char* kOperationDetails[] = {
    "Intervento eseguito presso la sede del cliente.",         "Come da preventivo accettato, materiale incluso.",
    "Ore di lavoro: 4; uscita del tecnico compresa.",          "Consegna effettuata con corriere espresso.",
    "Lavoro concluso in due giornate; collaudo positivo.",     "Prezzo concordato al telefono, sconto già applicato.",
    "Fattura elettronica inviata al sistema di interscambio.",
};

constexpr const char* kOperationNotes[] = {
    "Pagamento con bonifico bancario.",         "Saldo alla consegna.",
    "Sollecitato il pagamento via e-mail.",     "Fattura inviata via PEC.",
    "Pagato in contanti, rilasciata ricevuta.", "Rateizzato in tre mensilità.",
};

} // namespace

// Each accessor turns its array into a span of the array's full length. The span points into
// static storage, so it stays valid for the whole program and may be kept.
std::span<const char* const> surnames() {
    return kSurnames;
}
std::span<const char* const> maleNames() {
    return kMaleNames;
}
std::span<const char* const> femaleNames() {
    return kFemaleNames;
}
// Towns come as whole Town records, so one pick gives a name, CAP, cadastral code and VAT office
// that belong together.
std::span<const Town> towns() {
    return kTowns;
}
std::span<const char* const> streets() {
    return kStreets;
}
std::span<const char* const> activities() {
    return kActivities;
}
// The span includes the repeated Srl entries, so its size is 5, not 3.
std::span<const char* const> legalForms() {
    return kLegalForms;
}
std::span<const char* const> mobilePrefixes() {
    return kMobilePrefixes;
}
std::span<const char* const> personalMailDomains() {
    return kPersonalMailDomains;
}
std::span<const char* const> bankCodes() {
    return kBankCodes;
}
std::span<const char* const> clientPayments() {
    return kClientPayments;
}
std::span<const char* const> clientTariffs() {
    return kClientTariffs;
}
std::span<const char* const> clientNotes() {
    return kClientNotes;
}
std::span<const char* const> openQuestions() {
    return kOpenQuestions;
}
std::span<const char* const> supplierPayments() {
    return kSupplierPayments;
}
std::span<const char* const> supplierArticles() {
    return kSupplierArticles;
}
std::span<const char* const> supplierOffers() {
    return kSupplierOffers;
}
std::span<const char* const> supplierOrdering() {
    return kSupplierOrdering;
}
std::span<const char* const> supplierNotes() {
    return kSupplierNotes;
}
// Sales and purchases are separate spans over disjoint themes.
std::span<const OperationTheme> saleThemes() {
    return kSaleThemes;
}
std::span<const OperationTheme> purchaseThemes() {
    return kPurchaseThemes;
}
std::span<const char* const> operationDetails() {
    return kOperationDetails;
}
std::span<const char* const> operationNotes() {
    return kOperationNotes;
}

} // namespace tallivo::gen::data
