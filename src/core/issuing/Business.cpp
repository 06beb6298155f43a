/*
 * Reads, checks and writes the business's settings, kept in the "Azienda" section of an INI file,
 * and hands out the invoice counter. The kFields table ties each Business member to its INI key,
 * command-line option, label and message subject, and reading, writing, normalising and most
 * per-field checks walk that table. readBusiness decodes the file's values as UTF-8 bytes carried
 * through Latin-1 characters. writeBusiness and reserveCounter both take an exclusive lock on a
 * companion file, reread what is on disk, keep the further-advanced counter and replace the file
 * whole. businessProblems is meant for values already passed through normalisedBusiness, since its
 * code checks compare upper-case and lower-case constants exactly.
 */
#include "core/issuing/Business.h"

#include <algorithm>

#include "core/archive/ArchiveError.h"
#include "core/base/IniFile.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"
#include "core/base/SystemFile.h"
#include "core/fatturapa/CodeLists.h"
#include "core/fatturapa/OutgoingText.h"
#include "core/rules/Amounts.h"
#include "core/validators/IbanCheck.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tallivo::einvoice {
namespace {

// A file larger than this reads as no file at all, so the next write replaces it whole and
// whatever else it held is lost.
constexpr qint64 kMaxBytes = 16 * 1024;
// The counter has no row in kFields, so normalising and the field checks never touch it; only
// businessOf and writeLocked read or write it.
constexpr QLatin1StringView kCounterKey("Progressivo");
const QString kSection = QStringLiteral("Azienda");
// The counter's digits in counting order: ten digits, then the upper-case letters, giving base 36;
// the lexical comparison in writeLocked relies on this order matching character order.
const QString kCounterDigits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

using B = Business;

// One row per setting: member pointer, INI key, command-line option, label, and the subject phrase
// used in messages. businessProblems finds a field's key through its member, so a member without a
// row has its problems dropped.
const BusinessField kFields[] = {
    {&B::vat, QLatin1StringView("PartitaIva"), QLatin1StringView("--piva"), QStringLiteral("Partita IVA"),
     QStringLiteral("la partita IVA dell'azienda")},
    {&B::fiscalCode, QLatin1StringView("CodiceFiscale"), QLatin1StringView("--cf"), QStringLiteral("Codice fiscale"),
     QStringLiteral("il codice fiscale dell'azienda")},
    {&B::name, QLatin1StringView("Nome"), QLatin1StringView("--nome"), QStringLiteral("Denominazione"),
     QStringLiteral("la denominazione dell'azienda")},
    {&B::firstName, QLatin1StringView("NomeTitolare"), QLatin1StringView("--nome-titolare"),
     QStringLiteral("Nome del titolare"), QStringLiteral("il nome del titolare")},
    {&B::lastName, QLatin1StringView("CognomeTitolare"), QLatin1StringView("--cognome-titolare"),
     QStringLiteral("Cognome del titolare"), QStringLiteral("il cognome del titolare")},
    {&B::address, QLatin1StringView("Indirizzo"), QLatin1StringView("--indirizzo"), QStringLiteral("Indirizzo"),
     QStringLiteral("l'indirizzo della sede")},
    {&B::streetNumber, QLatin1StringView("NumeroCivico"), QLatin1StringView("--civico"),
     QStringLiteral("Numero civico"), QStringLiteral("il numero civico della sede")},
    {&B::postCode, QLatin1StringView("CAP"), QLatin1StringView("--cap"), QStringLiteral("CAP"),
     QStringLiteral("il CAP della sede")},
    {&B::town, QLatin1StringView("Comune"), QLatin1StringView("--comune"), QStringLiteral("Comune"),
     QStringLiteral("il comune della sede")},
    {&B::province, QLatin1StringView("Provincia"), QLatin1StringView("--provincia"), QStringLiteral("Provincia"),
     QStringLiteral("la provincia della sede")},
    {&B::regime, QLatin1StringView("RegimeFiscale"), QLatin1StringView("--regime"), QStringLiteral("Regime fiscale"),
     QStringLiteral("il regime fiscale")},
    {&B::reaOffice, QLatin1StringView("UfficioREA"), QLatin1StringView("--rea-ufficio"), QStringLiteral("Ufficio REA"),
     QStringLiteral("l'ufficio REA")},
    {&B::reaNumber, QLatin1StringView("NumeroREA"), QLatin1StringView("--rea-numero"), QStringLiteral("Numero REA"),
     QStringLiteral("il numero REA")},
    {&B::email, QLatin1StringView("Email"), QLatin1StringView("--email"), QStringLiteral("E-mail"),
     QStringLiteral("l'e-mail dell'azienda")},
    {&B::phone, QLatin1StringView("Telefono"), QLatin1StringView("--telefono"), QStringLiteral("Telefono"),
     QStringLiteral("il telefono dell'azienda")},
    {&B::rate, QLatin1StringView("AliquotaIVA"), QLatin1StringView("--aliquota"), QStringLiteral("Aliquota IVA"),
     QStringLiteral("l'aliquota IVA")},
    {&B::nature, QLatin1StringView("Natura"), QLatin1StringView("--natura"), QStringLiteral("Natura"),
     QStringLiteral("la natura")},
    {&B::natureWords, QLatin1StringView("RiferimentoNormativo"), QLatin1StringView("--riferimento"),
     QStringLiteral("Riferimento normativo"), QStringLiteral("il riferimento normativo")},
    {&B::stamp, QLatin1StringView("Bollo"), QLatin1StringView("--bollo"), QStringLiteral("Imposta di bollo"),
     QStringLiteral("l'imposta di bollo")},
    {&B::withholding, QLatin1StringView("Ritenuta"), QLatin1StringView("--ritenuta"), QStringLiteral("Ritenuta"),
     QStringLiteral("la ritenuta")},
    {&B::payment, QLatin1StringView("Pagamento"), QLatin1StringView("--pagamento"),
     QStringLiteral("Modalità di pagamento"), QStringLiteral("la modalità di pagamento")},
    {&B::iban, QLatin1StringView("IBAN"), QLatin1StringView("--iban"), QStringLiteral("IBAN"),
     QStringLiteral("l'IBAN")},
    {&B::days, QLatin1StringView("GiorniScadenza"), QLatin1StringView("--giorni"),
     QStringLiteral("Giorni alla scadenza"), QStringLiteral("i giorni alla scadenza")},
    {&B::settlement, QLatin1StringView("Liquidazione"), QLatin1StringView("--liquidazione"),
     QStringLiteral("Liquidazione IVA"), QStringLiteral("la periodicità della liquidazione IVA")},
};

// Compared as text, so "22,0" or " 22" is refused; only these exact strings pass.
const QStringList kRates = {QStringLiteral("22"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("4")};

// Exactly `count` characters, all upper-case A to Z; lower-case letters fail, so values are
// expected normalised first.
bool isLetters(const QString& text, int count) {
    static const QRegularExpression letters(QStringLiteral("^[A-Z]*$"));
    return text.size() == count && letters.match(text).hasMatch();
}

// A code counts as valid when the code list has words for it; an unknown code yields empty words.
bool isCode(CodeList list, const QString& code) {
    return !wordsOf(list, code).isEmpty();
}

// A rate as typed ("20", "20,5") in hundredths of a percent, above 0 and at most 100 with two decimals at most.
std::optional<int> percentOf(const QString& text) {
    // Example: "20,5" parses to 20.5, giving 2050 hundredths; "20,555" gives 2055.5, rounded to
    // 2056, off by 0.5, so it is refused.
    const std::optional<double> value = amounts::parse(text);
    if (!value || *value <= 0 || *value > 100)
        return std::nullopt;
    const double hundredths = amounts::roundHalfAway(*value * 100, 0);
    // The tolerance absorbs binary error such as 20.1 * 100 = 2010.0000000000002, while rejecting
    // a third decimal.
    if (std::abs(hundredths - *value * 100) > 1e-6)
        return std::nullopt;
    return int(hundredths);
}

// Returns only the first problem found, checking in turn the part count, the type, the rate and
// the causale; "RT01:20" fails at the count. withholdingOf depends on a nullopt here meaning
// percentOf accepts the middle part.
std::optional<QString> withholdingProblem(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return QStringLiteral("La ritenuta va indicata come TIPO:ALIQUOTA:CAUSALE (per esempio RT01:20:A).");
    if (!isCode(CodeList::TipoRitenuta, parts[0]))
        return QStringLiteral("Tipo di ritenuta non valido: indicare un codice da RT01 a RT06 (RT01 persone fisiche, "
                              "RT02 persone giuridiche).");
    if (!percentOf(parts[1]))
        return QStringLiteral("L'aliquota della ritenuta deve essere una percentuale maggiore di 0 e al più 100 (per "
                              "esempio 20).");
    // Z was withdrawn for invoices from 2021 on.
    if (!isCode(CodeList::CausalePagamento, parts[2]) || parts[2] == QLatin1String("Z"))
        return QStringLiteral("Causale della ritenuta non valida: indicare il codice della certificazione unica "
                              "(per esempio A, lavoro autonomo abituale).");
    return std::nullopt;
}

} // namespace

// The table itself, rows in the order written above.
std::span<const BusinessField> businessFields() {
    return kFields;
}

namespace {

// The file's text as it stands: nothing when there is none or it cannot be read as ours (too large, say), which
// a write then replaces whole. A link or a folder at the name is never read.
std::optional<IniFile> readIni(const ProgramFolder& folder) {
    // Links::Refuse keeps a symbolic link at the name from being followed.
    const WholeInput input = readWholeInput(folder.file(kBusinessFile), kMaxBytes, Links::Refuse);
    // A non-regular entry throws instead of reading as absent, so readBusiness reports it;
    // writeLocked catches it and lets the output file refuse the name.
    if (input.status == InputStatus::NotRegular)
        throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(folder.file(kBusinessFile)),
                           ArchiveError::Cause::NotRegular, kBusinessFile);
    // A missing, unreadable or oversized file reads as empty, and the next write starts a fresh
    // file.
    if (input.status != InputStatus::Ok)
        return std::nullopt;
    return IniFile(input.bytes);
}

// Values are UTF-8; the INI code hands over each byte as one Latin-1 character, which gives the bytes back whole.
// Quotes around a value are part of it, as this file has always read them.
QString valueOf(const IniFile& ini, QLatin1StringView key) {
    // Example: "Società" stored as UTF-8 arrives with its two bytes for "à" as two Latin-1
    // characters; toLatin1 restores the bytes and fromUtf8 decodes them. A missing key reads as an
    // empty string.
    return QString::fromUtf8(ini.value(kSection, key, IniFile::Quotes::Keep).value_or(QString()).toLatin1());
}

void setValueOf(IniFile& ini, QLatin1StringView key, const QString& value) {
    // The reverse of valueOf: each UTF-8 byte becomes one Latin-1 character, so the INI code
    // writes the bytes unchanged.
    ini.setValue(kSection, key, QString::fromLatin1(value.toUtf8()));
}

// A file without a partita IVA reads as no business, so reserveCounter falls back to its argument
// and writeLocked keeps no counter from disk.
std::optional<Business> businessOf(const IniFile& ini) {
    Business b;
    for (const BusinessField& f : kFields)
        b.*f.member = valueOf(ini, f.key);
    b.counter = valueOf(ini, kCounterKey);
    // Only the codice fiscale is upper-cased on reading; other codes stay as the file has them.
    b.fiscalCode = b.fiscalCode.toUpper();
    // Older files said whether to apply the stamp duty; the law says that now, and the business bore it either way.
    if (const QString stamp = b.stamp.trimmed().toLower(); stamp == QLatin1String("si") || stamp == QLatin1String("no"))
        b.stamp = kStampByBusiness;
    if (b.vat.isEmpty())
        return std::nullopt;
    return b;
}

} // namespace

// Can throw ArchiveError when the name holds something other than a regular file.
std::optional<Business> readBusiness(const ProgramFolder& folder) {
    const std::optional<IniFile> ini = readIni(folder);
    return ini ? businessOf(*ini) : std::nullopt;
}

namespace {

// The lock of every write of the file, held on a companion file: the file itself is replaced whole at each write, and a
// lock on it would stay with the file replaced. Best effort where the folder cannot take the companion: the write
// then fails with its own reason.
class WriteLock {
public:
    // The companion is created if missing; flock is retried when interrupted by a signal. If
    // opening or locking fails otherwise, construction still succeeds and the write goes ahead
    // unlocked.
    explicit WriteLock(const ProgramFolder& folder) {
        m_fd = systemfile::openNoLink(QFile::encodeName(folder.file(kLockFile)), O_RDWR | O_CREAT, 0644);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // Closing the descriptor releases the flock, so the lock lasts exactly as long as this object.
    ~WriteLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    // Hidden companion next to the settings file, never replaced, so every writer locks the same
    // inode.
    static inline const QString kLockFile = QStringLiteral(".Azienda.ini.lock");
    int m_fd = -1;
};

// Must run under WriteLock: it rereads, merges and replaces, and two unlocked writers could each
// drop the other's counter.
void writeLocked(const ProgramFolder& folder, const Business& business, Durability durability = Durability::Now) {
    // What a person wrote in the file besides our values (comments, other keys and sections) stays as it was.
    IniFile ini;
    try {
        if (std::optional<IniFile> onDisk = readIni(folder))
            ini = std::move(*onDisk);
    } catch (const ArchiveError&) {
        // Whatever stands at the name, the writer below refuses it with its own message.
    }
    QString counter = business.counter;
    // Keeps the disk's counter when it is ahead or ours is empty. Example: ours "0000A", disk
    // "0000B" gives "0000B", so saving a Business loaded earlier never moves the counter back.
    // Counters of different lengths, ours non-empty, keep ours.
    if (const std::optional<Business> onDisk = businessOf(ini))
        if (onDisk->counter.size() == counter.size() ? onDisk->counter > counter : counter.isEmpty())
            counter = onDisk->counter;
    // Values are written with whitespace runs collapsed to single spaces and trimmed.
    for (const BusinessField& f : kFields)
        setValueOf(ini, f.key, (business.*f.member).simplified());
    setValueOf(ini, kCounterKey, counter);
    // Durability defaults to Now; reserveCounter passes its caller's choice.
    OutputFile file(folder.file(kBusinessFile), durability);
    file.open().write(ini.bytes());
    file.commit();
}

} // namespace

void writeBusiness(const ProgramFolder& folder, const Business& business) {
    const WriteLock lock(folder);
    writeLocked(folder, business);
}

// Reading, advancing and writing under one lock keeps two callers from reserving the same number.
// The fallback stands in when the file has no business. A malformed or exhausted counter returns
// nothing and writes nothing.
std::optional<QString> reserveCounter(const ProgramFolder& folder, const Business& fallback, Durability durability) {
    const WriteLock lock(folder);
    Business kept = readBusiness(folder).value_or(fallback);
    const std::optional<QString> next = nextProgressive(kept.counter);
    if (!next)
        return std::nullopt;
    kept.counter = *next;
    writeLocked(folder, kept, durability);
    return next;
}

// Upper-case for codes and lower-case for stamp and settlement match the exact comparisons in
// businessProblems; the IBAN loses every space, not only repeated ones.
Business normalisedBusiness(Business b) {
    for (const BusinessField& f : kFields)
        b.*f.member = (b.*f.member).simplified();
    for (QString* code : {&b.fiscalCode, &b.province, &b.regime, &b.reaOffice, &b.nature, &b.withholding, &b.payment})
        *code = code->toUpper();
    b.iban = b.iban.remove(QLatin1Char(' ')).toUpper();
    b.stamp = b.stamp.toLower();
    b.settlement = b.settlement.toLower();
    return b;
}

// One field can collect several problems, each paired with its INI key. Only the partita IVA is
// required; every other check skips an empty value.
std::vector<FieldProblem> businessProblems(const Business& b) {
    std::vector<FieldProblem> problems;
    // Finds the table row of `member` to name its key.
    const auto add = [&](QString Business::*member, const QString& text) {
        for (const BusinessField& f : kFields)
            if (f.member == member)
                problems.push_back({f.key, text});
    };
    // A control character (a tab, a line end, anything below the space) goes into no element of the invoice.
    for (const BusinessField& f : kFields) {
        const QString& value = b.*(f.member);
        // Checked on every field in table order. The subject's first letter is capitalised: "la
        // partita IVA" becomes "La partita IVA".
        if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
            problems.push_back({f.key, QStringLiteral("%1 contiene un carattere di controllo (una tabulazione, un "
                                                      "a capo o simili): toglierlo.")
                                           .arg(f.subject.left(1).toUpper() + f.subject.mid(1))});
    }
    if (const std::optional<QString> problem = vatProblem(b.vat, kOfTheBusiness))
        add(&B::vat, *problem);
    if (!b.fiscalCode.isEmpty())
        if (const std::optional<QString> problem = fiscalCodeProblem(b.fiscalCode, kOfTheBusiness))
            add(&B::fiscalCode, *problem);
    // Owner's names go together: both or neither, the problem reported on the missing one.
    if (b.firstName.isEmpty() != b.lastName.isEmpty())
        add(b.firstName.isEmpty() ? &B::firstName : &B::lastName,
            QStringLiteral("Indicare sia il nome sia il cognome del titolare."));
    if (!b.streetNumber.isEmpty() && !isBasicLatin(b.streetNumber, 8))
        add(&B::streetNumber, QStringLiteral("Il numero civico della sede può avere al più 8 caratteri, senza "
                                             "lettere accentate."));
    if (!b.postCode.isEmpty() && !isPostCode(b.postCode))
        add(&B::postCode, QStringLiteral("Il CAP della sede deve essere di 5 cifre."));
    if (!b.province.isEmpty() && !isLetters(b.province, 2))
        add(&B::province, QStringLiteral("La provincia della sede va indicata con la sigla di 2 lettere (per esempio "
                                         "RM)."));
    if (!b.regime.isEmpty() && !isCode(CodeList::RegimeFiscale, b.regime))
        add(&B::regime, QStringLiteral("Regime fiscale non valido: indicare un codice da RF01 a RF19 (RF01 "
                                       "ordinario, RF19 forfettario)."));
    // Office and number of the REA go together, like the owner's names.
    if (b.reaOffice.isEmpty() != b.reaNumber.isEmpty())
        add(b.reaOffice.isEmpty() ? &B::reaOffice : &B::reaNumber,
            QStringLiteral("Indicare sia l'ufficio sia il numero di iscrizione al REA, oppure nessuno dei due."));
    if (!b.reaOffice.isEmpty() && !isLetters(b.reaOffice, 2))
        add(&B::reaOffice, QStringLiteral("L'ufficio REA va indicato con la sigla di 2 lettere della provincia."));
    if (!b.reaNumber.isEmpty() && !isBasicLatin(b.reaNumber, 20))
        add(&B::reaNumber, QStringLiteral("Il numero REA può avere al più 20 caratteri, senza lettere accentate."));
    if (!b.email.isEmpty() && !isContactEmail(b.email))
        add(&B::email, QStringLiteral("L'e-mail dell'azienda non è un indirizzo valido (nome@dominio.it)."));
    // Five to twelve characters; shorter numbers are refused here, longer ones by isBasicLatin.
    if (!b.phone.isEmpty() && (b.phone.size() < 5 || !isBasicLatin(b.phone, 12)))
        add(&B::phone, QStringLiteral("Il telefono dell'azienda deve avere da 5 a 12 caratteri, senza lettere "
                                      "accentate."));
    // Rate and nature exclude each other; the clash is reported on the nature.
    if (!b.rate.isEmpty() && !b.nature.isEmpty())
        add(&B::nature, QStringLiteral("Indicare l'aliquota IVA oppure la natura dell'operazione senza IVA, non "
                                       "entrambe."));
    if (!b.rate.isEmpty() && !kRates.contains(b.rate))
        add(&B::rate, QStringLiteral("L'aliquota IVA deve essere 22, 10, 5 o 4."));
    if (!b.nature.isEmpty() && !isCurrentNature(b.nature))
        add(&B::nature, QStringLiteral("Natura non valida: indicare un codice come N2.2 (regime forfettario) o N4 "
                                       "(operazioni esenti)."));
    // Only the two constants pass, compared exactly, so the lower-casing of normalisedBusiness is
    // assumed.
    if (!b.stamp.isEmpty() && !QStringList{kStampByBusiness, kStampByClient}.contains(b.stamp))
        add(&B::stamp, QStringLiteral("L'imposta di bollo va indicata con azienda (a suo carico) o cliente (addebitata "
                                      "al cliente): se è dovuta lo dice la legge, con operazioni esenti oltre "
                                      "77,47 €."));
    if (!b.withholding.isEmpty())
        if (const std::optional<QString> problem = withholdingProblem(b.withholding))
            add(&B::withholding, *problem);
    if (!b.payment.isEmpty() && !isCode(CodeList::ModalitaPagamento, b.payment))
        add(&B::payment, QStringLiteral("Modalità di pagamento non valida: indicare un codice da MP01 a MP23 (MP05 "
                                        "bonifico, MP01 contanti, MP08 carta)."));
    // Each verdict of the IBAN check maps to one message; a valid IBAN adds none.
    if (!b.iban.isEmpty())
        switch (checkIban(b.iban).outcome) {
        case Verdict::Outcome::Valid:
            break;
        case Verdict::Outcome::InputWarning:
            add(&B::iban, QStringLiteral("L'IBAN deve essere di 27 caratteri."));
            break;
        case Verdict::Outcome::Invalid:
            add(&B::iban, QStringLiteral("L'IBAN non è valido: controllare i caratteri."));
            break;
        }
    if (!b.settlement.isEmpty() && !QStringList{kMonthly, kQuarterly}.contains(b.settlement))
        add(&B::settlement, QStringLiteral("La liquidazione IVA va indicata con mensile o trimestrale."));
    bool daysOk = false;
    // toInt fails on text such as "abc", leaving daysOk false; "-1" and "1000" parse but fall
    // outside 0 to 999.
    if (!b.days.isEmpty() && (b.days.toInt(&daysOk) < 0 || !daysOk || b.days.toInt() > 999))
        add(&B::days, QStringLiteral("I giorni alla scadenza devono essere un numero da 0 a 999."));
    // The texts an invoice writes as they are: a character it cannot hold would reach the client as "?".
    for (const BusinessField& f : kFields)
        if (f.member == &B::name || f.member == &B::firstName || f.member == &B::lastName || f.member == &B::address ||
            f.member == &B::town || f.member == &B::natureWords)
            if (const std::optional<QString> problem =
                    unwritableProblem(f.subject.left(1).toUpper() + f.subject.mid(1), b.*f.member))
                add(f.member, *problem);
    return problems;
}

// Lists missing values only, as phrases, not invalid ones. A name is present when there is a
// denomination or both of the owner's names.
QStringList sellerGaps(const Business& b) {
    QStringList gaps;
    if (b.vat.isEmpty())
        gaps.append(QStringLiteral("la partita IVA dell'azienda"));
    if (b.name.isEmpty() && (b.firstName.isEmpty() || b.lastName.isEmpty()))
        gaps.append(QStringLiteral("la denominazione dell'azienda (o nome e cognome del titolare)"));
    for (const auto& [value, what] : {std::pair{&b.address, "l'indirizzo della sede"},
                                      {&b.postCode, "il CAP della sede"},
                                      {&b.town, "il comune della sede"},
                                      {&b.regime, "il regime fiscale"}})
        if (value->isEmpty())
            gaps.append(QString::fromUtf8(what));
    return gaps;
}

// Only a setting businessProblems would accept gives a result. Example: "RT01:20:A" gives type
// RT01, 2000 hundredths, causale A; percentOf cannot fail here, since withholdingProblem already
// accepted the rate.
std::optional<WithholdingSetting> withholdingOf(const QString& text) {
    if (text.isEmpty() || withholdingProblem(text))
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(':'));
    return WithholdingSetting{parts[0], *percentOf(parts[1]), parts[2]};
}

// N2, N3 and N6 remain in the code list but are refused as withdrawn.
bool isCurrentNature(const QString& code) {
    static const QStringList withdrawn = {QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N6")};
    return isCode(CodeList::Natura, code) && !withdrawn.contains(code);
}

// Adds one to a five-digit base-36 counter with carry; an empty counter starts from "00000", so
// the first number is "00001". Lower-case input is accepted after upper-casing.
std::optional<QString> nextProgressive(const QString& last) {
    QString next = last.isEmpty() ? QStringLiteral("00000") : last.toUpper();
    if (next.size() != 5 || std::any_of(next.begin(), next.end(), [](QChar c) { return !kCounterDigits.contains(c); }))
        return std::nullopt;
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        // Example: "0000Z" carries from its last digit, which becomes '0', into the next, giving
        // "00010"; "00009" simply becomes "0000A".
        const qsizetype digit = kCounterDigits.indexOf(next[i]);
        if (digit + 1 < kCounterDigits.size()) {
            next[i] = kCounterDigits[digit + 1];
            return next;
        }
        next[i] = QLatin1Char('0');
    }
    // Every digit carried, as from "ZZZZZ": the counter is exhausted.
    return std::nullopt;
}

} // namespace tallivo::einvoice
