/*
 * Reads and writes the settings INI file in the program folder, reopening it on every call with no
 * state kept between calls. value reads the whole file and refuses a link at its name. setValue
 * reads the file, changes one key and writes the whole file again through OutputFile, committing
 * only after the write. lastFolder and rememberFolder use these two calls to keep one folder per
 * Purpose under the section "Cartelle".
 */
#include "core/shell/Preferences.h"

#include "core/base/IniFile.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tallivo::preferences {
namespace {

const QString kFile = QStringLiteral("Preferenze.ini");
// A file larger than this does not read as Ok: value returns nothing, and setValue starts from an
// empty file.
constexpr qint64 kMostBytes = 64 * 1024;
const QString kFolders = QStringLiteral("Cartelle");

// These keys name stored entries, so renaming one loses what was remembered. AccountantPackage,
// and any value outside the enum, fall out of the switch to "Pacchetto".
QString keyOf(Purpose purpose) {
    switch (purpose) {
    case Purpose::Attachments:
        return QStringLiteral("Allegati");
    case Purpose::InvoiceImport:
        return QStringLiteral("ImportaFatture");
    case Purpose::InvoicePdf:
        return QStringLiteral("FatturePdf");
    case Purpose::InvoiceAttachments:
        return QStringLiteral("AllegatiFattura");
    case Purpose::AccountantPackage:
        break;
    }
    return QStringLiteral("Pacchetto");
}

} // namespace

std::optional<QString> value(const ProgramFolder& folder, const QString& section, const QString& key) {
    const WholeInput input = readWholeInput(folder.file(kFile), kMostBytes, Links::Refuse);
    if (input.status != InputStatus::Ok)
        return std::nullopt;
    return IniFile(input.bytes).value(section, key);
}

bool setValue(const ProgramFolder& folder, const QString& section, const QString& key, const QString& value) {
    const QString path = folder.file(kFile);
    const WholeInput input = readWholeInput(path, kMostBytes);
    IniFile ini(input.status == InputStatus::Ok ? input.bytes : QByteArray());
    ini.setValue(section, key, value);
    try {
        OutputFile file(path);
        file.open().write(ini.bytes());
        file.commit();
        return true;
    } catch (const OutputError&) {
        return false;
    }
}

QString lastFolder(const ProgramFolder& folder, Purpose purpose, const QString& otherwise) {
    // Kept percent-encoded: the file is read as Latin-1, a folder's name may be in any script.
    const QString kept =
        QUrl::fromPercentEncoding(value(folder, kFolders, keyOf(purpose)).value_or(QString()).toLatin1());
    // A kept path that is relative, or no longer names an existing folder, is passed over for the
    // fallback.
    if (!kept.isEmpty() && QFileInfo(kept).isAbsolute() && QFileInfo(kept).isDir())
        return kept;
    return otherwise.isEmpty() ? QDir(folder.dir()).absolutePath() : otherwise;
}

void rememberFolder(const ProgramFolder& folder, Purpose purpose, const QString& chosen, bool isFolder) {
    if (chosen.isEmpty())
        return;
    // For a file the folder holding it is kept, so "/home/u/doc/f.pdf" is kept as "/home/u/doc".
    const QString where = isFolder ? QFileInfo(chosen).absoluteFilePath() : QFileInfo(chosen).absolutePath();
    // Only a convenience: a folder that cannot be remembered is chosen again next time.
    (void)setValue(folder, kFolders, keyOf(purpose), QString::fromLatin1(QUrl::toPercentEncoding(where, "/")));
}

} // namespace tallivo::preferences
