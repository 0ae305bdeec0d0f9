#pragma once

#include "QVexEditState.h"

#include <QLineEdit>

// The mouse, wheel, keyboard and focus handling that the integer and the
// float field share. The field itself says what a drag, a wheel notch and a
// typed text do to its number, how it is shown, and emits its own typed
// signals.
class QVexNumberEdit : public QLineEdit
{
    Q_OBJECT

public:
    void setSuffix(const QString& suffix);
    QString suffix() const { return m_suffix; }

    // Value units per pixel of vertical travel, without and with Shift.
    void setDragSteps(float coarse, float fine);

protected:
    // decimals: a typed point starts an edit as a digit does.
    QVexNumberEdit(QWidget* parent, bool decimals);

    // A drag starts: the value it moves from is the one displayed.
    virtual void startDrag() = 0;
    // dy pixels of vertical travel, down positive; false when the value
    // stays as it was.
    virtual bool dragBy(int dy, bool fine) = 0;
    // One wheel notch from the displayed value, +1 up, -1 down.
    virtual void wheelBy(int direction) = 0;
    // The text typed on the field becomes the value.
    virtual void takeTyped() = 0;
    virtual void reformat() = 0;
    virtual void emitChanging() = 0;
    virtual void emitChanged() = 0;

    float dragStep(bool fine) const { return fine ? m_fineStep : m_coarseStep; }
    float coarseStep() const { return m_coarseStep; }
    // The display's number, without the suffix.
    QString shownNumber() const { return QVexEditState::withoutSuffix(text(), m_suffix); }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onEditingFinished();

    bool m_decimals;
    QString m_suffix;
    float m_coarseStep = 0.1f;
    float m_fineStep = 0.01f;
    QVexEditState m_state;
};
