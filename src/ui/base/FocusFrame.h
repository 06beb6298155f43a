#pragma once

#include <QFrame>

namespace tallivo {

// The yellow frame `eff…` lying behind an edit, 4 units larger on every side, shown while the
// edit has the focus.
class FocusFrame : public QFrame {
public:
    // Creates the frame as a sibling of the edit, named "eff" + the edit's name without "txt".
    static FocusFrame* attach(QWidget* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusFrame(QWidget* edit);
    void follow();

    QWidget* m_edit;
};

} // namespace tallivo
