#pragma once

#include "core/lists/Lists.h"
#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"
#include "ui/lists/LineModel.h"
#include "ui/lists/ListProfile.h"

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace tallivo {

class Banner;
class Panel;

// A list window: the lines of one archive with a find box, print, and a double-click that opens the
// record in its card. The searches put their criteria panel before it; the lists of marked records fill
// themselves when shown. The eight windows are this one with their profiles.
class ListWindow : public FixedDialog {
public:
    ListWindow(AppContext& ctx, QWidget* owner, const ListProfile& profile);

    const ListProfile& profile() const { return m_profile; }

    // The list panel.
    QWidget* panContainer;
    Banner* imgLogo;
    QLabel *lblRigo01, *lblRigo02, *lblRigo03;
    QLineEdit* txtTrova;
    QPushButton* btnTrova;
    QListView* lstRecords;
    QPushButton* btnChiudi;
    QLabel* lblTrovate = nullptr; // searches only
    QPushButton* btnStampa;
    QLabel* lblMemory; // the target tag, hidden

    // The criteria panel of the searches.
    QWidget* panAvvio = nullptr;
    QLabel* lblAttendere = nullptr;
    QPushButton* btnCerca = nullptr;
    QPushButton* btnAnnulla = nullptr;
    QLineEdit* criterion(const QString& control) const;

    const lists::Lines& entries() const { return m_model->entries(); }
    // Whether lines have been put in the list (a list of marked records fills once the window shows).
    bool listed() const { return m_listed; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildListPanel();
    void buildCriteriaPanel();

    void btnCercaClick();
    void btnTrovaClick();
    void btnStampaClick();
    void lstRecordsDoubleClick(int row);
    void fillMarked();
    // Reads the archive beside the window; nothing when the user cancelled.
    std::optional<lists::FillResult> fill(const lists::Selection& selection);
    void showEntries(lists::Lines entries);

    AppContext& m_ctx;
    const ListProfile& m_profile;
    lists::LineComposer m_composer;
    LineModel* m_model;
    QString m_lastKey;
    bool m_filled = false;
    bool m_listed = false;
};

// A list window of that class name ("TfrmTrovaClienti"), told its target tag, shown modally over `owner`.
void openListWindow(AppContext& ctx, QWidget* owner, const QString& windowName, const QString& tag = QString());

} // namespace tallivo
