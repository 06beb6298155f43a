/*
 * Builds the accountant-package dialog and writes the package. The constructor lays out the
 * explanation, two date fields preset to the whole of last month, and the two commands. The create
 * command checks the period, asks where to save, and writes the zip inside a long-running task. It
 * then reports the counts and any file left out, and closes the dialog. The chosen folder is
 * remembered before the write, so it is kept even if the write then ends early or is refused.
 */
#include "ui/einvoice/Pacchetto.h"

#include "core/base/DateText.h"
#include "core/incoming/AccountantPackage.h"
#include "core/issuing/Issuing.h"
#include "core/shell/Preferences.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/LongWork.h"
#include "ui/einvoice/FormParts.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallivo {

TfrmPacchetto::TfrmPacchetto(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmPacchetto"), QStringLiteral(" Pacchetto per il commercialista"),
                  {560, 250}),
      m_ctx(ctx) {
    QWidget* sheet = formSheet(this, QStringLiteral("Pacchetto per il commercialista"), 560, 250);
    lblSpiegazione = shownValue(sheet, QStringLiteral("lblSpiegazione"), {16, 64, 520, 54});
    lblSpiegazione->setWordWrap(true);
    lblSpiegazione->setText(QStringLiteral("Un file zip con le fatture elettroniche emesse (con le notifiche del "
                                           "Sistema di Interscambio) e ricevute nel periodo, e un indice con "
                                           "imponibile e imposta per aliquota, ritenuta, bollo e totale."));
    caption(sheet, QStringLiteral("Dal:"), {16, 132, 36, 20});
    txtDal = dateEdit(sheet, QStringLiteral("txtDal"), {56, 128, 110, 26});
    caption(sheet, QStringLiteral("al:"), {186, 132, 24, 20});
    txtAl = dateEdit(sheet, QStringLiteral("txtAl"), {214, 128, 110, 26});
    // The month before this one: what an accountant asks for at the start of a month.
    const QDate firstOfThisMonth = m_ctx.platform.today().addDays(1 - m_ctx.platform.today().day());
    // today().day() is the day of the month, so adding 1 minus it lands on the 1st. From 15/03 it
    // goes back 14 days to 01/03, so the fields get 01/02 and, one day before the 1st, 28/02 or
    // 29/02.
    txtDal->setText(dateText(firstOfThisMonth.addMonths(-1)));
    txtAl->setText(dateText(firstOfThisMonth.addDays(-1)));
    btnAnnulla = pushButton(sheet, QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), {16, 194, 130, 32});
    btnCrea = pushButton(sheet, QStringLiteral("btnCrea"), QStringLiteral("Crea pacchetto..."), {394, 194, 150, 32});
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    onClick(btnCrea, this, m_ctx.platform, [this] { btnCreaClick(); });
}

void TfrmPacchetto::btnCreaClick() {
    const QDate from = parseDateText(txtDal->text().trimmed()), to = parseDateText(txtAl->text().trimmed());
    // An unreadable date or a reversed period stops here with a warning; a single-day period, with
    // the two dates equal, passes.
    if (!from.isValid() || !to.isValid() || from > to) {
        m_ctx.platform.warning(this, QStringLiteral("Attenzione: indicare il periodo con due date valide (gg/mm/aaaa), "
                                                    "la prima non dopo la seconda."));
        return;
    }
    const QString chosen = m_ctx.platform.chooseSaveFile(
        this, QStringLiteral("Salva il pacchetto per il commercialista"),
        QDir(preferences::lastFolder(m_ctx.folder, preferences::Purpose::AccountantPackage))
            .filePath(einvoice::packageName(from, to)),
        QStringLiteral("Archivi zip (*.zip)"));
    if (chosen.isEmpty())
        return;
    preferences::rememberFolder(m_ctx.folder, preferences::Purpose::AccountantPackage, chosen);
    // The path is made absolute and given a .zip ending when the typed name has none, so the
    // existence check and the final message name the file actually written. A name already ending
    // in .ZIP keeps its case.
    QString path = QFileInfo(chosen).absoluteFilePath();
    if (!path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        path += QStringLiteral(".zip");
    if (QFileInfo::exists(path) &&
        !m_ctx.platform.question(this, QStringLiteral("Il file \"%1\" esiste già. Si vuole sostituirlo?").arg(path)))
        return;
    einvoice::PackageMade made;
    try {
        // A false return ends the command with no message. Only IssueRefused is caught, and its
        // user text goes into a warning; on success `made` holds the counts shown below.
        if (!runLongWork(this, QStringLiteral("Preparazione del pacchetto in corso..."),
                         [&](const WorkProgress&) { made = einvoice::writePackage(m_ctx.folder, from, to, path); }))
            return;
    } catch (const einvoice::IssueRefused& e) {
        m_ctx.platform.warning(this, QStringLiteral("Attenzione: ") + e.userText());
        return;
    }
    QString text =
        QStringLiteral("Il pacchetto è stato salvato nel file:\r\n%1\r\n\r\n%2 fatture emesse, %3 ricevute, %4 "
                       "notifiche.")
            .arg(path)
            .arg(made.issued)
            .arg(made.received)
            .arg(made.messages);
    // Files that could not be read are listed one per line after the counts.
    if (!made.unreadable.isEmpty())
        text += QStringLiteral("\r\n\r\nLasciate fuori perché illeggibili:\r\n") +
                made.unreadable.join(QStringLiteral("\r\n"));
    m_ctx.platform.plain(this, text);
    // The dialog closes only after a package was written.
    accept();
}

} // namespace tallivo
