#pragma once

#include "CScene.h"

class CRackForScene;

// A scene made of layers. Its kind, and how it plays, follow from its
// first rack.
class CSceneWithRack : public CScene
{
public:
    enum SceneType { TypeStatic = 0, TypeSuperScene = 1, TypeEffects = 2, TypeSteps = 3 };

    CSceneWithRack() = default;
    ~CSceneWithRack() override;

    void tick() override = 0;
    bool readXml(QXmlStreamReader &) override { return false; }
    bool writeXml(QXmlStreamWriter &) override { return false; }
    // The first rack's length; one tick without racks.
    VEXTime duration() const override;
    void play() override;
    void stop() override;
    void computeSteps() override = 0;
    virtual void setDuration(const VEXTime &duration);
    virtual CRackForScene *cloneRack(const CRackForScene *rack) = 0;

    const QList<CRackForScene *> &racks() const { return m_racks; }
    CRackForScene *rack(int i) const { return i >= 0 && i < m_racks.size() ? m_racks.at(i) : nullptr; }
    // Appends when the index is negative or past the end; the scene owns it.
    void insertRack(CRackForScene *rack, int index);

    int sceneType() const;
    // "STATIC", "FX", or the first rack's kind text.
    QString contentName() const;

    int selectedRackIndex() const { return m_selectedRack; }
    int currentRackIndex() const { return m_selectedRack; }
    // Ignored outside the rack list.
    void setSelectedRackIndex(int i);

protected:
    QList<CRackForScene *> m_racks;
    int m_selectedRack = -1;
};
