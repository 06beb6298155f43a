/*
 * Builds the accountant's zip for one period. It parses each issued invoice that has not been
 * replaced, and each supplier original attached to the payments register, and queues those with at
 * least one body dated in the period, together with their index lines. It then copies the queued
 * files into the zip under Emesse/ or Ricevute/, copies the exchange messages of the issued ones
 * under Emesse/Notifiche/, and writes the CSV index last, from the files actually copied. The
 * output is committed only after the zip is finished, so any throw stops before the commit.
 */
#include "core/incoming/AccountantPackage.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/Layouts.h"
#include "core/archive/RecordFile.h"
#include "core/attachments/Attachments.h"
#include "core/base/DateText.h"
#include "core/base/OutputFile.h"
#include "core/export/SheetWriter.h"
#include "core/export/ZipWriter.h"
#include "core/fatturapa/InvoiceDocument.h"
#include "core/incoming/InvoiceRecords.h"
#include "core/issuing/IssuedRegister.h"
#include "core/issuing/Issuing.h"

#include <QFile>

#include <variant>

namespace tallivo::einvoice {
namespace {

using attachments::kSlots;

// The thirteen column names, in the order indexLines puts its cells, ending in CRLF as each index
// line does.
const QByteArray kHeader = "Direzione,Numero,Data,Controparte,Partita IVA o codice fiscale,Aliquota o natura,"
                           "Imponibile,Imposta,Ritenuta,Bollo,Totale,Stato,File\r\n";

QByteArray cell(QString t) {
    // Line breaks become spaces, so a cell can never split a CSV row.
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A text a spreadsheet would take for a formula (a party's name from outside) is kept as text; an amount below
    // zero (a credit note's) stays a number.
    bool number = false;
    // The test is made on a copy with the decimal comma turned into a dot: "-12,50" parses as a
    // number and keeps its minus, while "=SUM(A1)" or "+39 ..." gets an apostrophe in front.
    QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
    if (!t.isEmpty() && QStringLiteral("=+-@").contains(t.front()) && !number)
        t.prepend(QLatin1Char('\''));
    // Every amount holds a comma, so "1220,00" is written as "\"1220,00\""; inner quotes are
    // doubled.
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.startsWith(QLatin1Char(' ')))
        t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return t.toUtf8();
}

// An amount as an Italian spreadsheet reads it: "1220,00".
QString amount(const std::optional<Decimal>& d) {
    // An absent value gives an empty cell, not "0,00".
    return d ? QString(d->text).replace(QLatin1Char('.'), QLatin1Char(',')) : QString();
}

QString identifier(const Subject& s) {
    // A partita IVA goes with its country prefix, as in "IT" followed by the number; a party
    // without one is shown by its fiscal code.
    return s.vatCode.isEmpty() ? s.fiscalCode : s.country + s.vatCode;
}

// The lines of one invoice's bodies dated in the period: one a VAT summary line, the withholding, stamp duty and
// total on the first, so that each column adds up to the period's.
QByteArray indexLines(const InvoiceDocument& doc, bool issued, const QString& state, const QString& file, QDate from,
                      QDate to, int& bodies) {
    QByteArray lines;
    const Subject& party = issued ? doc.buyer : doc.seller;
    for (const InvoiceBody& body : doc.bodies) {
        // The period is inclusive at both ends; each counted body lets the caller tell a file with
        // nothing in the period.
        if (body.date < from || body.date > to)
            continue;
        ++bodies;
        Decimal withheld;
        double withheldValue = 0;
        // Summed in double and printed with two decimals: withholdings of 100.5 and 20 give
        // "120.50".
        for (const Withholding& w : body.withholdings)
            withheldValue += w.amount.value;
        withheld.text = QString::number(withheldValue, 'f', 2);
        // A file that leaves its total out (it may) has the total of its VAT summary.
        std::optional<Decimal> total = body.total;
        if (!total) {
            double sum = 0;
            for (const VatLine& v : body.vat)
                sum += v.taxable.value + v.tax.value;
            // The summary of taxable 1000 and tax 220 gives "1220.00".
            total = Decimal{QString::number(sum, 'f', 2), sum};
        }
        // A body without VAT lines still gets one row, with empty rate, taxable and tax cells.
        const std::size_t count = std::max<std::size_t>(1, body.vat.size());
        for (std::size_t i = 0; i < count; ++i) {
            const VatLine* v = i < body.vat.size() ? &body.vat[i] : nullptr;
            const QString rateOrNature =
                !v ? QString() : (v->nature.isEmpty() ? amount(v->rate) + QLatin1Char('%') : v->nature);
            const bool first = i == 0;
            QList<QByteArray> cells{issued ? "emessa" : "ricevuta",
                                    cell(body.number),
                                    cell(dateText(body.date)),
                                    cell(party.name),
                                    cell(identifier(party)),
                                    cell(rateOrNature),
                                    cell(v ? amount(v->taxable) : QString()),
                                    cell(v ? amount(v->tax) : QString()),
                                    cell(first && !body.withholdings.empty() ? amount(withheld) : QString()),
                                    cell(first ? amount(body.stampDuty) : QString()),
                                    cell(first ? amount(total) : QString()),
                                    cell(state),
                                    cell(file)};
            lines += cells.join(',') + "\r\n";
        }
    }
    return lines;
}

// One file queued for the zip: its attachment name, its path inside the zip, and its index lines,
// which are added only once the copy succeeds.
struct Collected {
    QString file;     // among the attachments
    QString inZip;    // where the zip holds it
    QByteArray index; // its lines
};

// The originals of supplier invoices attached to the payments register.
QStringList receivedOriginals(const ProgramFolder& folder) {
    QStringList names;
    // Each payment record is read in turn; in each attachment slot, [0] holds the file name and
    // [1] its description.
    withArchive(folder, ArchiveKind::Pagamenti, Access::Read, [&](RecordFile& file) {
        Record entry(layouts::payment());
        file.seek(0);
        while (!file.atEnd()) {
            file.readTransient(entry);
            for (const auto& slot : kSlots)
                if (entry.text(QStringView(slot[1])) == kOriginalDescription)
                    names.append(entry.text(QStringView(slot[0])));
        }
    });
    // A file attached to several payments is packed once.
    names.removeDuplicates();
    return names;
}

} // namespace

QString packageName(QDate from, QDate to) {
    return QStringLiteral("Pacchetto_%1_%2.zip")
        .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
}

PackageMade writePackage(const ProgramFolder& folder, QDate from, QDate to, const QString& zipPath) {
    PackageMade made;
    std::vector<Collected> files;
    QStringList messages;
    // Returns true only when the file is queued. It returns false both for a file that cannot be
    // parsed, which is listed with its reason, and for one with no body in the period, so the
    // counts and messages that follow cover queued files alone.
    const auto take = [&](const QString& name, bool issued, const QString& state) {
        const QString path = attachments::filePath(folder, name);
        const auto read = readInvoiceDocumentFile(path);
        if (const auto* refused = std::get_if<Refused>(&read)) {
            made.unreadable.append(QStringLiteral("%1: %2").arg(name, refused->reason));
            return false;
        }
        int bodies = 0;
        const QByteArray lines = indexLines(std::get<InvoiceDocument>(read), issued, state, name, from, to, bodies);
        if (bodies == 0)
            return false;
        files.push_back({name, (issued ? QStringLiteral("Emesse/") : QStringLiteral("Ricevute/")) + name, lines});
        return true;
    };
    for (const IssuedInvoice& i : readIssued(folder)) {
        // A rejected file its correction replaced is no invoice: the correction, with its number and date, is.
        if (i.state() == InvoiceState::Replaced || !take(i.file, true, stateText(i.state())))
            continue;
        ++made.issued;
        for (const StateChange& c : i.history)
            if (!c.message.isEmpty())
                messages.append(c.message);
    }
    for (const QString& name : receivedOriginals(folder))
        if (take(name, false, QString()))
            ++made.received;
    // This check comes before the output file is created, so an empty period leaves nothing on
    // disk.
    if (files.empty())
        throw IssueRefused({QStringLiteral("Nessuna fattura elettronica emessa o ricevuta con data dal %1 al %2: "
                                           "nessun pacchetto scritto.")
                                .arg(dateText(from), dateText(to))});

    OutputFile out(zipPath);
    QByteArray index = kHeader;
    try {
        spreadsheet::ZipWriter zip(out.open());
        // Streams one attachment into a zip entry in 1 MiB pieces. It returns false only when the
        // file cannot be opened, which happens before any entry is begun; a read error in the
        // middle throws.
        const auto copy = [&](const QString& name, const QString& inZip) {
            QFile f(attachments::filePath(folder, name));
            if (!f.open(QIODevice::ReadOnly))
                return false;
            zip.beginEntry(inZip);
            while (!f.atEnd()) {
                const QByteArray piece = f.read(1 << 20);
                // An empty piece with no error just ends the loop at the next atEnd check.
                if (piece.isEmpty() && f.error() != QFileDevice::NoError)
                    throw OutputError(f.fileName(), OutputCause::Other);
                zip.write(piece);
            }
            zip.endEntry();
            return true;
        };
        for (const Collected& c : files) {
            // The index lines of a file that cannot be copied are left out, so the index lists
            // only what the zip holds.
            if (!copy(c.file, c.inZip)) {
                made.unreadable.append(QStringLiteral("%1: non si può leggere").arg(c.file));
                continue;
            }
            index += c.index;
        }
        for (const QString& m : messages)
            if (copy(m, QStringLiteral("Emesse/Notifiche/") + m))
                ++made.messages;
        // The index is written after every copy, because its content depends on which copies
        // succeeded.
        zip.entry(kPackageIndex, index);
        zip.finish();
    } catch (const spreadsheet::WriteFailed& e) {
        // An error number of zero is reported as EIO.
        throw OutputError(out.path(), outputCause(e.errnum ? e.errnum : EIO));
    }
    out.commit();
    return made;
}

} // namespace tallivo::einvoice
