/*
 * Fills a program folder's four archives with generated records: clients and suppliers first, then
 * receipts and payments whose party names and codes are read back from the contact archives just
 * written. Field positions are looked up by name once per layout into ContactFields or
 * OperationFields. The fill functions then write through those integer positions into one reused
 * Record. append opens each archive once for writing and seeds an Rng from the seed, the archive
 * kind and the archive's current record count. The call order in generateArchives matters, because
 * operations take their parties from Clienti and Fornitori.
 */
#include "ArchiveGenerator.h"

#include "Fakes.h"

#include "core/archive/Record.h"
#include "core/rules/SaveRules.h"

#include <stdexcept>
#include <vector>

namespace tallivo::gen {
namespace {

// Looks up a required field; a layout without it throws std::logic_error instead of returning -1
// as optionalFieldAt does.
int fieldAt(const RecordLayout& layout, QStringView name) {
    const int i = layout.indexOf(name);
    if (i < 0)
        throw std::logic_error("generator: the record has no field " + name.toString().toStdString());
    return i;
}

// -1 when the layout has no such field (client-only and supplier-only fields).
int optionalFieldAt(const RecordLayout& layout, QStringView name) {
    return layout.indexOf(name);
}

// Field positions looked up once per archive: by name for every field of every record, the lookups
// would cost more than the writing.
struct ContactFields {
    // One struct serves both contact layouts. The name field is Cliente when the layout has it,
    // otherwise Ditta. The payment field is Estremi, otherwise Pagamento. Fields in the
    // client-only and supplier-only groups resolve to -1 on the layout that lacks them.
    explicit ContactFields(const RecordLayout& l)
        : name(l.indexOf(u"Cliente") >= 0 ? fieldAt(l, u"Cliente") : fieldAt(l, u"Ditta")),
          recapito(fieldAt(l, u"Recapito")), indirizzo(fieldAt(l, u"IndirizzoRes")), prov(fieldAt(l, u"ProvRes")),
          comune(fieldAt(l, u"ComuneRes")), cap(fieldAt(l, u"CapRes")),
          payment(l.indexOf(u"Estremi") >= 0 ? fieldAt(l, u"Estremi") : fieldAt(l, u"Pagamento")),
          telCasa(fieldAt(l, u"TelCasa")), telUff(fieldAt(l, u"TelUff")), telCel(fieldAt(l, u"TelCel")),
          fax(fieldAt(l, u"Fax")), email(fieldAt(l, u"Email")), codFisc(fieldAt(l, u"CodFisc")),
          carta(fieldAt(l, u"Carta")), scadeCarta(fieldAt(l, u"ScadeCarta")), partitaIva(fieldAt(l, u"PartitaIva")),
          iban(fieldAt(l, u"Iban")), questioni(fieldAt(l, u"Questioni")), note(fieldAt(l, u"Note")),
          ricontatta(fieldAt(l, u"Ricontatta")), dataNasc(optionalFieldAt(l, u"DataNasc")),
          comuneNasc(optionalFieldAt(l, u"ComuneNasc")), provNasc(optionalFieldAt(l, u"ProvNasc")),
          sesso(optionalFieldAt(l, u"Sesso")), documento(optionalFieldAt(l, u"Documento")),
          enteRil(optionalFieldAt(l, u"EnteRil")), dataRil(optionalFieldAt(l, u"DataRil")),
          servizi(optionalFieldAt(l, u"Servizi")), tariffa(optionalFieldAt(l, u"Tariffa")),
          tessera(optionalFieldAt(l, u"Tessera")), titolare(optionalFieldAt(l, u"Titolare")),
          articoli(optionalFieldAt(l, u"Articoli")), offerte(optionalFieldAt(l, u"Offerte")),
          ordine(optionalFieldAt(l, u"Ordine")) {}

    // Positions are only valid for the layout they were built from, and are reused for every
    // record of the batch.
    int name, recapito, indirizzo, prov, comune, cap, payment, telCasa, telUff, telCel, fax, email, codFisc, carta,
        scadeCarta, partitaIva, iban, questioni, note, ricontatta;
    // Client only.
    int dataNasc, comuneNasc, provNasc, sesso, documento, enteRil, dataRil, servizi, tariffa, tessera;
    // Supplier only.
    int titolare, articoli, offerte, ordine;
};

struct OperationFields {
    // Every field here is required, so a layout missing any one throws before anything is written;
    // party is Cliente on a layout that has it, else Fornitore.
    explicit OperationFields(const RecordLayout& l)
        : numDoc(fieldAt(l, u"NumDoc")), dataDoc(fieldAt(l, u"DataDoc")),
          party(l.indexOf(u"Cliente") >= 0 ? fieldAt(l, u"Cliente") : fieldAt(l, u"Fornitore")),
          codFisc(fieldAt(l, u"CodFisc")), data(fieldAt(l, u"Data")), codice(fieldAt(l, u"Codice")),
          tipologia(fieldAt(l, u"Tipologia")), servizi(fieldAt(l, u"Servizi")), dettagli(fieldAt(l, u"Dettagli")),
          dovuto(fieldAt(l, u"Dovuto")), acconto(fieldAt(l, u"Acconto")), saldo(fieldAt(l, u"Saldo")),
          note(fieldAt(l, u"Note")), daSaldare(fieldAt(l, u"DaSaldare")) {}

    int numDoc, dataDoc, party, codFisc, data, codice, tipologia, servizi, dettagli, dovuto, acconto, saldo, note,
        daSaldare;
};

// A contact as an operation cites it: only the name and codice fiscale are carried over from the
// contact record.
struct Party {
    QString name;
    QString codFisc;
};

// What clients and suppliers share: address, channels, codes, notes and the re-contact flag.
void fillContactCommon(Record& r, const ContactFields& f, Rng& rng, const Town& town,
                       std::span<const char* const> notes) {
    r.setText(f.indirizzo, streetAddress(rng));
    r.setText(f.prov, QLatin1String(town.province));
    r.setText(f.comune, utf8(town.name));
    r.setText(f.cap, QLatin1String(town.cap));
    // Card number and expiry are set together or not at all, in about one contact in four.
    if (rng.percent(25)) {
        r.setText(f.carta, cardNumber(rng));
        r.setText(f.scadeCarta, cardExpiry(rng));
    }
    if (rng.percent(5))
        r.setText(f.questioni, pickText(rng, data::openQuestions()));
    if (rng.percent(20))
        r.setText(f.note, pickText(rng, notes));
    // Ricontatta is written on every contact and ticked in about 10 % of them.
    r.setText(f.ricontatta, flagText(rng.percent(10)));
}

void fillClient(Record& r, const ContactFields& f, Rng& rng) {
    // The Record is reused for the whole batch, so it is cleared first; otherwise optional fields
    // of the previous client would stay in this one.
    r.clear();
    const Town& town = rng.pick(data::towns());
    // About 15 % of clients are companies: the office landline doubles as Recapito, and birth, sex
    // and identity fields stay empty.
    if (rng.percent(15)) {
        const Company c = randomCompany(rng, town);
        const QString office = landline(rng, town);
        r.setText(f.name, c.name);
        r.setText(f.telUff, office);
        r.setText(f.recapito, office);
        r.setText(f.email, QStringLiteral("amministrazione@") + c.mailName + QStringLiteral(".it"));
        if (rng.percent(40))
            r.setText(f.fax, landline(rng, town));
        // A company's codice fiscale is its partita IVA.
        r.setText(f.codFisc, c.partitaIva);
        r.setText(f.partitaIva, c.partitaIva);
        r.setText(f.iban, iban(rng));
    } else {
        // Private clients use the mobile as Recapito; the codice fiscale comes from randomPerson,
        // computed from name, birth date, sex and birth town.
        const Person p = randomPerson(rng);
        const QString cell = mobile(rng);
        r.setText(f.name, p.fullName());
        r.setText(f.dataNasc, dateText(p.birth));
        r.setText(f.comuneNasc, utf8(p.birthTown->name));
        r.setText(f.provNasc, QLatin1String(p.birthTown->province));
        r.setText(f.sesso, p.female ? QStringLiteral("F") : QStringLiteral("M"));
        r.setText(f.telCel, cell);
        r.setText(f.recapito, cell);
        if (rng.percent(40))
            r.setText(f.telCasa, landline(rng, town));
        if (rng.percent(70))
            r.setText(f.email, personalEmail(rng, p));
        r.setText(f.codFisc, p.codiceFiscale);
        if (rng.percent(10))
            r.setText(f.partitaIva, partitaIva(rng, town));
        if (rng.percent(30))
            r.setText(f.iban, iban(rng));
        if (rng.percent(60)) {
            const IdentityDocument d = identityDocument(rng, town);
            r.setText(f.documento, d.document);
            r.setText(f.enteRil, d.issuer);
            r.setText(f.dataRil, d.issued);
        }
    }
    // Runs after the branch so the town drawn above also gives the address; the rng calls come in
    // a fixed order, which keeps a seed's output repeatable.
    fillContactCommon(r, f, rng, town, data::clientNotes());
    if (rng.percent(80))
        r.setText(f.payment, pickText(rng, data::clientPayments()));
    if (rng.percent(60)) {
        const OperationTheme& theme = rng.pick(data::saleThemes());
        // below(3) indexes descriptions, so every theme must carry at least three.
        r.setText(f.servizi, utf8(theme.descriptions[rng.below(3)]));
    }
    if (rng.percent(50))
        r.setText(f.tariffa, pickText(rng, data::clientTariffs()));
    if (rng.percent(30))
        r.setText(f.tessera, QLatin1Char('T') + randomDigits(rng, 6));
}

void fillSupplier(Record& r, const ContactFields& f, Rng& rng) {
    r.clear();
    const Town& town = rng.pick(data::towns());
    // The owner is drawn for every supplier, even a company, because Titolare is always filled.
    const Person owner = randomPerson(rng);
    const QString office = landline(rng, town);
    // 85 % of suppliers are companies; the rest are sole traders named after the owner and an
    // activity.
    if (rng.percent(85)) {
        const Company c = randomCompany(rng, town);
        r.setText(f.name, c.name);
        r.setText(f.codFisc, c.partitaIva);
        r.setText(f.partitaIva, c.partitaIva);
        r.setText(f.email, QStringLiteral("ordini@") + c.mailName + QStringLiteral(".it"));
    } else {
        // A sole trader: the firm carries the owner's name and codice fiscale.
        r.setText(f.name, owner.fullName() + QLatin1Char(' ') + pickText(rng, data::activities()));
        r.setText(f.codFisc, owner.codiceFiscale);
        r.setText(f.partitaIva, partitaIva(rng, town));
        r.setText(f.email, personalEmail(rng, owner));
    }
    r.setText(f.titolare, owner.fullName());
    r.setText(f.telUff, office);
    r.setText(f.recapito, rng.percent(70) ? office : r.text(f.email));
    if (rng.percent(50))
        r.setText(f.telCel, mobile(rng));
    if (rng.percent(30))
        r.setText(f.fax, landline(rng, town));
    if (rng.percent(70))
        r.setText(f.iban, iban(rng));
    fillContactCommon(r, f, rng, town, data::supplierNotes());
    // Payment terms and articles are written for every supplier, unlike the optional fields around
    // them.
    r.setText(f.payment, pickText(rng, data::supplierPayments()));
    r.setText(f.articoli, pickText(rng, data::supplierArticles()));
    if (rng.percent(40))
        r.setText(f.offerte, pickText(rng, data::supplierOffers()));
    if (rng.percent(70))
        r.setText(f.ordine, pickText(rng, data::supplierOrdering()));
}

// Three equally likely formats; for n = 42 and year Y they give "FT 42/Y", "42/Y" or "RIC-Y-0042",
// the last padded to four digits.
QString documentNumber(Rng& rng, int year) {
    const QString n = QString::number(rng.between(1, 999));
    switch (rng.below(3)) {
    case 0:
        return QStringLiteral("FT ") + n + QLatin1Char('/') + QString::number(year);
    case 1:
        return n + QLatin1Char('/') + QString::number(year);
    default:
        return QStringLiteral("RIC-%1-%2").arg(year).arg(n.toInt(), 4, 10, QLatin1Char('0'));
    }
}

// Returns cents: 60 % of amounts end in ,00, 20 % in ,50 and 20 % in random cents. For example,
// 120 euros with kind 7 gives 12050.
qint64 randomAmount(Rng& rng, int minEuro, int maxEuro) {
    const qint64 euro = rng.between(minEuro, maxEuro);
    const quint32 kind = rng.below(10);
    return euro * 100 + (kind < 6 ? 0 : kind < 8 ? 50 : rng.below(100));
}

void fillOperation(Record& r, const OperationFields& f, Rng& rng, const std::vector<Party>& parties,
                   std::span<const OperationTheme> themes) {
    // Operation dates fall in this fixed span, and the document date is clamped so it never goes
    // before its start.
    static const QDate kFirst(2019, 1, 1), kLast(2026, 12, 31);
    r.clear();
    const OperationTheme& theme = rng.pick(themes);
    // A few parties come back often, most rarely: a square pulls the pick towards the first ones.
    const quint32 n = quint32(parties.size());
    // parties must not be empty, because below(0) would have no valid result; appendOperations
    // makes sure it is not.
    const quint64 first = rng.below(n);
    // Both draws are below n, so their product divided by n is below n too, but it leans to low
    // indices. With n = 4 the 16 pairs give index 0 twelve times, 1 three times, 2 once and 3
    // never.
    const Party& party = parties[first * rng.below(n) / n];
    const QDate date = randomDate(rng, kFirst, kLast);
    // When DataDoc is left empty (15 %), the document number takes the operation's own year.
    QDate issued = date;
    if (rng.percent(85)) {
        // The document date is up to 29 days before the operation.
        issued = std::max(kFirst, date.addDays(-qint64(rng.below(30))));
        r.setText(f.dataDoc, dateText(issued));
    }
    r.setText(f.numDoc, documentNumber(rng, issued.year()));
    r.setText(f.party, party.name);
    r.setText(f.codFisc, party.codFisc);
    r.setText(f.data, dateText(date));
    r.setText(
        f.codice,
        QStringLiteral("%1-%2").arg(QLatin1String(theme.codePrefix)).arg(rng.below(200), 4, 10, QLatin1Char('0')));
    r.setText(f.tipologia, utf8(theme.tipologia));
    r.setText(f.servizi, utf8(theme.descriptions[rng.below(3)]));
    if (rng.percent(50))
        r.setText(f.dettagli, pickText(rng, data::operationDetails()));

    const qint64 due = randomAmount(rng, theme.minEuro, theme.maxEuro);
    qint64 paid = 0;
    // 35 % are paid in full, 25 % get a partial payment, 4 % are overpaid, and the remaining 36 %
    // have nothing paid.
    const quint32 kind = rng.below(100);
    if (kind < 35)
        paid = due;
    else if (kind < 60)
        paid = due * rng.between(1, 9) / 10 / 100 * 100; // a round part of it
    else if (kind < 64)
        paid = due + rng.between(5, 100) * 100; // overpaid: a negative balance
    // The balance is negative only in the overpaid case.
    const qint64 balance = due - paid;
    r.setText(f.dovuto, amountText(due));
    r.setText(f.acconto, amountText(paid));
    r.setText(f.saldo, amountText(balance));
    if (rng.percent(30))
        r.setText(f.note, pickText(rng, data::operationNotes()));
    // The user ticks the flag by hand, mostly on open balances; about one record in five.
    r.setText(f.daSaldare, flagText(rng.percent(balance > 0 ? 30 : 3)));
}

// Reads every record of a contact archive. Records with an empty name are skipped, so the result
// can be empty even for an archive that has records.
std::vector<Party> partiesOf(const ProgramFolder& folder, ArchiveKind kind) {
    const RecordLayout& layout = archiveInfo(kind).layout;
    const int name = kind == ArchiveKind::Clienti ? fieldAt(layout, u"Cliente") : fieldAt(layout, u"Ditta");
    const int codFisc = fieldAt(layout, u"CodFisc");
    std::vector<Party> parties;
    withArchive(folder, kind, Access::Read, [&](RecordFile& file) {
        // One Record is reused for every read.
        Record record(layout);
        while (!file.atEnd()) {
            file.read(record);
            Party p{record.text(name), record.text(codFisc)};
            if (!p.name.isEmpty())
                parties.push_back(std::move(p));
        }
    });
    return parties;
}

// Operations need someone to name; without a contact archive they name people nobody has filed.
std::vector<Party> unfiledParties(quint64 seed, bool companies) {
    Rng rng(mixSeed(seed, 99));
    std::vector<Party> parties;
    for (int i = 0; i < 500; ++i) {
        const Town& town = rng.pick(data::towns());
        if (companies || rng.percent(15)) {
            const Company c = randomCompany(rng, town);
            parties.push_back({c.name, c.partitaIva});
        } else {
            const Person p = randomPerson(rng);
            parties.push_back({p.fullName(), p.codiceFiscale});
        }
    }
    return parties;
}

template <class Fill>
void append(const ProgramFolder& folder, ArchiveKind kind, qint64 count, quint64 seed, Fill fill) {
    // A non-positive count returns before the archive is opened.
    if (count <= 0)
        return;
    withArchive(folder, kind, Access::Write, [&](RecordFile& file) {
        const qint64 start = file.count();
        // Mixing in the existing record count gives a second batch on the same archive its own
        // stream, while the same seed on the same starting archive repeats it.
        Rng rng(mixSeed(seed, quint64(kind) + 1, quint64(start)));
        Record record(archiveInfo(kind).layout);
        // Writing starts at the current end, so the batch goes after the records already there.
        file.seek(start);
        for (qint64 i = 0; i < count; ++i) {
            // Each call clears and refills the one Record before it is written.
            fill(record, rng);
            file.write(record);
        }
    });
}

void appendOperations(const ProgramFolder& folder, ArchiveKind kind, qint64 count, quint64 seed) {
    if (count <= 0)
        return;
    // Incassi cites clients; every other kind passed here cites suppliers.
    const bool receipts = kind == ArchiveKind::Incassi;
    std::vector<Party> parties = partiesOf(folder, receipts ? ArchiveKind::Clienti : ArchiveKind::Fornitori);
    if (parties.empty())
        parties = unfiledParties(seed, !receipts);
    const OperationFields fields(archiveInfo(kind).layout);
    const auto themes = receipts ? data::saleThemes() : data::purchaseThemes();
    // fields, parties and themes are captured by reference; they live until append returns.
    append(folder, kind, count, seed, [&](Record& r, Rng& rng) { fillOperation(r, fields, rng, parties, themes); });
}

} // namespace

void generateArchives(const ProgramFolder& folder, const Counts& counts, quint64 seed) {
    // Layouts are looked up before any archive is opened, so a missing required field throws
    // before anything is written.
    const ContactFields clientFields(layouts::client());
    const ContactFields supplierFields(layouts::supplier());
    append(folder, ArchiveKind::Clienti, counts.clienti, seed,
           [&](Record& r, Rng& rng) { fillClient(r, clientFields, rng); });
    // Contacts go first so that appendOperations can read the parties they contain.
    append(folder, ArchiveKind::Fornitori, counts.fornitori, seed,
           [&](Record& r, Rng& rng) { fillSupplier(r, supplierFields, rng); });
    appendOperations(folder, ArchiveKind::Incassi, counts.incassi, seed);
    appendOperations(folder, ArchiveKind::Pagamenti, counts.pagamenti, seed);
}

} // namespace tallivo::gen
