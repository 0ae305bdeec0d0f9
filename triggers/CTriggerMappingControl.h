#pragma once

#include "CTriggerTarget.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>

class QPainter;
class QPoint;
class QWidget;

// The colour of each trigger event kind (keyboard, MIDI, touch, OSC, DMX,
// port), on the overlays and on the main window's input indicator.
const QList<QColor> &triggerKindColors();

// Mix-in, second base of every control on screen that a trigger mapping can
// be made from and that shows what a trigger did. It carries the action type
// code and target of the mappings made from it, is known to the mapping
// manager while it is registered, and owns the overlay through which record
// mode edits its mappings. Sub-controls (items drawn inside another control)
// have no widget of their own and draw on their owner's overlay.
class CTriggerMappingControl
{
public:
    // The controls' side that only the screens can give: the overlay laid
    // over a control's widget, the widget's rectangle, and the drawing in
    // the screens' style. The trigger editor installs it before the first
    // control is made; without it a control has no overlay and no rectangle
    // of its own, and draws nothing.
    class Screen
    {
    public:
        virtual ~Screen() = default;
        // A child of the control's widget, which deletes it; null for none.
        virtual QObject *createOverlay(CTriggerMappingControl *control) = 0;
        virtual void setOverlayVisible(QObject *overlay, bool visible) = 0;
        // The widget's rectangle inset by a pixel of the interface; null
        // while the widget is hidden.
        virtual QRect overlayRect(const QWidget *widget) const = 0;
        // The corner radius of the outlines at the interface's scale.
        virtual float cornerRadius() const = 0;
        virtual void paintOverlay(const CTriggerMappingControl *control, QPainter *painter) const = 0;
    };
    // Not owned; null removes it. Controls made before keep what they got.
    static void setScreen(Screen *screen);
    static Screen *screen() { return s_screen; }

    // A code of -1 leaves the control unregistered until setActionType
    // gives it one.
    CTriggerMappingControl(QWidget *widget, int actionType);
    // No widget and no code yet.
    CTriggerMappingControl() : CTriggerMappingControl(static_cast<QWidget *>(nullptr), -1) {}
    // A sub-control of the owner, registered with the owner's code.
    explicit CTriggerMappingControl(CTriggerMappingControl *owner);
    virtual ~CTriggerMappingControl();
    CTriggerMappingControl(const CTriggerMappingControl &) = delete;
    CTriggerMappingControl &operator=(const CTriggerMappingControl &) = delete;

    // Applies a value from a performed trigger action.
    virtual void setMappingValue(float value) = 0;
    virtual float mappingValue() const = 0;
    virtual QPointF mappingPosition() const;
    virtual QColor mappingColor() const;
    // In the overlay's coordinates.
    virtual QRect overlayRect() const;
    virtual QPainterPath overlayShape() const;
    // True paints and hit-tests the control by overlayShape instead of the
    // rounded overlayRect.
    virtual bool usesOverlayShape() const;

    int actionType() const { return m_actionType; }
    void setActionType(int type);
    // The valid flag tells whether the control can be mapped.
    const CTriggerTarget &actionTarget() const { return m_target; }
    void setActionTarget(const CTriggerTarget &target);
    bool isTouchable() const { return m_target.valid; }
    bool acceptsEventKind(int kind) const { return m_acceptedKinds.contains(kind); }
    // True when the kind was accepted until now.
    bool removeAcceptedKind(int kind);
    // Whether the control keeps an on/off state of its own.
    bool isToggleControl() const;
    // Called by the manager when record mode starts and ends; virtual so a
    // control without a widget can follow record mode too.
    virtual void setOverlayVisible(bool visible);

    QWidget *widget() const { return m_widget; }
    QObject *overlay() const { return m_overlay.data(); }
    CTriggerMappingControl *masterControl() const { return m_masterControl; }
    // Sub-controls join and leave this list as they are made and destroyed.
    QList<CTriggerMappingControl *> &subControls() { return m_subControls; }
    const QList<CTriggerMappingControl *> &subControls() const { return m_subControls; }
    // Lets go of every sub-control, before an owner deletes many at once
    // (each would otherwise search the list on its way out).
    void detachSubControls();
    float cornerRadius() const { return m_cornerRadius; }
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered) { m_hovered = hovered; }
    int hoveredMapping() const { return m_hoveredMapping; }
    void setHoveredMapping(int index) { m_hoveredMapping = index; }

    // The cell of the index-th mapping of the record kind: columns when the
    // control is wider than high, rows otherwise.
    QRectF cellRect(int index) const;
    // The first sub-control whose shape holds the point; null when none does.
    CTriggerMappingControl *subControlAt(const QPoint &point) const;
    // Draws the control, its mappings of the record kind and its share of
    // the record selection, as the screens draw it.
    void paintOverlay(QPainter *painter) const;

    // What the overlay's drawing keeps of the control between paints: the
    // outline last stroked with the overlay's pen, and its stroke.
    struct OverlayStroke
    {
        QPainterPath outline;
        QPainterPath stroke;
    };
    OverlayStroke &overlayStroke() const { return m_overlayStroke; }

    // The cell of the index-th of count mappings in the base rectangle.
    static QRectF cellRect(int index, int count, const QRectF &base);

private:
    void registerWithManager();

    float m_cornerRadius = 3.0f;
    int m_actionType = -1;
    CTriggerTarget m_target;
    CTriggerMappingControl *m_masterControl = nullptr;
    QList<CTriggerMappingControl *> m_subControls;
    bool m_hovered = false;
    int m_hoveredMapping = -1;
    QWidget *m_widget = nullptr;
    // A sub-control may outlive its owner's widget for a moment.
    QPointer<QObject> m_overlay;
    QList<int> m_acceptedKinds;
    mutable OverlayStroke m_overlayStroke;

    static Screen *s_screen;
};
