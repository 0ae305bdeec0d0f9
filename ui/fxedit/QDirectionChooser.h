#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QPXR5AdvancedPushButton;

// A 3 x 3 pad of toggle buttons choosing one of nine directions: 0 the
// centre, then left, right, up-left, up, down, up-right, down-left and
// down-right. What a direction means is the effect's business.
class QDirectionChooser : public QWidget
{
    Q_OBJECT

public:
    explicit QDirectionChooser(QWidget *parent = nullptr);

    int value() const { return m_value; }
    // Emits nothing; an index without a button keeps the checks as they are.
    void setValue(int id);

signals:
    // Every click, also on the button already checked.
    void valueChanged(int id);

private slots:
    void directionChanged(QAbstractButton *button);

private:
    void syncButtons();

    QButtonGroup *m_group;
    QList<QPXR5AdvancedPushButton *> m_buttons;
    // No button is checked until the owner sets a value.
    int m_value = -1;
};
