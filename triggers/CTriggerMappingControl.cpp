/*
 * Ties an on-screen control to the trigger system and works out the geometry by which its
 * record-mode overlay is drawn and hit-tested. A real action code registers the control with
 * CTriggerHost, and the destructor takes it out again. Overlays, widget rectangles and drawing
 * come from the one shared Screen. The constructors read the overlay and corner radius from it, so
 * it has to be set before the controls are made. Sub-controls borrow their owner's overlay; owner
 * and sub-control point at each other, and whichever is destroyed first cuts the link.
 */
#include "CTriggerMappingControl.h"

#include "CTriggerAction.h"
#include "CTriggerHost.h"
#include "QtVexMappingManager.h"

#include <QVariant>

#include <algorithm>

const QList<QColor> &triggerKindColors()
{
    // The position in the list is the event kind, 0 to 5, so the entries must keep their order.
    static const QList<QColor> colors = {
        QColor(255, 73, 92),           QColor(QStringLiteral("#8560A8")), QColor(QStringLiteral("#106030")),
        QColor(QStringLiteral("#0B7CC1")), QColor(QStringLiteral("#10BDCD")), QColor(QStringLiteral("#F79130")),
    };
    return colors;
}

CTriggerMappingControl::Screen *CTriggerMappingControl::s_screen = nullptr;

void CTriggerMappingControl::setScreen(Screen *screen)
{
    s_screen = screen;
}

CTriggerMappingControl::CTriggerMappingControl(QWidget *widget, int actionType)
    : m_cornerRadius(s_screen ? s_screen->cornerRadius() : 3.0f)
    , m_actionType(actionType)
    , m_widget(widget)
{
    // The derived class is not built yet at this point, so registering must not call the pure
    // virtuals of the control.
    if (actionType != -1)
        registerWithManager();
    // A new control takes all six event kinds; removeAcceptedKind narrows the list afterwards.
    m_acceptedKinds = {0, 1, 2, 3, 4, 5};
    m_target.kind = actionTypeCategory(actionType);
    if (widget && s_screen)
        m_overlay = s_screen->createOverlay(this);
}

CTriggerMappingControl::CTriggerMappingControl(CTriggerMappingControl *owner)
    : m_cornerRadius(s_screen ? s_screen->cornerRadius() : 3.0f)
    , m_actionType(owner ? owner->actionType() : -1)
    , m_masterControl(owner)
{
    if (m_actionType != -1)
        registerWithManager();
    m_acceptedKinds = {0, 1, 2, 3, 4, 5};
    m_target.kind = actionTypeCategory(m_actionType);
    if (owner) {
        // The owner's destructor walks this list to clear the back pointers, so a sub-control must
        // be in it for as long as it points at its owner.
        owner->m_subControls.append(this);
        m_overlay = owner->m_overlay;
    }
}

CTriggerMappingControl::~CTriggerMappingControl()
{
    // An owner goes before the items it draws (its widget's base deletes
    // them after this destructor), so they must not reach back into it.
    detachSubControls();
    // Null when the owner has already let go through detachSubControls; then there is no list to
    // leave.
    if (m_masterControl)
        m_masterControl->m_subControls.removeOne(this);
    // The overlay is the widget's child and goes with it.
    CTriggerHost::instance()->unregisterControl(this);
}

void CTriggerMappingControl::detachSubControls()
{
    for (CTriggerMappingControl *sub : qAsConst(m_subControls))
        sub->m_masterControl = nullptr;
    m_subControls.clear();
}

void CTriggerMappingControl::registerWithManager()
{
    CTriggerHost::instance()->registerControl(this);
}

QPointF CTriggerMappingControl::mappingPosition() const
{
    return QPointF();
}

QColor CTriggerMappingControl::mappingColor() const
{
    return QColor();
}

QRect CTriggerMappingControl::overlayRect() const
{
    return m_widget && s_screen ? s_screen->overlayRect(m_widget) : QRect();
}

QPainterPath CTriggerMappingControl::overlayShape() const
{
    QPainterPath path;
    path.addRect(QRectF(overlayRect()));
    return path;
}

bool CTriggerMappingControl::usesOverlayShape() const
{
    return false;
}

// Going from -1 to a real code registers the control, while a change between real codes only
// stores the new one. Setting -1 again does not unregister, so the next real code first takes the
// control out and then enters it anew.
void CTriggerMappingControl::setActionType(int type)
{
    // Registered once, at the first real code; later codes keep the place.
    if (m_actionType == -1 && type != -1) {
        CTriggerHost::instance()->unregisterControl(this);
        // Set before registering, so that the new code can already be read from the control then.
        m_actionType = type;
        registerWithManager();
    }
    m_actionType = type;
    // Only the kind follows the code; the other fields of the target stay as they were.
    m_target.kind = actionTypeCategory(type);
}

void CTriggerMappingControl::setActionTarget(const CTriggerTarget &target)
{
    // Replaces the kind as well, so a call of setActionType afterwards overrides the kind given
    // here.
    m_target = target;
}

bool CTriggerMappingControl::removeAcceptedKind(int kind)
{
    return m_acceptedKinds.removeAll(kind) > 0;
}

bool CTriggerMappingControl::isToggleControl() const
{
    // The trigger model knows no widget class: the button is told and read
    // through Qt's meta-object system.
    const auto *object = dynamic_cast<const QObject *>(this);
    if (!object || !object->inherits("QAbstractButton"))
        return true;
    // A momentary button is checkable for Qt, yet lets go when released.
    const QVariant latching = object->property("latching");
    // Checkable with no latching property gives true; checkable with latching set to false gives
    // false.
    return object->property("checkable").toBool() && (!latching.isValid() || latching.toBool());
}

void CTriggerMappingControl::setOverlayVisible(bool visible)
{
    if (m_overlay && s_screen)
        s_screen->setOverlayVisible(m_overlay.data(), visible);
}

namespace {

int CTriggerMappingControlMappingCount(const CTriggerMappingControl *control)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    return manager ? manager->mappingsForTarget(control, manager->recordKind()).size() : 0;
}

} // namespace

QRectF CTriggerMappingControl::cellRect(int index) const
{
    const QRectF base = usesOverlayShape() ? overlayShape().boundingRect() : QRectF(overlayRect());
    return cellRect(index, CTriggerMappingControlMappingCount(this), base);
}

QRectF CTriggerMappingControl::cellRect(int index, int count, const QRectF &base)
{
    // Without mappings the count is taken as 1, which avoids a division by zero and makes cell 0
    // the whole rectangle.
    const int n = std::max(1, count);
    // A base of 120 by 40 with 3 mappings gives columns 40 wide, and index 1 starts 40 right of
    // the left edge. A square base falls through to rows.
    if (base.width() > base.height()) {
        const float w = float(base.width()) / float(n);
        return QRectF(base.left() + index * w, base.top(), w, base.height());
    }
    const float h = float(base.height()) / float(n);
    return QRectF(base.left(), base.top() + index * h, base.width(), h);
}

CTriggerMappingControl *CTriggerMappingControl::subControlAt(const QPoint &point) const
{
    for (CTriggerMappingControl *sub : m_subControls) {
        if (sub->overlayShape().contains(QPointF(point)))
            return sub;
    }
    return nullptr;
}

void CTriggerMappingControl::paintOverlay(QPainter *painter) const
{
    if (painter && s_screen)
        s_screen->paintOverlay(this, painter);
}
