#pragma once

#include <QDoubleSpinBox>
#include <QLineEdit>

// The number inside every CFloatSpinBox. At rest it only shows the number:
// dragging it up or down changes the value, a digit starts typing.
class DoubleSpinBoxLabel : public QLineEdit
{
    Q_OBJECT
public:
    explicit DoubleSpinBoxLabel(QDoubleSpinBox *spinBox, QWidget *parent = nullptr);

    bool isDragging() const { return m_dragging; }
    bool isTyping() const { return m_typing; }

public slots:
    void onEditingFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QDoubleSpinBox *m_spinBox;
    bool m_dragging = false;
    QPoint m_dragAnchor;
    double m_dragValue = 0.0;
    bool m_typing = false;
};

// The visualizer panels' number field. When the edited objects hold
// different values it shows a star, and its steps are sent as differences
// for each object to add to its own value.
class CFloatSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    CFloatSpinBox(QWidget *parent, float value, float minimum, float maximum);

    DoubleSpinBoxLabel *label() const { return m_label; }

    void stepBy(int steps) override;

    // Set by the owning panel.
    bool multipleValues = false;
    float referenceValue = 0.0f;

signals:
    // While the value moves (typing, dragging, stepping).
    void valueChanging(float value, bool difference);
    // When an edit ends and after each step.
    void valueChanged(float value, bool difference);

public slots:
    void onValueChanged(double value);
    void onEditingFinished();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DoubleSpinBoxLabel *m_label;
    bool m_stepSilence = false;
};

// Draws the star that marks differing values over the widget's painting.
void paintMultipleValuesMark(QWidget *widget);
