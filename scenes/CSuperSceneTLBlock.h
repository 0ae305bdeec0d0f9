#pragma once

#include "CTimeLineBlock.h"

class QXmlStreamAttributes;

// A block of a super-scene track: a scene block or a media block. It adds
// the choice to keep real time while the scene plays by tempo, the tooltip
// and the editor's property records.
class CSuperSceneTLBlock : public CTimeLineBlock
{
public:
    enum Kind { KindScene = 1, KindMedia = 2 };

    explicit CSuperSceneTLBlock(CTimeLine *timeLine);
    CSuperSceneTLBlock(const CSuperSceneTLBlock &other);
    ~CSuperSceneTLBlock() override;

    QString infoText() const override;
    void initSubLineKinds() override {}
    virtual float speed() const { return 1.0f; }
    // One pass of the content at speed 1, in ms.
    virtual int naturalContentDuration() const = 0;

    // When off and the super scene plays by tempo, the block keeps its
    // real-time length while the rest of the track is scaled.
    bool conformToTempo() const { return m_conformToTempo; }
    void setConformToTempo(bool on) { m_conformToTempo = on; }

    void getProperties(STimeLineBlockSettings &s) const;
    // A scene block whose duration, loop count or tempo choice changes gets
    // the speed that fits the loops into the new duration first.
    void setProperties(const STimeLineBlockSettings &s);

protected:
    // The tooltip lines between the name and the content duration.
    virtual QString infoSourceLines() const { return QString(); }
    // What follows the Loop line; only scene blocks say something there.
    virtual QString infoSpeedLine() const { return QString(); }

    // TYPE, VEXUID, NAME, START, END, POSITION, FADEIN and FADEOUT.
    void writeLeadingAttributes(QXmlStreamWriter &writer) const;
    void writeLoopAttributes(QXmlStreamWriter &writer) const;
    // The attributes both kinds share; absent loop flags keep their defaults.
    void readSharedAttributes(const QXmlStreamAttributes &a);
    // Reads the children up to the BLOCK end tag: the sub-lines, nothing else.
    void readChildren(QXmlStreamReader &reader);

    bool m_conformToTempo = true;
};
