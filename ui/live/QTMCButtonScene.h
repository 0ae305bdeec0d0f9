#pragma once

#include "CTriggerMappingControl.h"
#include "QButtonScene.h"

// The scene button the bank pages use: a trigger mapping made from it plays
// its scene. Its menu opens anywhere on the button and adds the FX rack
// files, the conversion to steps and the copy to the TOUCH page.
class QTMCButtonScene : public QButtonScene, public CTriggerMappingControl
{
    Q_OBJECT

public:
    static constexpr int ScenePlayAction = 107;

    QTMCButtonScene(CSceneLive *scene, QWidget *parent, QObject *dragReceiver,
                    int actionCode = ScenePlayAction);

    // Without a scene the target is not valid: nothing maps or copies it.
    void setScene(CSceneLive *scene) override;
    // A repeated state does not restart the base's refresh.
    void setActive(bool on) override;
    void setBlinking(bool on) override;

    // The button follows its scene on every refresh; a trigger's value
    // needs no echo.
    void setMappingValue(float value) override { Q_UNUSED(value) }
    // 2 while blinking, else on or off.
    float mappingValue() const override;
    // Beside the drag strip; empty while hidden.
    QRect overlayRect() const override;

    // The fourteen entries with their enable rules applied; the caller owns
    // the menu.
    QMenu *createContextMenu() override;

protected:
    // Alt+click copies the button to the TOUCH page.
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copyToTouch();
};
