#pragma once

#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "core/printing/CardReports.h"
#include "ui/base/WorkspaceWindow.h"
#include "ui/cards/CardProfile.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tallivo {

class ArchiveError;
class Panel;
class PictureButton;
class StatusLine;

// A card of an archive: sections of fields built from its profile, commands, the record number
// lblPosizione and the status line. What a card does with its archive (navigation, blank card, show
// and fill record, save, duplicate) is here once; the families add their own commands and arrange
// the pieces the builder makes.
class SectionedCard : public WorkspaceWindow {
public:
    SectionedCard(AppContext& ctx, const CardProfile& profile);

    const CardProfile& cardProfile() const { return m_profile; }

    // A blank card, each time the window is opened.
    void prepare() override;

    // Puts a record just read into the card as stored card `number` (the lists hand their pick over
    // this way too).
    void showRecord(const Record& record, qint64 number);
    // Copies a party picked in a contact search (its name and codice fiscale, nothing else) into a card that
    // names a party; a party's own card has none to take.
    virtual void takeParty(const QString& name, const QString& codiceFiscale) {
        Q_UNUSED(name);
        Q_UNUSED(codiceFiscale);
    }
    // The record that saving the card would write, before the save rules.
    Record fillRecord() const;
    // What the card shows, control by control, as its prints take it.
    ControlTexts controlTexts() const;

    // Any control of the card by its name; null when this card has none of that name.
    QWidget* control(const QString& name) const { return m_controls.value(name); }
    QLineEdit* edit(const QString& name) const;
    QComboBox* combo(const QString& name) const;
    // The names that the profile gives (bindings, hints, the first field) and the card lacks: a typo
    // in a profile, which would silently drop a field on save.
    QStringList missingControls() const { return missingControls(m_profile); }
    QStringList missingControls(const CardProfile& profile) const;

    QLabel* lblPosizione = nullptr;
    QLabel* panInfo = nullptr;
    QLabel *lblFile01 = nullptr, *lblFile02 = nullptr, *lblFile03 = nullptr;
    QLabel *lblDesc01 = nullptr, *lblDesc02 = nullptr, *lblDesc03 = nullptr;

protected:
    // The builder: each piece registers its controls under their names.
    template <class W> W* add(W* widget, const QString& name) {
        widget->setObjectName(name);
        m_controls.insert(name, widget);
        return widget;
    }
    PictureButton* button(const QString& name, const QString& svg, const QString& caption, QRect geometry,
                          QWidget* parent, int style = -1);
    Panel* buildSection(int index, const SectionSpec& section, QRect band);
    // The design height of a section's band.
    static int sectionHeight(const SectionSpec& section);
    // Commands one under the other, evenly spread over `area`.
    Panel* buildCommandColumn(const std::vector<CommandSpec>& commands, QRect area);
    // The four arrows with the record number between them, inside `area` of `parent`.
    void buildNavigation(QWidget* parent, QRect area);
    void buildStatusLine(QRect area);
    void buildHiddenLabels();
    // Called by the family once its layout is built: finds the common controls, installs the input
    // rules and the focus look, wires the common commands and the status line, starts blank.
    void finishBuild(const QString& startText);

    // Blank card: every bound control emptied, the flag cleared, no number, focus to the first field.
    virtual void blankCard();
    // After an entry was shown (0: the blank card), for what a card shows beside its fields.
    virtual void recordShown(qint64 /*number*/) {}
    void setControlText(const QString& name, const QString& text);
    QString controlText(const QString& name) const;
    void archiveFailure(const ArchiveError& e);
    void on(const QString& command, void (SectionedCard::*handler)());
    template <class Card> void on(const QString& command, void (Card::*handler)()) {
        on(command, static_cast<void (SectionedCard::*)()>(handler));
    }

    void cmdNuovoClick();
    void cmdDuplicaClick();
    void cmdSalvaClick();
    void cmdPrimoClick();
    void cmdIndietroClick();
    void cmdAvantiClick();
    void cmdUltimoClick();
    void cmdGuidaClick();
    void cmdEsciClick();
    void cmdFileClick();

private:
    void navigate(Step move);
    void installRules();

    const CardProfile& m_profile;
    QHash<QString, QWidget*> m_controls;
    QCheckBox* m_flag = nullptr;
    StatusLine* m_status = nullptr;
    QString m_startText;
};

} // namespace tallivo
