#pragma once

#include <QString>

namespace tallivo {

// The message kinds a check uses; the windows map them to their message dialogs.
enum class VerdictKind { Notice, Warning };

// What a code check says about a text, with the message the check window shows.
struct Verdict {
    enum class Outcome {
        Valid,        // notice; the window closes
        Invalid,      // warning; the window closes
        InputWarning, // wrong length or nothing typed: warning, the window stays open for a correction
    };
    Outcome outcome;
    QString message;

    VerdictKind kind() const { return outcome == Outcome::Valid ? VerdictKind::Notice : VerdictKind::Warning; }
    bool closesWindow() const { return outcome != Outcome::InputWarning; }
};

} // namespace tallivo
