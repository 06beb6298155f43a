#include "core/base/PackedBytes.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace tallivo {
namespace {

constexpr qsizetype kPiece = 256 * 1024;

class PiecesDevice : public QIODevice {
public:
    explicit PiecesDevice(std::shared_ptr<const std::vector<QByteArray>> pieces) : m_pieces(std::move(pieces)) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 most) override {
        qint64 done = 0;
        while (done < most) {
            if (m_at == m_piece.size()) {
                if (!m_pieces || m_next == m_pieces->size())
                    break;
                m_piece = qUncompress((*m_pieces)[m_next++]);
                m_at = 0;
                if (m_piece.isEmpty())
                    return done > 0 ? done : -1; // a piece that does not unpack: never on memory we packed
            }
            const qint64 n = std::min(most - done, qint64(m_piece.size() - m_at));
            std::memcpy(data + done, m_piece.constData() + m_at, std::size_t(n));
            done += n;
            m_at += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<const std::vector<QByteArray>> m_pieces;
    std::size_t m_next = 0;
    QByteArray m_piece;
    qint64 m_at = 0;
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
