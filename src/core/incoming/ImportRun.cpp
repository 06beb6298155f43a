#include "core/incoming/ImportRun.h"

#include "core/archive/ArchiveError.h"
#include "core/base/Hold.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace tallivo::einvoice {

ImportRun::ImportRun(const ProgramFolder& folder, Identity us, QStringList files, int batch,
                     std::chrono::milliseconds batchTime)
    : m_folder(folder), m_us(std::move(us)), m_files(std::move(files)), m_batch(std::max(1, batch)),
      m_batchTime(batchTime) {}

ImportSummary ImportRun::run(const std::function<void(const std::vector<InvoiceOutcome>&)>& committed,
                             const std::function<void(qsizetype)>& progress) {
    ImportSummary summary;
    InvoiceImporter importer(m_folder, m_us);
    std::vector<InvoiceOutcome> pending;
    qsizetype done = 0, settled = 0; // files taken, and files whose outcomes stand
    const auto commit = [&] {
        importer.commit();
        settled = done;
        for (const InvoiceOutcome& o : pending) {
            summary.registered += o.kind == InvoiceOutcome::Kind::Registered;
            summary.present += o.kind == InvoiceOutcome::Kind::AlreadyPresent;
            summary.refused += o.kind == InvoiceOutcome::Kind::Refused;
        }
        if (!pending.empty())
            committed(pending);
        pending.clear();
    };
    try {
        int inBatch = 0;
        QElapsedTimer batchClock;
        while (done < m_files.size()) {
            if (m_stop.load()) {
                summary.stopped = true;
                break;
            }
            if (inBatch == 0) {
                importer.readAhead(m_files.mid(done, m_batch));
                batchClock.start();
            }
            try {
                for (InvoiceOutcome& o : importer.importFile(m_files.at(done)))
                    pending.push_back(std::move(o));
            } catch (const ArchiveError&) {
                commit(); // the files before this one stand; any other fault undoes the whole batch
                throw;
            }
            ++done;
            hold::at("invoice");
            if (progress)
                progress(done);
            if (++inBatch == m_batch || (m_batchTime.count() > 0 && batchClock.elapsed() >= m_batchTime.count())) {
                commit();
                inBatch = 0;
            }
        }
        commit();
    } catch (...) {
        // Whatever stops the import (an archive that fails, memory exhausted, a helper thread that cannot start)
        // reaches the caller as a value: this runs on a thread of its own, where a fault thrown on would end the
        // program mid-batch.
        summary.failure = std::current_exception();
    }
    summary.filesLeft = m_files.size() - settled;
    return summary;
}

QStringList emptyFolders(const QStringList& paths) {
    QStringList empty;
    for (const QString& path : paths)
        if (QFileInfo(path).isDir() && invoiceFiles({path}).isEmpty())
            empty.append(path);
    return empty;
}

QString noInvoicesText(const QString& folder) {
    return QStringLiteral("nessuna fattura elettronica (.xml, .p7m) in %1").arg(folder);
}

} // namespace tallivo::einvoice
