#pragma once

#include <QByteArray>
#include <QVector>

// The 512-byte universe buffers that fixture data is rendered into for output
// and that steps keep as DMX snapshots. Buffer i holds universe i + 1.
class CDmxBufferSet
{
public:
    // An output set: one buffer per universe up to the universe maximum.
    CDmxBufferSet();
    // count buffers of zeros; a negative count means the universe maximum.
    explicit CDmxBufferSet(int count);
    // As many buffers as the other set, carrying its bytes.
    CDmxBufferSet(const CDmxBufferSet &other);
    CDmxBufferSet &operator=(const CDmxBufferSet &other);
    CDmxBufferSet(CDmxBufferSet &&) = default;
    CDmxBufferSet &operator=(CDmxBufferSet &&) = default;
    ~CDmxBufferSet() = default;

    QVector<QByteArray> buffers;
    qint32 bytesPerUniverse = 512;
};
