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

PackedBytes::PackedBytes(const QByteArray& bytes) : m_size(bytes.size()) {
    auto pieces = std::make_shared<std::vector<QByteArray>>();
    for (qsizetype at = 0; at < bytes.size(); at += kPiece)
        // The fastest level: markup packs well at any, and the pieces are read back twice.
        pieces->push_back(
            qCompress(reinterpret_cast<const uchar*>(bytes.constData() + at), std::min(kPiece, bytes.size() - at), 1));
    m_pieces = std::move(pieces);
}

std::unique_ptr<QIODevice> PackedBytes::open() const {
    auto device = std::make_unique<PiecesDevice>(m_pieces);
    device->open(QIODevice::ReadOnly);
    return device;
}

} // namespace tallivo
