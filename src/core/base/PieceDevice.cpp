#include "core/base/PieceDevice.h"

#include <algorithm>
#include <cstring>

namespace tallivo {

qint64 PieceDevice::readData(char* data, qint64 most) {
    qint64 done = 0;
    while (done < most && !m_failed) {
        if (m_at == m_piece.size()) {
            std::optional<QByteArray> next = nextPiece();
            if (!next) {
                m_failed = true;
                break;
            }
            if (next->isEmpty())
                break;
            m_piece = std::move(*next);
            m_at = 0;
        }
        const qint64 n = std::min(most - done, qint64(m_piece.size() - m_at));
        std::memcpy(data + done, m_piece.constData() + m_at, std::size_t(n));
        done += n;
        m_at += n;
    }
    // What was read before a failure is given first; the next read says the failure.
    return m_failed && done == 0 ? -1 : done;
}

} // namespace tallivo
