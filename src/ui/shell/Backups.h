#pragma once

namespace tallivo {

struct AppContext;

// Before the first write of each day, the day's backup, the day taken from the platform's clock; a backup
// that cannot be made is a warning, once a run, and the write goes on.
void installDailyBackup(AppContext& ctx);

} // namespace tallivo
