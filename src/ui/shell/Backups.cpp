#include "ui/shell/Backups.h"

#include "core/backup/Backup.h"
#include "ui/shell/AppContext.h"

#include <QApplication>

namespace tallivo {

void installDailyBackup(AppContext& ctx) {
    Platform& platform = ctx.platform;
    ctx.folder.setWriteHook(std::make_shared<backup::DailyBackup>(
        [&platform] { return platform.today(); },
        [&platform](const QString& warning) { platform.warning(QApplication::activeWindow(), warning); }));
}

} // namespace tallivo
