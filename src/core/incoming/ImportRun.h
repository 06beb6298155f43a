#pragma once

#include "core/archive/Archive.h"
#include "core/incoming/Identity.h"
#include "core/incoming/InvoiceImport.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tallivo::einvoice {

// Files per batch. Each commit syncs the batch's own files, which costs about as much as importing a few dozen:
// the terminal commits seldom; a window as seldom, but at least every few tenths of a second, so that its table
// moves.
inline constexpr int kCommandLineBatch = 1000;
inline constexpr int kWindowBatch = 1000;
inline constexpr std::chrono::milliseconds kWindowBatchTime{300};

// What an import of many files came to.
struct ImportSummary {
    int registered = 0, present = 0, refused = 0; // invoices registered and already there, files refused
    qsizetype filesLeft = 0;                      // not imported: the import was stopped, or an archive failed
    bool stopped = false;
    std::exception_ptr failure; // the ArchiveError of an archive that could not be used
};

// The import of a list of files, a batch at a time: read ahead on every core, imported, committed. The window
// and tallivo-cli both drive it; the window from a thread of its own, which stop() ends after the file at hand.
class ImportRun {
public:
    // A batch ends after `batch` files, or once `batchTime` went by when it is not zero (a window shows each
    // batch's rows once it is on disk).
    ImportRun(const ProgramFolder& folder, Identity us, QStringList files, int batch,
              std::chrono::milliseconds batchTime = std::chrono::milliseconds(0));

    // Imports the files. `committed` hears each batch's outcomes once they are on disk (so that nobody is told of
    // an invoice a kill then undid), `progress` the number of files done after each file. An archive that cannot
    // be used ends the run: the batches before it stand, the files after it are left alone.
    ImportSummary run(const std::function<void(const std::vector<InvoiceOutcome>&)>& committed,
                      const std::function<void(qsizetype)>& progress = {});
    // From any thread: the run ends after the file at hand, its batch committed.
    void stop() { m_stop.store(true); }

private:
    ProgramFolder m_folder;
    Identity m_us;
    QStringList m_files;
    int m_batch;
    std::chrono::milliseconds m_batchTime;
    std::atomic<bool> m_stop{false};
};

// "nessuna fattura elettronica (.xml, .p7m) in …" for each folder among `paths` that holds none.
QStringList emptyFolders(const QStringList& paths);
QString noInvoicesText(const QString& folder);

} // namespace tallivo::einvoice
