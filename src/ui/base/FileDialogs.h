#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

namespace tallivo {

enum class FileDialogKind { OpenFile, OpenFiles, Folder, Save };

// The toolkit's own file dialog, the same on every desktop: Italian whatever the system says (folders, sizes and
// types as an Italian reads them), opened at `start` (a folder, or a folder and a proposed name), its columns wide
// enough for what they hold. `filter` as "Documenti PDF (*.pdf)", or empty for every file.
std::unique_ptr<QFileDialog> fileDialog(QWidget* owner, FileDialogKind kind, const QString& title, const QString& start,
                                        const QString& filter = QString());

// Shows the dialog and returns what was chosen; nothing when the user cancels.
QStringList chosenIn(QFileDialog& dialog);

// What a command wrote, with its full path, then what it asks: "<done>\r\n\r\nFile: <path>\r\n\r\n<question>".
QString writtenFileText(const QString& done, const QString& path, const QString& question);

// "2,9 KB": a size as the dialog's size column shows it.
QString sizeText(qint64 bytes);

} // namespace tallivo
