#include "ui/contacts/ContactCard.h"

#include "core/archive/CardRules.h"
#include "ui/widgets/Conventions.h"
#include "ui/widgets/EnterChain.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tallivo {

ContactCard::ContactCard(AppContext& ctx, const ContactProfile& profile)
    : WorkspaceWindow(ctx, profile.windowName, profile.caption, profile.gradient), m_profile(profile) {
    applyFormatConventions();
    buildLayout();
    txtRecapito = edit(QStringLiteral("txtRecapito"));
    txtIndirizzoRes = edit(QStringLiteral("txtIndirizzoRes"));
    txtProvRes = combo(QStringLiteral("txtProvRes"));
    txtComuneRes = edit(QStringLiteral("txtComuneRes"));
    txtCapRes = edit(QStringLiteral("txtCapRes"));
    txtTelCasa = edit(QStringLiteral("txtTelCasa"));
    txtTelUff = edit(QStringLiteral("txtTelUff"));
    txtTelCel = edit(QStringLiteral("txtTelCel"));
    txtFax = edit(QStringLiteral("txtFax"));
    txtEmail = edit(QStringLiteral("txtEmail"));
    txtCodFisc = edit(QStringLiteral("txtCodFisc"));
    txtCarta = edit(QStringLiteral("txtCarta"));
    txtScadeCarta = edit(QStringLiteral("txtScadeCarta"));
    txtPartitaIva = edit(QStringLiteral("txtPartitaIva"));
    txtIban = edit(QStringLiteral("txtIban"));
    txtQuestioni = edit(QStringLiteral("txtQuestioni"));
    txtNote = edit(QStringLiteral("txtNote"));
    const auto label = [this](const char* name) { return static_cast<QLabel*>(control(QLatin1String(name))); };
    lblFile01 = label("lblFile01");
    lblFile02 = label("lblFile02");
    lblFile03 = label("lblFile03");
    lblDesc01 = label("lblDesc01");
    lblDesc02 = label("lblDesc02");
    lblDesc03 = label("lblDesc03");
    btnCodFisc = static_cast<PictureButton*>(control(QStringLiteral("btnCodFisc")));
    btnPartitaIva = static_cast<PictureButton*>(control(QStringLiteral("btnPartitaIva")));
    btnCarta = static_cast<PictureButton*>(control(QStringLiteral("btnCarta")));
    btnIban = static_cast<PictureButton*>(control(QStringLiteral("btnIban")));
    btnEmail = static_cast<PictureButton*>(control(QStringLiteral("btnEmail")));
    wireFields();
    wireCommands();
    blankCard();
}

QLineEdit* ContactCard::edit(const QString& name) const {
    return qobject_cast<QLineEdit*>(control(name));
}

QComboBox* ContactCard::combo(const QString& name) const {
    return qobject_cast<QComboBox*>(control(name));
}

void ContactCard::wireFields() {
    QList<QWidget*> ring;
    for (const QString& name : m_profile.enterRing())
        ring.append(control(name));
    new EnterChain(this, ring);

    // Tab visits the check box between the questions and the notes; Enter does not.
    QList<QWidget*> tabs = ring;
    tabs.insert(tabs.indexOf(txtNote), chkRicontatta);
    for (qsizetype i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs[i], tabs[i + 1]);

    for (const SectionSpec& s : m_profile.sections)
        for (const FieldSpec& f : s.fields)
            installInputRule(control(f.control), f.rule, m_profile.ruleTiming,
                             f.rule == InputRule::Province && m_profile.provinceSelectionReset);
}

void ContactCard::wireCommands() {
    const auto on = [this](PictureButton* b, void (ContactCard::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on(cmdNuovo, &ContactCard::cmdNuovoClick);
    on(cmdDuplica, &ContactCard::cmdDuplicaClick);
    on(cmdSalva, &ContactCard::cmdSalvaClick);
    on(cmdGuida, &ContactCard::cmdGuidaClick);
    on(cmdEsci, &ContactCard::cmdEsciClick);
    on(cmdPrimo, &ContactCard::cmdPrimoClick);
    on(cmdIndietro, &ContactCard::cmdIndietroClick);
    on(cmdAvanti, &ContactCard::cmdAvantiClick);
    on(cmdUltimo, &ContactCard::cmdUltimoClick);
    on(btnCodFisc, &ContactCard::btnCodFiscClick);
    on(btnPartitaIva, &ContactCard::btnPartitaIvaClick);
    on(btnCarta, &ContactCard::btnCartaClick);
    on(btnIban, &ContactCard::btnIbanClick);
    on(btnEmail, &ContactCard::btnEmailClick);

    // These open the windows of the profile (search, re-contact list, export, print, attachments,
    // folder); each is enabled together with its window.
    for (PictureButton* b : {cmdFile, cmdTrova, cmdAnteprima, cmdStampa, cmdPDF, cmdRicontatta, cmdEsporta, cmdAssocia})
        b->setEnabled(false);

    m_status = new StatusLine(panInfo, QStringLiteral("Pronto per archiviare una nuova scheda..."));
    for (const auto& [name, hint] : m_profile.hints)
        m_status->setHint(control(name), hint);
    m_status->watch(this);
}

void ContactCard::prepare() {
    blankCard();
    panInfo->setText(QStringLiteral("Pronto per archiviare una nuova scheda..."));
}

void ContactCard::setControlText(const QString& name, const QString& text) {
    QWidget* w = control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
}

QString ContactCard::controlText(const QString& name) const {
    QWidget* w = control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return {};
}

void ContactCard::showRecord(const Record& record, qint64 number) {
    for (int i = 0; i < int(m_profile.bindings.size()); ++i) {
        const FieldBinding& b = m_profile.bindings[i];
        const QString text = record.text(i);
        if (control(b.control) == chkRicontatta) {
            // A flag written by another tool that is neither leaves the box as it was.
            if (text == kYes)
                chkRicontatta->setChecked(true);
            else if (text == kNo)
                chkRicontatta->setChecked(false);
        } else {
            setControlText(b.control, text);
        }
    }
    lblPosizione->setText(QString::number(number));
}

Record ContactCard::fillRecord() const {
    Record record(archiveInfo(m_profile.archive).layout);
    for (int i = 0; i < int(m_profile.bindings.size()); ++i) {
        const FieldBinding& b = m_profile.bindings[i];
        if (control(b.control) == chkRicontatta)
            record.setText(i, flagText(chkRicontatta->isChecked()));
        else
            record.setText(i, controlText(b.control));
    }
    return record;
}

} // namespace tallivo
