#pragma once

#include <QComboBox>

// The program's combo box: the wheel steps through the items only while the
// box has the keyboard focus, so scrolling a page never changes a setting.
class QCustomComboBox : public QComboBox
{
public:
    explicit QCustomComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
