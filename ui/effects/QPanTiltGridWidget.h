#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

class CFixture;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVexIntEdit;

// The pan and tilt limits of one fixture, as fractions of the profile's
// amplitudes: a rectangle on a square grid, dragged by eight handles or as
// a whole, four degree fields and the invert and swap switches. The widget
// never writes the fixture: its owner applies what the signals report and
// feeds the fixture back through setFixture.
class QPanTiltGridWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QPanTiltGridWidget(QWidget *parent = nullptr);

    // Null shows 0 everywhere. Emits nothing.
    void setFixture(CFixture *fixture);

signals:
    void rangeChanging(float panMin, float panMax, float tiltMin, float tiltMax);
    // kindOfChange: the handle index, or -1 for a preset or a reset.
    void rangeChanging(int kindOfChange, float panMin, float panMax, float tiltMin, float tiltMax, bool bInvPan,
                       bool bInvTilt, bool swapPanTilt);
    void rangeChanged();
    void invertPanSwitched(bool bValue);
    void invertTiltSwitched(bool bValue);
    void swapPanTiltSwitched(bool bValue);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onLineEditValueChanging(int value);
    void onLineEditValueChanged();
    void onShowContextMenu(const QPoint &_pos);
    void onInvertPanToggled(bool b);
    void onInvertTiltToggled(bool b);
    void onSwapPanTiltToggled(bool b);

private:
    float &limit(int index);
    void setLimit(int index, float value);
    float leftValue() const;
    float rightValue() const;
    float topValue() const;
    float bottomValue() const;
    void updateRangeRect();
    void placeHandles();
    void valuesFromRect(bool fine);
    int handleAt(const QPointF &pos) const;
    void hover(const QPointF &pos);
    QPointF boundedRangePointer(const QPointF &pos) const;
    QPointF boundedHandlePointer(const QPointF &pos) const;
    void showDragValues();
    void dropFieldFocus();
    void emitHandleChange(int handle, bool invPan, bool invTilt);
    void applyPreset(int degrees);
    void reset();

    QHBoxLayout *layout;
    QRectF gridRect;
    QLabel *panMinLabel;
    QLabel *panMaxLabel;
    QLabel *tiltMinLabel;
    QLabel *tiltMaxLabel;
    QVexIntEdit *edits[4];
    float panMin = 0.0f;
    float panMax = 1.0f;
    float tiltMin = 0.0f;
    float tiltMax = 1.0f;
    QRectF rangeRect;
    int dragHandle = -1;
    bool draggingRange = false;
    QRectF handles[8];
    int hoverHandle = -1;
    QPointF lastPos;
    QPointF grabOffset;
    QPointF restoreOffset;
    QPoint savedCursorPos;
    bool shiftHeld = false;
    QAbstractButton *invertPanSwitch;
    QAbstractButton *invertTiltSwitch;
    QAbstractButton *swapSwitch;
};
