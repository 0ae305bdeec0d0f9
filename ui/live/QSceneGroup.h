#pragma once

#include <QList>
#include <QWidget>

class CSceneBank;
class QButtonScene;

// The page of one scene bank: its scene buttons, in the bank's order, under
// a line in the bank colour. Subclasses decide how the buttons are placed.
class QSceneGroup : public QWidget
{
    Q_OBJECT

public:
    QSceneGroup(CSceneBank *bank, QWidget *parent);
    ~QSceneGroup() override;

    virtual void setBank(CSceneBank *bank);
    virtual void updateLayout() = 0;

    CSceneBank *bank() const { return pBank; }
    int buttonCount() const { return buttons.size(); }
    // Null past the end.
    QButtonScene *button(int index) const { return buttons.value(index); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QList<QButtonScene *> buttons;
    CSceneBank *pBank;
};
