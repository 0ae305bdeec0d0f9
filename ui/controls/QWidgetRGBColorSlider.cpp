/*
 * Stacks three channel rows behind one switch and keeps m_color, the sliders and the colour button
 * in step. A drag step goes through channelChanging(), which updates the colour and the button; a
 * finished change goes through channelChanged(), which also switches the control on and passes the
 * whole colour to setColor(). setColor() is where the sliders are written and colorChanged() is
 * emitted. The switch, the sliders and the greyed-press handling come from QWidgetColorSlider's
 * static helpers.
 */
#include "QWidgetRGBColorSlider.h"

#include "QVexSliderWithText.h"
#include "QVexStyle.h"
#include "QWidgetColorSlider.h"
#include "QtVexWord.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidgetRGBColorSlider::QWidgetRGBColorSlider(QWidget *parent)
    : QWidget(parent)
    , m_switch(QWidgetColorSlider::createSwitch(this))
    , m_rgbLabel(new QLabel(QtVexWord::tr("RGB"), this))
    , m_colorButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("QWidgetRGBColorSlider"));
    setMinimumSize(QVexStyle::scaledLength(250), QVexStyle::scaledLength(90));
    m_rgbLabel->setObjectName(QStringLiteral("QColorSliderLabel"));
    m_rgbLabel->setFixedWidth(QVexStyle::scaledLength(100));
    m_colorButton->setObjectName(QStringLiteral("QColorSliderButton"));
    m_colorButton->setFixedSize(QVexStyle::scaledLength(16), QVexStyle::scaledLength(16));

    const int gap = QVexStyle::scaledLength(9);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(gap, 0, QVexStyle::scaledLength(10), 0);
    column->setSpacing(0);
    // The order here fixes the order of m_sliders, which the connections below and channelSlider()
    // rely on.
    const char *const names[] = {"Red", "Green", "Blue"};
    for (int channel = 0; channel < 3; ++channel) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(gap);
        // The first row also carries the switch, the label and the colour button; the other two
        // hold just a name and a slider, pushed to the right.
        if (channel == 0) {
            row->setAlignment(Qt::AlignLeft);
            row->addWidget(m_switch);
            row->addWidget(m_rgbLabel);
            row->addWidget(m_colorButton);
            row->addStretch();
        } else {
            row->setAlignment(Qt::AlignRight);
        }
        auto *name = new QLabel(QtVexWord::tr(names[channel]), this);
        name->setObjectName(QStringLiteral("QColorSliderLabel2"));
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(name);
        QVexSliderWithText *slider = QWidgetColorSlider::createChannelSlider(this);
        m_sliders << slider;
        row->addWidget(slider);
        column->addLayout(row);
    }

    connect(m_colorButton, &QPushButton::clicked, this, &QWidgetRGBColorSlider::onColorButtonClicked);
    const auto changing = QOverload<float>::of(&QVexSliderWithText::valueChanging);
    connect(m_sliders.at(0), changing, this, &QWidgetRGBColorSlider::onRedValueChanging);
    connect(m_sliders.at(0), &QVexSliderWithText::valueHasChanged, this, &QWidgetRGBColorSlider::onRedValueChanged);
    connect(m_sliders.at(1), changing, this, &QWidgetRGBColorSlider::onGreenValueChanging);
    connect(m_sliders.at(1), &QVexSliderWithText::valueHasChanged, this,
            &QWidgetRGBColorSlider::onGreenValueChanged);
    connect(m_sliders.at(2), changing, this, &QWidgetRGBColorSlider::onBlueValueChanging);
    connect(m_sliders.at(2), &QVexSliderWithText::valueHasChanged, this, &QWidgetRGBColorSlider::onBlueValueChanged);
    connect(m_switch, &QAbstractButton::toggled, this, &QWidgetRGBColorSlider::onSwitchButtonClicked);

    setActive(false);
    // Needs the three sliders to exist, since setColor() writes to each of them.
    setColor(QVexColor::fromGlobalColor(Qt::black));
}

bool QWidgetRGBColorSlider::isActive() const
{
    return m_switch->isChecked();
}

void QWidgetRGBColorSlider::setColor(const QVexColor &color)
{
    m_color = color;
    for (int channel = 0; channel < 3; ++channel) {
        QVexSliderWithText *slider = m_sliders.at(channel);
        // Blocked so that writing the sliders cannot come back through channelChanged(), which
        // would switch the control on and call setColor() again.
        slider->blockSignals(true);
        slider->setFloatValue(m_color.component(channel));
        slider->blockSignals(false);
    }
    paintColorButton(m_color.toQColor(false));
    // Emitted even when the colour is the same as before, so a listener that calls setColor() in
    // return must break the loop itself.
    emit colorChanged(m_color);
}

void QWidgetRGBColorSlider::setActive(bool active)
{
    {
        // Silenced so that a change made by code does not run onSwitchButtonClicked() and emit
        // editingFinished().
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(active);
    }
    m_colorButton->setEnabled(active);
    m_rgbLabel->setEnabled(active);
    for (QVexSliderWithText *slider : qAsConst(m_sliders))
        slider->setEnabled(active);
}

void QWidgetRGBColorSlider::paintColorButton(const QColor &color)
{
    // name() gives #rrggbb without alpha, so the button shows an opaque colour.
    m_colorButton->setStyleSheet(QStringLiteral("QPushButton{background-color:%1;}").arg(color.name()));
}

// The slider already shows the value, so only the stored colour and the button follow.
// colorChanged() is left to the end of the change.
void QWidgetRGBColorSlider::channelChanging(int channel, float value)
{
    m_color.setComponent(channel, value);
    paintColorButton(m_color.toQColor(false));
    emit editingFinished();
}

void QWidgetRGBColorSlider::channelChanged(int channel)
{
    QVexColor color = m_color;
    color.setComponent(channel, m_sliders.at(channel)->floatValue());
    setActive(true);
    setColor(color);
    emit editingFinished();
}

void QWidgetRGBColorSlider::onRedValueChanging(float value)
{
    channelChanging(QVexColor::Red, value);
}

void QWidgetRGBColorSlider::onGreenValueChanging(float value)
{
    channelChanging(QVexColor::Green, value);
}

void QWidgetRGBColorSlider::onBlueValueChanging(float value)
{
    channelChanging(QVexColor::Blue, value);
}

void QWidgetRGBColorSlider::onRedValueChanged()
{
    channelChanged(QVexColor::Red);
}

void QWidgetRGBColorSlider::onGreenValueChanged()
{
    channelChanged(QVexColor::Green);
}

void QWidgetRGBColorSlider::onBlueValueChanged()
{
    channelChanged(QVexColor::Blue);
}

void QWidgetRGBColorSlider::onColorButtonClicked()
{
    const QColor chosen = QColorDialog::getColor(m_color.toQColor(false), this, QtVexWord::tr("Select a color..."),
                                                 QColorDialog::ShowAlphaChannel);
    // A cancelled dialog gives an invalid colour, which sets nothing.
    const QVexColor color = QVexColor::fromQColor(chosen);
    // Emits colorChanged() through setColor() but no editingFinished(), unlike the sliders.
    if (color.hasAnyComponent())
        setColor(color);
}

void QWidgetRGBColorSlider::onSwitchButtonClicked(bool on)
{
    setActive(on);
    emit editingFinished();
    // Switched off, the button turns black, because the name of an invalid QColor is #000000.
    // m_color is untouched, so switching on again brings the old colour back. Painting last also
    // covers a colour that a directly connected listener sets during the signal.
    paintColorButton(on ? m_color.toQColor(false) : QColor());
}

bool QWidgetRGBColorSlider::eventFilter(QObject *watched, QEvent *event)
{
    // One m_greyedPress serves the three channels, and a press on any greyed slider or number
    // enables them together.
    if (QWidgetColorSlider::takeGreyedPress(watched, event, m_greyedPress, [this] { setActive(true); }))
        return true;
    return QWidget::eventFilter(watched, event);
}
