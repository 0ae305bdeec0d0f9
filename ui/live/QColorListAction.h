#pragma once

#include <QColor>
#include <QWidgetAction>

// A menu entry showing the preset colours as a row of swatches; a click on
// one closes the menu and reports the colour.
class QColorListAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit QColorListAction(QObject *parent);

signals:
    void colorChanged(QColor color);

protected:
    QWidget *createWidget(QWidget *parent) override;
};

class QColorListSelector;

// The swatch row of the live screen's menus: the preset colours, no colour
// current.
QColorListSelector *createPresetColorSelector(QWidget *parent);
