#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tallivo {

// Told the units done and the units in all now and then; false asks the work to stop.
using WorkProgress = std::function<bool(qint64 done, qint64 total)>;

// Whether the user may stop the work: a safety copy that must be whole before a save shows its bar alone.
enum class Stopping { Allowed, NotOffered };

// Runs `work` on a thread of its own while `window` stays live (it repaints and moves, but takes no input
// and cannot be closed meanwhile). Past half a second a progress bar with an "Annulla" button shows over it,
// headed by `label`; Annulla makes the progress function return false. Returns false when the user
// cancelled. A failure thrown by the work is thrown again here, on the window's thread. The work must not
// touch any widget.
bool runLongWork(QWidget* window, const QString& label, const std::function<void(const WorkProgress&)>& work,
                 Stopping stopping = Stopping::Allowed);

} // namespace tallivo
