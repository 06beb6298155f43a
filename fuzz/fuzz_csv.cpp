// The CSV reader row by row, and a whole import of the input into a program folder of its own: the archive is
// chosen by the first byte.
#include "core/base/Csv.h"
#include "core/rules/CsvImport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer);
        CsvRow row;
        for (int rows = 0; rows < 10000 && reader.next(row, 40); ++rows) {
        }
    }
    if (size == 0)
        return 0;
    static QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(bytes.mid(1));
    f.close();
    const QString program = dir.filePath(QStringLiteral("programma"));
    QDir(program).removeRecursively();
    QDir().mkpath(program);
    const ProgramFolder folder(program, std::chrono::milliseconds(50));
    importCsv(folder, ArchiveKind(static_cast<unsigned char>(data[0]) % 4), csv);
    return 0;
}
