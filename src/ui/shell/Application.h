#pragma once

#include <QApplication>

#include <thread>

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

// Loads the system's font configuration on a thread of its own from the first line of main: the first
// window cannot draw a letter without it, and it takes longer than the toolkit's own start, beside which it
// now runs. wait() before the first window is built.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp() { wait(); }
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;
    void wait();

private:
    std::thread m_thread;
};

// Ends the run once the first window of the program has painted for the first time.
void quitAfterFirstPaint(QApplication& app);

} // namespace tallivo
