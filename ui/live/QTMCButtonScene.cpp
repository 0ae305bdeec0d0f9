#include "QTMCButtonScene.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneWithRack.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "LiveWindowAccess.h"
#include "MappableControlTouch.h"
#include "QColorListAction.h"
#include "QVexStyle.h"

#include <QContextMenuEvent>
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

void QTMCButtonScene::setActive(bool on)
{
    if (on != isActive())
        QButtonScene::setActive(on);
}

void QTMCButtonScene::setBlinking(bool on)
{
    QButtonScene::setBlinking(on);
}

float QTMCButtonScene::mappingValue() const
{
    if (isBlinking())
        return 2.0f;
    return isActive() ? 1.0f : 0.0f;
}

QRect QTMCButtonScene::overlayRect() const
{
    if (!isVisible())
        return QRect();
    const int s = QVexStyle::instance() ? int(QVexStyle::instance()->scaled(1.0f, true)) : 1;
    QRect r = rect();
    r.setRight(r.right() - stripWidth() - 2);
    return r.adjusted(s, s, -s, -s);
}

QMenu *QTMCButtonScene::createContextMenu()
{
    auto *menu = new QMenu(this);
    QAction *remove = menu->addAction(tr("Delete"), this, &QButtonScene::onDeleteScenes);
    remove->setShortcut(QKeySequence::Delete);
    QAction *rename = menu->addAction(tr("Rename"), this, &QButtonScene::onStartRenameScenes);
    rename->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_R));
    QAction *duplicate = menu->addAction(tr("Duplicate"), this, &QButtonScene::onDuplicateScenes);
    duplicate->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_D));
    QAction *superScene = menu->addAction(tr("Create Super Scene"), this, &QButtonScene::onCreateSuperScenes);
    menu->addSeparator();
    QZentrova5MainWindow *window = LiveWindowAccess::mainWindow();
    QAction *edit = menu->addAction(tr("Edit"), this, &QButtonScene::onEditScene);
    edit->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    edit->setCheckable(true);
    edit->setChecked(window && window->isEditMode() && !window->isBlindEditMode());
    QAction *blind = menu->addAction(tr("Edit Blind"), this, &QButtonScene::onEditBlindScene);
    blind->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_B));
    blind->setCheckable(true);
    blind->setChecked(window && window->isEditMode() && window->isBlindEditMode());
    for (QAction *action : menu->actions())
        action->setShortcutVisibleInContextMenu(true);
    menu->addSeparator();
    QAction *steps = menu->addAction(tr("Export to Steps"), this, &QButtonScene::onExportToSteps);
    menu->addSeparator();
    QAction *exportFx = menu->addAction(tr("Export FX racks"), this, &QButtonScene::onExportFX);
    QAction *importFx = menu->addAction(tr("Import FX racks"), this, &QButtonScene::onImportFX);
    menu->addSeparator();
    auto *colors = new QColorListAction(this);
    connect(colors, &QColorListAction::colorChanged, this, [this](const QColor &color) { applyColorToSelection(color); });
    menu->addAction(colors);
    connect(menu, &QObject::destroyed, colors, &QObject::deleteLater);
    menu->addSeparator();
    QAction *touch = menu->addAction(tr("Add control to Touch view\tAlt+click"), this, &QTMCButtonScene::copyToTouch);

    const bool unlocked = !MappableControlTouch::isLocked();
    for (QAction *action : menu->actions())
        action->setEnabled(unlocked);
    CSceneLive *shown = scene();
    if (!shown) {
        // Nothing to act on: every entry that reads the scene stays off.
        for (QAction *action : {remove, rename, duplicate, superScene, edit, blind, steps, exportFx, importFx, touch})
            action->setEnabled(false);
        return menu;
    }
    const bool controlLocked = LiveWindowAccess::isControlLocked();
    CZentrova5Project *project = CZentrova5Project::instance();
    const CSceneBank *bank = project ? project->bankOfScene(shown) : nullptr;
    const bool room = bank && bank->count() < CTriggerTarget::ScenesPerBank;
    const int type = shown->sceneType();
    duplicate->setEnabled(duplicate->isEnabled() && room);
    superScene->setEnabled(type != CSceneWithRack::TypeSuperScene && !controlLocked && room);
    steps->setEnabled((type == CSceneWithRack::TypeSteps || type == CSceneWithRack::TypeEffects) && !controlLocked);
    importFx->setEnabled(type == CSceneWithRack::TypeStatic && !controlLocked);
    exportFx->setEnabled(type == CSceneWithRack::TypeEffects && !controlLocked);
    if (!isTouchable())
        touch->setEnabled(false);
    return menu;
}

void QTMCButtonScene::copyToTouch()
{
    CSceneLive *shown = scene();
    if (!shown || !isTouchable())
        return;
    if (CZentrovaTouchControl *touch = MappableControlTouch::createTouchControl(TouchControlButton)) {
        touch->CTouchControl::setName(shown->name());
        touch->setControlColor(shown->color());
        MappableControlTouch::link(touch, this);
    }
}

void QTMCButtonScene::mousePressEvent(QMouseEvent *event)
{
    if (!MappableControlTouch::isAltClick(event)) {
        QButtonScene::mousePressEvent(event);
        return;
    }
    if (MappableControlTouch::isLocked())
        return;
    copyToTouch();
    MappableControlTouch::updateView();
}

void QTMCButtonScene::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(mapToGlobal(event->pos()));
}

#include "moc_QTMCButtonScene.cpp"
