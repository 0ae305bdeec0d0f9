#pragma once

#include "CTriggerMappingControl.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QVector>
#include <QWidget>

class CTriggerMapping;

// Lies over a mappable control's widget and, while the mapping manager
// records, draws the control in the record kind's colour with one cell per
// mapping, and takes the clicks, tooltips and menu of mapping editing. A
// control with sub-controls has one overlay on which each is drawn and
// picked on its own. Out of record mode it is hidden and lets everything
// through.
class CTriggerMappingControlOverlay : public QWidget
{
    Q_OBJECT
    // Whether the record selection shows in this phase of its blink.
    Q_PROPERTY(bool blinkOn READ blinkOn)

public:
    // A child of the control's widget, as large as it.
    explicit CTriggerMappingControlOverlay(CTriggerMappingControl *control);

    // Every mappable control with a widget gets an overlay from now on, and
    // the controls measure and draw themselves in the style of the screens.
    static void installFactory();
    // The overlay a control draws on; null when it has none.
    static CTriggerMappingControlOverlay *of(const CTriggerMappingControl *control);

    // All that the drawing of one control depends on, beside the record
    // kind, the painter's font and the style: two equal looks draw the same
    // pixels. The overlay keeps a picture of its sub-controls and draws
    // again only those whose look changed.
    struct ControlLook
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

        bool operator==(const ControlLook &other) const;
        bool operator!=(const ControlLook &other) const { return !(*this == other); }
    };
    // The look of the control with its mappings of the record kind.
    static ControlLook lookOf(const CTriggerMappingControl *control, const QList<CTriggerMapping *> &mappings);
    // Draws the control, its mappings of the record kind and its share of
    // the record selection.
    static void paintControl(const CTriggerMappingControl *control, QPainter *painter, const ControlLook &look);

    bool blinkOn() const { return m_blinkOn; }
    // Tests flip the blink with a timer event of this id instead of waiting;
    // 0 while the overlay is not shown, when nothing blinks.
    int blinkTimerId() const { return m_timerId; }
    CTriggerMappingControl *control() const { return m_control; }

    bool containsPoint(const QPoint &point) const;
    void showContextMenu(const QPoint &globalPos);
    void showMappingToolTip(const QPoint &globalPos);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The control a tooltip or menu at the point serves: the sub-control
    // under it, or the control itself when it has none; null between
    // sub-controls.
    CTriggerMappingControl *servedControl(const QPoint &point) const;
    bool selectionClick(QMouseEvent *event);
    bool hoverMove(const QPoint &point);
    void paintControls(const QRegion &exposed);
    // Brings the kept picture of the sub-controls up to what they show now.
    void syncPicture();

    // What every sub-control's drawing depends on alike.
    struct PictureBasis
    {
        QSize pixels;
        qreal pixelRatio = 1;
        int kind = -1;
        QFont font;
        int labelSize = 0;
        QColor labelText;
        QColor labelFill;
        bool operator==(const PictureBasis &other) const;
    };

    CTriggerMappingControl *m_control;
    bool m_blinkOn = false;
    int m_timerId = 0;
    // A control with many sub-controls is asked to repaint at every blink
    // and pointer move, though these change few of them: the picture is
    // kept with the look each was drawn with, and only the parts where
    // looks changed are drawn again.
    QImage m_picture;
    PictureBasis m_pictureBasis;
    QVector<ControlLook> m_pictureLooks;
};
