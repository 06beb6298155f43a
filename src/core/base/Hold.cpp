#include "core/base/Hold.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace tallivo::hold {

#ifdef TALLIVO_TEST_HOOKS

namespace {

struct Wanted {
    QByteArray step;
    long count = 1;
    mutable std::atomic<long> seen{0};
};

// Read once.
const Wanted* wanted() {
    static const Wanted* const w = []() -> Wanted* {
        const char* value = std::getenv("TALLIVO_HOLD");
        if (!value || !*value)
            return nullptr;
        auto* found = new Wanted;
        const QByteArray text(value);
        const qsizetype colon = text.lastIndexOf(':');
        found->step = colon < 0 ? text : text.left(colon);
        if (colon >= 0)
            found->count = std::max(1L, std::atol(text.constData() + colon + 1));
        return found;
    }();
    return w;
}

volatile std::sig_atomic_t g_resumed = 0;

} // namespace

void at(const char* step) {
    const Wanted* w = wanted();
    if (!w || w->step != step)
        return;
    if (w->seen.fetch_add(1) + 1 != w->count)
        return;
    // SIGUSR1 is blocked from before the announcement to the wait, so that one sent as soon as the line is read
    // is kept pending rather than lost, and sigsuspend takes it.
    sigset_t usr1, before;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &usr1, &before);
    struct sigaction action {};
    action.sa_handler = [](int) { g_resumed = 1; };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
    const QByteArray line = QByteArray("tallivo-hold ") + step + '\n';
    (void)::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    sigset_t waiting = before;
    sigdelset(&waiting, SIGUSR1);
    while (!g_resumed)
        ::sigsuspend(&waiting);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

#else

// The programs users run have no hold: a stray TALLIVO_HOLD in their environment does nothing.
void at(const char*) {}

#endif

} // namespace tallivo::hold
