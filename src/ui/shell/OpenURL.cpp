/*
 * Passes the text unchanged to the platform's shell-open and returns nothing.
 */
#include "ui/shell/OpenURL.h"

#include "ui/shell/Platform.h"

namespace tallivo {

void TMisc::Open(Platform& platform, const QString& text) {
    platform.shellOpen(text);
}

} // namespace tallivo
