#include "core/issuing/Issuing.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/BatchJournal.h"
#include "core/attachments/Attachments.h"
#include "core/base/DateText.h"
#include "core/base/Log.h"
#include "core/base/OutputFile.h"
#include "core/base/SystemFile.h"
#include "core/base/Text.h"
#include "core/fatturapa/SchemaCheck.h"
#include "core/fatturapa/VatRows.h"
#include "core/issuing/InvoiceChecks.h"
#include "core/issuing/InvoiceWriter.h"
#include "core/issuing/IssuedRegister.h"
#include "core/rules/Amounts.h"
#include "core/rules/SaveRules.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>

namespace tallivo::einvoice {
namespace {

using attachments::kSlots;

QString sameName(const QString& name) {
    return trimmed(name).simplified().toCaseFolded();
}

// The entry as the invoice leaves it: its number and date, the client's code as the file names the client (so
// that the file imported back finds the entry), and when asked the amount to collect: the withholding goes to the
// treasury, never to us, so a due holding it would never be settled.
Record entryFor(Record entry, const IssueRequest& r, const Totals& totals) {
    entry.setText(u"NumDoc", r.invoice.number);
    entry.setText(u"DataDoc", dateText(r.invoice.date));
    // A client abroad as the import names a foreign party: its country and identifier, cut as the field cuts them.
    entry.setText(u"CodFisc", r.buyer.abroad() ? fittedText(r.buyer.country + r.buyer.foreignId, 16).toUpper()
                                               : (r.buyer.fiscalCode.isEmpty() ? r.buyer.vat : r.buyer.fiscalCode));
    if (r.updateTotal)
        entry.setText(u"Dovuto",
                      shownAmount(r.invoice.type == QLatin1String("TD04") ? -totals.payable : totals.payable));
    return entry;
}

void attach(Record& entry, int slot, const QString& name) {
    entry.setText(QStringView(kSlots[slot - 1][0]), name);
    entry.setText(QStringView(kSlots[slot - 1][1]), kIssuedDescription);
}

// A name that cannot be looked up is a failure of the folder: taken as taken, it moved the counter on for ever.
bool nameTaken(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    if (errno != ENOENT)
        throw OutputError(path, outputCause(errno));
    return false;
}

// The next sending counter, kept in Azienda.ini before anything uses it, so that it is never used twice; a name
// already taken among the attachments (a folder copied from elsewhere) moves it on.
QString reserveProgressive(const ProgramFolder& folder, const Business& seller) {
    for (;;) {
        const std::optional<QString> next = reserveCounter(folder, seller, Durability::Named);
        if (!next)
            throw IssueRefused({QStringLiteral("Il contatore degli invii (Progressivo in Azienda.ini, \"%1\") è "
                                               "esaurito o non valido: correggerlo prima di emettere altre fatture.")
                                    .arg(readBusiness(folder).value_or(seller).counter)});
        if (!nameTaken(attachments::filePath(folder, invoiceFileName(seller, *next))))
            return *next;
    }
}

// A type that does not fit the entry: a negative due is a credit note (TD04), and a credit note needs one.
std::optional<QString> typeProblem(const QString& type, const Record& entry) {
    const bool credit = amounts::hundredths(entry.text(u"Dovuto")).value_or(0) < 0;
    if (credit && type != QLatin1String("TD04"))
        return QStringLiteral("La scheda ha un totale dovuto negativo: si emette come nota di credito (TD04).");
    if (!credit && type == QLatin1String("TD04"))
        return QStringLiteral("Una nota di credito (TD04) si emette da una scheda con totale dovuto negativo.");
    return std::nullopt;
}

} // namespace

IssueRefused::IssueRefused(QStringList reasons, bool repeat)
    : Failure(lcEinvoice(), QStringLiteral("fattura non emessa: %1").arg(reasons.join(QStringLiteral(" ")))),
      m_reasons(std::move(reasons)), m_repeat(repeat) {}

QString IssueRefused::userText() const {
    return m_reasons.join(QLatin1Char('\n'));
}

std::optional<ClientCard> findClient(const ProgramFolder& folder, const Record& entry) {
    const QString code = entry.text(u"CodFisc").toUpper();
    const QString name = sameName(entry.text(u"Cliente"));
    return withArchive(folder, ArchiveKind::Clienti, Access::Read, [&](RecordFile& file) -> std::optional<ClientCard> {
        std::optional<ClientCard> byName;
        Record card(layouts::client());
        file.seek(0);
        while (!file.atEnd()) {
            file.read(card);
            const qint64 number = file.position();
            if (!code.isEmpty() && (card.text(u"CodFisc").toUpper() == code || card.text(u"PartitaIva") == code))
                return ClientCard{number, card};
            if (!byName && !name.isEmpty() && sameName(card.text(u"Cliente")) == name)
                byName = ClientCard{number, card};
        }
        return byName;
    });
}

QString clientNotFoundText(const Record& entry) {
    return QStringLiteral("Il cliente \"%1\" (codice fiscale %2) non è nell'anagrafica clienti: per emettere la "
                          "fattura inserirne la scheda con indirizzo, CAP, comune e partita IVA o codice fiscale.")
        .arg(entry.text(u"Cliente"), entry.text(u"CodFisc"));
}

IssueRequest draftRequest(const Business& seller, const Record& entry, qint64 entryNumber, const Record& clientCard,
                          const std::optional<Recipient>& recipient, bool vatGiven) {
    IssueRequest r;
    r.seller = seller;
    r.buyer = buyerOf(clientCard);
    r.recipient = recipient.value_or(Recipient());
    if (!r.buyer.hasCodes()) {
        r.buyer.country = r.recipient.country;
        r.buyer.foreignId = r.recipient.foreignId;
    }
    Business proposing = seller;
    // A client without Italian codes is taken as a business abroad: no Italian withholding, the nature of an
    // operation abroad, and the exchange system's code for foreign clients. A card is never saved without its name:
    // without one there is no card, and nothing to propose for.
    if (r.buyer.abroad() || (!r.buyer.hasCodes() && !r.buyer.name.isEmpty())) {
        proposing.withholding.clear();
        if (!vatGiven) {
            proposing.nature = natureAbroad(seller.nature, r.buyer.country).nature;
            proposing.rate.clear();
            proposing.natureWords.clear();
        }
        if (r.recipient.code.isEmpty())
            r.recipient.code = kForeignRecipientCode;
    }
    r.invoice = proposedInvoice(proposing, entry);
    r.invoice.chargeability = proposedChargeability(seller, r);
    r.entry = entryNumber;
    return r;
}

QString proposedChargeability(const Business& seller, const IssueRequest& r) {
    if (r.recipient.code.trimmed().size() == 6 && !r.invoice.withholding)
        return kVatSplit;
    return seller.regime == QLatin1String("RF17") ? kVatDeferred : kVatNow;
}

int freeSlot(const Record& entry) {
    for (int slot = 1; slot <= 3; ++slot)
        if (entry.text(QStringView(kSlots[slot - 1][0])).isEmpty())
            return slot;
    return 0;
}

QStringList issueProblems(const IssueRequest& r, const Record& entry, QDate today) {
    QStringList problems;
    if (!r.clientKnown)
        problems.append(clientNotFoundText(entry));
    problems += invoiceProblems(r, today, r.clientKnown);
    if (const std::optional<QString> problem = typeProblem(r.invoice.type, entry))
        problems.append(*problem);
    problems.removeDuplicates();
    return problems;
}

std::optional<QString> repeatOf(const ProgramFolder& folder, const IssueRequest& r, const Record& entry) {
    const std::vector<IssuedInvoice> issued = readIssued(folder);
    // What no longer stands: an invoice replaced by its correction, and the rejected one this request corrects.
    QSet<QString> gone{r.replaces};
    for (const IssuedInvoice& i : issued)
        if (i.state() == InvoiceState::Replaced)
            gone.insert(i.file);
    for (const auto& slot : kSlots)
        if (entry.text(QStringView(slot[1])) == kIssuedDescription && !gone.contains(entry.text(QStringView(slot[0]))))
            return QStringLiteral("Per questa scheda è già stata emessa la fattura elettronica %1.")
                .arg(entry.text(QStringView(slot[0])));
    for (const IssuedInvoice& i : issued) {
        if (gone.contains(i.file))
            continue;
        if (i.entry == r.entry)
            return QStringLiteral("Per questa scheda è già stata emessa la fattura elettronica %1.").arg(i.file);
        if (i.number == r.invoice.number && i.date.year() == r.invoice.date.year())
            return QStringLiteral("La fattura numero %1 del %2 risulta già emessa (%3, cliente %4).")
                .arg(i.number)
                .arg(i.date.year())
                .arg(i.file, i.client);
    }
    return std::nullopt;
}

Issued issueInvoice(const ProgramFolder& folder, const IssueRequest& r, QDate today) {
    folder.beforeWrite();
    return withArchive(folder, ArchiveKind::Incassi, Access::Write,
                       [&](RecordFile& file) { return issueOn(folder, file, r, today); });
}

Issued issueOn(const ProgramFolder& folder, RecordFile& file, const IssueRequest& r, QDate today) {
    if (r.entry < 1 || r.entry > file.count())
        throw IssueRefused({QStringLiteral("La scheda %1 del registro incassi non esiste.").arg(r.entry)});
    Record entry(layouts::receipt());
    file.seek(r.entry - 1);
    file.read(entry);
    // Everything that may refuse is asked before the counter moves.
    if (const QStringList problems = issueProblems(r, entry, today); !problems.isEmpty())
        throw IssueRefused(problems);
    const int slot = freeSlot(entry);
    if (slot == 0)
        throw IssueRefused({kNoFreeSlotText});
    if (!r.again)
        if (const std::optional<QString> repeat = repeatOf(folder, r, entry))
            throw IssueRefused({*repeat}, true);
    const Totals totals = totalsOf(r.invoice);
    Record saved = entryFor(entry, r, totals);
    attach(saved, slot, invoiceFileName(r.seller, QStringLiteral("00000")));
    SaveCheck check = checkForStore(ArchiveKind::Incassi, saved);
    if (check.violation)
        throw IssueRefused({QStringLiteral("La scheda non si può salvare: %1").arg(check.violation->warning)});
    saved = check.record;

    // The invoice, its register line and the entry stand together or not at all: the entry's old bytes are kept in
    // the archive's journal before it is rewritten, the file is named in the batch journal before it is made and the
    // register's size kept there before its line; a failure, a signal or a kill before the commit mark takes all
    // three back (at the next access when the process died), one after it leaves all three. Both journals are made
    // first, while the schema still compiles on its own thread, and the program folder's sync that makes the batch
    // journal durable makes the archive's journal durable too; nothing the user sees is written yet.
    const bool ownAppend = !file.appending();
    if (ownAppend)
        file.beginAppend(r.entry - 1, Durability::Named);
    else
        file.journalRewrite(r.entry - 1, Durability::Named);
    std::optional<batchjournal::Writer> made;
    try {
        made.emplace(folder.dir());
    } catch (...) {
        if (ownAppend)
            file.rollbackAppend();
        throw;
    }
    batchjournal::Writer& journal = *made;
    QString path, progressive;
    try {
        // A file the official schema refuses is a fault of the program, never of the user: nothing is written and
        // no counter is spent, and the log keeps the validator's words. The counter is the one part of the file
        // still to come, and any counter fits the schema.
        const QByteArray draft = invoiceXml(r, QStringLiteral("00000"));
        if (const QStringList errors = schemaErrors(draft); !errors.isEmpty()) {
            qCWarning(lcEinvoice).noquote() << "lo schema FatturaPA rifiuta la fattura della scheda" << r.entry << ":"
                                            << errors.join(QStringLiteral("; "));
            throw IssueRefused({kSchemaRefusedText});
        }
        // A correction replaces a rejected invoice of this entry, and only one.
        std::optional<IssuedInvoice> replaced;
        if (!r.replaces.isEmpty()) {
            for (const IssuedInvoice& i : readIssued(folder))
                if (i.file == r.replaces && i.entry == r.entry && i.state() == InvoiceState::Rejected)
                    replaced = i;
            if (!replaced)
                throw IssueRefused({QStringLiteral("La fattura %1 non è una fattura scartata di questa scheda: non "
                                                   "si reinvia.")
                                        .arg(r.replaces)});
        }
        // The attachment folder first: one that cannot be made (a file at its name) spends no counter.
        attachments::ensureFolder(folder);
        Recipient kept = r.recipient;
        if (r.buyer.abroad()) {
            kept.country = r.buyer.country;
            kept.foreignId = r.buyer.foreignId;
        }
        // Both written whole and synced; their new names reach the disk with the program folder's sync below, before
        // the commit mark, or with the rollback's.
        writeRecipient(folder, recipientKeyOf(r.buyer), kept, Durability::Named);
        progressive = reserveProgressive(folder, r.seller);
        const QString name = invoiceFileName(r.seller, progressive);
        attach(saved, slot, name);
        path = attachments::filePath(folder, name);
        if (!journal.add(name))
            throwFromErrno("batch journal", batchjournal::pathIn(folder.dir()));
        // Written under its own name, which the journal holds: a kill leaves no temporary file of it behind.
        const QByteArray xml = withProgressive(draft, progressive);
        if (xml.isEmpty())
            throw IssueRefused({kSchemaRefusedText});
        if (!journal.write(name, xml))
            throw OutputError(path, outputCause(errno));
        const IssuedInvoice line{r.invoice.number, r.invoice.date, r.buyer.name, name, r.entry, {}};
        const QByteArray register_ = issuedBytes(folder);
        QByteArray lines = issuedLine(register_, line);
        if (replaced)
            lines += stateLine(register_ + lines, *replaced,
                               {InvoiceState::Replaced,
                                QString(),
                                QDateTime::currentDateTime().toString(Qt::ISODate),
                                QString(),
                                {},
                                name});
        // The VAT index takes the lines of the file as written, as a rebuild from the files would.
        std::optional<std::vector<VatRow>> read =
            vatRowsOfBytes(VatSide::Sales, xml, name, r.entry, parseDateText(saved.text(u"Data")));
        if (!read)
            throw IssueRefused({kSchemaRefusedText});
        std::vector<VatRow> vat = std::move(*read);
        if (replaced)
            vat.push_back(vatMarkOf(VatSide::Sales, replaced->file, VatMark::Replaced));
        QString failed;
        if (!journal.appendTo({{kIssuedFile, lines}, {kVatIndexFile, vatIndexAppend(folder.dir(), vat)}}, &failed))
            throw OutputError(folder.file(failed), outputCause(errno));
        file.seek(r.entry - 1);
        file.write(saved);
        // The invoice, its folder's entry, the register's line, the entry and the program folder (the counter's and
        // the recipient's new names) reach the disk together, then the commit mark.
        journal.sync([&] { file.syncAppend(); }, batchjournal::Names::AndProgramFolder);
        journal.markCommitted();
    } catch (...) {
        journal.rollback();
        if (ownAppend)
            file.rollbackAppend();
        throw;
    }
    try {
        file.commitAppend(); // an append of the caller's (a credit note's entry) stands with the invoice
        journal.finish();
    } catch (const ArchiveError&) {
        // Past the commit point the invoice stands: the next access removes the journals without undoing them.
        file.leaveAppendToJournal();
        journal.abandon();
    }
    return Issued{path, progressive, saved, totals};
}

} // namespace tallivo::einvoice
