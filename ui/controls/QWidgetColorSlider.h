#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QVexSliderWithText;

// One component of a light colour (a white, amber, ultraviolet or the
// intensity) behind an on/off switch that says whether the component takes
// part in the colour. Switched off, the row is greyed; a press on its greyed
// number or slider switches it on.
class QWidgetColorSlider : public QWidget
{
    Q_OBJECT

public:
    QWidgetColorSlider(QWidget *parent, const QColor &swatch);

    void setName(const QString &name);
    float value() const { return m_value; }
    bool isActive() const;
    // A negative value is stored but leaves the slider where it is.
    void setValue(float value);
    void setActive(bool active);

    QAbstractButton *switchButton() const { return m_switch; }
    QVexSliderWithText *slider() const { return m_slider; }

    // The slider-with-text both rows are built from, watched by its owner.
    static QVexSliderWithText *createChannelSlider(QWidget *owner);
    // A press on a greyed part switches the row on; neither it nor its
    // release is used for anything else.
    static bool isPressOnGreyed(QObject *watched, QEvent *event);
    // A press on a greyed part switches the row on (`activate`) and is used
    // up with its release: enabled now, the part would take them as an edit
    // of its own. `pressed` remembers the part between the two.
    static bool takeGreyedPress(QObject *watched, QEvent *event, QObject *&pressed,
                                const std::function<void()> &activate);
    // The on/off switch both rows start with.
    static QAbstractButton *createSwitch(QWidget *parent);

signals:
    void editingFinished();

public slots:
    void onSwitchButtonClicked(bool on);
    void onValueChanged();
    void onValueChanging(float value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The greyed part whose press switched the row on, until its release.
    QObject *m_greyedPress = nullptr;
    float m_value = 0.0f;
    QAbstractButton *m_switch;
    QLabel *m_name;
    QLabel *m_swatch;
    QVexSliderWithText *m_slider;
};
