#pragma once

#include "CRackForSceneWithTimeline.h"

class CSuperSceneTimeline;

// The timeline rack of a live super scene. Each tick it renders every track
// into the track's own table, in parallel, and merges them into the scene's
// output from the last track to the first, so the first track wins. Its
// tick hook keeps the media blocks' players in step with the scene's time,
// tempo, volume and pause.
class CRackForSceneWithTimelineLive : public CRackForSceneWithTimeline
{
public:
    explicit CRackForSceneWithTimelineLive(CSceneLive *owner);
    ~CRackForSceneWithTimelineLive() override;

    void onSceneTick() override;
    void onSceneStop() override;
    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;
    void onSceneStart() override;
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override;
    CRackForScene *clone(CSceneLive *owner) const override;

    // A negative index appends. The rack owns the track from then on.
    void insertTimeline(CTimeLine *track, int index, bool noRecompute);
    // Every occurrence goes; the track is not deleted.
    void removeTimeline(CTimeLine *track);

    // The range the timeline editor showed when it last left this scene, in
    // ms; -1 until then. Kept for the session only, never written.
    int viewStart() const { return m_viewStart; }
    int viewEnd() const { return m_viewEnd; }
    void setViewStart(int ms) { m_viewStart = ms; }
    void setViewEnd(int ms) { m_viewEnd = ms; }

private:
    struct Pass
    {
        qint64 position = 0; // P, the scene position as given
        qint64 wrapped = 0;  // p, inside the scene's duration
        float ratio = 1.0f;
        bool tempoMode = false;
    };

    void renderTrack(CSuperSceneTimeline *track, const Pass &pass) const;
    void syncTrackAudio(CSuperSceneTimeline *track, CSceneLive *owner);
    void renumber();

    int m_viewStart = -1;
    int m_viewEnd = -1;
};
