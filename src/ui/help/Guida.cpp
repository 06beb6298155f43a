/*
 * Builds the help dialog, with a logo, a title, a read-only text and a link that opens the PDF
 * guide. showHelp creates the dialog on the stack, writes the title and the topic's text from
 * helpText, and runs it modally; the shorter overload takes the title from helpTitle. Chiudi only
 * accepts the dialog.
 */
#include "ui/help/Guida.h"

#include "core/shell/HelpTopics.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/LinkPicture.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/SvgPicture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tallivo {

TfrmGuida::TfrmGuida(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmGuida"), QStringLiteral(" Guida all'utilizzo del software"), {670, 572}),
      m_ctx(ctx) {
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, QColor(0xFF, 0xE4, 0xC4), 6);
    sheet->setGeometry(6, 6, 658, 560);

    imgLogo = named(new SvgPicture(QStringLiteral(":/images/logo.svg"), this), QStringLiteral("imgLogo"));
    imgLogo->setGeometry(24, 18, 240, 60);

    // A placeholder title, replaced by showHelp before the dialog is shown.
    lblTitolo = named(new QLabel(QStringLiteral("Argomento della guida."), this), QStringLiteral("lblTitolo"));
    lblTitolo->setGeometry(24, 88, 622, 28);
    QFont titleFont(QStringLiteral("Verdana"), 13, QFont::Bold);
    lblTitolo->setFont(titleFont);
    lblTitolo->setStyleSheet(QStringLiteral("color: crimson;"));

    txtGuida = named(new QPlainTextEdit(this), QStringLiteral("txtGuida"));
    txtGuida->setGeometry(24, 122, 622, 372);
    // Read-only, since the text comes only from showHelp.
    txtGuida->setReadOnly(true);
    txtGuida->setFont(QFont(QStringLiteral("Verdana"), 9));
    txtGuida->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: #FFFDF8; border: 1px solid #D9C7A8; padding: 6px; }"));

    imgPDF = new PictureButton(QStringLiteral("imgPDF"), QStringLiteral("pdf_icon.svg"), QString(),
                               PictureButton::Style::Picture, this);
    imgPDF->setGeometry(24, 512, 32, 32);
    lnkWeb = new PictureButton(QStringLiteral("lnkWeb"), QString(), QStringLiteral("Visualizza guida in formato PDF"),
                               PictureButton::Style::Link, this);
    lnkWeb->setFont(QFont(QStringLiteral("Verdana"), 10));
    lnkWeb->setGeometry(62, 512, 280, 32);
    pairWithLink(imgPDF, lnkWeb);
    onClick(lnkWeb, this, m_ctx.platform, [this] { lnkWebClick(); });

    btnChiudi = named(new QPushButton(QStringLiteral("Chiudi"), this), QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(540, 510, 106, 34);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// Opens Guida.pdf from the program's folder, the path wrapped in double quotes so that a folder
// with spaces stays one argument.
void TfrmGuida::lnkWebClick() {
    // The same document for every topic: the guide holds them all.
    m_ctx.platform.shellOpen(QStringLiteral("\"") + m_ctx.folder.dir() + QStringLiteral("Guida.pdf\""));
}

// Title and text are written before runModal, replacing the constructor's placeholder; the dialog
// is destroyed when the call returns.
void showHelp(AppContext& ctx, QWidget* owner, const QString& title, const QString& topic) {
    TfrmGuida guida(ctx, owner);
    guida.lblTitolo->setText(title);
    guida.txtGuida->setPlainText(helpText(topic));
    ctx.platform.runModal(guida);
}

void showHelp(AppContext& ctx, QWidget* owner, const QString& topic) {
    showHelp(ctx, owner, helpTitle(topic), topic);
}

} // namespace tallivo
