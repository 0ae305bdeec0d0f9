#pragma once

#include <QVector>

class CSceneWithRack;

// The times at which a scene is sampled for a stand-alone device: a single
// key is one record, any other key stands for every tick since the key
// before it. No two single keys lie further apart than a device's longest
// record.
class CSceneKeyTimeComputer
{
public:
    struct Key
    {
        int tick = 0;
        bool single = false;
    };

    // The longest stretch, in ticks, one record may cover.
    static constexpr int maxChunkTicks = 64500;

    explicit CSceneKeyTimeComputer(const CSceneWithRack &scene);

    const QVector<Key> &keys() const { return m_keys; }
    int frameCount() const { return m_frameCount; }

private:
    void insertSingle(int tick);
    void splitLongGaps();
    void countFrames();

    QVector<Key> m_keys;
    int m_frameCount = 0;
};
