#pragma once

#include <QMutex>
#include <QtGlobal>

#include <atomic>
#include <functional>

// What lets the screens stop refreshing while the engine has nothing new to
// show. The engine tick reports each tick that was more than an idle frame
// sent again (a scene played, something changed, an edit was made); the
// screens' refresh counts those ticks, and once it has slept it is woken by
// the first such tick instead of polling for it.
class CEngineActivity
{
public:
    using Wake = std::function<void()>;

    // Engine thread, at the end of a tick that was not a kept idle frame.
    // Calls the wake only when the screens sleep, once per sleep.
    void noteTick();
    // How many ticks noteTick counted.
    quint64 ticks() const { return m_ticks.load(); }

    // GUI thread. From here on the next noted tick calls the wake; answers
    // false, and stays awake, when a tick was noted after `seenTicks`.
    bool sleep(quint64 seenTicks);
    // GUI thread: awake again for another reason; no wake is called.
    void awake() { m_asleep.store(false); }
    bool isAsleep() const { return m_asleep.load(); }

    // Called on the engine thread; must only post to the screens. Cleared
    // before whatever it posts to goes.
    void setWake(Wake wake);

private:
    std::atomic<quint64> m_ticks{0};
    std::atomic<bool> m_asleep{false};
    QMutex m_wakeMutex;
    Wake m_wake;
};
