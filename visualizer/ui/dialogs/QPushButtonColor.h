#pragma once

#include <QColor>
#include <QPushButton>

// A button that shows a colour and, pressed, lets the user choose another.
class QPushButtonColor : public QPushButton
{
    Q_OBJECT
public:
    explicit QPushButtonColor(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

signals:
    void colorUpdated();

public slots:
    void updateColor();

private:
    QColor m_color = Qt::white;
};
