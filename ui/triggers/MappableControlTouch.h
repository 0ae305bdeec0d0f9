#pragma once

#include <QPoint>
#include <QString>

class CTriggerMappingControl;
class CZentrovaTouchControl;
class QAbstractButton;
class QAction;
class QColor;
class QMenu;
class QMouseEvent;
class QPointF;
class QWidget;

// What the mappable controls share: copying themselves onto the TOUCH page
// through the main window, the context-menu entry that does it, and the
// feedback of a value the user set. Each answers null, false or nothing
// while no main window is up (a control on its own in a test).
namespace MappableControlTouch {

// Any edit lock, CONTROL or TOUCH page.
bool isLocked();
// Alt alone: Alt with Shift or Control is an ordinary press.
bool isAltClick(const QMouseEvent *event);

// A touch control of the kind on the current touch page, not yet linked;
// null when the page is full (the window has told the user).
CZentrovaTouchControl *createTouchControl(int kind);
// The touch control's value copied from the control, then one undo step;
// nothing past the window's limit of touch mappings per control.
bool link(CZentrovaTouchControl *touch, CTriggerMappingControl *control);
void updateView();
// Creates, names when the name is not empty, and links.
CZentrovaTouchControl *copyNamed(int kind, CTriggerMappingControl *control, const QString &name);
// The widget's "TouchName" property; empty when it is not set.
QString touchName(const QWidget *widget);

// "Add control to Touch view\tAlt+click", enabled while unlocked and, when
// asked, while the control's target is valid.
QAction *addEntry(QMenu *menu, const CTriggerMappingControl *control, bool needsTarget = true);
// Shows the menu at the global position and frees it once closed.
void popup(QMenu *menu, const QPoint &globalPos);

// A trigger shown as a press of 100 ms, whatever its value.
void flash(QAbstractButton *button);

// To the control's MIDI, touch and OSC mappings, in that order.
void sendFeedback(const CTriggerMappingControl *control, float value);
void sendColorFeedback(const CTriggerMappingControl *control, const QColor &color);
void sendPositionFeedback(const CTriggerMappingControl *control, const QPointF &point);

} // namespace MappableControlTouch
