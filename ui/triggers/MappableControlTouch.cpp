/*
 * Carries requests from the mappable controls to the installed controller window and to the
 * mapping manager, both looked up anew on each call, so no state is kept here. Copying to the
 * touch page runs in a fixed order of create, name and link, and a failed step ends it with null.
 * Feedback takes another road, from the control through the manager to its mappings.
 */
#include "MappableControlTouch.h"

#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CZentrovaTouchPage.h"
#include "IControllerWindow.h"
#include "QtVexMappingManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace MappableControlTouch {

bool isLocked()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window && window->lockIndex() != 0;
}

bool isAltClick(const QMouseEvent *event)
{
    // The modifiers are compared whole, not tested as a flag. A move with the button held reports
    // no button, so it does not count.
    return event && event->button() == Qt::LeftButton && event->modifiers() == Qt::AltModifier;
}

CZentrovaTouchControl *createTouchControl(int kind)
{
    IControllerWindow *window = IControllerWindow::installed();
    return window ? window->createTouchControl(kind) : nullptr;
}

bool link(CZentrovaTouchControl *touch, CTriggerMappingControl *control)
{
    IControllerWindow *window = IControllerWindow::installed();
    return window && window->linkTouchControl(touch, control);
}

void updateView()
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->requestViewUpdate();
}

CZentrovaTouchControl *copyNamed(int kind, CTriggerMappingControl *control, const QString &name)
{
    CZentrovaTouchControl *touch = createTouchControl(kind);
    if (!touch)
        return nullptr;
    // Named before linking, so the name is in place when link makes its undo step. The qualified
    // call runs CTouchControl's own version even where a derived class overrides it.
    if (!name.isEmpty())
        touch->CTouchControl::setName(name);
    return link(touch, control) ? touch : nullptr;
}

QString touchName(const QWidget *widget)
{
    return widget ? widget->property("TouchName").toString() : QString();
}

QAction *addEntry(QMenu *menu, const CTriggerMappingControl *control, bool needsTarget)
{
    QAction *entry = menu->addAction(QObject::tr("Add control to Touch view\tAlt+click"));
    // With needsTarget a null control disables the entry. The state is taken once, when the entry
    // is built.
    entry->setEnabled(!isLocked() && (!needsTarget || (control && control->isTouchable())));
    return entry;
}

void popup(QMenu *menu, const QPoint &globalPos)
{
    // popup returns at once, so the menu has to outlive this call; deleteLater lets it finish
    // hiding before it goes.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(globalPos);
}

void flash(QAbstractButton *button)
{
    button->setDown(true);
    // With the button as context, the call is dropped if the button is destroyed within the 100
    // ms.
    QTimer::singleShot(100, button, [button] { button->setDown(false); });
}

namespace {

QList<CTriggerMapping *> MappableControlTouchMappings(const CTriggerMappingControl *control)
{
    // Without a manager or a control the list is empty and the feedback loops do nothing.
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    return manager && control ? manager->mappingsForControl(control) : QList<CTriggerMapping *>();
}

} // namespace

void sendFeedback(const CTriggerMappingControl *control, float value)
{
    const QList<CTriggerMapping *> mappings = MappableControlTouchMappings(control);
    for (CTriggerMapping *mapping : mappings)
        mapping->sendFeedback(value);
}

void sendColorFeedback(const CTriggerMappingControl *control, const QColor &color)
{
    const QList<CTriggerMapping *> mappings = MappableControlTouchMappings(control);
    for (CTriggerMapping *mapping : mappings)
        mapping->sendColorFeedback(color);
}

void sendPositionFeedback(const CTriggerMappingControl *control, const QPointF &point)
{
    const QList<CTriggerMapping *> mappings = MappableControlTouchMappings(control);
    for (CTriggerMapping *mapping : mappings)
        mapping->sendPositionFeedback(point);
}

} // namespace MappableControlTouch
