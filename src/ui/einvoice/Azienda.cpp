#include "ui/einvoice/Azienda.h"

#include "core/archive/ArchiveError.h"
#include "core/einvoice/Identity.h"
#include "ui/shell/ErrorReport.h"
#include "ui/widgets/Banner.h"
#include "ui/widgets/Conventions.h"
#include "ui/widgets/DigitKeys.h"
#include "ui/widgets/InputRules.h"
#include "ui/widgets/Palette.h"
#include "ui/widgets/Panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallivo {

TfrmAzienda::TfrmAzienda(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmAzienda"), QStringLiteral(" Dati dell'azienda"), {520, 330}), m_ctx(ctx) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    setFont(font);
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, palette::kBandBorder, 6);
    sheet->setGeometry(6, 6, 508, 318);
    auto* banner = new Banner(QStringLiteral("imgLogo"), QStringLiteral("Dati dell'azienda"), sheet);
    banner->setGeometry(8, 8, 492, 50);
    auto* intro = named(new QLabel(QStringLiteral("Per importare le fatture elettroniche occorre indicare la partita "
                                                  "IVA della propria azienda: distingue le vendite, che vanno nel "
                                                  "registro incassi, dagli acquisti, che vanno nel registro "
                                                  "pagamenti."),
                                   sheet),
                        QStringLiteral("lblSpiegazione"));
    intro->setGeometry(16, 66, 476, 54);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    const auto field = [&](const QString& name, const QString& caption, int y, int width, int length) {
        auto* l = named(new QLabel(caption, sheet), QStringLiteral("lbl") + name.mid(3));
        l->setGeometry(16, y + 4, 130, 20);
        auto* e = named(new QLineEdit(sheet), name);
        e->setGeometry(150, y, width, 28);
        e->setMaxLength(length);
        return e;
    };
    txtPartitaIva = field(QStringLiteral("txtPartitaIva"), QStringLiteral("Partita IVA:"), 130, 150, 11);
    txtCodFisc = field(QStringLiteral("txtCodFisc"), QStringLiteral("Codice fiscale:"), 170, 200, 16);
    txtNome = field(QStringLiteral("txtNome"), QStringLiteral("Denominazione:"), 210, 342, 80);
    installInputRule(txtPartitaIva, InputRule::Digits, RuleTiming::EachCharacter);
    installInputRule(txtCodFisc, InputRule::TrimmedUpper, RuleTiming::EachCharacter);
    btnAnnulla = named(new QPushButton(QStringLiteral("Annulla"), sheet), QStringLiteral("btnAnnulla"));
    btnAnnulla->setGeometry(16, 268, 130, 32);
    btnSalva = named(new QPushButton(QStringLiteral("Salva e prosegui"), sheet), QStringLiteral("btnSalva"));
    btnSalva->setGeometry(342, 268, 150, 32);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    onClick(btnSalva, this, m_ctx.platform, [this] { btnSalvaClick(); });
    std::optional<einvoice::Identity> id;
    try {
        id = einvoice::readIdentity(m_ctx.folder);
    } catch (const ArchiveError&) {
        // A link or folder at the file's name: the form starts empty, and saving says what stands there.
    }
    if (id) {
        txtPartitaIva->setText(id->vat);
        txtCodFisc->setText(id->fiscalCode);
        txtNome->setText(id->name);
    }
}

void TfrmAzienda::btnSalvaClick() {
    const einvoice::Identity id{txtPartitaIva->text().trimmed(), txtCodFisc->text().trimmed(),
                                txtNome->text().trimmed()};
    if (const std::optional<QString> problem = einvoice::identityProblem(id)) {
        m_ctx.platform.warning(this, *problem);
        txtPartitaIva->setFocus();
        return;
    }
    einvoice::writeIdentity(m_ctx.folder, id); // a failure reaches the default error report; the window stays
    accept();
}

} // namespace tallivo
