#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QImage>
#include <QPoint>
#include <QRadialGradient>
#include <QWidget>

// A round hue/saturation picker for touch screens: the angle gives the hue,
// the distance from the centre the saturation, the value is always full.
// Pressing or dragging anywhere picks the colour under the finger at once;
// outside the disc that is the fully saturated hue of the direction.
class QVexColorWheel : public QWidget
{
    Q_OBJECT

public:
    explicit QVexColorWheel(QWidget *parent = nullptr);

    // Moves the marker; emits nothing.
    void setColor(const QColor &color);
    // Sizes the wheel for a cell of its user: the whole wheel, its margin and
    // the marker grow or shrink together.
    void setScale(float factor);

signals:
    void colorChanged(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBackground();
    QColor colorAt(const QPoint &pos) const;
    QPoint positionOf(const QColor &color) const;
    void pickAt(const QPoint &pos);
    void updateHover(const QPoint &pos);

    QColor m_color = Qt::white;
    QPoint m_marker;
    QPoint m_origin;
    int m_radius = 0;
    double m_margin = 0.0;
    double m_markerRadius = 0.0;
    double m_markerHalfSize = 0.0;
    double m_markerPenWidth = 0.0;
    bool m_pressed = false;
    bool m_hovered = false;
    QImage m_background;
    QConicalGradient m_hueGradient;
    QRadialGradient m_saturationGradient;
    QColor m_backgroundColor;
    QColor m_markerOutlineColor;
};
