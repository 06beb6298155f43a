/*
 * Keeps whether any test of this program was skipped, so that exitCode can turn a run that passed
 * with skips into kSkippedExit.
 */
#include "support/TestMain.h"

#include <atomic>

namespace tallivo::test {
namespace {

std::atomic<bool> g_skipped{false};

} // namespace

void noteSkipped() {
    g_skipped = true;
}

bool skipsForbidden() {
    return qEnvironmentVariable("TALLIVO_NO_SKIP") == QLatin1String("1");
}

// Failures win over skips: a nonzero qtest result passes through unchanged, and kSkippedExit
// replaces only a zero result after a noted skip.
int exitCode(int qtestResult) {
    return qtestResult == 0 && g_skipped ? kSkippedExit : qtestResult;
}

} // namespace tallivo::test
