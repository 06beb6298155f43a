#pragma once

#include <QApplication>

namespace tallivo {

class Platform;

// The toolkit's default error report: a failure that no command handles is shown in an error
// dialog with its own text, and the program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    void setPlatform(Platform* platform) { m_platform = platform; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Platform* m_platform = nullptr;
};

// Ends the run once the first window of the program has painted for the first time.
void quitAfterFirstPaint(QApplication& app);

} // namespace tallivo
