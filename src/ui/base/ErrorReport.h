#pragma once

#include <QString>

#include <exception>
#include <functional>

class QAbstractButton;
class QWidget;

namespace tallivo {

class Platform;

// The toolkit's default error report: a failure that no command handles is shown in an error dialog
// with its Italian text (an unexpected fault with a text of ours that says so), and the program goes on.
void reportFailure(Platform& platform, QWidget* owner, std::exception_ptr failure);

// Runs a handler under the default error report. Commands run this way, so that no exception ever
// unwinds through the toolkit's own code, which is built without exception support and would leak
// (or worse) on the way.
void runGuarded(Platform& platform, QWidget* owner, const std::function<void()>& handler);

// Connects a command button to its handler, run under the default error report.
void onClick(QAbstractButton* button, QWidget* owner, Platform& platform, std::function<void()> handler);

} // namespace tallivo
