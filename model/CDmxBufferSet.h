#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

class QDataStream;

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

    // Every byte of every buffer to 0.
    void clear();
    // Appends zero buffers until there are n; never removes any.
    void ensureUniverses(int n);
    // Universe from 1, position from 0; a write outside the set is dropped.
    void setValue(int universe, int position, quint8 value);
    // Universe and channel both from 1; 0 outside the set.
    quint8 value(int universe, int channel) const;

    // A count byte, then bytesPerUniverse bytes for each of that many
    // buffers; the set grows to hold them.
    void readFromStream(QDataStream &in);
    // The buffer count as one byte, then every buffer's bytes.
    void writeValuesToStream(QDataStream &out) const;
    // Array i into buffer i, as far as both reach.
    void copyBytesFrom(const QList<QByteArray> &arrays);

    // Same number of buffers, and within the first count buffers no
    // position differs by more than tolerance.
    bool equalWithin(const CDmxBufferSet &other, int count, int tolerance) const;
    // The same with an allowance per compared position: widths[k] * percent
    // / 100, k running over the compared buffers' positions in order. A
    // position without a width is allowed no difference.
    bool equalWithinPercent(const CDmxBufferSet &other, const QByteArray &widths, int count,
                            int percent) const;

    QVector<QByteArray> buffers;
    qint32 bytesPerUniverse = 512;
};
