#include "OutputPacer.h"

#include <algorithm>

OutputPacer::OutputPacer(qint64 longestOffsetNs) : m_longest(std::max<qint64>(0, longestOffsetNs)) {}

qint64 OutputPacer::sendOffset(qint64 readyNs)
{
    const qint64 ready = std::max<qint64>(0, readyNs);
    if (ready > m_longest)
        return ready;
    m_ready[size_t(m_next)] = ready;
    m_next = (m_next + 1) % kWindow;
    // 250 compares a tick: cheaper than keeping a sorted window. Slots not
    // yet written hold 0, below any readiness.
    const qint64 latest = *std::max_element(m_ready.begin(), m_ready.end());
    return std::min(latest + marginFor(latest), m_longest);
}

qint64 OutputPacer::marginFor(qint64 readyNs)
{
    return kMarginNs + readyNs / 4;
}
