#pragma once

#include <QtGlobal>

#include <span>

namespace tallivo::gen {

// splitmix64: our own generator, so that a seed gives the same archives with every compiler and
// standard library (the distributions of <random> are not specified bit for bit). Callers draw at most
// one value per expression: the operands of `a + b` are evaluated in an order of the compiler's choosing.
class Rng {
public:
    explicit Rng(quint64 seed) : m_state(seed) {}

    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n, for 0 < n < 2^32.
    quint32 below(quint32 n) { return quint32(((next() >> 32) * n) >> 32); }
    int between(int low, int high) { return low + int(below(quint32(high - low + 1))); }
    bool percent(int p) { return int(below(100)) < p; }
    template <class T> const T& pick(std::span<const T> items) { return items[below(quint32(items.size()))]; }

private:
    quint64 m_state;
};

// Mixes a few numbers into one seed, so that every archive (and every appended batch) has a stream of its own.
inline quint64 mixSeed(quint64 a, quint64 b, quint64 c = 0) {
    Rng r(a ^ (b * 0xD1B54A32D192ED03ull) ^ (c * 0x8CB92BA72F3D8DD7ull));
    return r.next();
}

} // namespace tallivo::gen
