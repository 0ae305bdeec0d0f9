/*
 * Makes a slider follow triggers and report its movement as feedback. Both constructors go through
 * init, which connects the base slider's valueHasChanged to the feedback slot. Alt+click and the
 * context menu each create a fader, announce it with touchCtrlAdded and link it, but they take its
 * name from different places.
 */
#include "QTMCSlider.h"

#include "CZentrovaTouchPage.h"
#include "MappableControlTouch.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

QTMCSlider::QTMCSlider(QWidget *parent, int actionCode)
    : QVexSlider(parent), CTriggerMappingControl(this, actionCode)
{
    init();
}

QTMCSlider::QTMCSlider(Qt::Orientation orientation, QWidget *parent, int actionCode)
    : QVexSlider(orientation, parent), CTriggerMappingControl(this, actionCode)
{
    init();
}

void QTMCSlider::init()
{
    connect(this, &QVexSlider::valueHasChanged, this, &QTMCSlider::onValueHasChanged);
}

void QTMCSlider::setMappingValue(float value)
{
    // Blocking the slider's signals keeps valueHasChanged from sending the trigger's own value
    // back as feedback.
    const QSignalBlocker blocker(this);
    // The value is a fraction of the float range: with -1 to 1, a value of 0.75 gives -1 + 2 *
    // 0.75 = 0.5.
    setFloatValue(floatMinimum() + (floatMaximum() - floatMinimum()) * value);
}

float QTMCSlider::mappingValue() const
{
    return isFloatMode() ? floatValue() : float(value());
}

void QTMCSlider::onValueHasChanged()
{
    // Feedback is a fraction of the range the slider counts in: the float
    // range in float mode, the integer range otherwise.
    float fraction = 0.0f;
    if (isFloatMode()) {
        const float span = floatMaximum() - floatMinimum();
        fraction = span != 0.0f ? (floatValue() - floatMinimum()) / span : 0.0f;
    } else {
        const int span = maximum() - minimum();
        // The casts keep the division from being an integer one: 51 in a range of 0 to 255 gives
        // 0.2, where integers would give 0.
        fraction = span != 0 ? float(value() - minimum()) / float(span) : 0.0f;
    }
    MappableControlTouch::sendFeedback(this, fraction);
}

void QTMCSlider::mousePressEvent(QMouseEvent *event)
{
    if (MappableControlTouch::isAltClick(event)) {
        // While locked, an Alt+click ends here and the slider does not see the press; otherwise
        // the base class handles it after the copy.
        if (MappableControlTouch::isLocked())
            return;
        if (CZentrovaTouchControl *touch = MappableControlTouch::createTouchControl(TouchControlFader)) {
            emit touchCtrlAdded(touch);
            const QString name = toolTip();
            // Here the tool tip becomes the name, and only once the link has succeeded.
            if (MappableControlTouch::link(touch, this) && !name.isEmpty())
                touch->CTouchControl::setName(name);
        }
    }
    QVexSlider::mousePressEvent(event);
}

void QTMCSlider::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    QAction *entry = MappableControlTouch::addEntry(menu, this);
    connect(entry, &QAction::triggered, this, [this] {
        if (CZentrovaTouchControl *touch = MappableControlTouch::createTouchControl(TouchControlFader)) {
            emit touchCtrlAdded(touch);
            // The menu entry uses the touch name instead of the tool tip and sets it before
            // linking, whatever the link returns.
            const QString name = MappableControlTouch::touchName(this);
            if (!name.isEmpty())
                touch->CTouchControl::setName(name);
            MappableControlTouch::link(touch, this);
        }
    });
    MappableControlTouch::popup(menu, event->globalPos());
}

#include "moc_QTMCSlider.cpp"
