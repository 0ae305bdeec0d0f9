/*
 * Turns a scene's racks into one list of sampling times and the number of records they make. A
 * steps rack gives single keys at 0, at the scene's end and at the end of each step; another rack
 * asks for every tick up to the duration. Long gaps are split before the records are counted,
 * because the split adds records.
 */
#include "CSceneKeyTimeComputer.h"

#include "CRackForSceneWithSteps.h"
#include "CSceneWithRack.h"
#include "CStep.h"

CSceneKeyTimeComputer::CSceneKeyTimeComputer(const CSceneWithRack &scene)
{
    const int d = scene.duration().ticks();
    for (const CRackForScene *rack : scene.racks()) {
        const auto *steps = rack->type() == CRackForScene::KindSteps
                                ? dynamic_cast<const CRackForSceneWithSteps *>(rack)
                                : nullptr;
        if (!steps) {
            m_keys.append(Key{qMax(1, d), false});
            continue;
        }
        m_keys.append(Key{0, true});
        m_keys.append(Key{d, true});
        qint64 sum = 0;
        for (const CStep *step : steps->steps()) {
            sum += step->duration().ticks();
            insertSingle(int(qMin<qint64>(sum, std::numeric_limits<int>::max())));
        }
    }
    if (m_keys.isEmpty())
        m_keys.append(Key{1, false});
    splitLongGaps();
    countFrames();
}

void CSceneKeyTimeComputer::insertSingle(int tick)
{
    for (Key &key : m_keys) {
        if (key.tick == tick) {
            if (key.single)
                key = Key{tick, true};
            return;
        }
    }
    for (int i = 1; i < m_keys.size(); ++i) {
        // Only a tick between two neighbouring keys gets in, so step ends past the scene's
        // duration are dropped. With keys 0 and 10, steps of 4 and 6 ticks give 0, 4, 10.
        if (m_keys.at(i - 1).tick < tick && tick < m_keys.at(i).tick) {
            if (m_keys.at(i).single)
                m_keys.insert(i, Key{tick, true});
            return;
        }
    }
}

void CSceneKeyTimeComputer::splitLongGaps()
{
    for (int i = 1; i < m_keys.size(); ++i) {
        const Key &key = m_keys.at(i);
        const int previous = m_keys.at(i - 1).tick;
        // The next round measures from the key just inserted, so 0 and 150000 become 0, 64500,
        // 129000, 150000.
        if (key.single && qint64(key.tick) - previous > maxChunkTicks)
            m_keys.insert(i, Key{previous + maxChunkTicks, true});
    }
}

void CSceneKeyTimeComputer::countFrames()
{
    qint64 n = 0;
    for (int i = 0; i < m_keys.size(); ++i) {
        const Key &key = m_keys.at(i);
        // The key at 0 only marks the start and has no stretch before it: keys 0, 4, 10 make two
        // records.
        if (key.tick == 0)
            continue;
        if (key.single)
            n += 1;
        else if (i == 0)
            n += key.tick;
        else // a key behind its predecessor gives nothing
            n += qMax(0, key.tick - m_keys.at(i - 1).tick);
    }
    m_frameCount = int(qBound<qint64>(0, n, std::numeric_limits<int>::max()));
}
