#pragma once

#include "CSuperSceneTLBlock.h"

class CSceneLive;

// A block that plays another live scene of the show, at its own speed. The
// scene is only referred to: it belongs to the show's scene list.
class CSuperSceneTLBlockScene : public CSuperSceneTLBlock
{
public:
    // With a scene the block takes its name, fades and length (5 s for a
    // static scene); without one it is an "Empty block".
    CSuperSceneTLBlockScene(CSceneLive *scene, CTimeLine *timeLine);
    // Keeps the source's scene reference, resolved or not.
    CSuperSceneTLBlockScene(const CSuperSceneTLBlockScene &other);

    double subLineDefault(int i) const override;
    // One pass of the scene at the block's speed; 1 without a scene.
    int contentDuration() const override;
    bool isStatic() const override;
    QColor color() const override;
    float loopCount() const override;
    QString name() const override;
    int kind() const override { return KindScene; }
    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;
    void initSubLineKinds() override;
    float speed() const override;
    int naturalContentDuration() const override;

    // Looks the stored UUID up on first use; once found it stays.
    CSceneLive *scene() const;
    const QString &sceneUuid() const { return m_sceneUuid; }
    float speedSetting() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    // The speed at which the loops of the scene fill the new duration. A
    // duration of 0 (or a result that is no speed) leaves the speed as it is.
    void recomputeSpeed(const VEXTime &newDuration, float loops);

protected:
    QString infoSourceLines() const override;
    QString infoSpeedLine() const override;

private:
    mutable CSceneLive *m_scene = nullptr;
    QString m_sceneUuid;
    float m_speed = 1.0f;
};
