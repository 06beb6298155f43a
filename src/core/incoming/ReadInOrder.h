#pragma once

#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace tallivo::einvoice {

// How many helper threads read ahead: -1 (the default) for one fewer than the cores, at most seven. Tests set it
// to run the threaded path on any machine, or none.
int readAheadHelpers();
void setReadAheadHelpers(int helpers);

// Reads files on every core, each file whole on one thread, and hands them over in their order. Reading and
// parsing are most of an import's work and each file's is its own, so the cores share them: helper threads, and
// the taker itself, which reads the next file instead of waiting for one. Nobody reads more than a few files
// past the one taken, so that what waits in memory stays small whatever the batch.
template <class Item> class ReadInOrder {
public:
    ReadInOrder(qsizetype count, std::function<Item(qsizetype)> read) : m_read(std::move(read)), m_done(count) {
        const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxThreads)));
        const int wanted = readAheadHelpers() >= 0 ? readAheadHelpers() : cores - 1;
        const int helpers = int(std::min<qsizetype>(wanted, count / kFilesPerThread));
        // Set before any helper runs; should fewer start, the window is only a little wider.
        m_window = kFilesPerThread * qsizetype(helpers + 1);
        for (int i = 0; i < helpers; ++i) {
            try {
                m_helpers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // fewer threads, or the taker alone
            }
        }
    }
    ~ReadInOrder() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_helperMayGo.notify_all();
        for (std::thread& t : m_helpers)
            t.join();
    }
    ReadInOrder(const ReadInOrder&) = delete;
    ReadInOrder& operator=(const ReadInOrder&) = delete;

    // The item at `index`; items are taken in order.
    Item take(qsizetype index) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (m_done[index]) {
                Item item = std::move(*m_done[index]);
                m_done[index].reset();
                m_taken = index + 1;
                const bool wake = m_helpersWaiting > 0;
                lock.unlock();
                if (wake)
                    m_helperMayGo.notify_all();
                return item;
            }
            if (!claimAndRead(lock)) {
                m_takerWaiting = true;
                m_readyForTaker.wait(lock);
                m_takerWaiting = false;
            }
        }
    }

private:
    static constexpr int kMaxThreads = 8;
    static constexpr int kFilesPerThread = 4;

    bool canClaim() const { return m_next < qsizetype(m_done.size()) && m_next < m_taken + m_window; }

    // Reads the next file nobody has claimed, the lock released meanwhile; false when there is none to claim.
    bool claimAndRead(std::unique_lock<std::mutex>& lock) {
        if (!canClaim())
            return false;
        const qsizetype index = m_next++;
        lock.unlock();
        std::optional<Item> item;
        std::exception_ptr failure;
        try {
            item.emplace(m_read(index));
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_failure)
            m_failure = failure;
        else if (!failure)
            m_done[index] = std::move(item);
        if (m_takerWaiting)
            m_readyForTaker.notify_one();
        return true;
    }

    void work() {
        std::unique_lock lock(m_mutex);
        while (!m_stop && !m_failure && m_next < qsizetype(m_done.size())) {
            if (claimAndRead(lock))
                continue;
            ++m_helpersWaiting;
            m_helperMayGo.wait(lock);
            --m_helpersWaiting;
        }
    }

    std::function<Item(qsizetype)> m_read;
    std::vector<std::optional<Item>> m_done;
    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_readyForTaker, m_helperMayGo;
    qsizetype m_next = 0, m_taken = 0, m_window = kFilesPerThread;
    int m_helpersWaiting = 0;
    bool m_takerWaiting = false, m_stop = false;
    std::exception_ptr m_failure;
};

} // namespace tallivo::einvoice
