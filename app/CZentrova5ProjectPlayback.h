#pragma once

class CSceneBank;
class CSceneLive;
class CZentrova5Project;

// The start and stop of the project's scenes: fades, release and protection,
// the next and previous scenes of a bank, and the "Scene Play" feedback. The
// project's own playback methods hand their work to it; it keeps nothing
// between calls, so one is made for each.
class CZentrova5ProjectPlayback
{
public:
    explicit CZentrova5ProjectPlayback(CZentrova5Project &project) : m_project(project) {}

    void startScene(CSceneLive *scene, bool noRelease);
    void stopScene(CSceneLive *scene, bool noRelease);
    void applyReleaseMode(CSceneLive *scene);
    void stopScenes(CSceneBank *bank);
    void playNextScenes(CSceneBank *bank);
    void playPreviousScenes(CSceneBank *bank);
    void addScene(CSceneBank *bank, CSceneLive *scene);
    bool deleteScene(CSceneLive *scene);
    void refreshScenePlayFeedback(CSceneLive *scene);

private:
    CSceneLive *neighbourScene(CSceneLive *scene, CSceneBank *within, int direction) const;
    bool mayRelease(const CSceneLive *releaser, const CSceneLive *other) const;

    CZentrova5Project &m_project;
};
