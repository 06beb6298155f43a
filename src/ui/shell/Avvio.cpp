/*
 * Builds the main menu window: a bordered sheet, two title pictures, six tiles, four corner
 * commands and a web strip. Each tile is a picture and a caption button, both wired to tileClick
 * with the class name of the window it opens. The tiles are kept in m_tiles so that showEvent can
 * enable only those the window registry knows. Every click goes through onClick with the platform.
 * The corner commands run a modal dialog, show the help page or quit, and the strip asks the
 * platform to open the maker's address. Invoice files dropped on the window are accepted too.
 */
#include "ui/shell/Avvio.h"

#include "ui/einvoice/ImportaFatture.h"

#include "core/shell/ShellOpen.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/SvgPicture.h"
#include "ui/help/Guida.h"
#include "ui/shell/Info.h"
#include "ui/shell/Splash.h"
#include "ui/shell/WindowRegistry.h"

#include <QAbstractButton>
#include <QPainter>
#include <QUrl>

namespace tallivo {

namespace {

// The strip with the maker's web address, drawn from the one definition of the address.
class WebStrip : public QAbstractButton {
public:
    // The strip takes no focus, so tabbing skips it.
    explicit WebStrip(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("icoSito"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        const QUrl url(kMakerWebSite);
        // The text shows the address's host alone, or the whole string when it parses with no
        // host.
        setText(url.host().isEmpty() ? kMakerWebSite : url.host());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f(QStringLiteral("Verdana"));
        f.setPixelSize(13);
        f.setBold(true);
        f.setUnderline(underMouse());
        p.setFont(f);
        const int textWidth = p.fontMetrics().horizontalAdvance(text()) + 40;
        const int mid = height() / 2;
        const int left = (width() - textWidth) / 2;
        const int right = left + textWidth;
        const QColor steel(0x46, 0x82, 0xB4);
        QLinearGradient toLeft(left - 230, 0, left, 0);
        toLeft.setColorAt(0, QColor(0x46, 0x82, 0xB4, 0));
        toLeft.setColorAt(1, steel);
        p.fillRect(QRectF(left - 230, mid - 0.75, 220, 1.5), toLeft);
        QLinearGradient toRight(right, 0, right + 230, 0);
        toRight.setColorAt(0, steel);
        toRight.setColorAt(1, QColor(0x46, 0x82, 0xB4, 0));
        p.fillRect(QRectF(right + 10, mid - 0.75, 220, 1.5), toRight);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x9E, 0x5B));
        p.drawEllipse(QPointF(left - 4, mid), 2.2, 2.2);
        p.drawEllipse(QPointF(right + 4, mid), 2.2, 2.2);
        p.setPen(underMouse() ? QColor(0x1F, 0x3A, 0x68) : steel);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A caption-less, 30×30 picture-style button placed at the given corner point.
PictureButton* cornerPicture(const QString& name, const QString& svg, QWidget* parent, QPoint at) {
    auto* b = new PictureButton(name, svg, QString(), PictureButton::Style::Picture, parent);
    b->setGeometry(QRect(at, QSize(30, 30)));
    return b;
}

} // namespace

TfrmAvvio::TfrmAvvio(AppContext& ctx)
    : WorkspaceWindow(ctx, QStringLiteral("TfrmAvvio"), QStringLiteral(" Tallivo"), QColor(0x46, 0x82, 0xB4)) {
    // FatturaPA files dropped on the menu are imported into the registers.
    acceptInvoiceDrops(ctx, this);
    QWidget* pan = panContainer();

    // The border panel fills the whole design size. The white sheet is inset 5 px on every side,
    // leaving a 5 px border frame visible around it.
    auto* border = new Panel(QStringLiteral("shpBordo"), QColor(0xFF, 0xE4, 0xC4), pan, QColor(0xF0, 0xCF, 0xA8), 12);
    border->setGeometry(0, 0, kDesignSize.width(), kDesignSize.height());
    auto* sheet = new Panel(QStringLiteral("shpFoglio"), Qt::white, pan, QColor(), 8);
    sheet->setGeometry(5, 5, kDesignSize.width() - 10, kDesignSize.height() - 10);

    icoTitolo = named(new SvgPicture(QStringLiteral(":/images/titolo.svg"), pan), QStringLiteral("icoTitolo"));
    icoTitolo->setGeometry(82, 18, 832, 66);
    icoSottotitolo =
        named(new SvgPicture(QStringLiteral(":/images/sottotitolo.svg"), pan), QStringLiteral("icoSottotitolo"));
    icoSottotitolo->setGeometry(17, 94, 961, 22);

    // The tiles form a grid of three columns at x 76, 396 and 716, in rows at y 134 and 380. Each
    // caption sits 50 px left of and 192 px below its picture. At 308 wide against the picture's
    // 208, that centres the caption under the picture, for example 76+104 = 26+154 = 180.
    addTile(imgClienti, btnClienti, QStringLiteral("Clienti"), QStringLiteral("tile_clienti.svg"),
            QStringLiteral("ANAGRAFICA CLIENTI"), QStringLiteral("TfrmClienti"), {76, 134}, {26, 326});
    addTile(imgRegIncassi, btnRegIncassi, QStringLiteral("RegIncassi"), QStringLiteral("tile_incassi.svg"),
            QStringLiteral("REGISTRO INCASSI"), QStringLiteral("TfrmRegistro"), {396, 134}, {346, 326});
    addTile(imgRiepIncassi, btnRiepIncassi, QStringLiteral("RiepIncassi"), QStringLiteral("tile_entrate.svg"),
            QStringLiteral("RIEPILOGO ENTRATE"), QStringLiteral("TfrmMenuRiepCosti"), {716, 134}, {666, 326});
    addTile(imgFornitori, btnFornitori, QStringLiteral("Fornitori"), QStringLiteral("tile_fornitori.svg"),
            QStringLiteral("ANAGRAFICA FORNITORI"), QStringLiteral("TfrmFornitori"), {76, 380}, {26, 572});
    addTile(imgRegPagamenti, btnRegPagamenti, QStringLiteral("RegPagamenti"), QStringLiteral("tile_pagamenti.svg"),
            QStringLiteral("REGISTRO PAGAMENTI"), QStringLiteral("TfrmRegPagamenti"), {396, 380}, {346, 572});
    addTile(imgRiepPagamenti, btnRiepPagamenti, QStringLiteral("RiepPagamenti"), QStringLiteral("tile_uscite.svg"),
            QStringLiteral("RIEPILOGO USCITE"), QStringLiteral("TfrmMenuRiepPagamenti"), {716, 380}, {666, 572});

    // The strip uses the subtitle's x and width (17, 961), so the two line up.
    icoSito = new WebStrip(pan);
    icoSito->setGeometry(17, 628, 961, 22);
    onClick(icoSito, this, m_ctx.platform, [this] { icoSitoClick(); });

    // The corner pictures sit 12 px in from the left, or at x 953, and at y 12 or 650.
    imgInfo = cornerPicture(QStringLiteral("imgInfo"), QStringLiteral("info.svg"), pan, {12, 12});
    imgGuida = cornerPicture(QStringLiteral("imgGuida"), QStringLiteral("guida.svg"), pan, {953, 12});
    imgAutore = cornerPicture(QStringLiteral("imgAutore"), QStringLiteral("autore.svg"), pan, {12, 650});
    imgEsci = cornerPicture(QStringLiteral("imgEsci"), QStringLiteral("esci.svg"), pan, {953, 650});
    onClick(imgInfo, this, m_ctx.platform, [this] { imgInfoClick(); });
    onClick(imgGuida, this, m_ctx.platform, [this] { imgGuidaClick(); });
    onClick(imgAutore, this, m_ctx.platform, [this] { imgAutoreClick(); });
    onClick(imgEsci, this, m_ctx.platform, [this] { imgEsciClick(); });
}

// Both buttons are named from `name` with an "img" or "btn" prefix, so "Clienti" gives
// "imgClienti" and "btnClienti". The target is captured by value in each click lambda. The
// pointers are written back through the references so the public members reach the same widgets.
void TfrmAvvio::addTile(PictureButton*& img, PictureButton*& btn, const QString& name, const QString& svg,
                        const QString& caption, const QString& target, QPoint picture, QPoint button) {
    Tile tile{
        new PictureButton(QStringLiteral("img") + name, svg, QString(), PictureButton::Style::Picture, panContainer()),
        new PictureButton(QStringLiteral("btn") + name, QString(), caption, PictureButton::Style::Caption,
                          panContainer()),
        target};
    tile.picture->setGeometry(QRect(picture, QSize(208, 188)));
    tile.caption->setGeometry(QRect(button, QSize(308, 38)));
    for (PictureButton* b : {tile.picture, tile.caption})
        onClick(b, this, m_ctx.platform, [this, target] { tileClick(target); });
    m_tiles.append(tile);
    img = tile.picture;
    btn = tile.caption;
}

// The tiles are refreshed before the base show, so their enabled state is right by the time the
// menu appears.
void TfrmAvvio::showEvent(QShowEvent* event) {
    refreshTiles();
    WorkspaceWindow::showEvent(event);
}

// With no registry, every tile is disabled. Disabled tiles also get the arrow cursor so they do
// not look clickable.
void TfrmAvvio::refreshTiles() {
    for (const Tile& tile : m_tiles) {
        const bool present = m_ctx.windows && m_ctx.windows->byName(tile.target);
        for (PictureButton* b : {tile.picture, tile.caption}) {
            b->setEnabled(present);
            b->setCursor(present ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
}

// Nothing happens if there is no registry or the name is unknown. Otherwise the window is opened
// with the menu as its opener.
void TfrmAvvio::tileClick(const QString& target) {
    if (!m_ctx.windows)
        return;
    if (auto* window = m_ctx.windows->byName(target))
        m_ctx.windows->open(window, this);
}

// The dialog lives on the stack; runModal returns before it is destroyed at the end of the scope.
void TfrmAvvio::imgInfoClick() {
    TfrmInfo info(m_ctx, this);
    m_ctx.platform.runModal(info);
}

void TfrmAvvio::imgGuidaClick() {
    showHelp(m_ctx, this, QStringLiteral("generale"));
}

void TfrmAvvio::imgAutoreClick() {
    TfrmSplash splash(m_ctx, this);
    m_ctx.platform.runModal(splash);
}

void TfrmAvvio::imgEsciClick() {
    m_ctx.platform.quit();
}

void TfrmAvvio::icoSitoClick() {
    m_ctx.platform.shellOpen(kMakerWebSite);
}

} // namespace tallivo
