#include "core/base/Hold.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace tallivo::hold {
namespace {

struct Wanted {
    QByteArray step;
    long count = 1;
    mutable std::atomic<long> seen{0};
};

// Read once: nothing is wanted in the product.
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

} // namespace

void at(const char* step) {
    const Wanted* w = wanted();
    if (!w || w->step != step)
        return;
    if (w->seen.fetch_add(1) + 1 != w->count)
        return;
    static volatile std::sig_atomic_t resumed = 0;
    struct sigaction action {};
    action.sa_handler = [](int) { resumed = 1; };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
    const QByteArray line = QByteArray("tallivo-hold ") + step + '\n';
    (void)::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    while (!resumed)
        ::pause();
}

} // namespace tallivo::hold
