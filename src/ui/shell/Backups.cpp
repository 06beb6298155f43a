#include "ui/shell/Backups.h"

#include "core/backup/Backup.h"
#include "ui/shell/AppContext.h"

#include <QApplication>
#include <QThread>

namespace tallivo {

void installDailyBackup(AppContext& ctx) {
    Platform& platform = ctx.platform;
    ctx.folder.setWriteHook(std::make_shared<backup::DailyBackup>(
        [&platform] { return platform.today(); },
        [&platform](const QString& warning) {
            // A write on a thread of its own (an import beside its window) has the window say it.
            QMetaObject::invokeMethod(
                qApp, [&platform, warning] { platform.warning(QApplication::activeWindow(), warning); },
                QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
        }));
}

} // namespace tallivo
