#include "CDmxBufferSet.h"

#include "CFixtureAddr.h"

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
        CDmxBufferSet copy(other);
        *this = std::move(copy);
    }
    return *this;
}
