/*
 * Builds a ui test's world in member order: the temporary folder, the fake platform, the context
 * built on both, then the window registry built on the context. It also offers input helpers that
 * send real mouse and key events to widgets.
 */
#include "support/ui/TestApp.h"

#include "ui/base/Conventions.h"

namespace tallivo::test {

TestApp::TestApp(std::chrono::milliseconds lockWait) : tmp(lockWait), ctx{tmp.folder(), platform}, windows(ctx) {
    // Process-wide, as main sets them once for the program.
    static const bool conventions = (applyFormatConventions(), true);
    Q_UNUSED(conventions);
    ctx.windows = &windows;
}

TestApp::~TestApp() = default;

void click(QWidget* w) {
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void type(QWidget* w, const QString& text) {
    QVERIFY(w);
    for (QChar c : text) {
        const char16_t u = c.toUpper().unicode();
        // Only digits, letters and space get a key code. Any other character is sent as
        // Key_unknown with its text, so a widget that reads the event's text still receives it.
        const bool plainKey = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u' ';
        const Qt::Key key = plainKey ? Qt::Key(u) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), Qt::NoModifier);
    }
}

void pressEnter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace tallivo::test
