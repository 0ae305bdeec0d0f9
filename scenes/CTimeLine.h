#pragma once

#include "QVexUuidManager.h"
#include "VEXTime.h"

#include <QList>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;
class CTimeLineBlock;
class CRackForSceneWithTimeline;

// What the timeline editor lets the user change on a track; the edit command
// keeps one from before and one from after the change.
struct STimeLineSettings
{
    QString name;
    bool muted = false;
    bool folded = true;
    bool locked = false;
    bool inputMode = false;
    QString inputDevice;
    QString inputConfig;
};

// One track of a super scene: blocks laid out in milliseconds, kept in start
// order. The concrete tracks decide which blocks they hold and how they are
// stored; this base keeps the list and its time arithmetic.
class CTimeLine : public QVexUuidManager
{
public:
    explicit CTimeLine(CRackForSceneWithTimeline *rack);
    CTimeLine(const CTimeLine &) = delete;
    CTimeLine &operator=(const CTimeLine &) = delete;
    // Deletes every block.
    ~CTimeLine() override;

    virtual QString subLineName(int i) const;
    // The first block in list order that covers t; null when none.
    virtual CTimeLineBlock *blockAtTime(const VEXTime &t) const;
    // Null outside the list.
    virtual CTimeLineBlock *blockAt(int i) const;
    virtual bool acceptsBlockKind(int kind) const;
    virtual void setIndex(int i);
    virtual void setRack(CRackForSceneWithTimeline *rack);
    // The element belongs to the concrete track: the base skips it and
    // answers false, and writes nothing.
    virtual bool readXml(QXmlStreamReader &reader);
    // Skips a BLOCKS element up to its end tag, creating nothing.
    virtual bool readBlocks(QXmlStreamReader &reader);
    virtual bool writeXml(QXmlStreamWriter &writer);
    virtual void updateBlockKind() = 0;

    const QList<CTimeLineBlock *> &blocks() const { return m_blocks; }
    int blockCount() const { return m_blocks.size(); }
    // Takes the block (moving it when it is already here) to its place by
    // start; equal starts keep the order in which they were added.
    void addBlock(CTimeLineBlock *block);
    // Takes the block off the track without deleting it; a block that is not
    // on this track is left alone.
    void removeBlock(CTimeLineBlock *block);
    // Both ends inclusive: a block ending at from or starting at to counts.
    QList<CTimeLineBlock *> blocksInRange(const VEXTime &from, const VEXTime &to) const;
    CTimeLineBlock *firstBlockFrom(const VEXTime &t) const;
    int indexOfBlock(const CTimeLineBlock *block) const;

    int blockKind() const { return m_blockKind; }
    const QList<int> &subLineKinds() const { return m_subLineKinds; }
    int subLineCount() const { return m_subLineKinds.size(); }
    QString name() const { return m_name; }
    int index() const { return m_index; }
    CRackForSceneWithTimeline *rack() const { return m_rack; }
    bool isFolded() const { return m_folded; }
    bool isMuted() const { return m_muted; }
    bool isLocked() const { return m_locked; }
    bool inputMode() const { return m_inputMode; }
    void setFolded(bool on) { m_folded = on; }
    void setMuted(bool on) { m_muted = on; }
    void setLocked(bool on) { m_locked = on; }
    void setName(const QString &name) { m_name = name; }
    // The lane's display mode is its folded flag: 1 shows it folded to one
    // row, as a new lane is, 0 opens its blocks' sub-lines.
    int displayMode() const { return m_folded ? 1 : 0; }
    void setDisplayMode(int mode) { m_folded = mode == 1; }

    void getSettings(STimeLineSettings &s) const;
    void applySettings(const STimeLineSettings &s);

protected:
    // Called whenever the block list changes. The rack's class is built on
    // top of the tracks, so the base cannot reach it: the track that knows
    // its rack forwards the request to the rack's duration recomputation.
    virtual void recomputeRackDuration();

    QList<CTimeLineBlock *> m_blocks;
    int m_blockKind = 0;
    QList<int> m_subLineKinds;
    QString m_name;
    int m_index = -1;
    CRackForSceneWithTimeline *m_rack = nullptr;
    bool m_folded = true;
    bool m_muted = false;
    bool m_locked = false;
    bool m_inputMode = false;
    QString m_inputDevice;
    QString m_inputConfig;
};
