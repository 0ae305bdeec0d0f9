/*
 * Keeps a track's blocks in order of their start and lets the concrete track react through virtual
 * hooks. Sorting happens only in addBlock(), so a block whose start has changed must be added
 * again to reach its new place. The track owns the blocks in its list and the destructor deletes
 * them; removeBlock() hands a block back to the caller.
 */
#include "CTimeLine.h"

#include "CTimeLineBlock.h"

#include <QXmlStreamReader>

CTimeLine::CTimeLine(CRackForSceneWithTimeline *rack) : m_rack(rack) {}

CTimeLine::~CTimeLine()
{
    qDeleteAll(m_blocks);
    m_blocks.clear();
}

QString CTimeLine::subLineName(int) const
{
    return QString();
}

CTimeLineBlock *CTimeLine::blockAtTime(const VEXTime &t) const
{
    const int ms = t.msecs();
    for (CTimeLineBlock *block : m_blocks) {
        // A block from 1000 to 2000 covers 1999 but not 2000.
        if (block->start().msecs() <= ms && ms < block->end().msecs())
            return block;
    }
    return nullptr;
}

CTimeLineBlock *CTimeLine::blockAt(int i) const
{
    return i >= 0 && i < m_blocks.size() ? m_blocks.at(i) : nullptr;
}

bool CTimeLine::acceptsBlockKind(int) const
{
    return true;
}

void CTimeLine::setIndex(int i)
{
    m_index = i;
}

void CTimeLine::setRack(CRackForSceneWithTimeline *rack)
{
    m_rack = rack;
}

bool CTimeLine::readXml(QXmlStreamReader &reader)
{
    // On another token skipCurrentElement() would run to the end of the enclosing element.
    if (reader.isStartElement())
        reader.skipCurrentElement();
    return false;
}

bool CTimeLine::readBlocks(QXmlStreamReader &reader)
{
    if (reader.isStartElement())
        reader.skipCurrentElement();
    return true;
}

bool CTimeLine::writeXml(QXmlStreamWriter &)
{
    return false;
}

void CTimeLine::recomputeRackDuration() {}

void CTimeLine::addBlock(CTimeLineBlock *block)
{
    if (!block)
        return;
    // Taking it out first keeps a moved block from being listed twice, and its place is then found
    // among the others.
    m_blocks.removeAll(block);
    const int start = block->start().msecs();
    int at = m_blocks.size();
    for (int i = 0; i < m_blocks.size(); ++i) {
        // Strictly greater: with starts 0, 500 and 500, another 500 goes to index 3, behind its
        // equals.
        if (m_blocks.at(i)->start().msecs() > start) {
            at = i;
            break;
        }
    }
    m_blocks.insert(at, block);
    block->setTimeLine(this);
    updateBlockKind();
    if (m_rack)
        recomputeRackDuration();
}

void CTimeLine::removeBlock(CTimeLineBlock *block)
{
    // A block that sits on another track keeps its track.
    if (!block || m_blocks.removeAll(block) == 0)
        return;
    if (m_rack)
        recomputeRackDuration();
    block->setTimeLine(nullptr);
    updateBlockKind();
}

QList<CTimeLineBlock *> CTimeLine::blocksInRange(const VEXTime &from, const VEXTime &to) const
{
    QList<CTimeLineBlock *> found;
    for (CTimeLineBlock *block : m_blocks) {
        if (block->start().msecs() <= to.msecs() && block->end().msecs() >= from.msecs())
            found.append(block);
    }
    return found;
}

CTimeLineBlock *CTimeLine::firstBlockFrom(const VEXTime &t) const
{
    for (CTimeLineBlock *block : m_blocks) {
        if (block->start().msecs() >= t.msecs())
            return block;
    }
    return nullptr;
}

int CTimeLine::indexOfBlock(const CTimeLineBlock *block) const
{
    // The cast only matches the list's element type; nothing is written through it. The answer is
    // -1 for a block that is not on this track.
    return m_blocks.indexOf(const_cast<CTimeLineBlock *>(block));
}

void CTimeLine::getSettings(STimeLineSettings &s) const
{
    s.name = m_name;
    s.muted = m_muted;
    s.folded = m_folded;
    s.locked = m_locked;
    s.inputMode = m_inputMode;
    s.inputDevice = m_inputDevice;
    s.inputConfig = m_inputConfig;
}

void CTimeLine::applySettings(const STimeLineSettings &s)
{
    m_name = s.name;
    m_muted = s.muted;
    m_folded = s.folded;
    m_locked = s.locked;
    if (s.inputMode != m_inputMode) {
        // The new mode is stored first so that the concrete track's updateBlockKind() can go by
        // it.
        m_inputMode = s.inputMode;
        updateBlockKind();
    }
    m_inputDevice = s.inputDevice;
    m_inputConfig = s.inputConfig;
}
