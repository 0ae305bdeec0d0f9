#pragma once

#include "CRack.h"

#include <QColor>
#include <QList>

class CTimeLine;

// A named moment the timeline editor shows on the time ruler.
struct STimeLineMarker
{
    QString name;
    VEXTime time;
    QColor color;
};

// The content of a super scene: a stack of tracks along the scene's time
// line, and the grid the timeline editor draws with. The scene lasts as long
// as the user set it, but never less than its content.
class CRackForSceneWithTimeline : public CRackForScene
{
public:
    explicit CRackForSceneWithTimeline(CSceneLive *owner);
    // Deletes every track.
    ~CRackForSceneWithTimeline() override;

    VEXTime duration() const override;
    QString typeText() const override { return kindText(KindTimeline); }
    void setDuration(const VEXTime &duration) override { m_durationSetting = duration; }
    // The element belongs to the live rack.
    bool readXml(QXmlStreamReader &) override { return false; }
    bool writeXml(QXmlStreamWriter &) override { return false; }
    void render(FixtureDataHash &, qint64, float) override {}
    int type() const override { return KindTimeline; }
    void requestResync() override { m_resync = true; }
    // The end of the last block of any track, at least one tick, rounded up
    // to whole ticks.
    virtual void recomputeDuration();

    const QList<CTimeLine *> &timeLines() const { return m_timelines; }
    int timelineCount() const { return m_timelines.size(); }
    // Null outside the list.
    CTimeLine *timelineAt(int i) const { return i >= 0 && i < m_timelines.size() ? m_timelines.at(i) : nullptr; }

    VEXTime contentLength() const { return m_contentLength; }
    VEXTime durationSetting() const { return m_durationSetting; }
    bool resyncRequested() const { return m_resync; }

    double gridBpm() const { return m_gridBpm; }
    void setGridBpm(double bpm) { m_gridBpm = bpm; }
    int displayMode() const { return m_displayMode; }
    void setDisplayMode(int mode) { m_displayMode = mode; }
    // The offset counts only in display mode 1.
    int gridOffset() const { return m_displayMode == 1 ? m_gridOffset : 0; }
    void setGridOffset(int offset) { m_gridOffset = offset; }

    int markerCount() const { return m_markers.size(); }
    // An empty marker outside the list.
    STimeLineMarker markerAt(int i) const { return m_markers.value(i); }

    bool hasNoBlocks() const;
    // Whether a scene block of any track plays the scene.
    bool usesScene(const CSceneLive *scene) const;
    // For the timeline editor: false for a null track or one holding blocks;
    // otherwise whether the nearest other track from the bottom, among those
    // not excluded, holds blocks (true when there is none).
    bool lastOtherTrackHasBlocks(const CTimeLine *track, const QList<CTimeLine *> &excluded) const;

    // How many tempo periods the scene spans: how much faster than real
    // time a tempo-driven super scene runs. 1 unless the owner plays by tempo.
    float tempoRatio() const;

protected:
    QList<CTimeLine *> m_timelines;
    VEXTime m_contentLength;
    QList<STimeLineMarker> m_markers;
    VEXTime m_durationSetting = VEXTime::fromMSecs(5000);
    bool m_resync = false;
    int m_displayMode = 0;
    double m_gridBpm = 120.0;
    int m_gridOffset = 0;
};
