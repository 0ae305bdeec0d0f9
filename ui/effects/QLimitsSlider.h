#pragma once

#include "QLimitsSliderBase.h"

// The setup screen's vertical dimmer range: arrow-shaped handles on either
// side of a line and a number field at each end.
class QLimitsSlider : public QLimitsSliderBase
{
    Q_OBJECT

public:
    QLimitsSlider(QWidget *parent, int orientation = Qt::Vertical, bool withEdits = true,
                  bool independent = false);

    // Values beyond 0..1 are bounded; one that is not a number changes
    // nothing.
    void setMaxValue(double value, bool moveHandle) override;
    void setMinValue(double value, bool moveHandle) override;
    // Silently, minimum first, so a pair below the shown one lands whole.
    void setValues(float minimum, float maximum);
    void setColors(const QColor &range, const QColor &track, const QColor &outline, const QColor &fill,
                   const QColor &bar, const QColor &hover, const QColor &disabled);
    void setTooltipsVisible(bool visible);

signals:
    void minValueChanging(float value);
    void maxValueChanging(float value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    int partAt(const QPointF &point, bool press) const override;
    QString tooltipText(int part) const override;
    void updateRange() override;
    void placeHandles() override;
    void dragMargins(qreal &start, qreal &end) const override;

private slots:
    void onLineEditMinValueChanging(float value);
    void onLineEditMaxValueChanging(float value);

private:
    void placeHandle(int part);
    void setFieldsFine(bool fine);
    QPolygonF outline(int part) const;
    QRectF barOf(int part) const;

    QColor m_rangeColor;
    QColor m_trackColor;
    QColor m_outlineColor;
    QColor m_fillColor;
    QColor m_barColor;
    QColor m_hoverColor;
    QColor m_disabledColor;
};
