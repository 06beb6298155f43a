#include "core/einvoice/InvoiceImport.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/InputFile.h"
#include "core/archive/Record.h"
#include "core/archive/SaveRules.h"
#include "core/archive/Text.h"
#include "core/attachments/Attachments.h"
#include "core/einvoice/InvoiceReader.h"
#include "core/registers/Amounts.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace tallivo::einvoice {
namespace {

const QString kOriginalDescription = QStringLiteral("Fattura elettronica originale");

QString amountText(double value) {
    return amounts::twoDecimals(amounts::general(amounts::round2(value)));
}

QString dateText(QDate date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The figures of the invoice on one line: taxable and tax per rate, withholding, stamp duty, due dates and
// payment methods.
QString detailsOf(const Invoice& inv) {
    static const QHash<QString, QString> methods = {
        {QStringLiteral("MP01"), QStringLiteral("contanti")},        {QStringLiteral("MP02"), QStringLiteral("assegno")},
        {QStringLiteral("MP05"), QStringLiteral("bonifico")},        {QStringLiteral("MP08"), QStringLiteral("carta")},
        {QStringLiteral("MP12"), QStringLiteral("RIBA")},            {QStringLiteral("MP19"), QStringLiteral("SEPA")},
        {QStringLiteral("MP23"), QStringLiteral("PagoPA")},
    };
    QStringList parts;
    for (const VatSummary& s : inv.summaries) {
        const QString rate = s.rate.toDouble() == 0 && !s.nature.isEmpty() ? s.nature
                                                                          : amounts::general(s.rate.toDouble()) + '%';
        parts.append(QStringLiteral("Imponibile %1 %2, IVA %3").arg(rate, amountText(s.taxable), amountText(s.tax)));
    }
    if (inv.hasWithholding)
        parts.append(QStringLiteral("Ritenuta %1").arg(amountText(inv.withholding)));
    if (inv.hasStampDuty)
        parts.append(QStringLiteral("Bollo %1").arg(amountText(inv.stampDuty)));
    for (const Payment& p : inv.payments) {
        QString text = QStringLiteral("Pagamento");
        if (!p.method.isEmpty())
            text += QLatin1Char(' ') + methods.value(p.method, p.method);
        if (p.due.isValid())
            text += QStringLiteral(" entro il ") + dateText(p.due);
        if (p.hasAmount)
            text += QLatin1Char(' ') + amountText(p.amount);
        parts.append(text);
    }
    return parts.join(QStringLiteral("; "));
}

// What identifies the party in the register's codice fiscale field: its codice fiscale, else its Italian partita
// IVA, else its foreign VAT number.
QString partyCode(const Party& p) {
    if (!p.fiscalCode.isEmpty())
        return p.fiscalCode;
    if (!p.italianVat().isEmpty())
        return p.italianVat();
    return p.country + p.vatCode;
}

void put(Record& r, const char* field, const QString& text) {
    const int index = r.layout().indexOf(QString::fromLatin1(field));
    r.setText(index, fittedText(text, r.layout().capacity(index)));
}

Record cardOf(ArchiveKind kind, const Party& p) {
    Record r(archiveInfo(kind).layout);
    put(r, kind == ArchiveKind::Clienti ? "Cliente" : "Ditta", p.name);
    put(r, "IndirizzoRes", p.address);
    put(r, "CapRes", p.postCode);
    put(r, "ComuneRes", p.town);
    put(r, "ProvRes", p.province);
    put(r, "PartitaIva", p.italianVat());
    put(r, "CodFisc", p.fiscalCode);
    put(r, "Email", p.email);
    put(r, "Recapito", p.phone);
    put(r, "Fax", p.fax);
    // A foreign VAT number does not fit the eleven digits of the partita IVA.
    if (p.italianVat().isEmpty() && !p.vatCode.isEmpty())
        put(r, "Note", QStringLiteral("Partita IVA estera: %1%2").arg(p.country, p.vatCode));
    // As the card types them.
    for (const QString& field : cardRules(kind).upperFields)
        r.setText(field, upperAZ(r.text(field)));
    return r;
}

Record entryOf(ArchiveKind kind, const Party& p, const Invoice& inv, const QString& attachment) {
    Record r(archiveInfo(kind).layout);
    put(r, "NumDoc", inv.number);
    put(r, "DataDoc", dateText(inv.date));
    put(r, "Data", dateText(inv.date));
    r.setText(2, fittedText(p.name, r.layout().capacity(2)));
    put(r, "CodFisc", partyCode(p));
    put(r, "Codice", inv.firstCode.isEmpty() ? inv.type : inv.firstCode);
    put(r, "Tipologia", typeInWords(inv.type));
    // The first line's description, and how many more lines there are, the count kept whatever the cut.
    const QString more = inv.lines == 2 ? QStringLiteral(" e un'altra riga")
                         : inv.lines > 2 ? QStringLiteral(" e altre %1 righe").arg(inv.lines - 1)
                                         : QString();
    const int services = r.layout().capacity(r.layout().indexOf(u"Servizi"));
    r.setText(u"Servizi", fittedText(inv.firstDescription, services - int(more.size())) + more);
    put(r, "Dettagli", detailsOf(inv));
    // A credit note takes back what was due.
    put(r, "Dovuto", amountText(inv.type == QLatin1String("TD04") ? -std::fabs(inv.total) : inv.total));
    r.setText(u"Acconto", QStringLiteral("0,00"));
    put(r, "Note", inv.causali.join(QLatin1Char(' ')));
    r.setText(u"DaSaldare", kYes);
    put(r, "File01", attachment);
    put(r, "Desc01", kOriginalDescription);
    return r;
}

QString registerKey(const Record& entry) {
    return entry.text(u"CodFisc") + QLatin1Char('|') + entry.text(u"NumDoc") + QLatin1Char('|') +
           entry.text(u"DataDoc");
}

std::size_t slot(ArchiveKind kind) {
    return kind == ArchiveKind::Clienti || kind == ArchiveKind::Incassi ? 0 : 1;
}

// Brings an index up to the archive's records, read under the lock the caller holds.
template <class Add> void refresh(RecordFile& file, const RecordLayout& layout, qint64& count, Add&& add) {
    if (file.count() < count) // the archive was put back from a backup: known records may be gone
        count = -1;
    if (count < 0) {
        add(nullptr, 0);
        count = 0;
    }
    Record record(layout);
    file.seek(count);
    while (!file.atEnd()) {
        file.readTransient(record);
        add(&record, file.position());
    }
    count = file.count();
}

bool sameAs(const QString& ours, const QString& theirs) {
    return !ours.isEmpty() && ours.compare(theirs, Qt::CaseInsensitive) == 0;
}

} // namespace

QString fittedText(const QString& text, int capacity) {
    const QString t = trimmed(text);
    if (capacity <= 0)
        return {};
    if (t.size() <= capacity)
        return t;
    const qsizetype blank = t.left(capacity + 1).lastIndexOf(QLatin1Char(' '));
    return trimmed(blank > 0 ? t.left(blank) : t.left(capacity));
}

QString InvoiceOutcome::line() const {
    const QString where = index > 0 ? file + QLatin1Char('#') + QString::number(index) : file;
    switch (kind) {
    case Kind::Registered:
        return QStringLiteral("%1\tregistrata\t%2\t%3\t%4\t%5\t%6")
            .arg(where, archiveInfo(register_).cliName)
            .arg(number)
            .arg(archiveInfo(cards).cliName)
            .arg(card)
            .arg(newCard ? QStringLiteral("nuova") : QStringLiteral("esistente"));
    case Kind::AlreadyPresent:
        return QStringLiteral("%1\tgià presente\t%2\t%3").arg(where, archiveInfo(register_).cliName).arg(number);
    case Kind::Refused:
        break;
    }
    return QStringLiteral("%1\trifiutata\t%2").arg(where, reason);
}

QStringList invoiceFiles(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            files.append(path);
            continue;
        }
        const QDir dir(path);
        for (const QString& name : dir.entryList({QStringLiteral("*.xml"), QStringLiteral("*.XML"),
                                                  QStringLiteral("*.p7m"), QStringLiteral("*.P7M")},
                                                 QDir::Files, QDir::Name))
            files.append(dir.filePath(name));
    }
    return files;
}

InvoiceImporter::InvoiceImporter(const ProgramFolder& folder, Identity us) : m_folder(folder), m_us(std::move(us)) {}

std::vector<InvoiceOutcome> InvoiceImporter::importFile(const QString& path) {
    auto parsed = readInvoiceFile(path);
    if (const Refused* refused = std::get_if<Refused>(&parsed)) {
        InvoiceOutcome o;
        o.file = path;
        o.reason = refused->reason;
        return {o};
    }
    return importParsed(path, std::get<InvoiceFile>(parsed));
}

std::vector<InvoiceOutcome> InvoiceImporter::importParsed(const QString& path, const InvoiceFile& file) {
    const auto refuse = [&](const QString& reason) {
        InvoiceOutcome o;
        o.file = path;
        o.reason = reason;
        o.signedFile = file.signedFile;
        return std::vector<InvoiceOutcome>{o};
    };
    const auto isUs = [&](const Party& p) {
        return sameAs(m_us.vat, p.vatCode) || sameAs(m_us.vat, p.fiscalCode) || sameAs(m_us.fiscalCode, p.fiscalCode);
    };
    const bool selling = isUs(file.seller), buying = isUs(file.buyer);
    if (selling && buying)
        return refuse(QStringLiteral("l'azienda è sia cedente sia cessionario (autofattura): va registrata a mano"));
    if (!selling && !buying)
        return refuse(QStringLiteral("la fattura non indica l'azienda (partita IVA %1) né come cedente né come "
                                     "cessionario")
                          .arg(m_us.vat));
    const Party& party = selling ? file.buyer : file.seller;
    const ArchiveKind registerKind = selling ? ArchiveKind::Incassi : ArchiveKind::Pagamenti;
    const ArchiveKind cardKind = selling ? ArchiveKind::Clienti : ArchiveKind::Fornitori;
    const QString attachment = attachments::bareName(QFileInfo(path).fileName());

    // Every entry checked by the card's save rules before anything is written.
    std::vector<Record> entries;
    for (const Invoice& inv : file.invoices) {
        SaveCheck check = checkForStore(registerKind, entryOf(registerKind, party, inv, attachment));
        if (check.violation)
            return refuse(QStringLiteral("la fattura n. %1 non si può registrare: campo %2: %3")
                              .arg(echoed(inv.number, 30), check.violation->field, check.violation->warning));
        entries.push_back(std::move(check.record));
    }

    m_folder.beforeWrite(); // the day's backup, before any lock is taken
    // The register first, then the cards: every import takes them in that order.
    const ArchiveInfo& registerInfo = archiveInfo(registerKind);
    RecordFile registerFile(m_folder.file(registerInfo.fileName), registerInfo.layout.size());
    registerFile.open(Access::Write, m_folder.lockWait());
    Index& known = m_registers[slot(registerKind)];
    refresh(registerFile, registerInfo.layout, known.count, [&](const Record* r, qint64 number) {
        if (!r)
            known.keys.clear();
        else
            known.keys.insert(registerKey(*r), number);
    });
    std::vector<InvoiceOutcome> outcomes(entries.size());
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        InvoiceOutcome& o = outcomes[i];
        o.file = path;
        o.index = int(i) + 1;
        o.register_ = registerKind;
        o.cards = cardKind;
        o.signedFile = file.signedFile;
        const QString key = registerKey(entries[i]);
        if (const auto found = known.keys.constFind(key); found != known.keys.cend()) {
            o.kind = InvoiceOutcome::Kind::AlreadyPresent;
            o.number = *found;
        } else {
            o.kind = InvoiceOutcome::Kind::Registered;
            known.keys.insert(key, 0); // a second copy of the invoice in the same file is not stored twice
            fresh.push_back(i);
        }
    }
    if (fresh.empty()) {
        registerFile.close();
        return outcomes;
    }

    const ArchiveInfo& cardInfo = archiveInfo(cardKind);
    RecordFile cardFile(m_folder.file(cardInfo.fileName), cardInfo.layout.size());
    cardFile.open(Access::Write, m_folder.lockWait());
    Index& cards = m_cards[slot(cardKind)];
    refresh(cardFile, cardInfo.layout, cards.count, [&](const Record* r, qint64 number) {
        if (!r) {
            cards.keys.clear();
            cards.byCodes.clear();
            return;
        }
        const QString vat = r->text(u"PartitaIva"), code = r->text(u"CodFisc").toUpper();
        if (!vat.isEmpty() && !cards.keys.contains(vat))
            cards.keys.insert(vat, number);
        if (!code.isEmpty() && !cards.byCodes.contains(code))
            cards.byCodes.insert(code, number);
    });
    // The party's card by partita IVA, else by codice fiscale (a company's is often its partita IVA).
    qint64 card = 0;
    if (const QString vat = party.italianVat(); !vat.isEmpty())
        card = cards.keys.value(vat, cards.byCodes.value(vat, 0));
    if (card == 0 && !party.fiscalCode.isEmpty())
        card = cards.byCodes.value(party.fiscalCode, 0);
    std::optional<Record> newCard;
    if (card == 0) {
        SaveCheck check = checkForStore(cardKind, cardOf(cardKind, party));
        if (check.violation)
            return refuse(QStringLiteral("la scheda di %1 non si può creare: %2")
                              .arg(echoed(party.name, 40), check.violation->warning));
        newCard = std::move(check.record);
    }

    // The original among the attachments; taken away again if the entries cannot be written.
    const QString stored = attachments::filePath(m_folder, attachment);
    const bool attachmentExisted = QFileInfo::exists(stored);
    if (!attachments::store(m_folder, path))
        return refuse(QStringLiteral("l'originale non si può copiare nella cartella dei documenti allegati"));
    try {
        if (newCard) {
            cardFile.beginAppend();
            cardFile.seek(cardFile.count());
            cardFile.write(*newCard);
            card = cardFile.position();
        }
        registerFile.beginAppend();
        registerFile.seek(registerFile.count());
        for (std::size_t i : fresh) {
            registerFile.write(entries[i]);
            outcomes[i].number = registerFile.position();
            outcomes[i].card = card;
            outcomes[i].newCard = newCard.has_value();
            known.keys.insert(registerKey(entries[i]), registerFile.position());
        }
        registerFile.commitAppend();
        cardFile.commitAppend();
    } catch (...) {
        // The journals cut both archives back as the files close; the attachment goes too.
        known.count = -1;
        cards.count = -1;
        if (!attachmentExisted)
            QFile::remove(stored);
        throw;
    }
    known.count = registerFile.count();
    if (newCard) {
        cards.keys.insert(party.italianVat(), card);
        cards.byCodes.insert(party.fiscalCode, card);
        cards.count = cardFile.count();
    }
    registerFile.close();
    cardFile.close();
    return outcomes;
}

} // namespace tallivo::einvoice
