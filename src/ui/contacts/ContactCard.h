#pragma once

#include "core/archive/Record.h"
#include "ui/contacts/ContactProfile.h"
#include "ui/widgets/WorkspaceWindow.h"

#include <QHash>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tallivo {

class PictureButton;
class StatusLine;

// The card of a contact archive: five sections of fields, the command column, the navigation strip
// and the status line. The client and supplier cards are this window with their profiles.
class ContactCard : public WorkspaceWindow {
public:
    ContactCard(AppContext& ctx, const ContactProfile& profile);

    const ContactProfile& profile() const { return m_profile; }

    // A blank card, each time the window is opened.
    void prepare() override;

    // Puts a record just read into the card as stored card `number` (the lists hand their pick over
    // this way too).
    void showRecord(const Record& record, qint64 number);
    // The record that saving the card would write.
    Record fillRecord() const;

    // Any control of the card by its name; null when this card has none of that name.
    QWidget* control(const QString& name) const { return m_controls.value(name); }
    QLineEdit* edit(const QString& name) const;
    QComboBox* combo(const QString& name) const;
    // txtCliente or txtDitta.
    QLineEdit* nameEdit() const { return edit(m_profile.nameControl); }

    // Controls that both cards have. The others (txtCliente, txtDitta, txtProvNasc, …) are reached
    // through control().
    QLineEdit *txtRecapito, *txtIndirizzoRes, *txtComuneRes, *txtCapRes;
    QComboBox* txtProvRes;
    QLineEdit *txtTelCasa, *txtTelUff, *txtTelCel, *txtFax, *txtEmail;
    QLineEdit *txtCodFisc, *txtCarta, *txtScadeCarta, *txtPartitaIva, *txtIban;
    QLineEdit *txtQuestioni, *txtNote;
    QCheckBox* chkRicontatta;
    QLabel *lblFile01, *lblFile02, *lblFile03, *lblDesc01, *lblDesc02, *lblDesc03;
    QLabel* lblPosizione;
    QLabel* panInfo;
    QLabel* icoEmail;

    PictureButton *cmdNuovo, *cmdDuplica, *cmdFile, *cmdSalva, *cmdTrova, *cmdAnteprima, *cmdStampa, *cmdPDF,
        *cmdRicontatta, *cmdEsporta, *cmdGuida, *cmdEsci;
    PictureButton *cmdPrimo, *cmdIndietro, *cmdAvanti, *cmdUltimo;
    PictureButton* cmdAssocia;
    PictureButton *btnCodFisc, *btnPartitaIva, *btnCarta, *btnIban, *btnEmail;

private:
    // ContactCardLayout.cpp
    void buildLayout();
    void buildSection(int index, const SectionSpec& section, QRect band);
    void buildCommands();
    void buildStatusLine();
    template <class W> W* add(W* widget, const QString& name);
    PictureButton* button(const QString& name, const QString& svg, const QString& caption, QRect geometry,
                          QWidget* parent);

    void wireFields();
    void wireCommands();

    // ContactCommands.cpp
    void blankCard();
    void cmdNuovoClick();
    void cmdDuplicaClick();
    void cmdSalvaClick();
    void cmdPrimoClick();
    void cmdIndietroClick();
    void cmdAvantiClick();
    void cmdUltimoClick();
    void cmdGuidaClick();
    void cmdEsciClick();
    void btnCodFiscClick();
    void btnPartitaIvaClick();
    void btnCartaClick();
    void btnIbanClick();
    void btnEmailClick();

    // The number shown in lblPosizione, 0 for a blank card.
    qint64 position() const;
    struct Reading {
        qint64 count = 0;
        std::optional<Record> record;
        qint64 number = 0;
    };
    // One read cycle: `choose` gets the number of records and returns the index to read, if any.
    // Shows the archive error and returns nothing when a step fails.
    std::optional<Reading> readArchive(const std::function<std::optional<qint64>(qint64 count)>& choose);
    void noticeEmptyArchive();

    void setControlText(const QString& name, const QString& text);
    QString controlText(const QString& name) const;

    const ContactProfile& m_profile;
    QHash<QString, QWidget*> m_controls;
    StatusLine* m_status = nullptr;
};

} // namespace tallivo
