/*
 * Holds one byte array per universe, filled position by position, from a stream or from plain
 * arrays, then read back, written out or compared. Universe numbers start at 1 and are shifted by
 * one to index the arrays; single accesses beyond them are dropped or read as 0. Copying
 * duplicates the bytes, so two sets share no storage that way. Nothing here locks, so threads
 * using one set must coordinate themselves.
 */
#include "CDmxBufferSet.h"

#include "CFixtureAddr.h"

#include <QDataStream>

#include <cstdlib>
#include <cstring>

CDmxBufferSet::CDmxBufferSet() : CDmxBufferSet(-1) {}

CDmxBufferSet::CDmxBufferSet(int count)
{
    const int n = count < 0 ? int(CFixtureAddr::universeMaximum()) : count;
    buffers.fill(QByteArray(bytesPerUniverse, '\0'), n);
    // fill() shares one array between all entries; give each its own so that
    // writes on the tick path never detach.
    for (QByteArray &b : buffers)
        b.detach();
}

// The delegated constructor has already given each entry its own zeroed array. Copying bytes into
// those keeps them unshared, where assigning the arrays would share them until the next write.
CDmxBufferSet::CDmxBufferSet(const CDmxBufferSet &other) : CDmxBufferSet(other.buffers.size())
{
    const int n = qMin(buffers.size(), other.buffers.size());
    for (int i = 0; i < n; ++i) {
        const int bytes = qMin(buffers[i].size(), other.buffers[i].size());
        std::memcpy(buffers[i].data(), other.buffers[i].constData(), size_t(bytes));
    }
}

CDmxBufferSet &CDmxBufferSet::operator=(const CDmxBufferSet &other)
{
    if (this != &other) {
        // The copy is complete before anything is replaced, so an exception while allocating
        // leaves this set as it was.
        CDmxBufferSet copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CDmxBufferSet::clear()
{
    for (QByteArray &b : buffers)
        b.fill('\0');
}

void CDmxBufferSet::ensureUniverses(int n)
{
    // The count is compared whole: taken as a byte, a set of 256 buffers
    // would read as empty and grow without end.
    if (n <= buffers.size())
        return;
    buffers.reserve(n);
    while (buffers.size() < n)
        buffers.append(QByteArray(bytesPerUniverse, '\0'));
}

void CDmxBufferSet::setValue(int universe, int position, quint8 value)
{
    if (universe < 1 || universe > buffers.size())
        return;
    QByteArray &b = buffers[universe - 1];
    // Positions count from 0 here while value() counts channels from 1: what goes in at position 0
    // comes back as channel 1.
    if (position < 0 || position >= b.size())
        return;
    b.data()[position] = char(value);
}

quint8 CDmxBufferSet::value(int universe, int channel) const
{
    if (universe < 1 || universe > buffers.size())
        return 0;
    const QByteArray &b = buffers.at(universe - 1);
    if (channel < 1 || channel > b.size())
        return 0;
    return quint8(b.at(channel - 1));
}

void CDmxBufferSet::readFromStream(QDataStream &in)
{
    quint8 n = 0;
    in >> n;
    // The count is one byte, so at most 255 buffers are read. Buffers beyond it keep their
    // contents, and a failed read of the count gives 0 and changes nothing.
    ensureUniverses(n);
    for (int i = 0; i < n; ++i) {
        QByteArray &b = buffers[i];
        if (b.size() != bytesPerUniverse)
            b.resize(bytesPerUniverse);
        char *d = b.data();
        const int got = qMax(0, in.readRawData(d, bytesPerUniverse));
        // What a short stream did not deliver reads as 0, as a byte read past
        // the end does.
        std::memset(d + got, 0, size_t(bytesPerUniverse - got));
    }
}

void CDmxBufferSet::writeValuesToStream(QDataStream &out) const
{
    out << quint8(buffers.size());
    const QByteArray zeros(bytesPerUniverse, '\0');
    for (const QByteArray &b : buffers) {
        const int have = qMin(b.size(), bytesPerUniverse);
        out.writeRawData(b.constData(), have);
        // Padding keeps each record the same length, which readFromStream relies on: a 500-byte
        // buffer is followed by 12 zeros when a universe has 512.
        if (have < bytesPerUniverse)
            out.writeRawData(zeros.constData(), bytesPerUniverse - have);
    }
}

void CDmxBufferSet::copyBytesFrom(const QList<QByteArray> &arrays)
{
    const int n = qMin(buffers.size(), arrays.size());
    for (int i = 0; i < n; ++i) {
        QByteArray &b = buffers[i];
        // A longer array must not run past the universe.
        const int bytes = qMin(b.size(), arrays.at(i).size());
        std::memcpy(b.data(), arrays.at(i).constData(), size_t(bytes));
    }
}

namespace {

template<typename Allowance>
bool buffersEqual(const QVector<QByteArray> &a, const QVector<QByteArray> &b, int count,
                  Allowance allowance)
{
    if (a.size() != b.size())
        return false;
    const int n = qMin(count, a.size());
    // k runs on across buffers instead of restarting: with 512-byte buffers, the first byte of the
    // second one is k = 512.
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const QByteArray &x = a.at(i);
        const QByteArray &y = b.at(i);
        if (x.size() != y.size())
            return false;
        const uchar *p = reinterpret_cast<const uchar *>(x.constData());
        const uchar *q = reinterpret_cast<const uchar *>(y.constData());
        for (int j = 0; j < x.size(); ++j, ++k) {
            if (std::abs(int(p[j]) - int(q[j])) > allowance(k))
                return false;
        }
    }
    return true;
}

} // namespace

bool CDmxBufferSet::equalWithin(const CDmxBufferSet &other, int count, int tolerance) const
{
    return buffersEqual(buffers, other.buffers, count, [tolerance](int) { return tolerance; });
}

bool CDmxBufferSet::equalWithinPercent(const CDmxBufferSet &other, const QByteArray &widths,
                                       int count, int percent) const
{
    return buffersEqual(buffers, other.buffers, count, [&](int k) {
        if (k >= widths.size())
            return 0;
        // The division drops the fraction: a width of 25 at 10 percent allows a difference of 2,
        // and a width of 9 allows none.
        return int(quint8(int(quint8(widths.at(k))) * percent / 100));
    });
}
