#pragma once

#include "core/archive/Archive.h"
#include "ui/base/Platform.h"

namespace tallivo {

class Windows;

// What every window is handed at construction: the program folder, the platform seam and the
// single instances of the workspace windows.
struct AppContext {
    ProgramFolder folder;
    Platform& platform;
    Windows* windows = nullptr;
};

} // namespace tallivo
