#include "core/incoming/InvoiceImport.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/Record.h"
#include "core/attachments/Attachments.h"
#include "core/base/DateText.h"
#include "core/base/Hold.h"
#include "core/base/InputFile.h"
#include "core/base/Log.h"
#include "core/base/OutputFile.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/incoming/InvoiceRecords.h"
#include "core/incoming/ReadInOrder.h"
#include "core/rules/SaveRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace tallivo::einvoice {
namespace {

constexpr ArchiveKind kOpenOrder[] = {ArchiveKind::Incassi, ArchiveKind::Clienti, ArchiveKind::Pagamenti,
                                      ArchiveKind::Fornitori};

bool sameAs(const QString& ours, const QString& theirs) {
    return !ours.isEmpty() && ours.compare(theirs, Qt::CaseInsensitive) == 0;
}

bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// A name as a table line may show it: a control character (a line end, a tab) would break the table.
QString printable(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return text;
}

#ifdef TALLIVO_TEST_HOOKS
// TALLIVO_READ_AHEAD_HELPERS sets it for a whole test run (the thread sanitizer's, so that threads always meet).
std::atomic<int> g_readAheadHelpers{qEnvironmentVariableIsSet("TALLIVO_READ_AHEAD_HELPERS")
                                        ? qEnvironmentVariableIntValue("TALLIVO_READ_AHEAD_HELPERS")
                                        : -1};
#else
std::atomic<int> g_readAheadHelpers{-1};
#endif

} // namespace

int readAheadHelpers() {
    return g_readAheadHelpers.load();
}

void setReadAheadHelpers(int helpers) {
    g_readAheadHelpers.store(helpers);
}

QString InvoiceOutcome::line() const {
    const QString name = printable(file);
    const QString where = index > 0 ? name + QLatin1Char('#') + QString::number(index) : name;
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
    return QStringLiteral("%1\trifiutata\t%2").arg(where, printable(reason));
}

bool hasInvoiceExtension(const QString& name) {
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".p7m"), Qt::CaseInsensitive);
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
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            if (hasInvoiceExtension(name))
                files.append(dir.filePath(name));
    }
    return files;
}

InvoiceImporter::InvoiceImporter(const ProgramFolder& folder, Identity us) : m_folder(folder), m_us(std::move(us)) {}

InvoiceImporter::~InvoiceImporter() {
    rollback();
}

InvoiceImporter::Read InvoiceImporter::readFile(const QString& path) const {
    // A name with a line end or a tab would be stored in a record and printed into a table: refused unread.
    if (hasControlCharacter(QFileInfo(path).fileName()))
        return {WholeInput(), Refused{QStringLiteral("il nome del file contiene caratteri di controllo (un a capo o "
                                                     "una tabulazione): rinominarlo")}};
    // Read once: parsed, and kept as the original among the attachments.
    WholeInput input = readWholeInput(path, kMaxInvoiceBytes);
    Parsed parsed = input.status == InputStatus::Ok ? readInvoice(input.bytes) : readInvoiceFile(path);
    return {std::move(input), std::move(parsed)};
}

bool InvoiceImporter::isUs(const Party& p) const {
    return sameAs(m_us.vat, p.vatCode) || sameAs(m_us.vat, p.fiscalCode) || sameAs(m_us.fiscalCode, p.fiscalCode);
}

BatchIndex::Wanted InvoiceImporter::wantedBy(const Parsed& parsed) const {
    const InvoiceFile* file = std::get_if<InvoiceFile>(&parsed);
    // Only the other side's entries and card are looked for; a file naming us on both sides or on neither is
    // refused without them.
    if (!file || isUs(file->seller) == isUs(file->buyer))
        return {};
    const bool selling = isUs(file->seller);
    return BatchIndex::wantedBy(selling ? ArchiveKind::Incassi : ArchiveKind::Pagamenti,
                                selling ? file->buyer : file->seller, file->invoices);
}

void InvoiceImporter::want(const BatchIndex::Wanted& more) {
    // A file not read ahead brings what the index has not looked for: the archives are searched again.
    if (m_index.want(more) && m_opened)
        for (ArchiveKind kind : kOpenOrder)
            m_index.refresh(kind, *m_open[int(kind)].file);
}

void InvoiceImporter::readAhead(const QStringList& paths) {
    // Files past this much are read again when imported, rather than held.
    constexpr qint64 kHeldBytes = 64 << 20;
    qint64 held = 0;
    for (const Read& read : std::as_const(m_ahead))
        held += read.input.bytes.size();
    BatchIndex::Wanted batch;
    // Files held from a batch that ended early (a window commits on time) are not read twice.
    QStringList toRead;
    for (const QString& path : paths) {
        if (const auto ahead = m_ahead.constFind(path); ahead != m_ahead.cend())
            batch.add(wantedBy(ahead->parsed));
        else
            toRead.append(path);
    }
    ReadInOrder<Read> reads(toRead.size(), [&](qsizetype i) { return readFile(toRead.at(i)); });
    for (qsizetype i = 0; i < toRead.size(); ++i) {
        Read read = reads.take(i);
        batch.add(wantedBy(read.parsed));
        held += read.input.bytes.size();
        if (held <= kHeldBytes)
            m_ahead.insert(toRead.at(i), std::move(read));
    }
    want(batch);
}

std::vector<InvoiceOutcome> InvoiceImporter::importFile(const QString& path) {
    Read read;
    if (const auto ahead = m_ahead.find(path); ahead != m_ahead.end()) {
        read = std::move(*ahead);
        m_ahead.erase(ahead);
    } else {
        read = readFile(path);
        want(wantedBy(read.parsed));
    }
    if (const Refused* refused = std::get_if<Refused>(&read.parsed)) {
        InvoiceOutcome o;
        o.file = path;
        o.reason = refused->reason;
        return {o};
    }
    return importParsed(path, std::get<InvoiceFile>(read.parsed), read.input.bytes);
}

void InvoiceImporter::openAll() {
    m_folder.beforeWrite(); // the day's backup, before any lock is taken
    try {
        // Always in this order, so that two imports at once never wait for each other in a circle. Opening
        // settles what a batch that died left: its records and originals undone, or finished.
        for (ArchiveKind kind : kOpenOrder) {
            const ArchiveInfo& info = archiveInfo(kind);
            Open& open = m_open[int(kind)];
            open.file = std::make_unique<RecordFile>(m_folder.file(info.fileName), info.layout.size());
            open.appending = false;
            open.file->open(Access::Write, m_folder.lockWait());
        }
        m_journal = std::make_unique<batchjournal::Writer>(m_folder.dir());
    } catch (...) {
        rollback();
        throw;
    }
    m_opened = true;
    for (ArchiveKind kind : kOpenOrder)
        m_index.refresh(kind, *m_open[int(kind)].file);
}

void InvoiceImporter::appendTo(ArchiveKind kind, const Record& record) {
    Open& open = m_open[int(kind)];
    if (!open.appending) {
        open.file->beginAppend();
        open.appending = true;
    }
    open.file->seek(open.file->count());
    open.file->write(record);
}

void InvoiceImporter::commit() {
    if (!m_opened)
        return;
    try {
        // The batch's VAT lines go into the index in one append, kept in the journal with the rest of the batch.
        if (!m_vatRows.empty() && !m_journal->appendTo(kVatIndexFile, vatIndexAppend(m_folder.dir(), m_vatRows)))
            throwFromErrno("VAT index", m_folder.file(kVatIndexFile));
        m_vatRows.clear();
        // The batch's own files reach the disk (each original, the records), then its journal says it stands.
        // The program folder too: the VAT index may be made by this batch, its name then a change of that folder.
        m_journal->sync({}, batchjournal::Names::AndProgramFolder);
        for (Open& open : m_open)
            if (open.appending)
                open.file->syncAppend();
        m_journal->markCommitted();
    } catch (...) {
        rollback();
        throw;
    }
    // Past the commit point the batch stands: should a journal not go now, the next access removes it without
    // undoing anything.
    try {
        for (Open& open : m_open) {
            if (open.appending)
                open.file->commitAppend();
            open.appending = false;
        }
        m_journal->finish();
    } catch (const ArchiveError& e) {
        qCWarning(lcEinvoice).noquote() << QStringLiteral("importazione salvata, giornali lasciati al prossimo "
                                                          "accesso: %1")
                                               .arg(QString::fromStdString(e.what()));
        for (Open& open : m_open)
            if (open.file)
                open.file->leaveAppendToJournal();
        m_journal->abandon();
    }
    for (Open& open : m_open) {
        try {
            open.file->close();
        } catch (const ArchiveError&) {
            // Closing a file whose records are on disk: nothing to undo.
        }
        open.file.reset();
    }
    m_journal.reset();
    m_opened = false;
    // The next batch looks for its own; files read ahead and not yet imported stay.
    m_index.clear();
}

void InvoiceImporter::rollback() {
    // Closing a file with an append not committed cuts it back to where the batch began; the originals the batch
    // made go with its journal.
    for (Open& open : m_open) {
        open.file.reset();
        open.appending = false;
    }
    if (m_journal)
        m_journal->rollback();
    m_journal.reset();
    m_vatRows.clear();
    for (ArchiveKind kind : kOpenOrder)
        m_index.forget(kind);
    m_opened = false;
}

std::vector<InvoiceOutcome> InvoiceImporter::importParsed(const QString& path, const InvoiceFile& file,
                                                          const QByteArray& original) {
    const auto refuse = [&](const QString& reason) {
        InvoiceOutcome o;
        o.file = path;
        o.reason = reason;
        o.signedFile = file.signedFile;
        return std::vector<InvoiceOutcome>{o};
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

    if (!m_opened)
        openAll();
    std::vector<InvoiceOutcome> outcomes(entries.size());
    std::vector<std::size_t> fresh;
    QHash<QString, std::size_t> inThisFile; // key -> the first invoice of the file with it
    std::vector<std::pair<std::size_t, std::size_t>> repeats;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        InvoiceOutcome& o = outcomes[i];
        o.file = path;
        o.index = int(i) + 1;
        o.register_ = registerKind;
        o.cards = cardKind;
        o.signedFile = file.signedFile;
        const QString key = registerKey(entries[i]);
        if (const qint64 known = m_index.entry(registerKind, key)) {
            o.kind = InvoiceOutcome::Kind::AlreadyPresent;
            o.number = known;
        } else if (const auto first = inThisFile.constFind(key); first != inThisFile.cend()) {
            o.kind = InvoiceOutcome::Kind::AlreadyPresent; // the same invoice twice in one file
            repeats.emplace_back(i, *first);
        } else {
            o.kind = InvoiceOutcome::Kind::Registered;
            inThisFile.insert(key, i);
            fresh.push_back(i);
        }
    }
    if (fresh.empty())
        return outcomes;

    qint64 card = m_index.card(cardKind, party);
    std::optional<Record> newCard;
    if (card == 0) {
        SaveCheck check = checkForStore(cardKind, cardOf(cardKind, party));
        if (check.violation)
            return refuse(QStringLiteral("la scheda di %1 non si può creare: %2")
                              .arg(echoed(party.name, 40), check.violation->warning));
        newCard = std::move(check.record);
    }

    // The original among the attachments, under a name of its own; taken away again if the file is undone.
    const std::optional<attachments::StoredOriginal> stored =
        attachments::storeOriginal(m_folder, attachment, original, *m_journal);
    if (!stored) {
        // A disk that is full, past its limit or read-only stops the batch, as an archive that cannot be written
        // does: it is no fault of this invoice, and every invoice after it would fail the same way.
        const int cause = errno;
        if (const ArchiveError::Cause disk = ArchiveError::causeOf(cause); disk == ArchiveError::Cause::NoSpace ||
                                                                           disk == ArchiveError::Cause::TooLarge ||
                                                                           disk == ArchiveError::Cause::ReadOnlyDisk) {
            errno = cause;
            throwFromErrno("original", attachments::filePath(m_folder, attachment));
        }
        return refuse(QStringLiteral("l'originale non si può copiare nella cartella dei documenti allegati: %1")
                          .arg(causeText(outputCause(cause))));
    }
    for (std::size_t i : fresh)
        if (stored->name != attachment)
            entries[i].setText(u"File01", stored->name);
    RecordFile& registerFile = *m_open[int(registerKind)].file;
    RecordFile& cardFile = *m_open[int(cardKind)].file;
    const qint64 registerMark = registerFile.count(), cardMark = cardFile.count();
    try {
        if (newCard) {
            appendTo(cardKind, *newCard);
            card = cardFile.count();
            m_index.addCard(cardKind, party, card);
        }
        for (std::size_t i : fresh) {
            appendTo(registerKind, entries[i]);
            outcomes[i].number = registerFile.count();
            outcomes[i].card = card;
            outcomes[i].newCard = newCard.has_value();
            m_index.addEntry(registerKind, registerKey(entries[i]), registerFile.count());
        }
    } catch (...) {
        // This file only is undone; the batch before it stays to be committed.
        try {
            registerFile.truncate(registerMark);
            cardFile.truncate(cardMark);
        } catch (const ArchiveError&) {
            rollback(); // the whole batch then goes, by the journals
            throw;
        }
        m_index.forget(registerKind);
        m_index.forget(cardKind);
        m_index.refresh(registerKind, registerFile);
        m_index.refresh(cardKind, cardFile);
        if (stored->created) {
            ::unlink(QFile::encodeName(attachments::filePath(m_folder, stored->name)).constData());
            m_journal->forget(stored->name);
        }
        throw;
    }
    for (std::size_t i : fresh)
        for (VatRow& row : vatRowsOf(selling ? VatSide::Sales : VatSide::Purchases, file, file.invoices[i],
                                     stored->name, outcomes[i].number, parseDateText(entries[i].text(u"Data"))))
            m_vatRows.push_back(std::move(row));
    for (auto [repeat, first] : repeats)
        outcomes[repeat].number = outcomes[first].number;
    for (InvoiceOutcome& o : outcomes)
        o.original = stored->name;
    return outcomes;
}

} // namespace tallivo::einvoice
