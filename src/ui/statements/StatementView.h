#pragma once

#include "core/statements/Statement.h"
#include "ui/base/AppContext.h"
#include "ui/statements/StatementProfile.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace tallivo {

class LineModel;
class PictureButton;

// The statement of a period: its lines, the period and the total, find, print and help. It fills itself
// when shown, from the query the selection window hands it.
class StatementView : public QDialog {
public:
    StatementView(AppContext& ctx, QWidget* owner, const StatementProfile& profile, statements::Query query);

    QWidget* panContainer;
    QLabel *lblTipologia, *titTipologia;
    QLabel *lblRigo01, *lblRigo02;
    QLineEdit* txtTrova;
    QPushButton* btnTrova;
    PictureButton* imgGuida;
    QListView* lstRecords;
    QLabel *infIntervallo, *lblIntervallo;
    QLabel *infTotKmPercorsi, *lblTotCosti;
    QPushButton *btnStampa, *btnEsci;

    const lists::Lines& lines() const;
    // Whether the register has been read (or could not be), once the window is on screen.
    bool read() const { return m_read; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fill();
    void btnTrovaClick();
    void btnStampaClick();
    // One key a view, remembered for the whole run.
    QString& rememberedKey() const;

    AppContext& m_ctx;
    const StatementProfile& m_profile;
    statements::Query m_query;
    LineModel* m_model;
    bool m_filled = false;
    bool m_read = false;
};

// The views of the two statements.
class TfrmRiepCosti : public StatementView {
public:
    TfrmRiepCosti(AppContext& ctx, QWidget* owner, statements::Query query);
};

class TfrmRiepPagamenti : public StatementView {
public:
    TfrmRiepPagamenti(AppContext& ctx, QWidget* owner, statements::Query query);
};

} // namespace tallivo
