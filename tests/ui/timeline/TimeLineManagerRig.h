#pragma once

// One manager over a block area 1000 px wide (header 85 px, window 1085 px)
// showing 0 to 10 000 ms, so that 1 px is 10 ms, and a super scene whose
// blocks have a content length of their own.

#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "QtTimeLineManager.h"

#include <memory>

class RigBlock : public CSuperSceneTLBlockScene
{
public:
    RigBlock(int startMs, int lengthMs, int contentMs) : CSuperSceneTLBlockScene(nullptr, nullptr), m_content(contentMs)
    {
        setStart(VEXTime::fromMSecs(startMs));
        setDuration(VEXTime::fromMSecs(lengthMs));
    }
    RigBlock(const RigBlock &other) : CSuperSceneTLBlockScene(other), m_content(other.m_content) {}
    ~RigBlock() override { ++freed; }

    int contentDuration() const override { return m_content; }
    void setContentDuration(int msecs) { m_content = msecs; }

    inline static int freed = 0;

private:
    int m_content;
};

class RigManager : public QtTimeLineManager
{
public:
    RigManager()
    {
        m_metrics[1] = 85;
        m_metrics[29] = 70;
        m_metrics[30] = 12;
        setLength(VEXTime::fromMSecs(10000));
        m_viewStart = VEXTime();
        m_viewEnd = VEXTime::fromMSecs(10000);
        setSize(QSize(1085, 300));
    }

    void setView(int fromMs, int toMs)
    {
        m_viewStart = VEXTime::fromMSecs(fromMs);
        m_viewEnd = VEXTime::fromMSecs(toMs);
        chooseScales();
    }

    // As the live factory copies a block: for the caller, on no timeline.
    CTimeLineBlock *cloneBlock(CTimeLineBlock *block) override
    {
        auto *rigBlock = dynamic_cast<RigBlock *>(block);
        if (!rigBlock)
            return nullptr;
        auto *copy = new RigBlock(*rigBlock);
        copy->setTimeLine(nullptr);
        return copy;
    }
};

// A super scene with lanes of blocks given as "start-end" pairs in ms.
class RigScene
{
public:
    RigScene()
    {
        scene = std::make_unique<CSceneLive>();
        rack = new CRackForSceneWithTimelineLive(scene.get());
        scene->insertRack(rack, -1);
    }

    CSuperSceneTimeline *addLane()
    {
        auto *lane = new CSuperSceneTimeline(nullptr);
        rack->insertTimeline(lane, -1, false);
        return lane;
    }

    RigBlock *addBlock(CTimeLine *lane, int startMs, int endMs, int contentMs = 1000)
    {
        auto *block = new RigBlock(startMs, endMs - startMs, contentMs);
        lane->addBlock(block);
        return block;
    }

    std::unique_ptr<CSceneLive> scene;
    CRackForSceneWithTimelineLive *rack = nullptr;
};
