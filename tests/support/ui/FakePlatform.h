#pragma once

#include "core/report/Report.h"
#include "ui/base/Platform.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace tallivo::test {

struct Message {
    MessageKind kind;
    QString text;
    bool operator==(const Message& o) const { return kind == o.kind && text == o.text; }
};
using Messages = std::vector<Message>;

// The platform of the tests: records every message, shell-open and modal window, answers from a
// script, and hands each modal window to the test instead of blocking.
class FakePlatform : public Platform {
public:
    Answer message(QWidget* owner, MessageKind kind, const QString& text) override;
    // Recorded as a question; answered by the next scripted choice, else the next scripted answer (No: -1,
    // Yes: the preferred choice), else the preferred one.
    int ask(QWidget* owner, const QString& text, const QStringList& choices, int preferred) override;
    void shellOpen(const QString& text) override { opened.append(text); }
    int runModal(QDialog& dialog) override;
    QString chooseFile(QWidget*, const QString&, const QString&) override;
    // The next scripted files, or none.
    QStringList chooseFiles(QWidget*, const QString&, const QString&, const QString&) override;
    QString chooseFolder(QWidget*, const QString&, const QString&) override;
    // The next scripted file, like chooseFile; the name proposed is kept in `proposedSaves`.
    QString chooseSaveFile(QWidget*, const QString&, const QString& proposed, const QString&) override;
    QDateTime now() const override { return clock; }
    // Keeps what would have gone to the printer; the next answer of the print dialog is `printAnswer`.
    bool print(QWidget*, const report::PreparedReport& report) override;
    void quit() override { ++quits; }

    // The answer to the next message (otherwise OK, or Yes for a question).
    void answerNext(Answer a) { m_answers.push_back(a); }
    // The next modal window opened is handed to `handler` while it is shown; it may fill it,
    // click in it and close it. Without a handler the window is closed at once, rejected.
    void onModal(std::function<void(QDialog&)> handler) { m_modal.push_back(std::move(handler)); }
    // The answer of the next file or folder dialog (otherwise cancelled).
    void chooseNext(const QString& path) { m_files.push_back(path); }
    void chooseFilesNext(const QStringList& paths) { m_fileLists.push_back(paths); }
    void pickNext(int choice) { m_choices.push_back(choice); }

    Messages messages;
    QStringList opened; // texts handed to shell-open
    QStringList asked;  // the choices of every question with choices
    QStringList modals; // objectNames of the modal windows shown
    QStringList proposedSaves;
    QStringList startFolders; // where each file or folder dialog opened (a save dialog: the name proposed)
    std::vector<report::PreparedReport> printed;
    bool printAnswer = true;
    QString printFailure; // when set, the printer fails with this text
    int quits = 0;
    QDateTime clock = QDateTime(QDate(2026, 3, 14), QTime(10, 30));

    Messages takeMessages() {
        Messages m;
        m.swap(messages);
        return m;
    }

private:
    std::deque<Answer> m_answers;
    std::deque<std::function<void(QDialog&)>> m_modal;
    std::deque<QString> m_files;
    std::deque<QStringList> m_fileLists;
    std::deque<int> m_choices;
};

const char* kindName(MessageKind kind);

} // namespace tallivo::test

// Readable failures in QCOMPARE.
namespace QTest {
char* toString(const tallivo::test::Message& m);
char* toString(const tallivo::test::Messages& m);
} // namespace QTest
