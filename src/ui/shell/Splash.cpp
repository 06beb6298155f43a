/*
 * Builds the maker's dialog: a white panel, the maker's artwork over the top 380 pixels, a web
 * icon paired with a link that shows kMakerWebSite, and a Chiudi button that accepts the dialog.
 * Clicking the link or the icon hands kMakerWebSite to the platform's shell-open, and onClick
 * reports any failure thrown on the way.
 */
#include "ui/shell/Splash.h"

#include "core/shell/ShellOpen.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/LinkPicture.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/SvgPicture.h"

#include <QPushButton>

namespace tallivo {

TfrmSplash::TfrmSplash(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmSplash"), QStringLiteral(" Tallivo - Studio Verdemare"), {661, 467}, true),
      m_ctx(ctx) {
    auto* band = new Panel(QStringLiteral("shpSfondo"), Qt::white, this);
    band->setGeometry(0, 0, 661, 467);

    imgLogo = named(new SvgPicture(QStringLiteral(":/images/splash.svg"), this), QStringLiteral("imgLogo"));
    imgLogo->setGeometry(0, 0, 661, 380);

    imgWeb = new PictureButton(QStringLiteral("imgWeb"), QStringLiteral("web_icon.svg"), QString(),
                               PictureButton::Style::Picture, this);
    imgWeb->setGeometry(24, 408, 32, 32);
    lnkWeb = new PictureButton(QStringLiteral("lnkWeb"), QString(), kMakerWebSite, PictureButton::Style::Link, this);
    lnkWeb->setFont(QFont(QStringLiteral("Verdana"), 10));
    lnkWeb->setGeometry(64, 408, 330, 32);
    // The icon forwards press, release and click to the link, so both lead to lnkWebClick.
    pairWithLink(imgWeb, lnkWeb);
    onClick(lnkWeb, this, m_ctx.platform, [this] { lnkWebClick(); });

    btnChiudi = named(new QPushButton(QStringLiteral("Chiudi"), this), QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(531, 406, 106, 34);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmSplash::lnkWebClick() {
    m_ctx.platform.shellOpen(kMakerWebSite);
}

} // namespace tallivo
