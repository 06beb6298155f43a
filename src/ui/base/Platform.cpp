/*
 * Implements the platform calls on the desktop toolkit: message boxes with Italian titles and
 * buttons, a question with several choices, opening through the shell, modal dialogs, file choice,
 * printing, the clock and quitting. Each file chooser builds a dialog through fileDialog and runs
 * it with chosenIn. All except chooseFiles then take the first path, which is empty when the user
 * cancels. print asks for a printer first and hands the drawing to paintBeside.
 */
#include "ui/base/Platform.h"

#include "ui/base/FileDialogs.h"
#include "ui/base/PrintBeside.h"

#include "core/report/Report.h"
#include "core/shell/ShellOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace tallivo {

Answer RealPlatform::message(QWidget* owner, MessageKind kind, const QString& text) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Ok and Cancel apply unless the kind changes them: Question gets Yes and No, and Plain gets
    // only Ok.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel;
    QString title;
    switch (kind) {
    case MessageKind::Notice:
        icon = QMessageBox::Information;
        title = QStringLiteral("Informazione");
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        title = QStringLiteral("Avviso");
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        title = QStringLiteral("Errore");
        break;
    case MessageKind::Question:
        icon = QMessageBox::Question;
        title = QStringLiteral("Conferma");
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case MessageKind::Plain:
        title = QStringLiteral("Tallivo");
        buttons = QMessageBox::Ok;
        break;
    }
    // The texts carry Windows line breaks (CR LF, and LF CR in the archive message); a CR alone
    // would show as a stray mark here.
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    QMessageBox box(icon, title, shown, buttons, owner);
    // Only buttons the box holds are renamed; button returns null for the others.
    if (auto* b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("Annulla"));
    if (auto* b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("Sì"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Any other result reads as No for a question and as Ok otherwise.
        return kind == MessageKind::Question ? Answer::No : Answer::Ok;
    }
}

int RealPlatform::ask(QWidget* owner, const QString& text, const QStringList& choices, int preferred) {
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Conferma"), shown, QMessageBox::NoButton, owner);
    std::vector<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.push_back(box.addButton(choice, QMessageBox::YesRole));
    QAbstractButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    // Escape and closing the box count as No, which returns -1.
    box.setEscapeButton(no);
    // A preferred index outside the choices leaves the box's own default in place.
    if (preferred >= 0 && preferred < int(buttons.size()))
        box.setDefaultButton(static_cast<QPushButton*>(buttons[std::size_t(preferred)]));
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return int(i);
    // Reached when No was chosen.
    return -1;
}

void RealPlatform::shellOpen(const QString& text) {
    // The shell's failures are not the program's: nothing is reported.
    QDesktopServices::openUrl(shellOpenUrl(text));
}

int RealPlatform::runModal(QDialog& dialog) {
    return dialog.exec();
}

QString RealPlatform::chooseFile(QWidget* owner, const QString& title, const QString& startDir) {
    // value(0) gives an empty string when the list is empty.
    return chosenIn(*fileDialog(owner, FileDialogKind::OpenFile, title, startDir)).value(0);
}

QStringList RealPlatform::chooseFiles(QWidget* owner, const QString& title, const QString& startDir,
                                      const QString& filter) {
    return chosenIn(*fileDialog(owner, FileDialogKind::OpenFiles, title, startDir, filter));
}

QString RealPlatform::chooseFolder(QWidget* owner, const QString& title, const QString& startDir) {
    return chosenIn(*fileDialog(owner, FileDialogKind::Folder, title, startDir)).value(0);
}

QString RealPlatform::chooseSaveFile(QWidget* owner, const QString& title, const QString& proposed,
                                     const QString& filter) {
    return chosenIn(*fileDialog(owner, FileDialogKind::Save, title, proposed, filter)).value(0);
}

bool RealPlatform::print(QWidget* owner, const report::PreparedReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    // The document takes its name from the report's layout; full page makes drawing coordinates
    // start at the paper's corner rather than at the printable area.
    printer.setDocName(report.layout.name);
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    // A cancelled print dialog prints nothing and returns false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Returns true only when paintBeside reports the report painted.
    if (paintBeside(owner, printer, report))
        return true;
    // A print to a file that was stopped wrote nothing: said, as a file of that name would be taken for the print.
    if (!printer.outputFileName().isEmpty())
        message(owner, MessageKind::Notice,
                QStringLiteral("Stampa annullata: il file \"%1\" non è stato scritto.").arg(printer.outputFileName()));
    return false;
}

QDateTime RealPlatform::now() const {
    return QDateTime::currentDateTime();
}

} // namespace tallivo

namespace tallivo {
void RealPlatform::quit() {
    // Asks the application's event loop to end; the program leaves its exec call afterwards rather
    // than here.
    QCoreApplication::quit();
}
} // namespace tallivo
