#pragma once

#include "AudioFileObject.h"
#include "CDmxFixtureData.h"
#include "CTimeLine.h"

#include <QPointer>

class CSceneLive;

// A track of a super scene. It holds blocks of one kind (scene blocks or
// media blocks), the table its scene block renders into on each tick, and
// the player of the media block that is sounding on it.
class CSuperSceneTimeline : public CTimeLine
{
public:
    explicit CSuperSceneTimeline(CRackForSceneWithTimeline *rack);
    // Copies of the source's blocks on a track of the same rack; name,
    // index, flags and identity are those of a new track.
    CSuperSceneTimeline(const CSuperSceneTimeline &other);
    // Frees the table's records, then the blocks go.
    ~CSuperSceneTimeline() override;

    QString subLineName(int i) const override;
    // The last block in the list that covers t. While the super scene plays
    // by tempo, a block that keeps real time covers its duration stretched
    // by the tempo ratio.
    CTimeLineBlock *blockAtTime(const VEXTime &t) const override;
    CTimeLineBlock *blockAt(int i) const override;
    bool acceptsBlockKind(int kind) const override;
    // The track is named after its row.
    void setIndex(int i) override;
    // Caches the rack's scene; leaving the rack stops the sounding player.
    void setRack(CRackForSceneWithTimeline *rack) override;
    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;
    void updateBlockKind() override;

    // Not owned: it belongs to a media block, and is forgotten if that
    // block deletes it.
    AudioFileObject *audioPlayer() const { return m_audioPlayer.data(); }
    void setAudioPlayer(AudioFileObject *player) { m_audioPlayer = player; }
    FixtureDataHash &fixtureData() { return m_fixtureData; }
    const FixtureDataHash &fixtureData() const { return m_fixtureData; }
    CSceneLive *scene() const { return m_scene; }

protected:
    void recomputeRackDuration() override;

private:
    QPointer<AudioFileObject> m_audioPlayer;
    FixtureDataHash m_fixtureData;
    CSceneLive *m_scene = nullptr;
};
