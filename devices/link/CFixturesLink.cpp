#include "CFixturesLink.h"

#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

#include <QUuid>

using zov3e2::kMaxFixtures;
using zov3e2::SFixtureEntry;
using zov3e2::SFixtures;

CFixturesLink::CFixturesLink(CZov3E2 *owner) : m_owner(owner)
{
    // Made whatever the versions but used only while they agree: a peer of
    // another protocol may be counted out later.
    m_segment.reset(new Segment(owner));
}

CFixturesLink::~CFixturesLink() = default;

bool CFixturesLink::addFixture(const QString &profilePath, int dmxAddress, int mode, const QString &uuid, int x, int y)
{
    if (!m_segment || m_owner->isVisualizer() || !m_owner->versionsAgree())
        return false;
    QMutexLocker guard(&m_segment->guard());
    // The patch may be sent before the first poll cycle has attached.
    if (!m_segment->attachOrCreate())
        return false;
    SFixtures *record = m_segment->local();
    // A new list starts before the capacity check: a patch of 1024 fixtures
    // must not block the next list after it was committed.
    if (m_resetPending) {
        record->count = 0;
        m_resetPending = false;
    }
    if (record->count >= kMaxFixtures)
        return false;

    SFixtureEntry &entry = record->entries[record->count];
    std::memset(static_cast<void *>(&entry), 0, sizeof(entry));
    entry.key = 0;
    entry.dmxAddress = dmxAddress;
    entry.mode = (mode >= 0 && mode < 128) ? mode : 0;
    entry.profilePath.setText(profilePath);
    entry.x = x;
    entry.y = y;
    entry.valid = 1;
    const QByteArray bytes = QUuid(uuid).toRfc4122();
    std::memcpy(entry.uuid, bytes.constData(), qMin<size_t>(sizeof(entry.uuid), size_t(bytes.size())));
    ++record->count;
    return true;
}

bool CFixturesLink::commit()
{
    // The visualizer only reads the patch; a commit there would publish its
    // copy back, emptied.
    if (!m_segment || m_owner->isVisualizer() || !m_owner->versionsAgree())
        return false;
    {
        QMutexLocker guard(&m_segment->guard());
        const bool reset = m_resetPending;
        const bool reached = m_segment->update([reset](SFixtures &record) {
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

const SFixtureEntry *CFixturesLink::entries() const
{
    if (!m_segment)
        return nullptr;
    QMutexLocker guard(&m_segment->guard());
    const SFixtures *record = m_segment->local();
    return record ? record->entries : nullptr;
}

int CFixturesLink::count() const
{
    if (!m_segment)
        return 0;
    QMutexLocker guard(&m_segment->guard());
    const SFixtures *record = m_segment->local();
    return record ? int(qMin(record->count, kMaxFixtures)) : 0;
}
