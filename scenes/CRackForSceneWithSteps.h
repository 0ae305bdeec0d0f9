#pragma once

#include "CRack.h"
#include "CStepCrossfade.h"

#include <QList>

class CStep;

// The content of a steps scene: steps played one after another in a loop,
// each holding its data for its wait time and then crossfading into the next
// one (the first after the last) over its fade time.
class CRackForSceneWithSteps : public CRackForScene
{
public:
    explicit CRackForSceneWithSteps(CSceneLive *owner);
    ~CRackForSceneWithSteps() override;

    VEXTime duration() const override;
    QString typeText() const override { return kindText(KindSteps); }
    // Scales every step, so the result is only as exact as whole ticks allow.
    void setDuration(const VEXTime &duration) override;
    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override;
    // Crossfades from tables worked out once per step, while the model
    // stands still.
    void renderAfresh(FixtureDataHash &output, qint64 positionMs, float phase) override;
    // The step held, the step faded into and the fade's progress.
    bool renderKey(qint64 positionMs, RenderKey *key) override;
    int type() const override { return KindSteps; }
    CRackForScene *clone(CSceneLive *owner) const override;

    const QList<CStep *> &steps() const { return m_steps; }
    CStep *step(int i) const { return i >= 0 && i < m_steps.size() ? m_steps.at(i) : nullptr; }
    int indexOfStep(const CStep *step) const;
    // The step under the time (taken modulo the rack's length); writes that
    // step's start. Null for a rack without steps.
    CStep *stepAt(const VEXTime &time);
    int currentStepIndex();
    VEXTime stepStartTime(const CStep *step) const;

    // The rack takes the steps it is given.
    void addStep(CStep *step, int index);
    void insertSteps(const QList<CStep *> &steps, int index);
    // A copy of the last step emptied of values, or a default step.
    void addNewStep(bool copyLast);
    // Answers how many entries went; the step itself is not deleted.
    int removeStep(CStep *step);
    void moveStep(CStep *step, int to);
    // The old step is not deleted.
    void replaceStep(int i, CStep *step);

    // New steps with the same look: runs of steps equal to the first of the
    // run become its wait (exactly equal) or its fade (equal within the
    // tolerance). The rack is not changed; the caller owns the result.
    QList<CStep *> &compressSteps(QList<CStep *> &result, float tolerance) const;

private:
    CStep *stepAtMs(qint64 ms);
    // Where render stands at the position; false when it writes nothing.
    struct Span
    {
        CStep *step = nullptr;
        const CStep *next = nullptr;
        int index = -1;
        int nextIndex = -1;
        float progress = 0.0f;
    };
    bool spanAt(qint64 positionMs, Span *span);
    void renderSpan(FixtureDataHash &output, const Span &span);

    QList<CStep *> m_steps;
    CStepCrossfade m_crossfade;
};
