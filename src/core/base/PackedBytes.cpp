#include "core/base/PackedBytes.h"

#include "core/base/PieceDevice.h"

#include <algorithm>

namespace tallivo {
namespace {

constexpr qsizetype kPiece = 256 * 1024;

class PiecesDevice : public PieceDevice {
public:
    explicit PiecesDevice(std::shared_ptr<const std::vector<QByteArray>> pieces) : m_pieces(std::move(pieces)) {}

protected:
    std::optional<QByteArray> nextPiece() override {
        if (!m_pieces || m_next == m_pieces->size())
            return QByteArray();
        QByteArray piece = qUncompress((*m_pieces)[m_next++]);
        // A piece that does not unpack (for want of memory: never one we packed) is a failure, not an end.
        return piece.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(piece));
    }

private:
    std::shared_ptr<const std::vector<QByteArray>> m_pieces;
    std::size_t m_next = 0;
};

} // namespace

PackedBytes::PackedBytes(QByteArrayView bytes, const std::vector<std::pair<qsizetype, qsizetype>>& leftOut) {
    auto pieces = std::make_shared<std::vector<QByteArray>>();
    const auto pack = [&](qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to; at += kPiece) {
            // The fastest level: markup packs well at any, and the pieces are read back twice.
            QByteArray& piece = pieces->emplace_back(
                qCompress(reinterpret_cast<const uchar*>(bytes.data() + at), std::min(kPiece, to - at), 1));
            piece.squeeze(); // made the size of the worst case
        }
        m_size += to - from;
    };
    qsizetype at = 0;
    for (const auto& [from, to] : leftOut) {
        pack(at, from);
        at = to;
    }
    pack(at, bytes.size());
    m_pieces = std::move(pieces);
}

std::unique_ptr<QIODevice> PackedBytes::open() const {
    auto device = std::make_unique<PiecesDevice>(m_pieces);
    device->open(QIODevice::ReadOnly);
    return device;
}

} // namespace tallivo
