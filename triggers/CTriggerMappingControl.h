#pragma once

#include "CTriggerTarget.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <QWidget>

class CTriggerMapping;
class QPainter;
class QPen;
class QPoint;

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
    // Makes the overlay a control lays over its widget; the screens install
    // it. Without one a control has no overlay.
    using OverlayFactory = QWidget *(*)(CTriggerMappingControl *control);
    static void setOverlayFactory(OverlayFactory factory);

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
    QWidget *overlay() const { return m_overlay.data(); }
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
    // the record selection.
    void paintOverlay(QPainter *painter) const;
    // The same with the control's mappings of the record kind found
    // beforehand, as an owner drawing many sub-controls finds them at once.
    // Nothing is drawn when the control lies wholly outside exposed; a null
    // rectangle exposes everything.
    void paintOverlay(QPainter *painter, const QList<CTriggerMapping *> &mappings,
                      const QRect &exposed = QRect()) const;

    // All that the overlay drawing of the control depends on, beside the
    // record kind, the painter's font and the style: two equal looks draw
    // the same pixels. An owner keeping a picture of its sub-controls draws
    // again only those whose look changed.
    struct OverlayLook
    {
        bool drawn = false;
        QPainterPath outline;
        // The cells' base: the outline's bounds, or the overlay rectangle.
        QRectF cellBase;
        // What the drawing may touch, the pen and the labels' glyphs with
        // it; empty when nothing is drawn.
        QRect reach;
        QList<CTriggerMapping *> mappings;
        QStringList labels;
        bool hovered = false;
        int hoveredMapping = -1;
        // The record selection's cells drawn blinking, -1 for the whole
        // control.
        QVector<int> blinking;

        bool operator==(const OverlayLook &other) const;
        bool operator!=(const OverlayLook &other) const { return !(*this == other); }
    };
    OverlayLook overlayLook(const QList<CTriggerMapping *> &mappings) const;
    void paintOverlay(QPainter *painter, const OverlayLook &look) const;

private:
    void registerWithManager();
    QPainterPath roundedPath(const QRectF &rect) const;
    static QRectF cellRect(int index, int count, const QRectF &base);
    // The outline stroked with the pen, kept while the outline stays as it
    // is: a large overlay redraws the same outlines at every blink, and
    // filling the kept stroke gives the pixels the painter's own stroke
    // gives. Null for an outline with curves or none.
    const QPainterPath *outlineStroke(const QPainterPath &outline, const QPen &pen) const;

    float m_cornerRadius = 3.0f;
    int m_actionType = -1;
    CTriggerTarget m_target;
    CTriggerMappingControl *m_masterControl = nullptr;
    QList<CTriggerMappingControl *> m_subControls;
    bool m_hovered = false;
    int m_hoveredMapping = -1;
    QWidget *m_widget = nullptr;
    // A sub-control may outlive its owner's widget for a moment.
    QPointer<QWidget> m_overlay;
    QList<int> m_acceptedKinds;
    // The outline last stroked and its stroke, for one pen: the overlay's.
    mutable QPainterPath m_strokedOutline;
    mutable QPainterPath m_outlineStroke;

    static OverlayFactory s_overlayFactory;
};
