#include "QTMCButtonScene.h"

#include "CTriggerTarget.h"

#include <QMouseEvent>

QTMCButtonScene::QTMCButtonScene(CSceneLive *scene, QWidget *parent, QObject *dragReceiver, int actionCode)
    : QButtonScene(scene, parent, dragReceiver), CTriggerMappingControl(this, actionCode)
{
    setActionTarget(CTriggerTarget::fromScene(scene));
}

void QTMCButtonScene::setScene(CSceneLive *scene)
{
    QButtonScene::setScene(scene);
    setActionTarget(CTriggerTarget::fromScene(scene));
}

float QTMCButtonScene::mappingValue() const
{
    if (isBlinking())
        return 2.0f;
    return isActive() ? 1.0f : 0.0f;
}

void QTMCButtonScene::mousePressEvent(QMouseEvent *event)
{
    if (!(event->modifiers() & Qt::AltModifier))
        QButtonScene::mousePressEvent(event);
}

#include "moc_QTMCButtonScene.cpp"
