#pragma once

#include "support/TempFolder.h"
#include "support/ui/FakePlatform.h"
#include "ui/base/AppContext.h"
#include "ui/shell/WindowRegistry.h"

#include "support/TestMain.h"

#include <type_traits>

namespace tallivo::test {

// A temporary program folder, the fake platform and the window registry, for one ui test.
class TestApp {
public:
    explicit TestApp(std::chrono::milliseconds lockWait = TempFolder::kLockWait);
    ~TestApp();

    // Creates every workspace window, as start-up does.
    void createAll() { windows.createAll(); }
    template <class T> T* window() { return windows.get<T>(); }
    QString path(const QString& name) const { return tmp.path(name); }

    TempFolder tmp;
    FakePlatform platform;
    AppContext ctx;
    WindowRegistry windows;
};

// The control named `name` under `root`. When it is missing the test fails, and a hidden stand-in
// child of `root` is returned so that the rest of the test function runs into no null pointer.
template <class T = QWidget> T* control(QWidget* root, const QString& name) {
    T* w = root->findChild<T*>(name);
    if (w)
        return w;
    QTest::qFail(qPrintable(QStringLiteral("control %1 not found in %2").arg(name, root->objectName())), __FILE__,
                 __LINE__);
    T* standIn;
    if constexpr (std::is_constructible_v<T, QWidget*>)
        standIn = new T(root);
    else
        standIn = new T(QString(), QString(), QString(), {}, root);
    standIn->setObjectName(QStringLiteral("missing ") + name);
    standIn->hide();
    return standIn;
}

void click(QWidget* w);
// Types text into a widget key by key, as a user would.
void type(QWidget* w, const QString& text);
void pressEnter(QWidget* w);

} // namespace tallivo::test
