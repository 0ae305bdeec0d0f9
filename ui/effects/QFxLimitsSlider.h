#pragma once

#include "QLimitsSliderBase.h"

// The slim range slider of the effect editor's preset rows and the trigger
// settings: two round handles on a bar, where the minimum may also be
// switched OFF (−1) and a double click resets.
class QFxLimitsSlider : public QLimitsSliderBase
{
    Q_OBJECT

public:
    QFxLimitsSlider(QWidget *parent, int orientation = Qt::Horizontal, bool withEdits = false,
                    bool independent = false);

    // A value that is not a number changes nothing.
    void setMaxValue(double value, bool moveHandle) override;
    // Exactly −1 switches the minimum OFF.
    void setMinValue(double value, bool moveHandle) override;

signals:
    void valueChanging(float fMin, float fMax);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    int partAt(const QPointF &point, bool press) const override;
    QString tooltipText(int part) const override;
    void updateRange() override;
    void placeHandles() override;
    bool canMove(int part) const override;

private slots:
    void onLineEditMinValueChanging(float value);
    void onLineEditMaxValueChanging(float value);

private:
    bool isOff() const { return m_minimum == -1; }
    QRectF paintedTrack() const;
    QString minText() const;
    void changed();

    QColor m_trackColor;
    QColor m_normalColor;
    QColor m_hoverColor;
    QColor m_disabledColor;
};
