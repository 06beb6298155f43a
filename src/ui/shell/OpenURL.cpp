#include "shell/OpenURL.h"

#include "shell/Platform.h"

namespace tallivo {

void TMisc::Open(Platform& platform, const QString& text) {
    platform.shellOpen(text);
}

} // namespace tallivo
