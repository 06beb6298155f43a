#pragma once

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

class QIODevice;

namespace tallivo {

// Bytes kept compressed in pieces, read back a piece at a time: a document of megabytes held between the passes
// that read it costs a fraction of its size, and each pass a piece's.
class PackedBytes {
public:
    PackedBytes() = default;
    // `bytes` but for the spans [first, second) of `leftOut`, in order and apart.
    explicit PackedBytes(QByteArrayView bytes, const std::vector<std::pair<qsizetype, qsizetype>>& leftOut = {});

    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // A device that reads them from the first byte, open; it shares the pieces and outlives this.
    std::unique_ptr<QIODevice> open() const;

private:
    std::shared_ptr<const std::vector<QByteArray>> m_pieces;
    qint64 m_size = 0;
};

} // namespace tallivo
