#pragma once

#include "QVexColor.h"

#include <QAbstractButton>

// A colour swatch: one colour of the light-source colour type as a rounded
// square, with a corner mark for colours that use extra emitters or a
// label with the colour temperature. Reports left clicks and double-clicks
// with the colour.
class QButtonColor : public QAbstractButton
{
    Q_OBJECT

public:
    explicit QButtonColor(QWidget *parent = nullptr);

    void setColor(const QVexColor &color);
    // 1 and 5 mark colours with extra emitters, 3 shows the temperature, any
    // other value the plain swatch. No repaint of its own: set it before the
    // colour.
    void setDisplayType(int type) { m_displayType = type; }
    QVexColor color() const { return m_color; }

    // The temperature label as last painted.
    QString temperatureText() const { return m_temperatureText; }

signals:
    void buttonToggled(const QVexColor &color);
    void buttonDoubleClicked(const QVexColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVexColor m_color;
    bool m_hover = false;
    QString m_temperatureText;
    int m_displayType = 1;
};
