#include "core/einvoice/InvoiceImport.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/DateText.h"
#include "core/archive/InputFile.h"
#include "core/archive/Record.h"
#include "core/archive/SaveRules.h"
#include "core/archive/Text.h"
#include "core/archive/Windows1252.h"
#include "core/attachments/Attachments.h"
#include "core/einvoice/InvoiceReader.h"
#include "core/registers/Amounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tallivo::einvoice {
namespace {

const QString kOriginalDescription = QStringLiteral("Fattura elettronica originale");

QString amountText(double value) {
    return amounts::twoDecimals(amounts::general(amounts::round2(value)));
}

// The figures of the invoice on one line: taxable and tax per rate, withholding, stamp duty, due dates and
// payment methods.
QString detailsOf(const Invoice& inv) {
    static const QHash<QString, QString> methods = {
        {QStringLiteral("MP01"), QStringLiteral("contanti")}, {QStringLiteral("MP02"), QStringLiteral("assegno")},
        {QStringLiteral("MP05"), QStringLiteral("bonifico")}, {QStringLiteral("MP08"), QStringLiteral("carta")},
        {QStringLiteral("MP12"), QStringLiteral("RIBA")},     {QStringLiteral("MP19"), QStringLiteral("SEPA")},
        {QStringLiteral("MP23"), QStringLiteral("PagoPA")},
    };
    QStringList parts;
    for (const VatSummary& s : inv.summaries) {
        const QString rate =
            s.rate.toDouble() == 0 && !s.nature.isEmpty() ? s.nature : amounts::general(s.rate.toDouble()) + '%';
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

// The fields that tell an invoice's entry from every other: its party's code, its number and its date.
Record keyFieldsOf(ArchiveKind kind, const Party& p, const Invoice& inv) {
    Record r(archiveInfo(kind).layout);
    put(r, "NumDoc", inv.number);
    put(r, "DataDoc", dateText(inv.date));
    put(r, "CodFisc", partyCode(p));
    return r;
}

Record entryOf(ArchiveKind kind, const Party& p, const Invoice& inv, const QString& attachment) {
    Record r = keyFieldsOf(kind, p, inv);
    put(r, "Data", r.text(u"DataDoc"));
    r.setText(2, fittedText(p.name, r.layout().capacity(2)));
    put(r, "Codice", inv.firstCode.isEmpty() ? inv.type : inv.firstCode);
    put(r, "Tipologia", typeInWords(inv.type));
    // The first line's description, and how many more lines there are, the count kept whatever the cut.
    const QString more = inv.lines == 2  ? QStringLiteral(" e un'altra riga")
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
        for (const QString& name : dir.entryList(
                 {QStringLiteral("*.xml"), QStringLiteral("*.XML"), QStringLiteral("*.p7m"), QStringLiteral("*.P7M")},
                 QDir::Files, QDir::Name))
            files.append(dir.filePath(name));
    }
    return files;
}

InvoiceImporter::InvoiceImporter(const ProgramFolder& folder, Identity us) : m_folder(folder), m_us(std::move(us)) {}

InvoiceImporter::~InvoiceImporter() {
    rollback();
}

InvoiceImporter::Read InvoiceImporter::readFile(const QString& path) const {
    // Read once: parsed, and kept as the original among the attachments.
    WholeInput input = readWholeInput(path, kMaxInvoiceBytes);
    Parsed parsed = input.status == InputStatus::Ok ? readInvoice(input.bytes) : readInvoiceFile(path);
    return {std::move(input), std::move(parsed)};
}

namespace {

void insertSorted(std::vector<QByteArray>& list, const QByteArray& item) {
    const auto at = std::lower_bound(list.begin(), list.end(), item);
    if (at == list.end() || *at != item)
        list.insert(at, item);
}

bool containsSorted(const std::vector<QByteArray>& list, QByteArrayView item) {
    const auto at = std::lower_bound(list.begin(), list.end(), item,
                                     [](const QByteArray& a, QByteArrayView b) { return QByteArrayView(a) < b; });
    return at != list.end() && QByteArrayView(*at) == item;
}

} // namespace

bool InvoiceImporter::Wanted::add(const Wanted& more) {
    bool grown = false;
    for (const QString& key : more.keys)
        if (!keys.contains(key)) {
            keys.insert(key);
            grown = true;
        }
    for (const std::vector<QByteArray>* from : {&more.dates, &more.codes}) {
        std::vector<QByteArray>& to = from == &more.dates ? dates : codes;
        for (const QByteArray& item : *from)
            if (!containsSorted(to, item)) {
                insertSorted(to, item);
                grown = true;
            }
    }
    return grown;
}

bool InvoiceImporter::isUs(const Party& p) const {
    return sameAs(m_us.vat, p.vatCode) || sameAs(m_us.vat, p.fiscalCode) || sameAs(m_us.fiscalCode, p.fiscalCode);
}

InvoiceImporter::Wanted InvoiceImporter::wantedBy(const Parsed& parsed) const {
    Wanted w;
    const InvoiceFile* file = std::get_if<InvoiceFile>(&parsed);
    // Only the other side's entries and card are looked for; a file naming us on both sides or on neither is
    // refused without them.
    if (!file || isUs(file->seller) == isUs(file->buyer))
        return w;
    const bool selling = isUs(file->seller);
    const Party& party = selling ? file->buyer : file->seller;
    const ArchiveKind kind = selling ? ArchiveKind::Incassi : ArchiveKind::Pagamenti;
    for (const QString& code : {party.italianVat(), party.fiscalCode})
        if (!code.isEmpty())
            insertSorted(w.codes, cp1252::encode(code.toUpper()));
    for (const Invoice& inv : file->invoices) {
        w.keys.insert(registerKey(keyFieldsOf(kind, party, inv)));
        insertSorted(w.dates, cp1252::encode(dateText(inv.date)));
    }
    return w;
}

void InvoiceImporter::want(const Wanted& more) {
    // A file not read ahead brings what the index has not looked for: the archives are searched again.
    if (m_wanted.add(more) && m_opened)
        for (ArchiveKind kind :
             {ArchiveKind::Incassi, ArchiveKind::Clienti, ArchiveKind::Pagamenti, ArchiveKind::Fornitori}) {
            m_index[int(kind)].count = -1;
            refreshIndex(kind);
        }
}

namespace {

// Reads files on every core, each file whole on one thread, and hands them over in their order. Reading and
// parsing are most of an import's work and each file's is its own, so the cores share them: helper threads, and
// the taker itself, which reads the next file instead of waiting for one. Nobody reads more than a few files
// past the one taken, so that what waits in memory stays small whatever the batch.
template <class Item> class ReadInOrder {
public:
    ReadInOrder(qsizetype count, std::function<Item(qsizetype)> read) : m_read(std::move(read)), m_done(count) {
        const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxThreads)));
        const int helpers = int(std::min<qsizetype>(cores - 1, count / kFilesPerThread));
        // Set before any helper runs; should fewer start, the window is only a little wider.
        m_window = kFilesPerThread * qsizetype(helpers + 1);
        for (int i = 0; i < helpers; ++i) {
            try {
                m_helpers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // fewer threads, or the taker alone
            }
        }
    }
    ~ReadInOrder() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_helperMayGo.notify_all();
        for (std::thread& t : m_helpers)
            t.join();
    }
    ReadInOrder(const ReadInOrder&) = delete;
    ReadInOrder& operator=(const ReadInOrder&) = delete;

    // The item at `index`; items are taken in order.
    Item take(qsizetype index) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (m_done[index]) {
                Item item = std::move(*m_done[index]);
                m_done[index].reset();
                m_taken = index + 1;
                const bool wake = m_helpersWaiting > 0;
                lock.unlock();
                if (wake)
                    m_helperMayGo.notify_all();
                return item;
            }
            if (!claimAndRead(lock)) {
                m_takerWaiting = true;
                m_readyForTaker.wait(lock);
                m_takerWaiting = false;
            }
        }
    }

private:
    static constexpr int kMaxThreads = 8;
    static constexpr int kFilesPerThread = 4;

    bool canClaim() const { return m_next < qsizetype(m_done.size()) && m_next < m_taken + m_window; }

    // Reads the next file nobody has claimed, the lock released meanwhile; false when there is none to claim.
    bool claimAndRead(std::unique_lock<std::mutex>& lock) {
        if (!canClaim())
            return false;
        const qsizetype index = m_next++;
        lock.unlock();
        std::optional<Item> item;
        std::exception_ptr failure;
        try {
            item.emplace(m_read(index));
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_failure)
            m_failure = failure;
        else if (!failure)
            m_done[index] = std::move(item);
        if (m_takerWaiting)
            m_readyForTaker.notify_one();
        return true;
    }

    void work() {
        std::unique_lock lock(m_mutex);
        while (!m_stop && !m_failure && m_next < qsizetype(m_done.size())) {
            if (claimAndRead(lock))
                continue;
            ++m_helpersWaiting;
            m_helperMayGo.wait(lock);
            --m_helpersWaiting;
        }
    }

    std::function<Item(qsizetype)> m_read;
    std::vector<std::optional<Item>> m_done;
    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_readyForTaker, m_helperMayGo;
    qsizetype m_next = 0, m_taken = 0, m_window = kFilesPerThread;
    int m_helpersWaiting = 0;
    bool m_takerWaiting = false, m_stop = false;
    std::exception_ptr m_failure;
};

} // namespace

// Sends what a batch writes to the disk while the batch runs, a little at a time on a thread of its own: the
// commit's sync, which waits for the disk, then finds little left to write.
class InvoiceImporter::Writeback {
public:
    explicit Writeback(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd < 0)
            return;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // Without it the commit writes everything itself.
        }
    }
    ~Writeback() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;

private:
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop; })) {
            lock.unlock();
            ::syncfs(m_fd); // its failure is the commit's to find and say
            lock.lock();
        }
    }

    int m_fd;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
};

void InvoiceImporter::readAhead(const QStringList& paths) {
    // Files past this much are read again when imported, rather than held.
    constexpr qint64 kHeldBytes = 64 << 20;
    qint64 held = 0;
    Wanted batch;
    ReadInOrder<Read> reads(paths.size(), [&](qsizetype i) { return readFile(paths.at(i)); });
    for (qsizetype i = 0; i < paths.size(); ++i) {
        Read read = reads.take(i);
        batch.add(wantedBy(read.parsed));
        held += read.input.bytes.size();
        if (held <= kHeldBytes)
            m_ahead.insert(paths.at(i), std::move(read));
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
    const WholeInput& input = read.input;
    Parsed& parsed = read.parsed;
    if (const Refused* refused = std::get_if<Refused>(&parsed)) {
        InvoiceOutcome o;
        o.file = path;
        o.reason = refused->reason;
        return {o};
    }
    return importParsed(path, std::get<InvoiceFile>(parsed), input.bytes);
}

void InvoiceImporter::openAll() {
    m_folder.beforeWrite(); // the day's backup, before any lock is taken
    // Always in this order, so that two imports at once never wait for each other in a circle.
    for (ArchiveKind kind :
         {ArchiveKind::Incassi, ArchiveKind::Clienti, ArchiveKind::Pagamenti, ArchiveKind::Fornitori}) {
        const ArchiveInfo& info = archiveInfo(kind);
        Open& open = m_open[int(kind)];
        open.file = std::make_unique<RecordFile>(m_folder.file(info.fileName), info.layout.size());
        open.appending = false;
        try {
            open.file->open(Access::Write, m_folder.lockWait());
        } catch (...) {
            rollback();
            throw;
        }
    }
    m_opened = true;
    for (ArchiveKind kind :
         {ArchiveKind::Incassi, ArchiveKind::Clienti, ArchiveKind::Pagamenti, ArchiveKind::Fornitori})
        refreshIndex(kind);
}

// Brings the index up to the archive's records; an archive shorter than known (put back from a backup, or a
// file undone) is read again whole.
void InvoiceImporter::refreshIndex(ArchiveKind kind) {
    RecordFile& file = *m_open[int(kind)].file;
    Index& index = m_index[int(kind)];
    const bool cards = kind == ArchiveKind::Clienti || kind == ArchiveKind::Fornitori;
    if (file.count() < index.count || index.count < 0) {
        index = Index();
        index.count = 0;
    }
    const RecordLayout& layout = archiveInfo(kind).layout;
    const int dateField = layout.indexOf(u"DataDoc"), vatField = layout.indexOf(u"PartitaIva"),
              codeField = layout.indexOf(u"CodFisc");
    Record record(layout);
    QByteArray upper;
    file.seek(index.count);
    // Only what the batch looks for is kept, found from the stored bytes: a register of millions of
    // operations is read through without a string made for each.
    while (!file.atEnd()) {
        file.readTransient(record);
        const qint64 number = file.position();
        if (!cards) {
            if (containsSorted(m_wanted.dates, record.trimmedView(dateField)))
                if (const QString key = registerKey(record); m_wanted.keys.contains(key))
                    index.keys.insert(key, number);
            continue;
        }
        const QByteArrayView vat = record.trimmedView(vatField);
        if (!vat.isEmpty() && containsSorted(m_wanted.codes, vat)) {
            const QString text = record.text(vatField);
            if (!index.keys.contains(text))
                index.keys.insert(text, number);
        }
        upper = record.trimmedView(codeField).toByteArray().toUpper();
        if (!upper.isEmpty() && containsSorted(m_wanted.codes, upper)) {
            const QString text = record.text(codeField).toUpper();
            if (!index.byCodes.contains(text))
                index.byCodes.insert(text, number);
        }
    }
    index.count = file.count();
}

void InvoiceImporter::appendTo(ArchiveKind kind, const Record& record) {
    Open& open = m_open[int(kind)];
    if (!open.appending) {
        open.file->beginAppend();
        open.appending = true;
    }
    open.file->seek(open.file->count());
    open.file->write(record);
    m_index[int(kind)].count = open.file->count();
}

void InvoiceImporter::commit() {
    if (!m_opened)
        return;
    m_writeback.reset();
    try {
        // The attachments reach the disk before the journals go: one sync of the disk for the whole batch.
        if (!m_newAttachments.isEmpty()) {
            const int dir = ::open(QFile::encodeName(attachments::folderPath(m_folder)).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool synced = dir >= 0 && ::syncfs(dir) == 0 && ::fsync(dir) == 0;
            if (dir >= 0)
                ::close(dir);
            if (!synced)
                throw ArchiveError(QStringLiteral("sync %1").arg(attachments::folderPath(m_folder)));
        }
        for (Open& open : m_open) {
            if (open.appending)
                open.file->commitAppend();
            open.appending = false;
        }
        for (Open& open : m_open) {
            open.file->close();
            open.file.reset();
        }
    } catch (...) {
        rollback();
        throw;
    }
    m_opened = false;
    m_newAttachments.clear();
    // The next batch looks for its own.
    m_wanted = Wanted();
    m_ahead.clear();
    for (Index& index : m_index)
        index = Index();
}

void InvoiceImporter::rollback() {
    m_writeback.reset();
    // Closing a file with an append not committed cuts it back to where the batch began.
    for (Open& open : m_open) {
        open.file.reset();
        open.appending = false;
    }
    for (const QString& stored : std::as_const(m_newAttachments))
        QFile::remove(stored);
    m_newAttachments.clear();
    for (Index& index : m_index)
        index.count = -1;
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
    Index& known = m_index[int(registerKind)];
    std::vector<InvoiceOutcome> outcomes(entries.size());
    std::vector<std::size_t> fresh;
    QSet<QString> inThisFile;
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
        } else if (inThisFile.contains(key)) {
            o.kind = InvoiceOutcome::Kind::AlreadyPresent; // the same invoice twice in one file
        } else {
            o.kind = InvoiceOutcome::Kind::Registered;
            inThisFile.insert(key);
            fresh.push_back(i);
        }
    }
    if (fresh.empty())
        return outcomes;

    // The party's card by partita IVA, else by codice fiscale (a company's is often its partita IVA).
    Index& cards = m_index[int(cardKind)];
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

    // The original among the attachments; synced with the batch, taken away again if the file is undone.
    if (!m_writeback)
        m_writeback = std::make_unique<Writeback>(m_folder.dir());
    const QString stored = attachments::filePath(m_folder, attachment);
    bool attachmentExisted = false;
    if (!attachments::storeBytes(m_folder, attachment, original, Durability::Deferred, &attachmentExisted))
        return refuse(QStringLiteral("l'originale non si può copiare nella cartella dei documenti allegati"));
    if (!attachmentExisted)
        m_newAttachments.append(stored);
    RecordFile& registerFile = *m_open[int(registerKind)].file;
    RecordFile& cardFile = *m_open[int(cardKind)].file;
    const qint64 registerMark = registerFile.count(), cardMark = cardFile.count();
    try {
        if (newCard) {
            appendTo(cardKind, *newCard);
            card = cardFile.count();
            if (const QString vat = party.italianVat(); !vat.isEmpty())
                cards.keys.insert(vat, card);
            if (!party.fiscalCode.isEmpty())
                cards.byCodes.insert(party.fiscalCode, card);
        }
        for (std::size_t i : fresh) {
            appendTo(registerKind, entries[i]);
            outcomes[i].number = registerFile.count();
            outcomes[i].card = card;
            outcomes[i].newCard = newCard.has_value();
            known.keys.insert(registerKey(entries[i]), registerFile.count());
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
        known.count = cards.count = -1;
        refreshIndex(registerKind);
        refreshIndex(cardKind);
        if (!attachmentExisted) {
            QFile::remove(stored);
            m_newAttachments.removeAll(stored);
        }
        throw;
    }
    return outcomes;
}

} // namespace tallivo::einvoice
