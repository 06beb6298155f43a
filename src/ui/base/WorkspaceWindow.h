#pragma once

#include "ui/base/AppContext.h"

#include <QColor>
#include <QWidget>

namespace tallivo {

// A window that lives for the whole run and is opened by show-and-hide: maximised, a vertical
// gradient from its colour to white, and the content panel `panContainer` of design size
// 995 × 692 centred in it. Closing it brings back the main menu.
class WorkspaceWindow : public QWidget {
public:
    static constexpr QSize kDesignSize{995, 692};

    WorkspaceWindow(AppContext& ctx, const QString& name, const QString& caption, QColor gradientTop);

    QWidget* panContainer() const { return m_container; }
    AppContext& context() const { return m_ctx; }
    // Called each time the window is opened, before it shows: clears what the last use left.
    virtual void prepare() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    AppContext& m_ctx;

private:
    QColor m_top;
    QWidget* m_container;
};

} // namespace tallivo
