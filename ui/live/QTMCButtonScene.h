#pragma once

#include "CTriggerMappingControl.h"
#include "QButtonScene.h"

// The scene button the bank pages use: a trigger mapping made from it plays
// its scene.
class QTMCButtonScene : public QButtonScene, public CTriggerMappingControl
{
    Q_OBJECT

public:
    static constexpr int ScenePlayAction = 107;

    QTMCButtonScene(CSceneLive *scene, QWidget *parent, QObject *dragReceiver,
                    int actionCode = ScenePlayAction);

    void setScene(CSceneLive *scene) override;
    // The button follows its scene on every refresh; a trigger's value
    // needs no echo.
    void setMappingValue(float value) override { Q_UNUSED(value) }
    // 2 while blinking, else on or off.
    float mappingValue() const override;
    // The strip menu with the scene's conversion and FX rack files.
    QMenu *createContextMenu() override;

protected:
    // Alt+click belongs to mapping.
    void mousePressEvent(QMouseEvent *event) override;
};
