#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace tallivo {

namespace report {
struct PreparedReport;
}

enum class MessageKind { Notice, Warning, Error, Question, Plain };
enum class Answer { Ok, Cancel, Yes, No };

// Everything that would block a test or leave the process: messages, shell-open, modal windows,
// file dialogs and the clock. The program uses RealPlatform; tests a fake that records and answers.
class Platform {
public:
    virtual ~Platform() = default;

    virtual Answer message(QWidget* owner, MessageKind kind, const QString& text) = 0;
    // A question whose Yes comes in several kinds: a button a choice, in order, then "No". The index of the
    // choice, or -1 for No; `preferred` is the button Enter presses.
    virtual int ask(QWidget* owner, const QString& text, const QStringList& choices, int preferred) = 0;
    virtual void shellOpen(const QString& text) = 0;
    // Shows one of our own windows modally and returns its result code.
    virtual int runModal(QDialog& dialog) = 0;
    // The file-open dialog; an empty text when the user cancels.
    virtual QString chooseFile(QWidget* owner, const QString& title, const QString& startDir) = 0;
    // The file-open dialog for several files of a kind (`filter`: "Fatture elettroniche (*.xml *.p7m)"), opened in
    // `startDir`; none when the user cancels.
    virtual QStringList chooseFiles(QWidget* owner, const QString& title, const QString& startDir,
                                    const QString& filter) = 0;
    // The folder dialog; an empty text when the user cancels.
    virtual QString chooseFolder(QWidget* owner, const QString& title, const QString& startDir) = 0;
    // The file-save dialog, opened at `proposed` (a folder and a name), for files of a kind (`filter`: "Documenti PDF
    // (*.pdf)"); an empty text when the user cancels. It does not ask about a file already there: the caller does.
    virtual QString chooseSaveFile(QWidget* owner, const QString& title, const QString& proposed,
                                   const QString& filter) = 0;
    virtual QDateTime now() const = 0;
    // The print dialog, then the printer: false when the user cancels. Failures of the printer throw.
    virtual bool print(QWidget* owner, const report::PreparedReport& report) = 0;
    // Ends the process (the main menu closed, the login window left).
    virtual void quit() = 0;
    QDate today() const { return now().date(); }

    void notice(QWidget* owner, const QString& text) { message(owner, MessageKind::Notice, text); }
    void warning(QWidget* owner, const QString& text) { message(owner, MessageKind::Warning, text); }
    void error(QWidget* owner, const QString& text) { message(owner, MessageKind::Error, text); }
    void plain(QWidget* owner, const QString& text) { message(owner, MessageKind::Plain, text); }
    // Yes goes on, No stops.
    bool question(QWidget* owner, const QString& text) {
        return message(owner, MessageKind::Question, text) == Answer::Yes;
    }
};

class RealPlatform : public Platform {
public:
    Answer message(QWidget* owner, MessageKind kind, const QString& text) override;
    int ask(QWidget* owner, const QString& text, const QStringList& choices, int preferred) override;
    void shellOpen(const QString& text) override;
    int runModal(QDialog& dialog) override;
    QString chooseFile(QWidget* owner, const QString& title, const QString& startDir) override;
    QStringList chooseFiles(QWidget* owner, const QString& title, const QString& startDir,
                            const QString& filter) override;
    QString chooseFolder(QWidget* owner, const QString& title, const QString& startDir) override;
    QString chooseSaveFile(QWidget* owner, const QString& title, const QString& proposed,
                           const QString& filter) override;
    QDateTime now() const override;
    bool print(QWidget* owner, const report::PreparedReport& report) override;
    void quit() override;
};

} // namespace tallivo
