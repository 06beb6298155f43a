#include "ui/base/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace tallivo {
namespace {

// The toolkit's translations leave a folder's type in English, and its locale writes sizes in binary units
// ("KiB") that an Italian does not read: both said here.
class ItalianColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && (index.column() == kSize || index.column() == kType)) {
            const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
            if (files) {
                const QModelIndex source = mapToSource(index);
                if (files->isDir(source))
                    return index.column() == kType ? QStringLiteral("Cartella") : QString();
                if (index.column() == kSize)
                    return sizeText(files->size(source));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kSize = 1, kType = 2;
};

} // namespace

QString writtenFileText(const QString& done, const QString& path, const QString& question) {
    return done + QStringLiteral("\r\n\r\nFile: ") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") +
           question;
}

QString sizeText(qint64 bytes) {
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    if (bytes < 1024)
        return italian.toString(bytes) + QStringLiteral(" byte");
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double size = double(bytes) / 1024;
    int unit = 0;
    while (size >= 1024 && unit < 3) {
        size /= 1024;
        ++unit;
    }
    return italian.toString(size, 'f', size < 10 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

std::unique_ptr<QFileDialog> fileDialog(QWidget* owner, FileDialogKind kind, const QString& title, const QString& start,
                                        const QString& filter) {
    auto dialog = std::make_unique<QFileDialog>(owner, title, start, filter);
    // The desktop's own dialog would speak the system's language and forget the columns set here.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new ItalianColumns(dialog.get()));
    switch (kind) {
    case FileDialogKind::OpenFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::OpenFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogKind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    case FileDialogKind::Save:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The caller asks about a file already there, naming it.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        break;
    }
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(900, 540);
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Wide enough for a long name, a size, an Italian type ("documento in testo semplice") and a date.
        view->header()->resizeSection(0, 380);
        view->header()->resizeSection(1, 90);
        view->header()->resizeSection(2, 200);
        view->header()->resizeSection(3, 140);
    }
    return dialog;
}

QStringList chosenIn(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace tallivo
