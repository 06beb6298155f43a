#pragma once

#include <QByteArray>
#include <QIODevice>

#include <optional>

namespace tallivo {

// A read-only device over bytes that a subclass gives a piece at a time, made or unpacked only as they are read.
class PieceDevice : public QIODevice {
public:
    bool isSequential() const override { return true; }

protected:
    // The next piece; empty after the last, nothing when it cannot be made, which fails this read and every later one.
    virtual std::optional<QByteArray> nextPiece() = 0;

    qint64 readData(char* data, qint64 most) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_piece;
    qint64 m_at = 0;
    bool m_failed = false;
};

} // namespace tallivo
