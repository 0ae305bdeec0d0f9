#pragma once

#include "CSharedMemory.h"

#include <QByteArray>
#include <QVector>

#include <memory>

class CZov3E2;

// The DMX frame of up to 40 universes that the controller publishes every
// engine tick and the visualizer copies out.
class CDmxDataLink
{
public:
    using Segment = zov3e2::CSharedMemory<zov3e2::SDmxData, CZov3E2>;

    explicit CDmxDataLink(CZov3E2 *owner);
    ~CDmxDataLink();

    // One universe of at most 512 bytes; refused (segment untouched) when it
    // would end past the 40 universes.
    bool sendUniverse(const quint8 *data, int length, int universe);
    bool sendUniverse(const QByteArray &buffer, int universe);
    // Universes 0 to count - 1 from the buffers (at most 512 bytes of each),
    // as that many sendUniverse calls would leave them, in one write of the
    // segment; none when every universe holds what the segment shows. The
    // other program never sees a frame half written. False, with nothing
    // written, for more than 40 universes.
    bool sendUniverses(const QVector<QByteArray> &buffers, int count);
    // Copies the published bytes, never more than the destination holds;
    // mark receives the number of bytes copied.
    bool copyTo(quint8 *destination, int capacity, quint32 *mark = nullptr);
    void release();

    Segment *segment() const { return m_segment.get(); }

private:
    CZov3E2 *m_owner;
    std::unique_ptr<Segment> m_segment;
};
