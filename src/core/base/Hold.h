#pragma once

// For the fault tests: a process stopped at a chosen step of its work, so that a kill or a signal lands exactly
// there on a slow machine and on a fast one. TALLIVO_HOLD=STEP (or STEP:N, the Nth time the step is reached)
// makes the process write "tallivo-hold STEP\n" to standard error there and wait until a signal ends it, or until
// SIGUSR1 lets it go on.
// Built only into the test builds (the CMake option TALLIVO_TEST_HOOKS); elsewhere a step is an empty call.
namespace tallivo::hold {

void at(const char* step);

} // namespace tallivo::hold
