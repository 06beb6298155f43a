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

// Loads the system's font configuration on a thread of its own from the very start of the process (the
// desktop program starts it before even the libraries initialise): the first window cannot draw a letter
// without it, and it takes longer than the toolkit's own start, beside which it runs. wait() before the first
// window is built, and before the process ends.
namespace fontConfigWarmUp {
void start();
void wait();
// The family the system draws the login's texts with: Verdana where installed, else what stands in for it,
// found on the loading thread. Asking for it by that name spares the toolkit a search of its fallbacks on
// the way to the first paint. Empty until wait() returned, or when the configuration gave no answer.
QString loginFamily();
} // namespace fontConfigWarmUp

// Ends the run once the first window of the program has painted for the first time.
void quitAfterFirstPaint(QApplication& app);
// Prints the steady clock's nanoseconds on standard output: the start-up benchmark measures from the start
// of the process to the instant its first window had painted.
void printShownInstant();

} // namespace tallivo
