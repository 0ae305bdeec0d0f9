#pragma once

#include <QColor>
#include <QRectF>
#include <QSlider>

// The painted slider behind every fader, level and parameter slider. It has
// no look of its own: each user sets sizes (already scaled) and style
// colours. In float mode the integer range 0..steps stands for a float
// range. Besides valueChanged(int) it reports valueChanged(float) on every
// change in float mode and valueHasChanged() once a change is complete (at
// the end of a gesture).
//
// Pressing off the handle jumps there, a drag moves the handle with the
// pointer, and Shift gives a fine drag with the cursor hidden and held. A
// double-click on the handle restores the default value. Alt+click is left
// to the trigger-mappable variant, which replaces the press.
class QVexSlider : public QSlider
{
    Q_OBJECT

public:
    explicit QVexSlider(QWidget* parent = nullptr);
    QVexSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Moves the handle's leading edge (its top, or its left) without
    // repainting.
    virtual void setHandlePosition(double position);
    QRectF handleRect() const { return m_handle; }

    void setRange(int minimum, int maximum);
    // A step count of -1 means 10000.
    void setFloatRange(float minimum, float maximum, int steps);
    bool isFloatMode() const { return m_floatMode; }
    int stepCount() const { return m_steps; }
    float floatValue() const;
    float floatMinimum() const { return m_floatMinimum; }
    float floatMaximum() const { return m_floatMaximum; }
    // In integer mode the value is a fraction of the range.
    void setFloatValue(float value);

    // -1 for none.
    void setDefaultValue(int value);
    void setDefaultFloatValue(float value);
    int defaultValue() const { return m_defaultValue; }

    // Moves the handle to the value and repaints.
    void updateHandle();

    void setGroove(double width, const QColor& color, double radius);
    void setFillMetrics(double width, double radius);
    void setFillColors(const QColor& normal, const QColor& hover, const QColor& disabled);
    // Each only when valid; both become current.
    void setValueColors(const QColor& fill, const QColor& indicator);
    void setHandleMetrics(double length, double borderWidth, double radius);
    void setColors(const QColor& borderNormal, const QColor& borderHover, const QColor& borderDisabled,
                   const QColor& fillNormal, const QColor& fillHover);
    void setIndicatorMetrics(double width, double height, double radius);
    void setIndicatorColors(const QColor& normal, const QColor& hover, const QColor& disabled);
    void setDivisions(int count);
    // The second marks run from start to end across the slider.
    void setDivisionStyle(const QColor& across, double penWidth, const QColor& second, double start, double end);
    // A bar centred on the handle, |spread| of the travel to each side,
    // in place of the value fill.
    void setSpreadMode(bool spread);
    void setSpread(float spread);
    void setFillFromMaximum(bool fromMaximum);
    // An inactive slider is drawn faint but still takes input.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setValueTipVisible(bool visible);
    // Text put before the value in the tip, e.g. the name of what it sets.
    void setValueTipPrefix(const QString& prefix) { m_valueTipPrefix = prefix; }
    // The value tip's text: the prefix, then "50.0%" in float mode or the
    // value otherwise.
    QString valueTipText() const;

signals:
    void valueChanged(float value);
    void valueHasChanged();

public slots:
    void setValue(int value);

protected:
    // What a subclass that paints the slider its own way draws with.
    double grooveWidth() const { return m_grooveWidth; }
    QColor grooveColor() const { return m_grooveColor; }
    double grooveRadius() const { return m_grooveRadius; }
    double handleBorderWidth() const { return m_handleBorder; }
    double handleRadius() const { return m_handleRadius; }
    // Hovered or normal, as the pointer left them.
    QColor currentBorderColor() const { return m_borderCurrent; }
    QColor currentHandleFillColor() const { return m_handleFillCurrent; }
    // Across and along the slider, as setIndicatorMetrics took them.
    QSizeF indicatorMetrics() const { return QSizeF(m_indicatorWidth, m_indicatorHeight); }
    double indicatorRadius() const { return m_indicatorRadius; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onValueChanged(int value);

private:
    bool vertical() const { return orientation() == Qt::Vertical; }
    double length() const;
    double along(const QPointF& point) const;
    double travel() const;
    double clampedPosition(double position) const;
    double positionOfValue(int value) const;
    int valueAtPosition(double position) const;
    // The float value a position's step stands for, to 3 decimals; a plain
    // drag takes whole tens of steps.
    float floatAtPosition(double position, int stepMultiple) const;
    int stepOfFloat(float value) const;
    void layoutHandle();
    void showValueTip();
    void holdCursorAt(const QPoint& global);
    // The cursor back on the handle where it was pressed, after a fine drag.
    void releaseCursor();

    bool m_valueTipVisible = true;
    QString m_valueTipPrefix;

    QColor m_fillNormal, m_fillHover, m_fillDisabled, m_fillCurrent;
    QColor m_grooveColor;
    double m_grooveWidth = 0.0;
    double m_grooveRadius = 0.0;
    double m_fillWidth = 0.0;
    double m_fillRadius = 0.0;
    int m_defaultValue = -1;

    double m_handleLength = 0.0;
    double m_handleBorder = 0.0;
    double m_handleRadius = 0.0;
    QRectF m_handle;
    double m_indicatorWidth = 0.0;
    double m_indicatorHeight = 0.0;
    double m_indicatorRadius = 0.0;
    QColor m_handleFillNormal, m_handleFillHover, m_handleFillCurrent;
    QColor m_borderNormal, m_borderHover, m_borderDisabled, m_borderCurrent;
    QColor m_indicatorNormal, m_indicatorHover, m_indicatorDisabled, m_indicatorCurrent;

    bool m_pressed = false;
    double m_lastPosition = 0.0;
    QPoint m_pressOffset;
    QPoint m_pressCursor;
    bool m_jumped = false;
    double m_exactValue = 0.0;

    int m_divisions = 0;
    double m_divisionPenWidth = 0.0;
    QColor m_divisionColor, m_secondDivisionColor;
    double m_secondStart = 0.0;
    double m_secondEnd = 0.0;

    bool m_floatMode = false;
    int m_steps = 0;
    float m_floatMinimum = 0.0f;
    float m_floatMaximum = 1.0f;
    bool m_fine = false;
    bool m_spreadMode = false;
    float m_spread = 0.0f;
    bool m_fillFromMaximum = false;
    bool m_active = true;
};
