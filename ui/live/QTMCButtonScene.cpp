/*
 * Ties a scene button to trigger mapping and to touch controls. The scene shown is also wrapped as
 * the button's action target, at construction and again in each setScene, so the two must change
 * together. The context menu is the base's menu with entries added, then enabled or disabled in
 * passes: the touch lock, the missing scene, then the scene's type and its bank's room. Alt+click
 * and the menu's touch entry both end in copyToTouch.
 */
#include "QTMCButtonScene.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneWithRack.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "LiveWindowAccess.h"
#include "MappableControlTouch.h"
#include "QVexStyle.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

QTMCButtonScene::QTMCButtonScene(CSceneLive *scene, QWidget *parent, QObject *dragReceiver, int actionCode)
    : QButtonScene(scene, parent, dragReceiver), CTriggerMappingControl(this, actionCode)
{
    // While the base constructor runs, a virtual call cannot reach this class's setScene, so the
    // target is set here too.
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
    // The inset falls back to 1 when there is no style instance.
    const int s = QVexStyle::instance() ? int(QVexStyle::instance()->scaled(1.0f, true)) : 1;
    QRect r = rect();
    // For a button 100 wide with a strip of 10 and an inset of 1, the right edge goes from 99 to
    // 87 here and ends at 86.
    r.setRight(r.right() - stripWidth() - 2);
    return r.adjusted(s, s, -s, -s);
}

QMenu *QTMCButtonScene::createContextMenu()
{
    // The base's entries, with the conversion and FX rack files before its
    // colour row and the touch entry after it.
    QMenu *menu = QButtonScene::createContextMenu();
    // A copy taken before anything is added, so its last element is still the base's last entry
    // and the lookup below searches the base's entries alone.
    const QList<QAction *> base = menu->actions();
    // Finds an entry by its displayed text. The texts asked for below have to match the base's
    // exactly, because the results are used as they come.
    const auto entry = [&base](const QString &text) {
        for (QAction *action : base) {
            if (action->text() == text)
                return action;
        }
        return static_cast<QAction *>(nullptr);
    };
    // The anchor for the insertions below. An empty list would give null, and Qt then appends
    // instead.
    QAction *colors = base.value(base.size() - 1);
    QAction *steps = new QAction(tr("Export to Steps"), menu);
    QAction *exportFx = new QAction(tr("Export FX racks"), menu);
    QAction *importFx = new QAction(tr("Import FX racks"), menu);
    connect(steps, &QAction::triggered, this, &QButtonScene::onExportToSteps);
    connect(exportFx, &QAction::triggered, this, &QButtonScene::onExportFX);
    connect(importFx, &QAction::triggered, this, &QButtonScene::onImportFX);
    menu->insertAction(colors, steps);
    menu->insertSeparator(colors);
    menu->insertActions(colors, {exportFx, importFx});
    menu->insertSeparator(colors);
    menu->addSeparator();
    QAction *touch = menu->addAction(tr("Add control to Touch view\tAlt+click"), this, &QTMCButtonScene::copyToTouch);

    const bool unlocked = !MappableControlTouch::isLocked();
    for (QAction *action : menu->actions())
        action->setEnabled(unlocked);
    QAction *duplicate = entry(tr("Duplicate"));
    QAction *superScene = entry(tr("Create Super Scene"));
    CSceneLive *shown = scene();
    if (!shown) {
        // Nothing to act on: every entry that reads the scene stays off.
        for (QAction *action : menu->actions()) {
            if (action != colors && !action->isSeparator())
                action->setEnabled(false);
        }
        return menu;
    }
    const bool controlLocked = LiveWindowAccess::isControlLocked();
    CZentrova5Project *project = CZentrova5Project::instance();
    const CSceneBank *bank = project ? project->bankOfScene(shown) : nullptr;
    // Without a project or a bank there is no room, which turns off both entries that need a free
    // place.
    const bool room = bank && bank->count() < CTriggerTarget::ScenesPerBank;
    const int type = shown->sceneType();
    // Duplicate carries on its state from the touch lock pass and needs room as well.
    duplicate->setEnabled(duplicate->isEnabled() && room);
    superScene->setEnabled(type != CSceneWithRack::TypeSuperScene && !controlLocked && room);
    // With the controls unlocked, an effects scene gets both exports and no import, while a static
    // scene gets the import alone.
    steps->setEnabled((type == CSceneWithRack::TypeSteps || type == CSceneWithRack::TypeEffects) && !controlLocked);
    importFx->setEnabled(type == CSceneWithRack::TypeStatic && !controlLocked);
    exportFx->setEnabled(type == CSceneWithRack::TypeEffects && !controlLocked);
    // Only ever turned off here, so a touchable button keeps what the touch lock pass decided.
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
        // The qualified call runs CTouchControl's own setName, whatever a derived class may
        // override.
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
    // An Alt press ends here even while locked; the base never sees it.
    if (MappableControlTouch::isLocked())
        return;
    copyToTouch();
    MappableControlTouch::updateView();
}

void QTMCButtonScene::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup() returns at once, so the menu has to delete itself. deleteLater waits for the event
    // loop, which lets the chosen action run first.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(mapToGlobal(event->pos()));
}

#include "moc_QTMCButtonScene.cpp"
