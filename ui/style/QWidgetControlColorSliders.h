#pragma once

#include "QVexColor.h"

#include <QFrame>
#include <QList>
#include <QWidget>

class QWidgetColorSlider;
class QWidgetRGBColorSlider;

// The slider panel of the colour dialog: red, green and blue on one row,
// then a row each for white, warm white, cold white, amber, ultraviolet and
// the intensity. A row that is switched off leaves its components out of
// the colour.
class QWidgetControlColorSliders : public QWidget
{
    Q_OBJECT

public:
    explicit QWidgetControlColorSliders(QWidget *parent = nullptr);

    // The RGB row's colour when it is on, with the component of every other
    // row that is on.
    QVexColor color() const;

    QWidgetRGBColorSlider *rgbRow() const { return m_rgb; }
    // The row of a component of QVexColor from white to intensity; null for
    // red, green and blue.
    QWidgetColorSlider *componentRow(int component) const;

    // A plain line named after its shape ("HLine", "VLine"), which the style
    // sheet colours, this many pixels thick.
    static QFrame *createSeparator(QFrame::Shape shape, int thickness, QWidget *parent = nullptr);

signals:
    void colorChanged(const QVexColor &color);
    void editingFinished();

public slots:
    // Every row shows whether the colour sets its components, and with what;
    // no row reports the change as an edit.
    void setColor(const QVexColor &color);

private:
    struct Row
    {
        QWidgetColorSlider *slider;
        int component;
    };

    QWidgetRGBColorSlider *m_rgb;
    QList<Row> m_rows;
};
