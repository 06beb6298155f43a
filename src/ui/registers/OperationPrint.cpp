/*
 * Asks before printing an operation card, and prints it on Stampa. The constructor lays out a
 * fixed dialog over the card. btnStampaClick builds the report from the card's archive kind and
 * its current control texts, prints it and accepts. Only the two subclasses can create the dialog,
 * and each one just names its window.
 */
#include "ui/registers/OperationPrint.h"

#include "core/printing/CardReports.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/SvgPicture.h"
#include "ui/registers/OperationCard.h"

#include <QLabel>
#include <QPushButton>

namespace tallivo {

// The card is the dialog's parent and is held by reference, so it must outlive the dialog;
// cmdStampaClick ensures this by running the dialog modally on the stack.
OperationPrint::OperationPrint(AppContext& ctx, OperationCard& card, const QString& windowName)
    : FixedDialog(&card, windowName, QStringLiteral(" Stampa scheda"), {440, 230}, true), m_ctx(ctx), m_card(card) {
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, palette::kBandBorder, 6);
    sheet->setGeometry(6, 6, 428, 218);

    auto* icon = named(new SvgPicture(QStringLiteral(":/images/cmd_stampa.svg"), this), QStringLiteral("imgIcona"));
    icon->setGeometry(22, 22, 48, 48);
    auto* logo = named(new SvgPicture(QStringLiteral(":/images/logo_marchio.svg"), this), QStringLiteral("imgLogo"));
    logo->setGeometry(26, 120, 42, 40);

    lblTitolo = named(new QLabel(QStringLiteral("Stampa scheda"), this), QStringLiteral("lblTitolo"));
    lblTitolo->setGeometry(90, 20, 330, 26);
    QFont title(QStringLiteral("Verdana"), 12);
    title.setBold(true);
    lblTitolo->setFont(title);
    lblTitolo->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));

    lblSpiegazione = named(new QLabel(QStringLiteral("L'operazione consente di stampare su carta la scheda corrente, "
                                                     "con i dati inseriti dall'utente."),
                                      this),
                           QStringLiteral("lblSpiegazione"));
    lblSpiegazione->setGeometry(90, 52, 330, 48);
    lblIstruzioni = named(new QLabel(QStringLiteral("Premere Stampa per avviare la stampa oppure Annulla per "
                                                    "annullare l'operazione."),
                                     this),
                          QStringLiteral("lblIstruzioni"));
    lblIstruzioni->setGeometry(90, 108, 330, 48);
    for (QLabel* l : {lblSpiegazione, lblIstruzioni}) {
        l->setWordWrap(true);
        l->setFont(QFont(QStringLiteral("Verdana"), 9));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    btnStampa = named(new QPushButton(QStringLiteral("Stampa"), this), QStringLiteral("btnStampa"));
    btnStampa->setGeometry(214, 178, 100, 32);
    btnStampa->setDefault(true);
    btnAnnulla = named(new QPushButton(QStringLiteral("Annulla"), this), QStringLiteral("btnAnnulla"));
    btnAnnulla->setGeometry(322, 178, 100, 32);
    onClick(btnStampa, this, m_ctx.platform, [this] { btnStampaClick(); });
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void OperationPrint::btnStampaClick() {
    // One timestamp feeds both building and preparing the report, so the page carries a single
    // time. The texts are read at the click, so the page shows what the fields hold at that
    // moment.
    const QDateTime now = m_ctx.platform.now();
    const report::PreparedReport page =
        operationCardReport(m_card.profile().archive, m_card.controlTexts(), now).prepare(now);
    m_ctx.platform.print(this, page);
    // accept comes after print, so a print that throws never reaches it and the dialog stays open.
    accept();
}

TfrmStampaRegistro::TfrmStampaRegistro(AppContext& ctx, OperationCard& card)
    : OperationPrint(ctx, card, QStringLiteral("TfrmStampaRegistro")) {}

TfrmStampaRegPagamenti::TfrmStampaRegPagamenti(AppContext& ctx, OperationCard& card)
    : OperationPrint(ctx, card, QStringLiteral("TfrmStampaRegPagamenti")) {}

} // namespace tallivo
