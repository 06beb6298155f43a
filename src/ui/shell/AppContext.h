#pragma once

#include "core/archive/Archive.h"
#include "ui/shell/Platform.h"

namespace tallivo {

class WindowRegistry;

// What every window is handed at construction: the program folder, the platform seam and the
// single instances of the workspace windows.
struct AppContext {
    ProgramFolder folder;
    Platform& platform;
    WindowRegistry* windows = nullptr;
};

} // namespace tallivo
