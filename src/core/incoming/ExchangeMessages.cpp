/*
 * Recognises the exchange system's messages about issued invoices and applies them to the register
 * of issued invoices. applyExchangeMessages puts the paths in the order they were sent and reads
 * each one within a size bound. It parses each with readExchangeMessage, matches it to an issued
 * invoice by file name (ignoring case and a .p7m suffix), and checks it with transitionProblem. It
 * then stores a copy as an attachment and builds a state line. All state lines and VAT marks of
 * the batch go through one batch journal, appended and committed together; when nothing applies,
 * the journal is rolled back. Each path yields a MessageOutcome, which line, text and
 * messagesSummary turn into text.
 */
#include "core/incoming/ExchangeMessages.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/BatchJournal.h"
#include "core/attachments/Attachments.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"
#include "core/fatturapa/VatRows.h"
#include "core/fatturapa/XmlTree.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>

namespace tallivo::einvoice {
namespace {

// A message is a few kilobytes; anything much larger is no message.
constexpr qint64 kMaxMessageBytes = 1 << 20;
// Enough of a file's start to reach its first element past a declaration and comments.
constexpr qint64 kSniffBytes = 4096;

// Root element names mapped to the two-letter codes used in message file names and in the
// history's type.
constexpr std::pair<const char16_t*, const char*> kTypes[] = {
    {u"RicevutaConsegna", "RC"},          {u"NotificaScarto", "NS"},
    {u"NotificaMancataConsegna", "MC"},   {u"NotificaEsito", "NE"},
    {u"NotificaDecorrenzaTermini", "DT"}, {u"AttestazioneTrasmissioneFattura", "AT"},
};

std::optional<QString> typeOf(QStringView rootName) {
    for (const auto& [name, type] : kTypes)
        if (rootName == QStringView(name))
            return QString::fromLatin1(type);
    return std::nullopt;
}

QString withoutSignature(const QString& file) {
    // "X.xml.p7m" matches as "X.xml", so a signed invoice and its messages' NomeFile compare
    // equal.
    return file.endsWith(QLatin1String(".p7m"), Qt::CaseInsensitive) ? file.chopped(4) : file;
}

// The messages each state may still take; a repeat of one already there is refused apart.
bool allowed(InvoiceState from, const QString& type) {
    // States past a final outcome take no message; each of those cases falls through to false.
    switch (from) {
    case InvoiceState::ToSend:
        return true; // messages may come in any order
    case InvoiceState::Delivered:
        return type == QLatin1String("NE") || type == QLatin1String("DT");
    case InvoiceState::NotDelivered:
        return type == QLatin1String("AT") || type == QLatin1String("NE") || type == QLatin1String("DT");
    case InvoiceState::Rejected:
    case InvoiceState::Accepted:
    case InvoiceState::Refused:
    case InvoiceState::TermsExpired:
    case InvoiceState::Replaced:
        break;
    }
    return false;
}

// The messages of one invoice in the order the exchange system sent them: their names end with the type and a
// progressive of the file's messages ("IT01234567897_00001_RC_001.xml"), which a folder lists by type instead.
QStringList inOrderSent(QStringList paths) {
    // Group 1 is the name before the type, and group 2 is the progressive number. "..._NS_002.xml"
    // thus follows "..._RC_001.xml" even though a listing by name puts NS after RC in a different
    // way. Names that do not match sort by their whole name, with progressive 0.
    static const QRegularExpression named(QStringLiteral("^(.*)_[A-Z]{2}_(\\d{1,6})\\.xml$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto key = [](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        const QRegularExpressionMatch m = named.match(name);
        return m.hasMatch() ? std::pair{m.captured(1), m.captured(2).toInt()} : std::pair{name, 0};
    };
    // A stable sort leaves paths with equal keys in the order they were given.
    std::stable_sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) { return key(a) < key(b); });
    return paths;
}

// Builds the outcome of a message that is not applied, carrying its path and the reason.
MessageOutcome refused(const QString& path, QString problem) {
    MessageOutcome o;
    o.path = path;
    o.problem = std::move(problem);
    return o;
}

} // namespace

bool isExchangeMessage(const QByteArray& start) {
    QXmlStreamReader reader(start);
    while (!reader.atEnd()) {
        // Only the first element decides the answer, so a read cut off after the root, like the
        // 4096-byte sniff, is still enough.
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return typeOf(reader.name()).has_value();
        // An XML error before any element means the file is not a message.
        if (reader.hasError())
            break;
    }
    return false;
}

bool isExchangeMessageFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isExchangeMessage(file.read(kSniffBytes));
}

// Sets problem on every path that returns nullopt.
std::optional<ExchangeMessage> readExchangeMessage(const QByteArray& bytes, QString& problem) {
    XmlRefusal refusal;
    const std::optional<XmlNode> root = parseXml(bytes, refusal);
    if (!root) {
        problem = refusal.reason;
        return std::nullopt;
    }
    const std::optional<QString> type = typeOf(root->name);
    if (!type) {
        problem = QStringLiteral("non è un messaggio del Sistema di Interscambio");
        return std::nullopt;
    }
    ExchangeMessage m;
    m.type = *type;
    m.invoiceFile = root->textAt(u"NomeFile");
    m.sdiId = root->textAt(u"IdentificativoSdI");
    // A delivery receipt is dated by its delivery time; every other type is dated by its receipt
    // time.
    m.at = root->textAt(m.type == QLatin1String("RC") ? u"DataOraConsegna" : u"DataOraRicezione");
    if (m.type == QLatin1String("NS")) {
        // A rejection notice without any listed error is refused.
        if (const XmlNode* list = root->child(u"ListaErrori"))
            for (const XmlNode* e : list->all(u"Errore"))
                m.errors.append((e->textAt(u"Codice") + QLatin1Char(' ') + e->textAt(u"Descrizione")).simplified());
        if (m.errors.isEmpty()) {
            problem = QStringLiteral("la notifica di scarto non elenca gli errori");
            return std::nullopt;
        }
    } else if (m.type == QLatin1String("NE")) {
        m.outcome = root->textAt(u"EsitoCommittente/Esito");
        // Only EC01 and EC02 are accepted, and stateOf maps them to Accepted and Refused.
        if (m.outcome != QLatin1String("EC01") && m.outcome != QLatin1String("EC02")) {
            problem = QStringLiteral("l'esito del committente non è EC01 né EC02");
            return std::nullopt;
        }
        if (const QString why = root->textAt(u"EsitoCommittente/Descrizione").simplified(); !why.isEmpty())
            m.errors.append(why);
    } else if (const QString why = root->textAt(u"Descrizione").simplified(); !why.isEmpty()) {
        m.errors.append(why);
    }
    // Checked after the type-specific parts, so every type needs both the invoice file and the SdI
    // identifier.
    if (m.invoiceFile.isEmpty() || m.sdiId.isEmpty()) {
        problem = QStringLiteral("il messaggio non indica il file della fattura o il suo identificativo");
        return std::nullopt;
    }
    return m;
}

InvoiceState stateOf(const ExchangeMessage& m) {
    if (m.type == QLatin1String("RC"))
        return InvoiceState::Delivered;
    if (m.type == QLatin1String("NS"))
        return InvoiceState::Rejected;
    if (m.type == QLatin1String("NE"))
        return m.outcome == QLatin1String("EC01") ? InvoiceState::Accepted : InvoiceState::Refused;
    if (m.type == QLatin1String("DT"))
        return InvoiceState::TermsExpired;
    return InvoiceState::NotDelivered; // MC, and AT, which certifies an invoice not delivered
}

std::optional<QString> transitionProblem(const IssuedInvoice& invoice, const ExchangeMessage& m) {
    // The duplicate check comes before the state check, so a repeated message is reported as
    // already recorded, not as a contradiction of the state.
    for (const StateChange& c : invoice.history)
        if (c.type == m.type && c.sdiId == m.sdiId)
            return QStringLiteral("messaggio %1 già registrato per %2").arg(m.type, invoice.file);
    if (!allowed(invoice.state(), m.type))
        return QStringLiteral("il messaggio %1 contraddice lo stato della fattura %2 (%3): non applicato")
            .arg(m.type, invoice.file, stateText(invoice.state()).toLower());
    return std::nullopt;
}

QString MessageOutcome::line() const {
    if (!applied)
        return path + QStringLiteral("\tnon applicata\t") + problem;
    // Tab-separated, matching the columns of the refused form on the line above.
    return QStringList{path, QStringLiteral("notifica"), message.type, invoiceFile, stateText(stateOf(message))}.join(
        QLatin1Char('\t'));
}

QString MessageOutcome::text() const {
    if (!applied)
        return QStringLiteral("%1: non applicato, %2.").arg(QFileInfo(path).fileName(), problem);
    return QStringLiteral("%1: %2 (%3).").arg(invoiceFile, stateText(stateOf(message)), message.type);
}

QString messagesSummary(const std::vector<MessageOutcome>& outcomes) {
    const auto applied =
        std::count_if(outcomes.begin(), outcomes.end(), [](const MessageOutcome& o) { return o.applied; });
    QStringList lines{
        QStringLiteral("Messaggi del Sistema di Interscambio: %1 applicati su %2.").arg(applied).arg(outcomes.size())};
    // A window shows a few dozen lines; the rest are counted.
    constexpr std::size_t kShown = 30;
    // With 45 outcomes, 30 lines are shown, followed by "... e altri 15.".
    for (std::size_t i = 0; i < outcomes.size() && i < kShown; ++i)
        lines.append(outcomes[i].text());
    if (outcomes.size() > kShown)
        lines.append(QStringLiteral("... e altri %1.").arg(outcomes.size() - kShown));
    return lines.join(QLatin1Char('\n'));
}

std::vector<MessageOutcome> applyExchangeMessages(const ProgramFolder& folder, const QStringList& paths) {
    folder.beforeWrite();
    // Under the lock of the receipts register, which every issue holds too: the register of issued invoices and its
    // journal have one writer at a time.
    return withArchive(folder, ArchiveKind::Incassi, Access::Write, [&](RecordFile&) {
        std::vector<MessageOutcome> outcomes;
        std::vector<IssuedInvoice> issued = readIssued(folder);
        // The register's bytes are read once. stateLine then receives them plus this batch's
        // lines, so each new line is built knowing the earlier ones.
        const QByteArray register_ = issuedBytes(folder);
        QByteArray lines;
        std::vector<VatRow> marks; // a rejected invoice leaves the VAT registers
        batchjournal::Writer journal(folder.dir());
        for (const QString& path : inOrderSent(paths)) {
            // Reads the whole file, refusing anything over 1 MiB.
            const WholeInput input = readWholeInput(path, kMaxMessageBytes);
            if (input.status != InputStatus::Ok) {
                outcomes.push_back(refused(path, input.status == InputStatus::TooLarge
                                                     ? QStringLiteral("file troppo grande per un messaggio")
                                                     : QStringLiteral("il file non si può leggere")));
                continue;
            }
            QString problem;
            const std::optional<ExchangeMessage> m = readExchangeMessage(input.bytes, problem);
            if (!m) {
                outcomes.push_back(refused(path, problem));
                continue;
            }
            const QString wanted = withoutSignature(m->invoiceFile);
            const auto invoice = std::find_if(issued.begin(), issued.end(), [&](const IssuedInvoice& i) {
                return withoutSignature(i.file).compare(wanted, Qt::CaseInsensitive) == 0;
            });
            if (invoice == issued.end()) {
                outcomes.push_back(refused(
                    path, QStringLiteral("il messaggio %1 riguarda %2, che non è tra le fatture emesse da questa "
                                         "cartella")
                              .arg(m->type, echoed(m->invoiceFile))));
                continue;
            }
            if (const std::optional<QString> why = transitionProblem(*invoice, *m)) {
                outcomes.push_back(refused(path, *why));
                continue;
            }
            const std::optional<attachments::StoredOriginal> stored =
                attachments::storeOriginal(folder, QFileInfo(path).fileName(), input.bytes, journal);
            if (!stored) {
                // A full disk, a file too large or a read-only disk aborts the whole batch by
                // throwing before anything is committed; any other cause refuses only this
                // message.
                const OutputCause cause = outputCause(errno);
                if (cause == OutputCause::NoSpace || cause == OutputCause::TooLarge ||
                    cause == OutputCause::ReadOnlyDisk)
                    throwFromErrno("message", path);
                outcomes.push_back(refused(
                    path, QStringLiteral("il messaggio non si può copiare nella cartella dei documenti allegati: %1")
                              .arg(causeText(cause))));
                continue;
            }
            const StateChange change{stateOf(*m), m->type, m->at, m->sdiId, m->errors, stored->name};
            lines += stateLine(register_ + lines, *invoice, change);
            // The history is updated in memory, so a later message in the same batch is checked
            // against the new state and counted as a duplicate if repeated.
            invoice->history.push_back(change);
            // A rejected invoice is marked for removal from the sales VAT register in the same
            // journal.
            if (change.state == InvoiceState::Rejected)
                marks.push_back(vatMarkOf(VatSide::Sales, invoice->file, VatMark::Rejected));
            MessageOutcome o;
            o.path = path;
            o.applied = true;
            o.message = *m;
            o.invoiceFile = invoice->file;
            outcomes.push_back(std::move(o));
        }
        // When no message was applied, nothing is appended and the journal is rolled back.
        if (lines.isEmpty()) {
            journal.rollback();
            return outcomes;
        }
        // The issued register and, when needed, the VAT index are appended in one journal step.
        std::vector<batchjournal::Writer::Append> appends{{kIssuedFile, lines}};
        if (!marks.empty())
            appends.push_back({kVatIndexFile, vatIndexAppend(folder.dir(), marks)});
        if (QString failed; !journal.appendTo(appends, &failed))
            throwFromErrno("register", folder.file(failed));
        // The program folder too: the VAT index may be made by this batch, its name then a change of that folder.
        journal.sync({}, batchjournal::Names::AndProgramFolder);
        // From the commit mark on, the appended lines stand even if finishing fails.
        journal.markCommitted();
        try {
            journal.finish();
        } catch (const ArchiveError&) {
            journal.abandon(); // past the commit mark: the next access removes it without undoing anything
        }
        return outcomes;
    });
}

} // namespace tallivo::einvoice
