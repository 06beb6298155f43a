/*
 * Builds two fixed dialogs around a card's attachments. TfrmAllegaCartella lays out three
 * identical slots, each with a read-only file name, a description, a clear picture and
 * "Sfoglia..." and "Apri" buttons. Browsing copies the chosen file into the attachment folder
 * through the attachments module before the slot shows its name. "Applica e chiudi" only accepts
 * the dialog, so the caller reads the public txtFile and txtDesc fields after exec.
 * CardFolderWindow, specialised by TfrmCartella and TfrmCartellaFor, makes a client's or
 * supplier's folder and opens it in the system file browser. Every command runs through onClick,
 * so an exception ends in the default error report instead of unwinding through the toolkit.
 */
#include "ui/attachments/AllegaCartella.h"

#include "core/attachments/Attachments.h"
#include "core/base/Text.h"
#include "core/shell/Preferences.h"
#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/SvgPicture.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallivo {
namespace {

// Shown when attachments::store returns false; the slot then keeps whatever name it had before.
const QString kCopyFailed =
    QStringLiteral("Attenzione: non è stato possibile copiare il file nella cartella dei documenti allegati.");

// Returns the label so a caller can go on styling it, as the explanation label does with its navy
// stylesheet.
QLabel* label(const QString& name, const QString& text, QRect geometry, QWidget* parent) {
    auto* l = named(new QLabel(text, parent), name);
    l->setGeometry(geometry);
    l->setWordWrap(true);
    return l;
}

} // namespace

TfrmAllegaCartella::TfrmAllegaCartella(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmAllegaCartella"), QStringLiteral(" Allega file"), {640, 550}), m_ctx(ctx) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    setFont(font);
    // The white sheet fills the 640 by 550 window less a 6-pixel margin on each side (628 by 538).
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, palette::kBandBorder, 6);
    sheet->setGeometry(6, 6, 628, 538);
    auto* banner = new Banner(QStringLiteral("imgLogo"), QStringLiteral("Allega file"), sheet);
    banner->setGeometry(8, 8, 612, 50);
    label(QStringLiteral("lblSpiegazione"),
          QStringLiteral("Selezionare i file da allegare con Sfoglia..., poi premere Applica e chiudi e quindi Salva "
                         "sulla scheda per registrare le modifiche. Il pulsante Apri apre il file allegato."),
          {16, 64, 596, 36}, sheet)
        ->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));

    for (int n = 0; n < 3; ++n) {
        // The slot number is padded to two digits: n = 0 gives "01", so the objects are named
        // txtFile01 to txtFile03 and so on.
        const QString nn = QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0'));
        // The bands start at 112, 236 and 360 and are 114 high, so the third ends at 474, above
        // the buttons at 494.
        const int y = 112 + n * 124;
        auto* band = new Panel(QStringLiteral("shpSlot") + nn, palette::kBand, sheet, palette::kBandBorder, 6);
        band->setGeometry(8, y, 612, 114);
        label(QStringLiteral("lblFile") + nn, QStringLiteral("Nome %1° file allegato:").arg(n + 1), {12, 6, 300, 18},
              band);
        txtFile[n] = named(new QLineEdit(band), QStringLiteral("txtFile") + nn);
        txtFile[n]->setGeometry(12, 26, 356, 26);
        // The user cannot type a name: it changes only through "Sfoglia...", the clear picture, or
        // code calling setText.
        txtFile[n]->setReadOnly(true);
        imgCancella[n] = new PictureButton(QStringLiteral("imgCancella") + nn, QStringLiteral("cancella.svg"),
                                           QString(), PictureButton::Style::Picture, band);
        imgCancella[n]->setGeometry(374, 27, 24, 24);
        btnSfoglia[n] = named(new QPushButton(QStringLiteral("Sfoglia..."), band), QStringLiteral("btnSfoglia") + nn);
        btnSfoglia[n]->setGeometry(406, 24, 94, 30);
        btnApri[n] = named(new QPushButton(QStringLiteral("Apri"), band), QStringLiteral("btnApri") + nn);
        btnApri[n]->setGeometry(506, 24, 94, 30);
        // Starts disabled; setText emits textChanged too, so a caller that fills a slot also
        // enables its "Apri".
        btnApri[n]->setEnabled(false);
        label(QStringLiteral("lblDesc") + nn, QStringLiteral("Descrizione %1° file allegato:").arg(n + 1),
              {12, 58, 300, 18}, band);
        txtDesc[n] = named(new QLineEdit(band), QStringLiteral("txtDesc") + nn);
        txtDesc[n]->setGeometry(12, 78, 588, 26);

        // "Apri" is there exactly when the slot names a file.
        connect(txtFile[n], &QLineEdit::textChanged, this,
                [this, n](const QString& text) { btnApri[n]->setEnabled(!trimmed(text).isEmpty()); });
        // Through onClick, a throwing handler reaches reportFailure and the dialog stays open.
        onClick(btnSfoglia[n], this, m_ctx.platform, [this, n] { btnSfogliaClick(n); });
        onClick(btnApri[n], this, m_ctx.platform, [this, n] { btnApriClick(n); });
        // Clearing empties only the name: the description stays and nothing here removes the
        // stored copy.
        connect(imgCancella[n], &QAbstractButton::clicked, this, [this, n] { txtFile[n]->clear(); });
        // Without auto-default, a focused button does not become the dialog's default and answer
        // Enter.
        for (QPushButton* b : {btnSfoglia[n], btnApri[n]})
            b->setAutoDefault(false);
    }

    btnAnnulla = named(new QPushButton(QStringLiteral("Annulla"), sheet), QStringLiteral("btnAnnulla"));
    btnAnnulla->setGeometry(340, 494, 130, 32);
    btnApplica = named(new QPushButton(QStringLiteral("Applica e chiudi"), sheet), QStringLiteral("btnApplica"));
    btnApplica->setGeometry(480, 494, 140, 32);
    for (QPushButton* b : {btnAnnulla, btnApplica})
        b->setAutoDefault(false);
    // Hidden and never read in this file: it only carries text for code that uses the public
    // field.
    lblMemory = named(new QLabel(this), QStringLiteral("lblMemory"));
    lblMemory->hide();
    onClick(btnApplica, this, m_ctx.platform, [this] { btnApplicaClick(); });
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

// Asks for a file starting in the last folder used for attachments, then copies it and shows its
// bare file name in the slot.
void TfrmAllegaCartella::btnSfogliaClick(int slot) {
    const QString chosen =
        m_ctx.platform.chooseFile(this, QStringLiteral("Selezionare il file da allegare:"),
                                  preferences::lastFolder(m_ctx.folder, preferences::Purpose::Attachments));
    if (chosen.isEmpty())
        return; // cancelled: nothing to copy, nothing to ask
    // The folder is remembered before any copy, so it is kept even when the user declines the
    // overwrite or the copy fails.
    preferences::rememberFolder(m_ctx.folder, preferences::Purpose::Attachments, chosen);
    const QString name = QFileInfo(chosen).fileName();
    // Choosing /home/x/fattura.pdf while fattura.pdf is already stored asks first; answering no
    // puts "fattura.pdf" in the slot and leaves the stored copy untouched.
    if (attachments::isStored(m_ctx.folder, name) &&
        !m_ctx.platform.question(this, QStringLiteral("Attenzione: nella cartella dei documenti allegati è presente un "
                                                      "file con lo stesso nome.\r\n\r\nSi vuole sovrascrivere il file "
                                                      "esistente?"))) {
        txtFile[slot]->setText(name); // the stored file stays, under the name now in the slot
        return;
    }
    // A slot never names a file that is not there.
    if (!attachments::store(m_ctx.folder, chosen)) {
        m_ctx.platform.warning(this, kCopyFailed);
        return;
    }
    txtFile[slot]->setText(name);
}

// The slot's text goes through bareName, and an empty result opens nothing.
void TfrmAllegaCartella::btnApriClick(int slot) {
    const QString name = attachments::bareName(txtFile[slot]->text());
    if (!name.isEmpty())
        m_ctx.platform.shellOpen(QLatin1Char('"') + attachments::filePath(m_ctx.folder, name) + QLatin1Char('"'));
}

void TfrmAllegaCartella::btnApplicaClick() {
    // The card that opened the window takes the slots back once accepted.
    accept();
}

// The same window serves clients and suppliers; only the window name and the kind passed by the
// subclass differ.
CardFolderWindow::CardFolderWindow(AppContext& ctx, QWidget* owner, const QString& windowName, ArchiveKind kind)
    : FixedDialog(owner, windowName, QStringLiteral(" Gestione cartella abbinata alla scheda corrente"), {560, 300}),
      m_ctx(ctx), m_kind(kind) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    setFont(font);
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, palette::kBandBorder, 6);
    sheet->setGeometry(6, 6, 548, 288);
    auto* banner = new Banner(QStringLiteral("imgLogo"), QStringLiteral("Cartella della scheda"), sheet);
    banner->setGeometry(8, 8, 532, 50);
    auto* icon = named(new SvgPicture(QStringLiteral(":/images/cartella.svg"), sheet), QStringLiteral("imgCartella"));
    icon->setGeometry(22, 84, 64, 64);
    // Clienti gives "al cliente"; any other kind gives "al fornitore".
    const QString who = kind == ArchiveKind::Clienti ? QStringLiteral("al cliente") : QStringLiteral("al fornitore");
    label(QStringLiteral("lblSpiegazione1"),
          QStringLiteral("La cartella abbinata alla scheda corrente può contenere qualsiasi file relativo ") + who +
              QStringLiteral(": il pulsante qui sotto la apre."),
          {104, 74, 430, 54}, sheet);
    label(QStringLiteral("lblSpiegazione2"),
          QStringLiteral("La cartella si trova nella cartella di installazione del programma: copiando la cartella di "
                         "installazione su un disco esterno o su una chiavetta USB si salvano il programma e tutti i "
                         "suoi dati."),
          {104, 134, 430, 70}, sheet);
    btnChiudi = named(new QPushButton(QStringLiteral("Chiudi"), sheet), QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(262, 240, 130, 32);
    btnApriCartella = named(new QPushButton(QStringLiteral("Apri cartella"), sheet), QStringLiteral("btnApriCartella"));
    btnApriCartella->setGeometry(400, 240, 134, 32);
    lblMemory = named(new QLabel(this), QStringLiteral("lblMemory"));
    lblMemory->hide();
    onClick(btnApriCartella, this, m_ctx.platform, [this] { btnApriCartellaClick(); });
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void CardFolderWindow::btnApriCartellaClick() {
    // A folder that cannot be made reaches the default error report; the window stays open.
    const QString path = attachments::cardFolderPath(m_ctx.folder, m_kind, lblMemory->text());
    // The folder is made before the shell is asked to open it; if this throws, the open and the
    // accept below are skipped.
    attachments::ensureCardFolder(path);
    m_ctx.platform.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
    // The window closes once the file browser has been asked to show the folder.
    accept();
}

// The subclasses only fix the window name and the kind.
TfrmCartella::TfrmCartella(AppContext& ctx, QWidget* owner)
    : CardFolderWindow(ctx, owner, QStringLiteral("TfrmCartella"), ArchiveKind::Clienti) {}

TfrmCartellaFor::TfrmCartellaFor(AppContext& ctx, QWidget* owner)
    : CardFolderWindow(ctx, owner, QStringLiteral("TfrmCartellaFor"), ArchiveKind::Fornitori) {}

} // namespace tallivo
