#include "CFixtureListLink.h"

#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

using zov3e2::kMaxFixtures;

template <typename Record>
CFixtureListLink<Record>::CFixtureListLink(CZov3E2 *owner) : m_owner(owner)
{
    // Made whatever the versions but used only while they agree: a peer of
    // another protocol may be counted out later.
    m_segment.reset(new Segment(owner));
}

template <typename Record>
CFixtureListLink<Record>::~CFixtureListLink() = default;

template <typename Record>
bool CFixtureListLink<Record>::append(const std::function<bool(Entry &)> &fill)
{
    if (!m_segment || m_owner->isVisualizer() || !m_owner->versionsAgree())
        return false;
    QMutexLocker guard(&m_segment->guard());
    // The list may be sent before the first poll cycle has attached.
    if (!m_segment->attachOrCreate())
        return false;
    Record *record = m_segment->local();
    // A new list starts before the capacity check: a patch of 1024 fixtures
    // must not block the next list after it was committed.
    if (m_resetPending) {
        record->count = 0;
        m_resetPending = false;
    }
    if (record->count >= kMaxFixtures)
        return false;
    return fill(record->entries[record->count++]);
}

template <typename Record>
bool CFixtureListLink<Record>::commit()
{
    // The visualizer only reads the lists; a commit there would publish its
    // copy back, emptied.
    if (!m_segment || m_owner->isVisualizer() || !m_owner->versionsAgree())
        return false;
    {
        QMutexLocker guard(&m_segment->guard());
        const bool reset = m_resetPending;
        const bool reached = m_segment->update([reset](Record &record) {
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

template <typename Record>
auto CFixtureListLink<Record>::entries() const -> const Entry *
{
    if (!m_segment)
        return nullptr;
    QMutexLocker guard(&m_segment->guard());
    const Record *record = m_segment->local();
    return record ? record->entries : nullptr;
}

template <typename Record>
int CFixtureListLink<Record>::count() const
{
    if (!m_segment)
        return 0;
    QMutexLocker guard(&m_segment->guard());
    const Record *record = m_segment->local();
    return record ? int(qMin(record->count, kMaxFixtures)) : 0;
}

template class CFixtureListLink<zov3e2::SFixtures>;
template class CFixtureListLink<zov3e2::SFixturesPos>;
