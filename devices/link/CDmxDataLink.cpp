/*
 * Keeps a block of DMX levels in a segment shared with another program. Both ways of sending
 * compare the new bytes with the local copy and write only if something differs; a write also
 * raises the high-water mark, which tells copyTo how many bytes are worth reading, and is followed
 * by a poll of the shared settings. Releasing clears the record and then drops the segment, after
 * which sending and copying return false. Sending, copying and releasing all need a segment and
 * agreeing versions.
 */
#include "CDmxDataLink.h"

#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

using zov3e2::kLevelBytes;
using zov3e2::kUniverseCount;
using zov3e2::kUniverseSize;
using zov3e2::SDmxData;

CDmxDataLink::CDmxDataLink(CZov3E2 *owner) : m_owner(owner)
{
    // Made whatever the versions but used only while they agree: a peer of
    // another protocol may be counted out later.
    m_segment.reset(new Segment(owner));
}

CDmxDataLink::~CDmxDataLink() = default;

bool CDmxDataLink::sendUniverse(const QByteArray &buffer, int universe)
{
    return sendUniverse(reinterpret_cast<const quint8 *>(buffer.constData()), buffer.size(), universe);
}

bool CDmxDataLink::sendUniverse(const quint8 *data, int length, int universe)
{
    if (!m_segment || !m_owner->versionsAgree())
        return false;
    if (length < 0 || length > kUniverseSize || (length > 0 && !data))
        return false;
    // An empty universe succeeds without a write, even with null data or a universe number that
    // would be refused below.
    if (length == 0)
        return true;
    if (universe < 0 || universe >= kUniverseCount)
        return false;
    // Universes lie back to back: with 512 bytes each, 100 bytes for universe 2 start at 1024 and
    // end at 1124.
    const quint32 offset = quint32(universe) * kUniverseSize;
    const quint32 end = offset + quint32(length);
    if (end > kLevelBytes)
        return false;

    {
        // A universe that holds still costs neither the segment lock nor a
        // copy of the whole record, nor a word to the other program: an idle
        // tick sends all of them.
        QMutexLocker guard(&m_segment->guard());
        const SDmxData *local = m_segment->local();
        // Equal bytes alone are not enough: levels beyond the mark may happen to match, yet copyTo
        // would not deliver them until the mark is raised.
        if (local && local->highWaterMark >= end && std::memcmp(local->levels + offset, data, size_t(length)) == 0
            && m_segment->holdsLocalCopy())
            return true;
    }

    const bool written = m_segment->update([&](SDmxData &record) {
        std::memcpy(record.levels + offset, data, size_t(length));
        // The mark never falls here, so sending universe 0 after universe 3 keeps universe 3
        // readable.
        record.highWaterMark = qMax(record.highWaterMark, end);
        return true;
    });
    if (Zov3E2_SharedSettings *settings = m_owner->settings())
        settings->poll(nullptr, nullptr, nullptr, nullptr, Zov3E2_SharedSettings::AfterWrite);
    return written;
}

bool CDmxDataLink::sendUniverses(const QVector<QByteArray> &buffers, int count)
{
    if (!m_segment || !m_owner->versionsAgree())
        return false;
    // The count is cut to the buffers present before the limit is tested, so 45 with 10 buffers
    // passes as 10.
    count = qMin(count, buffers.size());
    if (count > kUniverseCount)
        return false;
    // Longer buffers are cut to one universe; an empty one has length 0 and leaves its universe as
    // it was.
    auto lengthOf = [&](int u) { return quint32(qMin(buffers.at(u).size(), int(kUniverseSize))); };

    // Held from the comparison through the update, so no other thread using this guard can change
    // the local copy in between.
    QMutexLocker guard(&m_segment->guard());
    bool changed = false;
    const SDmxData *local = m_segment->local();
    // Without a current local copy there is nothing to compare with, so any non-empty buffer is
    // reason enough to write.
    if (!local || !m_segment->holdsLocalCopy()) {
        for (int u = 0; u < count && !changed; ++u)
            changed = lengthOf(u) > 0;
    } else {
        for (int u = 0; u < count && !changed; ++u) {
            const quint32 length = lengthOf(u);
            const quint32 offset = quint32(u) * kUniverseSize;
            changed = length > 0
                && (local->highWaterMark < offset + length
                    || std::memcmp(local->levels + offset, buffers.at(u).constData(), length) != 0);
        }
    }
    if (!changed)
        return true;

    const bool written = m_segment->update([&](SDmxData &record) {
        for (int u = 0; u < count; ++u) {
            const quint32 length = lengthOf(u);
            if (length == 0)
                continue;
            const quint32 offset = quint32(u) * kUniverseSize;
            std::memcpy(record.levels + offset, buffers.at(u).constData(), length);
            record.highWaterMark = qMax(record.highWaterMark, offset + length);
        }
        return true;
    });
    if (Zov3E2_SharedSettings *settings = m_owner->settings())
        settings->poll(nullptr, nullptr, nullptr, nullptr, Zov3E2_SharedSettings::AfterWrite);
    return written;
}

bool CDmxDataLink::copyTo(quint8 *destination, int capacity, quint32 *mark)
{
    if (!m_segment || !m_owner->versionsAgree())
        return false;
    QMutexLocker guard(&m_segment->guard());
    const SDmxData *record = m_segment->read();
    if (!record)
        return false;
    // The mark comes from shared memory, so it is limited to the size of the level array before it
    // serves as a copy length.
    quint32 bytes = qMin(record->highWaterMark, kLevelBytes);
    // A negative capacity becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    bytes = qMin(bytes, quint32(qMax(capacity, 0)));
    // With no destination the call still succeeds and reports a mark of 0.
    if (!destination)
        bytes = 0;
    if (bytes > 0)
        std::memcpy(destination, record->levels, bytes);
    if (mark)
        *mark = bytes;
    return true;
}

void CDmxDataLink::release()
{
    if (!m_segment || !m_owner->versionsAgree())
        return;
    const bool controller = !m_owner->isVisualizer();
    const bool ok = m_segment->update([controller](SDmxData &record) {
        if (!controller)
            return false;
        // With the mark at 0 as well, a reader of the cleared record copies no bytes.
        std::memset(record.levels, 0, sizeof(record.levels));
        record.highWaterMark = 0;
        return true;
    });
    if (!ok) {
        if (zov3e2::warningsLogged())
            qWarning() << "Zov3E2 : Failed to release the shared DMX data.";
        return;
    }
    if (controller) {
        if (Zov3E2_SharedSettings *settings = m_owner->settings())
            settings->poll(nullptr, nullptr, nullptr, nullptr, Zov3E2_SharedSettings::AfterWrite);
    }
    // Dropped only after the cleared record was written; after a failed update the segment is
    // kept.
    m_segment.reset();
}
