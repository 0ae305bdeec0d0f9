#pragma once

#include <QPoint>
#include <QPointF>

class QWidget;

// The pointer of a fine drag: hidden and put back at one spot after every
// step, so the drag measures each move from there and never runs into a
// screen edge. Warps go to the screen that holds the target point; a native
// Wayland session ignores them (fine drags want the xcb platform there).
class QPinnedPointer
{
public:
    // Blanks the pointer over the widget.
    static void hide(QWidget *widget);
    // Whether the widget shows the blank pointer.
    static bool isHidden(const QWidget *widget);
    static void moveTo(const QPoint &global);
    // A point of the widget, truncated to whole pixels.
    static void moveTo(const QWidget *widget, const QPointF &local);
    // The pointer's present place in the widget's coordinates.
    static QPoint position(const QWidget *widget);
};
