#pragma once

#include "QVexColor.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVexSliderWithText;

// The red, green and blue components of a light colour behind one on/off
// switch, with a button showing the colour that opens the colour dialog.
// colorChanged comes when a change is complete, editingFinished() also on
// every step of a drag.
class QWidgetRGBColorSlider : public QWidget
{
    Q_OBJECT

public:
    explicit QWidgetRGBColorSlider(QWidget *parent = nullptr);

    void setColor(const QVexColor &color);
    QVexColor color() const { return m_color; }
    bool isActive() const;
    void setActive(bool active);

    QAbstractButton *switchButton() const { return m_switch; }
    QPushButton *colorButton() const { return m_colorButton; }
    // 0 red, 1 green, 2 blue.
    QVexSliderWithText *channelSlider(int channel) const { return m_sliders.value(channel); }

signals:
    void colorChanged(const QVexColor &color);
    void editingFinished();

public slots:
    void onRedValueChanged();
    void onGreenValueChanged();
    void onBlueValueChanged();
    void onRedValueChanging(float value);
    void onGreenValueChanging(float value);
    void onBlueValueChanging(float value);
    void onColorButtonClicked();
    void onSwitchButtonClicked(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The greyed part whose press switched the row on, until its release.
    QObject *m_greyedPress = nullptr;
    void channelChanging(int channel, float value);
    void channelChanged(int channel);
    void paintColorButton(const QColor &color);

    QVexColor m_color;
    QAbstractButton *m_switch;
    QLabel *m_rgbLabel;
    QPushButton *m_colorButton;
    QList<QVexSliderWithText *> m_sliders;
};
