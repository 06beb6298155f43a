// Appends N client cards named "TAG n", each in an access cycle of its own, as a user saving
// new cards one after the other would.
#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const tallivo::ProgramFolder folder(args[1]);
    const int n = args[3].toInt();
    tallivo::Record r(tallivo::layouts::client());
    try {
        for (int i = 1; i <= n; ++i) {
            r.setText(u"Cliente", QStringLiteral("%1 %2").arg(args[2]).arg(i));
            tallivo::storeRecord(folder, tallivo::ArchiveKind::Clienti, r, 0);
        }
    } catch (const tallivo::ArchiveError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}
