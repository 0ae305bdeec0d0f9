#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

// A row of small plain colour buttons, one per colour of a list, that
// reports the colour clicked.
class QColorListSelector : public QWidget
{
    Q_OBJECT

public:
    QColorListSelector(QWidget *parent, const QColor &current);

    // Replaces the buttons: the button at index i has the id i.
    void setColors(const QList<QColor> &colors);
    void setSpacing(int spacing);

signals:
    void colorChanged(QColor color);

private slots:
    void onButtonClicked(QAbstractButton *button);

private:
    QList<QColor> m_colors;
    QColor m_current;
    QHBoxLayout *m_layout;
    QButtonGroup *m_group;
};
