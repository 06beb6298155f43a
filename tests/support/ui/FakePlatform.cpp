/*
 * Implements the test platform. Most calls record what they were asked in the public lists, then
 * answer from the front of their scripted queue; when a queue is empty they fall back to a
 * default: OK, Yes, the preferred choice, a cancelled dialog or a rejected window. Each scripted
 * item is used once, in order, so a test scripts its answers in the order the code under test asks
 * for them. Questions from message and ask share the same answer queue.
 */
#include "support/ui/FakePlatform.h"

#include <QTest>

namespace tallivo::test {

Answer FakePlatform::message(QWidget*, MessageKind kind, const QString& text) {
    messages.push_back({kind, text});
    if (!m_answers.empty()) {
        const Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // Without a scripted answer, a question is answered Yes and any other message OK.
    return kind == MessageKind::Question ? Answer::Yes : Answer::Ok;
}

int FakePlatform::ask(QWidget*, const QString& text, const QStringList& choices, int preferred) {
    messages.push_back({MessageKind::Question, text});
    asked.append(choices);
    // A scripted choice is used before a scripted answer, and each call uses up at most one of
    // them.
    if (!m_choices.empty()) {
        const int choice = m_choices.front();
        m_choices.pop_front();
        return choice;
    }
    if (!m_answers.empty()) {
        const Answer a = m_answers.front();
        m_answers.pop_front();
        return a == Answer::No ? -1 : preferred;
    }
    return preferred;
}

int FakePlatform::runModal(QDialog& dialog) {
    modals.append(dialog.objectName());
    // The result starts as Rejected, so a handler that closes nothing or only hides the window
    // still reports a rejection.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (!m_modal.empty()) {
        auto handler = std::move(m_modal.front());
        m_modal.pop_front();
        handler(dialog);
    }
    // A window the handler left open is rejected here, so runModal never blocks the test.
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

bool FakePlatform::print(QWidget*, const report::PreparedReport& report) {
    // A set printFailure is thrown before printAnswer is even looked at; a refused print keeps no
    // report.
    if (!printFailure.isEmpty())
        throw report::ReportError(printFailure);
    if (!printAnswer)
        return false;
    printed.push_back(report);
    return true;
}

QString FakePlatform::chooseFile(QWidget*, const QString&, const QString& startDir) {
    startFolders.append(startDir);
    if (m_files.empty())
        return {};
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString FakePlatform::chooseSaveFile(QWidget* owner, const QString& title, const QString& proposed, const QString&) {
    proposedSaves.append(proposed);
    // The proposed name also serves as the start folder, so it is recorded in startFolders as
    // well.
    return chooseFile(owner, title, proposed);
}

QStringList FakePlatform::chooseFiles(QWidget*, const QString&, const QString& startDir, const QString&) {
    startFolders.append(startDir);
    if (m_fileLists.empty())
        return {};
    const QStringList files = m_fileLists.front();
    m_fileLists.pop_front();
    return files;
}

QString FakePlatform::chooseFolder(QWidget* owner, const QString& title, const QString& startDir) {
    // Folder dialogs draw from the same queue as chooseFile, so the scripted file and folder
    // answers interleave.
    return chooseFile(owner, title, startDir);
}

const char* kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Notice:
        return "notice";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::Error:
        return "error";
    case MessageKind::Question:
        return "question";
    case MessageKind::Plain:
        return "plain";
    }
    return "?";
}

} // namespace tallivo::test

namespace QTest {
// qstrdup makes a heap copy, and QTest frees the returned string after printing it.
char* toString(const tallivo::test::Message& m) {
    return qstrdup(
        QStringLiteral("{%1: %2}").arg(QLatin1String(tallivo::test::kindName(m.kind)), m.text).toUtf8().constData());
}
char* toString(const tallivo::test::Messages& ms) {
    QString s = QStringLiteral("[");
    for (const auto& m : ms)
        s += QStringLiteral("{%1: %2} ").arg(QLatin1String(tallivo::test::kindName(m.kind)), m.text);
    return qstrdup((s + QStringLiteral("]")).toUtf8().constData());
}
} // namespace QTest
