#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QLayoutItem;

// A titled section of a visualizer panel: the style sheet's title strip
// over a grid of controls.
class CGroupBox : public QWidget
{
    Q_OBJECT
public:
    explicit CGroupBox(QWidget *parent = nullptr);

    // Shown translated.
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QGridLayout *grid() const { return m_grid; }

    void addWidget(QWidget *widget, int row, int column, int rowSpan = 1, int columnSpan = 1,
                   Qt::Alignment alignment = Qt::Alignment());
    void addItem(QLayoutItem *item, int row, int column, int rowSpan = 1, int columnSpan = 1,
                 Qt::Alignment alignment = Qt::Alignment());
    void removeWidget(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_iconLabel;
    QLabel *m_titleLabel;
    QGridLayout *m_grid;
    QString m_title;
};

// The thin upright line between groups of buttons.
class CVerticalSeparator : public QWidget
{
    Q_OBJECT
public:
    explicit CVerticalSeparator(QWidget *parent = nullptr);
};
