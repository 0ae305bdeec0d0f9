#include "QTMCButtonScene.h"

#include "CTriggerTarget.h"
#include "LiveWindowAccess.h"

#include <QMenu>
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

QMenu *QTMCButtonScene::createContextMenu()
{
    QMenu *menu = QButtonScene::createContextMenu();
    // The swatch row stays last.
    QAction *colors = menu->actions().value(menu->actions().size() - 1);
    QAction *line = menu->insertSeparator(colors);
    const QList<QAction *> added{new QAction(tr("Export to Steps"), menu), new QAction(tr("Export FX racks"), menu),
                                 new QAction(tr("Import FX racks"), menu)};
    connect(added.at(0), &QAction::triggered, this, &QButtonScene::onExportToSteps);
    connect(added.at(1), &QAction::triggered, this, &QButtonScene::onExportFX);
    connect(added.at(2), &QAction::triggered, this, &QButtonScene::onImportFX);
    const bool locked = LiveWindowAccess::isControlLocked();
    for (QAction *action : added) {
        action->setEnabled(!locked);
        menu->insertAction(line, action);
    }
    return menu;
}

void QTMCButtonScene::mousePressEvent(QMouseEvent *event)
{
    if (!(event->modifiers() & Qt::AltModifier))
        QButtonScene::mousePressEvent(event);
}

#include "moc_QTMCButtonScene.cpp"
