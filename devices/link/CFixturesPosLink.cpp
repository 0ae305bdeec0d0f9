#include "CFixturesPosLink.h"

#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

#include <QUuid>

using zov3e2::kMaxBeams;
using zov3e2::kMaxFixtures;
using zov3e2::SFixturePosEntry;
using zov3e2::SFixturesPos;

CFixturesPosLink::CFixturesPosLink(CZov3E2 *owner) : m_owner(owner)
{
    // Made whatever the versions but used only while they agree: a peer of
    // another protocol may be counted out later.
    m_segment.reset(new Segment(owner));
}

CFixturesPosLink::~CFixturesPosLink() = default;

bool CFixturesPosLink::addFixture(const QString &uuid, int x, int y, const QVector<zov3e2::SBeamPos> &beams)
{
    if (!m_segment || m_owner->isVisualizer() || !m_owner->versionsAgree())
        return false;
    QMutexLocker guard(&m_segment->guard());
    if (!m_segment->attachOrCreate())
        return false;
    SFixturesPos *record = m_segment->local();
    if (m_resetPending) {
        record->count = 0;
        m_resetPending = false;
    }
    if (record->count >= kMaxFixtures)
        return false;

    SFixturePosEntry &entry = record->entries[record->count];
    // A key left from an earlier list would make the reader match the wrong
    // fixture; zero sends it to the UUID.
    entry.key = 0;
    const QByteArray bytes = QUuid(uuid).toRfc4122();
    std::memset(entry.uuid, 0, sizeof(entry.uuid));
    std::memcpy(entry.uuid, bytes.constData(), qMin<size_t>(sizeof(entry.uuid), size_t(bytes.size())));
    entry.x = x;
    entry.y = y;
    ++record->count;
    entry.beamCount = 0;
    if (beams.size() > int(kMaxBeams))
        return false;
    entry.beamCount = quint32(beams.size());
    if (!beams.isEmpty())
        std::memcpy(static_cast<void *>(entry.beams), beams.constData(), sizeof(zov3e2::SBeamPos) * size_t(beams.size()));
    return true;
}

bool CFixturesPosLink::commit()
{
    if (!m_segment || m_owner->isVisualizer() || !m_owner->versionsAgree())
        return false;
    {
        QMutexLocker guard(&m_segment->guard());
        const bool reset = m_resetPending;
        const bool reached = m_segment->update([reset](SFixturesPos &record) {
            if (reset)
                record.count = 0;
            return true;
        });
        if (!reached)
            return false;
        m_resetPending = reached;
    }
    if (Zov3E2_SharedSettings *settings = m_owner->settings())
        settings->poll(nullptr, nullptr, nullptr, nullptr, Zov3E2_SharedSettings::AfterWrite);
    return m_resetPending;
}

const SFixturePosEntry *CFixturesPosLink::entries() const
{
    if (!m_segment)
        return nullptr;
    QMutexLocker guard(&m_segment->guard());
    const SFixturesPos *record = m_segment->local();
    return record ? record->entries : nullptr;
}

int CFixturesPosLink::count() const
{
    if (!m_segment)
        return 0;
    QMutexLocker guard(&m_segment->guard());
    const SFixturesPos *record = m_segment->local();
    return record ? int(qMin(record->count, kMaxFixtures)) : 0;
}
