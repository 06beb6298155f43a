#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tallivo::cli {

// Standard output fed while an archive's lock is held: a reader that is slow to take the lines, or stops taking
// them (a pager left open), must never hold up the writes of the other copies of the program. A thread of its own
// writes what it is given, in order; what waits for it stays in memory up to a few megabytes and goes beyond that
// into an unnamed temporary file, so that memory stays flat however long the output.
class OutputSpool {
public:
    OutputSpool();
    ~OutputSpool();
    OutputSpool(const OutputSpool&) = delete;
    OutputSpool& operator=(const OutputSpool&) = delete;

    // Queues the bytes; false once standard output has failed (nothing more is worth reading).
    bool put(QByteArray bytes);
    // Waits until every byte is out. Throws StandardOutputError when standard output or the temporary file failed.
    void finish();
    // How often the bytes went to the temporary file, for the tests that show the path runs.
    static int spills();

private:
    void writeOut();
    void stop();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QByteArray> m_memory;
    qint64 m_memoryBytes = 0;
    int m_file = -1;       // the overflow, once memory is full: every later byte goes there, after what memory holds
    qint64 m_fileEnd = 0;  // written into it
    qint64 m_fileRead = 0; // written out of it
    bool m_done = false;
    int m_failure = 0; // errno of the first failure
    std::thread m_writer;
};

} // namespace tallivo::cli
