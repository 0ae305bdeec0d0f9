#pragma once

#include <QPoint>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QWheelEvent;

// What the integer and the float field share: a read-only display that a
// vertical drag or the wheel changes, made editable by a double-click or a
// typed digit, and a change that stays pending until it is committed. The
// field keeps its value, range and display.
class QVexEditState
{
public:
    bool pressed() const { return m_pressed; }

    // A change not yet reported by valueChanged.
    void setPending() { m_pending = true; }
    // Whether a change was pending; it is not any more.
    bool takePending();

    // A left press on the read-only display: hides and grabs the cursor.
    // False when the press starts no drag.
    bool press(QLineEdit* field, QMouseEvent* event);
    // Vertical pixels since the press (down is positive), 0 for none. A real
    // mouse is put back on the press point, so a drag never meets the screen
    // edge; a touch cannot be held and measures from its last point instead.
    int travel(QLineEdit* field, QMouseEvent* event);
    // Ends a drag; true when a change made on the display (a drag or the
    // wheel) is to be committed now. While typing, a click that places the
    // text cursor does not end the edit.
    bool release(QLineEdit* field);
    // Drops a drag without committing anything.
    void cancel(QLineEdit* field);
    // The cursor shape over the field; true when the line edit should see
    // the move too (it is editable).
    static bool hover(QLineEdit* field);
    static void startEditing(QLineEdit* field);

    // The wheel's direction, +1 or -1 (a horizontal-only wheel counts as
    // down), and the change pending; 0 and the event left unaccepted when
    // the field has no focus, so that a scroll area around it scrolls
    // instead.
    int wheelStep(QLineEdit* field, QWheelEvent* event);
    // A digit (or with decimals a point) typed on the display replaces the
    // number. One typed after a double-click counts too, or that edit would
    // never be committed.
    void keyPress(QLineEdit* field, QKeyEvent* event, bool decimals);

    static QString withoutSuffix(QString text, const QString& suffix);
    static double roundHalfUp(double value);

private:
    bool m_pressed = false;
    bool m_pending = false;
    QPoint m_pressPos;
};
