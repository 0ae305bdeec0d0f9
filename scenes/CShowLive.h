#pragma once

#include "CShowWithScene.h"

#include <QList>
#include <QVector>

class CSceneBank;

// The show on stage: the show-wide live controls, the banks the live scenes
// are arranged in, and the engine's per-tick computation of the playing
// scenes with the start and stop of scenes that it drives.
class CShowLive : public CShowWithScene
{
public:
    CShowLive();
    ~CShowLive() override;

    // The current show when it is a live one.
    static CShowLive *liveInstance();

    float masterSpeed() const { return m_masterSpeed; }
    void setMasterSpeed(const float &v) { m_masterSpeed = v; }
    bool blackout() const { return m_blackout; }
    void setBlackout(const bool &v) { m_blackout = v; }
    bool full() const { return m_full; }
    void setFull(const bool &v) { m_full = v; }
    bool strobe() const { return m_strobe; }
    void setStrobe(const bool &v) { m_strobe = v; }
    bool globalPause() const { return m_globalPause; }
    void setGlobalPause(const bool &v) { m_globalPause = v; }

    // The area lists the beams of the plan that lie inside its outline.
    void UpdateMappingArea(CMappingItem *item) override;

    // The ordered bank list; the show owns the banks.
    int bankCount() const { return m_banks.size(); }
    // Null outside the list.
    CSceneBank *bankAt(int i) const { return i >= 0 && i < m_banks.size() ? m_banks.at(i) : nullptr; }
    // A negative or too large index appends.
    void insertBank(CSceneBank *bank, int index = -1);
    // Not deleted; the caller owns it afterwards.
    void removeBank(CSceneBank *bank);
    // The list itself, for the project's list operations.
    QList<CSceneBank *> &banks() { return m_banks; }

    // Starting a scene that fades in cancels the fade; otherwise a scene with
    // a fade-in that is not yet playing starts fading in. It joins the
    // playing list either way.
    virtual void startScene(CSceneLive *scene, bool byUser);
    // A scene fading in stops fading (a flash scene leaves at once); a scene
    // with a fade-out starts fading out; any other leaves the playing list.
    virtual void stopScene(CSceneLive *scene, bool byUser);

    // The one-tick pulses and the tempo that the scene ticks read. The engine
    // sets them before computeScenes, which clears the pulses at its end.
    void setPulses(bool beat, bool go, bool audio);
    bool beatPulse() const { return m_beatPulse; }
    bool goPulse() const { return m_goPulse; }
    bool audioPulse() const { return m_audioPulse; }
    double bpm() const { return m_bpm; }
    void setBpm(double bpm) { m_bpm = bpm; }

    // Whether scene ticks may run on the thread pool.
    bool parallelScenes() const { return m_parallelScenes; }
    void setParallelScenes(bool on) { m_parallelScenes = on; }

    // One engine tick of the scenes: every playing scene advances (all but
    // super scenes in parallel), ends of play are applied on this thread in
    // playing-list order, fades advance, and the scenes are merged by
    // priority into the show's fixture-data table.
    void computeScenes();

private:
    void snapshotPlaying();
    void mergeScene(CSceneLive *scene);
    void applyEndsOfPlay();
    void advanceFades(int elapsed);

    float m_masterSpeed = 1.0f;
    bool m_blackout = false;
    bool m_full = false;
    bool m_strobe = false;
    bool m_globalPause = false;

    QList<CSceneBank *> m_banks;

    bool m_beatPulse = false;
    bool m_goPulse = false;
    bool m_audioPulse = false;
    double m_bpm = 120.0;
    bool m_parallelScenes = true;

    qint64 m_lastComputeTime = -1;
    // Reused from tick to tick so the engine allocates nothing once warm.
    QVector<CSceneLive *> m_pooled;
    QVector<CSceneLive *> m_walk;
};
