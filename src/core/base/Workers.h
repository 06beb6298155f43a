#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace tallivo {

// Threads kept for the length of one piece of work (a workbook written), which run the tasks handed to
// them in their order. A large sheet is thousands of stretches: a thread started for each paid its start and its stack
// every time. With no thread to be had (a limit on them) the tasks run where they are handed over. The destructor runs
// what is left, so that nothing a task reads goes before it; the owner declares its workers after what the tasks read.
class Workers {
public:
    explicit Workers(std::size_t threads) {
        for (std::size_t i = 0; i < threads; ++i) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // fewer threads, or none
            }
        }
    }
    ~Workers() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Whether the tasks run beside the thread that hands them over.
    bool beside() const { return !m_threads.empty(); }

    template <class Task> auto run(Task&& task) -> std::future<std::invoke_result_t<Task&>> {
        using Result = std::invoke_result_t<Task&>;
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::forward<Task>(task));
        std::future<Result> result = packaged->get_future();
        if (m_threads.empty()) {
            (*packaged)();
            return result;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.emplace_back([packaged] { (*packaged)(); });
        }
        m_wake.notify_one();
        return result;
    }

private:
    void work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            if (m_tasks.empty())
                return; // stopped, and nothing left to run
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task(); // a failure is kept in the task's future
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::vector<std::thread> m_threads; // last: started once the rest is ready
};

} // namespace tallivo
