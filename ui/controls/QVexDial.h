#pragma once

#include <QConicalGradient>
#include <QDial>
#include <QLineF>
#include <QRectF>

#include <array>

// The controller's rotary knob. Qt's integer dial model underneath; in float
// mode the range 0..steps stands for a float range. A drag is vertical and
// relative: the cursor is hidden and held where the press was, so a turn
// never meets the screen edge. Like the slider it reports every float value
// with valueChanged(double) and the end of a change with valueHasChanged().
class QVexDial : public QDial
{
    Q_OBJECT

public:
    // Knob fill, needle, knob outline, value arc.
    using ColorSet = std::array<QColor, 4>;

    explicit QVexDial(QWidget* parent = nullptr);

    // steps -1 means 10000.
    void setFloatRange(float minimum, float maximum, int steps = -1);
    float floatValue() const;
    float floatMinimum() const { return m_floatMinimum; }
    float floatMaximum() const { return m_floatMaximum; }
    // Returns the float value the dial had before.
    float setFloatValue(float value);
    void setDefaultFloatValue(float value);
    void resetToDefault();

    // Degrees, Qt's convention; a travel of 360 makes the dial wrap.
    void setAngles(int travel, int start);
    // size is in pixels, already scaled.
    void setDialSize(int size);
    // 0 the whole travel, 1 from the start to the value, 2 from the middle
    // to the value; anything else draws no arc.
    void setArcMode(int mode);
    void setGradient(const QConicalGradient& gradient);

    void setColors(const ColorSet& colors);
    // The normal needle and arc.
    void setAccentColor(const QColor& color);
    void resetColors();

    void setTipOffset(const QPoint& offset) { m_tipOffset = offset; }
    // Off: the dial shows no value tip of its own (its owner shows one).
    void setValueTipEnabled(bool enabled) { m_showTip = enabled; }
    // Text put before the value in the tip, e.g. the name of what it sets.
    void setValueTipPrefix(const QString& prefix) { m_tipPrefix = prefix; }
    // The value tip's text: the prefix, then "50%" ("50.25%" where there
    // are hundredths or with Shift held) in float mode, the value otherwise.
    QString valueTipText() const;
    void showTipText(const QString& text);

public slots:
    void setEnabled(bool enabled);
    void onValueChanged(int value);

signals:
    void valueChanged(double value);
    void valueHasChanged();

protected:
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
    void changeEvent(QEvent* event) override;

private:
    enum ColorRole { KnobColor, NeedleColor, OutlineColor, ArcColor };
    enum ColorSetIndex { NormalSet, HoverSet, DisabledSet };

    // The integer value of a float one, rounded half up.
    int stepOf(float value) const;
    void showValueTip();
    QPoint tipPlace() const;
    double valueFraction() const;
    int needleDegrees() const;
    void updateNeedle(double radians);
    void updateGeometryRects();
    const QColor& color(ColorRole role) const { return m_colorSets[m_currentSet][role]; }

    int m_defaultValue = -1;
    std::array<ColorSet, 3> m_colorSets;
    ColorSetIndex m_currentSet = NormalSet;
    int m_travelAngle = 300;
    int m_startAngle = 240;
    QRectF m_knobRect;
    QRectF m_arcRect;
    QLineF m_needle;

    double m_outerSize = 0;
    double m_arcDiameter = 0;
    double m_arcWidth = 0;
    double m_knobDiameter = 0;
    double m_knobOutlineWidth = 0;
    double m_needleLength = 0;
    double m_needleRadius = 0;
    double m_needleWidth = 0;
    double m_needleOutline = 0;

    bool m_pressed = false;
    QPoint m_lastPos;
    QPoint m_pressCursorPos;

    bool m_hasGradient = false;
    QConicalGradient m_gradient;
    int m_arcMode = 1;
    double m_lastNeedleAngle = 0;

    bool m_showTip = true;
    bool m_floatMode = true;
    int m_steps = 10000;
    float m_floatMinimum = 0.0f;
    float m_floatMaximum = 1.0f;
    bool m_fine = false;
    QPoint m_tipOffset;
    QString m_tipPrefix;
};
