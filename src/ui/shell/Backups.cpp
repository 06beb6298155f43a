#include "ui/shell/Backups.h"

#include "core/backup/Backup.h"
#include "ui/base/AppContext.h"
#include "ui/base/LongWork.h"

#include <QApplication>
#include <QThread>

namespace tallivo {
namespace {

// The day's backup copies every archive, seconds for a register of a million operations: made from a window, it
// runs beside it (which repaints, and shows a progress bar past half a second) instead of freezing it.
class BackupBesideWindow : public WriteHook {
public:
    explicit BackupBesideWindow(std::shared_ptr<backup::DailyBackup> daily) : m_daily(std::move(daily)) {}

    void beforeWrite(const ProgramFolder& folder) override {
        QWidget* window = QApplication::activeWindow();
        if (!window || QThread::currentThread() != qApp->thread() || !m_daily->due()) {
            m_daily->beforeWrite(folder);
            return;
        }
        // The copy protects what the save is about to change: it is not offered to be stopped, and its bar says
        // what the window waits for.
        runLongWork(
            window,
            QStringLiteral("Salvataggio di sicurezza giornaliero degli archivi in corso...\n"
                           "I dati verranno salvati appena la copia sarà completa."),
            [&](const WorkProgress& progress) {
                m_daily->beforeWrite(folder, [&](qint64 done, qint64 total) { progress(done, total); });
            },
            Stopping::NotOffered);
    }

private:
    std::shared_ptr<backup::DailyBackup> m_daily;
};

} // namespace

void installDailyBackup(AppContext& ctx) {
    Platform& platform = ctx.platform;
    auto daily = std::make_shared<backup::DailyBackup>(
        [&platform] { return platform.today(); },
        [&platform](const QString& warning) {
            // A write on a thread of its own (an import beside its window) has the window say it.
            QMetaObject::invokeMethod(
                qApp, [&platform, warning] { platform.warning(QApplication::activeWindow(), warning); },
                QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
        });
    ctx.folder.setWriteHook(std::make_shared<BackupBesideWindow>(std::move(daily)));
}

} // namespace tallivo
