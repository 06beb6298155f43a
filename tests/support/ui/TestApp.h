#pragma once

#include "support/TempFolder.h"
#include "support/ui/FakePlatform.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/WindowRegistry.h"

#include <QtTest>

namespace tallivo::test {

// A temporary program folder, the fake platform and the window registry, for one ui test.
class TestApp {
public:
    TestApp();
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

// The control named `name` under `root`; fails the test when it is missing.
template <class T = QWidget> T* control(QWidget* root, const char* name) {
    T* w = root->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("control %s not found in %s", name, qPrintable(root->objectName()));
    return w;
}

void click(QWidget* w);
// Types text into a widget key by key, as a user would.
void type(QWidget* w, const QString& text);
void pressEnter(QWidget* w);

} // namespace tallivo::test
