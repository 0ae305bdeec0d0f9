/*
 * Runs a track of scene or media blocks: finds the block under a time, allows for the tempo, and
 * loads and saves the list. The block kind is worked out from the blocks and in turn fixes the
 * sub-lines and the kinds accepted. The rack's scene is cached by setRack() and by the copy
 * constructor, and blockAtTime() reads the play trigger from that cache, so a new track needs
 * setRack() before tempo counts.
 */
#include "CSuperSceneTimeline.h"

#include "CRackForSceneWithTimeline.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "QTimerLocker.h"
#include "VexXmlWriters.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// start + duration x ratio in single precision, truncated; a ratio that is
// no number makes the block cover nothing.
qint64 stretchedEnd(const CTimeLineBlock *block, float ratio)
{
    const qint64 start = block->start().msecs();
    const float span = float(block->duration().msecs()) * ratio;
    // NaN has no order, so bounding it would not give a usable length; the block then ends where
    // it starts.
    if (std::isnan(span))
        return start;
    // A quarter of the range leaves room to add the start without overflow.
    const float limit = float(std::numeric_limits<qint64>::max() / 4);
    return start + qint64(qBound(-limit, span, limit));
}

} // namespace

CSuperSceneTimeline::CSuperSceneTimeline(CRackForSceneWithTimeline *rack) : CTimeLine(rack) {}

CSuperSceneTimeline::CSuperSceneTimeline(const CSuperSceneTimeline &other) : CTimeLine(other.m_rack)
{
    // With no blocks to copy this kind stands; otherwise each addBlock() works it out again.
    m_blockKind = other.m_blockKind;
    m_audioPlayer = other.m_audioPlayer;
    m_scene = m_rack ? m_rack->scene() : nullptr;
    for (const CTimeLineBlock *block : other.m_blocks) {
        if (auto *sceneBlock = dynamic_cast<const CSuperSceneTLBlockScene *>(block))
            addBlock(new CSuperSceneTLBlockScene(*sceneBlock));
        else if (auto *mediaBlock = dynamic_cast<const CSuperSceneTLBlockMedia *>(block))
            addBlock(new CSuperSceneTLBlockMedia(*mediaBlock, true, true));
    }
}

CSuperSceneTimeline::~CSuperSceneTimeline()
{
    freeFixtureDataHash(m_fixtureData);
}

QString CSuperSceneTimeline::subLineName(int i) const
{
    switch (m_subLineKinds.value(i, -1)) {
    case 0: return QStringLiteral("Dimmer");
    case 1: return QStringLiteral("Phasing");
    case 2: return QStringLiteral("Volume");
    default: return QString();
    }
}

CTimeLineBlock *CSuperSceneTimeline::blockAtTime(const VEXTime &t) const
{
    const bool tempoMode = m_scene && m_scene->liveSettings().playTrigger() == CLiveSettings::TriggerBpm;
    const float ratio = tempoMode && m_rack ? m_rack->tempoRatio() : 1.0f;
    const qint64 ms = t.msecs();
    for (int i = m_blocks.size() - 1; i >= 0; --i) {
        CTimeLineBlock *block = m_blocks.at(i);
        const qint64 s = block->start().msecs();
        const auto *own = tempoMode ? dynamic_cast<const CSuperSceneTLBlock *>(block) : nullptr;
        // A block at 1000 lasting 4000 ms ends at 5000; with a tempo ratio of 1.5 it covers up to
        // 1000 + 6000 = 7000. One that conforms to the tempo keeps its plain end, as do blocks
        // outside tempo mode, where own is null.
        const qint64 e = own && !own->conformToTempo() ? stretchedEnd(block, ratio) : qint64(block->end().msecs());
        // The end is exclusive, so of two blocks meeting at 2000 the second one answers for 2000.
        if (s <= ms && ms < e)
            return block;
    }
    return nullptr;
}

CTimeLineBlock *CSuperSceneTimeline::blockAt(int i) const
{
    return CTimeLine::blockAt(i);
}

bool CSuperSceneTimeline::acceptsBlockKind(int kind) const
{
    // A track of kind 0 has nothing to match yet and takes whatever comes; after that a block has
    // to be of the track's kind or of kind 0.
    return kind == 0 || m_blockKind == 0 || kind == m_blockKind;
}

void CSuperSceneTimeline::setIndex(int i)
{
    m_index = i;
    m_name = QString::number(i);
}

void CSuperSceneTimeline::setRack(CRackForSceneWithTimeline *rack)
{
    m_rack = rack;
    if (rack) {
        m_scene = rack->scene();
        return;
    }
    m_scene = nullptr;
    if (m_audioPlayer) {
        // The player has to be stopped while the pointer is still known; the pointer may already
        // be null if the player was deleted.
        m_audioPlayer->stop();
        m_audioPlayer = nullptr;
    }
}

void CSuperSceneTimeline::updateBlockKind()
{
    // Starting from 0 lets a track that has lost its last block accept either kind again.
    m_blockKind = 0;
    for (int i = m_blocks.size() - 1; i >= 0; --i) {
        const int kind = m_blocks.at(i)->kind();
        if (kind != 0) {
            m_blockKind = kind;
            break;
        }
    }
    m_subLineKinds.clear();
    if (m_blockKind == CSuperSceneTLBlock::KindScene)
        m_subLineKinds = {0, 1};
    else if (m_blockKind == CSuperSceneTLBlock::KindMedia)
        m_subLineKinds = {2};
}

void CSuperSceneTimeline::recomputeRackDuration()
{
    if (m_rack)
        m_rack->recomputeDuration();
}

bool CSuperSceneTimeline::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("TIMELINE"));
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    writeIntAttribute(writer, QStringLiteral("INDEX"), m_index);
    writeIntAttribute(writer, QStringLiteral("VEXTLLOCKED"), m_locked ? 1 : 0);
    writeIntAttribute(writer, QStringLiteral("VEXTLMUTED"), m_muted ? 1 : 0);
    writeIntAttribute(writer, QStringLiteral("VEXTLFOLDED"), m_folded ? 1 : 0);
    writer.writeStartElement(QStringLiteral("BLOCKS"));
    bool ok = true;
    // The call stands before ok, so a block that fails does not keep the ones after it from being
    // written.
    for (CTimeLineBlock *block : qAsConst(m_blocks))
        ok = block->writeXml(writer) && ok;
    writer.writeEndElement();
    writer.writeEndElement();
    return ok;
}

bool CSuperSceneTimeline::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    setUuid(a.value(QLatin1String("VEXUID")).toString());
    setIndex(a.value(QLatin1String("INDEX")).toInt());
    m_muted = a.value(QLatin1String("VEXTLMUTED")).toInt() != 0;
    m_locked = a.value(QLatin1String("VEXTLLOCKED")).toInt() != 0;
    m_folded = a.value(QLatin1String("VEXTLFOLDED")).toInt() != 0;

    bool ok = true;
    // Counts open elements that are not recognised, so that their end tags are not taken for those
    // of BLOCKS or TIMELINE. A block's readXml() has to consume its own end tag; one left over
    // would be read here as the end of BLOCKS.
    int depth = 0;
    bool inBlocks = false;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth > 0)
                --depth;
            else if (inBlocks)
                inBlocks = false; // the BLOCKS end tag
            else
                break; // the TIMELINE end tag
        } else if (token == QXmlStreamReader::StartElement) {
            if (!inBlocks && depth == 0 && reader.name() == QLatin1String("BLOCKS")) {
                inBlocks = true;
            } else if (inBlocks && depth == 0 && reader.name() == QLatin1String("BLOCK")) {
                const int type = reader.attributes().value(QLatin1String("TYPE")).toInt();
                if (type == CSuperSceneTLBlock::KindScene) {
                    auto *block = new CSuperSceneTLBlockScene(nullptr, this);
                    // Reading comes before the check because it fills in the UUID and moves the
                    // reader past the element, even for a block that is dropped.
                    ok = block->readXml(reader) && ok;
                    // A block without any scene reference can never play.
                    if (block->sceneUuid().isEmpty()) {
                        delete block;
                    } else {
                        // Appending directly keeps the order of the file and leaves the kind to
                        // one updateBlockKind() after the loop; addBlock() would also recompute
                        // the rack's duration for each block.
                        m_blocks.append(block);
                        block->setTimeLine(this);
                    }
                } else if (type == CSuperSceneTLBlock::KindMedia) {
                    auto *block = new CSuperSceneTLBlockMedia(this);
                    ok = block->readXml(reader) && ok;
                    m_blocks.append(block);
                    block->setTimeLine(this);
                } else {
                    reader.skipCurrentElement();
                }
            } else {
                ++depth;
            }
        }
        QTimerLocker::processEventsWhenFree();
    }
    updateBlockKind();
    return ok;
}
