#pragma once

#include <QDialog>

namespace tallivo {

// A dialog of fixed size with a title but no title-bar buttons, centred on the screen or, where
// asked, on its owner. Escape does not close it: each dialog has its own close command.
class FixedDialog : public QDialog {
public:
    FixedDialog(QWidget* owner, const QString& name, const QString& caption, QSize size, bool centreOnOwner = false);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_centreOnOwner;
};

} // namespace tallivo
