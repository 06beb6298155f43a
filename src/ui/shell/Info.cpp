/*
 * Builds the fixed-size information dialog of the main menu: a white sheet with the logo, a title,
 * two notes with their icons, the maker's e-mail link, the data folder in use and a close button.
 * Clicking the link, or the icon paired with it, passes mailText() to the platform's shell-open,
 * and Chiudi accepts the dialog. The shared AppContext supplies both the platform and the folder
 * that is shown.
 */
#include "ui/shell/Info.h"

#include "core/shell/ShellOpen.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/LinkPicture.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/SvgPicture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace tallivo {

namespace {

// Makes a word-wrapped, dark blue, 9-point Verdana note, vertically centred at the given place,
// and returns it so a caller can change it further.
QLabel* note(const QString& name, const QString& text, QWidget* parent, QRect geometry) {
    auto* label = named(new QLabel(text, parent), name);
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(QFont(QStringLiteral("Verdana"), 9));
    label->setStyleSheet(QStringLiteral("color: #1F3A68;"));
    return label;
}

} // namespace

TfrmInfo::TfrmInfo(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmInfo"), QStringLiteral(" Informazioni su Tallivo"), {473, 579}),
      m_ctx(ctx) {
    // Created first so every later sibling paints over it; the 6-pixel inset from the 473 x 579
    // window leaves a 461 x 567 sheet.
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, QColor(0xFF, 0xE4, 0xC4), 6);
    sheet->setGeometry(6, 6, 461, 567);

    // Every picture and label is given an object name with named, so each can be found by name.
    imgLogo = named(new SvgPicture(QStringLiteral(":/images/logo.svg"), this), QStringLiteral("imgLogo"));
    imgLogo->setGeometry(56, 22, 360, 90);

    lblTitolo = named(new QLabel(QStringLiteral("Tallivo — gestionale per la piccola impresa\nVersione 1.0"), this),
                      QStringLiteral("lblTitolo"));
    lblTitolo->setGeometry(20, 124, 433, 52);
    lblTitolo->setAlignment(Qt::AlignCenter);
    lblTitolo->setFont(QFont(QStringLiteral("Verdana"), 11, QFont::Bold));
    lblTitolo->setStyleSheet(QStringLiteral("color: crimson;"));

    auto* rule = new Panel(QStringLiteral("shpRiga"), QColor(0xFF, 0xE4, 0xC4), this);
    rule->setGeometry(40, 188, 393, 2);

    imgWarning = named(new SvgPicture(QStringLiteral(":/images/info_avviso.svg"), this), QStringLiteral("imgWarning"));
    imgWarning->setGeometry(30, 210, 64, 64);
    note(QStringLiteral("lblAvviso"),
         QStringLiteral("Archivi, password, allegati e documenti prodotti risiedono nella cartella del programma, che "
                        "ne conserva ogni giorno una copia nella sottocartella Backup; per tenerne una copia altrove "
                        "basta copiare l'intera cartella."),
         this, {110, 200, 335, 84});

    imgUtente = named(new SvgPicture(QStringLiteral(":/images/info_utente.svg"), this), QStringLiteral("imgUtente"));
    imgUtente->setGeometry(30, 310, 64, 64);
    note(QStringLiteral("lblUtente"),
         QStringLiteral("Per assistenza, segnalazioni o informazioni sul software scrivete all'indirizzo di posta "
                        "elettronica qui sotto: vi risponderemo al più presto."),
         this, {110, 300, 335, 84});

    imgEmail = new PictureButton(QStringLiteral("imgEmail"), QStringLiteral("email_icon.svg"), QString(),
                                 PictureButton::Style::Picture, this);
    imgEmail->setGeometry(110, 420, 32, 32);
    // The link's visible text is kMakerEmail itself, so the user reads the same address the mail
    // is sent to.
    lnkWeb = new PictureButton(QStringLiteral("lnkWeb"), QString(), kMakerEmail, PictureButton::Style::Link, this);
    lnkWeb->setFont(QFont(QStringLiteral("Verdana"), 10));
    lnkWeb->setGeometry(150, 420, 290, 32);
    // The icon forwards press, release and click to the link, so both start the same mail.
    pairWithLink(imgEmail, lnkWeb);
    // Through onClick, anything thrown while opening the mail reaches the platform's error message
    // instead of leaving the slot.
    onClick(lnkWeb, this, m_ctx.platform, [this] { lnkWebClick(); });

    // Which folder this run keeps its data in: the program's own, or the user's of an installed package.
    lblCartella =
        note(QStringLiteral("lblCartella"),
             QStringLiteral("Cartella del programma in uso:\n") + QDir::toNativeSeparators(m_ctx.folder.dir()), this,
             {30, 460, 415, 44});
    // Selectable, so the path can be copied but not edited.
    lblCartella->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCartella->setFont(QFont(QStringLiteral("Verdana"), 8));

    btnChiudi = named(new QPushButton(QStringLiteral("Chiudi"), this), QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(183, 512, 106, 34);
    // Connected straight to accept: closing needs no handler of its own.
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// Builds the text in one piece: an opening quote, mailto: with kMakerEmail, the fixed subject and
// body as query parameters, then a closing quote. Being static, it needs no dialog and gives the
// same text on every call.
QString TfrmInfo::mailText() {
    return QStringLiteral("\"mailto:") + kMakerEmail + QStringLiteral("?subject=") +
           QStringLiteral("Software Tallivo") + QStringLiteral("&body=") +
           QStringLiteral("Salve, desidererei avere le seguenti informazioni sul software in oggetto:") +
           QStringLiteral("\"");
}

void TfrmInfo::lnkWebClick() {
    // Nothing comes back from the shell-open, so a mail program that fails to start goes unnoticed
    // here.
    m_ctx.platform.shellOpen(mailText());
}

} // namespace tallivo
