/*
 * Builds a row of switch, name, colour swatch and slider, and keeps the switch and the greying of
 * the other parts in step through setActive(). The slider's steps reach setValue() by
 * onValueChanging(); its finished change goes through onValueChanged(), which first switches the
 * row on. Both paths end in editingFinished(), so a listener hears the steps as well as the
 * result. The static helpers are used by QWidgetRGBColorSlider too, and they expect the owner to
 * pass its filtered events to takeGreyedPress().
 */
#include "QWidgetColorSlider.h"

#include "QVexSlider.h"
#include "QVexSliderWithText.h"
#include "QVexStyle.h"
#include "QVexSwitchButton.h"
#include "QtVexWord.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

QAbstractButton *QWidgetColorSlider::createSwitch(QWidget *parent)
{
    auto *button = new QVexSwitchButton(parent);
    button->setIconSize(QSize(QVexStyle::scaledLength(30), QVexStyle::scaledLength(18)));
    return button;
}

QVexSliderWithText *QWidgetColorSlider::createChannelSlider(QWidget *owner)
{
    const auto scaled = [](int length) { return double(QVexStyle::scaledLength(length)); };
    // Without a style instance the slider gets invalid colours instead of a null access.
    const auto colour = [](int index) {
        const QVexStyle *style = QVexStyle::instance();
        return style ? style->color(index) : QColor();
    };
    auto *channel = new QVexSliderWithText(0, QVexSliderWithText::FloatType, owner);
    channel->setFixedSize(QVexStyle::scaledLength(206), QVexStyle::scaledLength(16));
    QVexSlider *slider = channel->slider();
    slider->setObjectName(QStringLiteral("EffectPanelSlider"));
    channel->setFloatRange(0.0f, 1.0f);
    slider->setHandleMetrics(scaled(7), scaled(2), scaled(4));
    slider->setColors(colour(26), colour(26), colour(33), colour(34), colour(35));
    slider->setGroove(scaled(4), colour(41), scaled(3));
    // The number field and the slider are watched separately, because a press goes to whichever of
    // them lies under the mouse. The owner's eventFilter() sees it even while they are disabled.
    channel->textField()->installEventFilter(owner);
    slider->installEventFilter(owner);
    return channel;
}

bool QWidgetColorSlider::isPressOnGreyed(QObject *watched, QEvent *event)
{
    // The widget test comes before the cast, which would be invalid for another kind of object.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    return !static_cast<QWidget *>(watched)->isEnabled();
}

QWidgetColorSlider::QWidgetColorSlider(QWidget *parent, const QColor &swatch)
    : QWidget(parent)
    , m_switch(createSwitch(this))
    , m_name(new QLabel(QtVexWord::tr("Name"), this))
    , m_swatch(new QLabel(this))
    , m_slider(createChannelSlider(this))
{
    setObjectName(QStringLiteral("QWidgetColorSlider"));
    {
        // Set, not switched: the picture switch would slide across.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(true);
    }
    m_name->setObjectName(QStringLiteral("QColorSliderLabel"));
    m_name->setFixedWidth(QVexStyle::scaledLength(100));

    const qreal ratio = devicePixelRatioF();
    const int side = QVexStyle::scaledLength(16);
    // The pixmap is sized in device pixels and then told its ratio, so it stays sharp: a side of
    // 16 at ratio 2 makes 32 by 32 pixels shown as 16 by 16.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(swatch);
    m_swatch->setPixmap(pixmap);

    auto *row = new QHBoxLayout(this);
    row->setAlignment(Qt::AlignLeft);
    row->setContentsMargins(QVexStyle::scaledLength(9), 0, QVexStyle::scaledLength(10), 0);
    row->setSpacing(QVexStyle::scaledLength(9));
    row->addWidget(m_switch);
    row->addWidget(m_name);
    row->addWidget(m_swatch);
    row->addStretch();
    row->addWidget(m_slider, 1, Qt::AlignVCenter);

    setActive(false);
    connect(m_slider, &QVexSliderWithText::valueHasChanged, this, &QWidgetColorSlider::onValueChanged);
    connect(m_slider, QOverload<float>::of(&QVexSliderWithText::valueChanging), this,
            &QWidgetColorSlider::onValueChanging);
    connect(m_switch, &QAbstractButton::toggled, this, &QWidgetColorSlider::onSwitchButtonClicked);
    m_slider->setFloatValue(0.0f);
}

void QWidgetColorSlider::setName(const QString &name)
{
    m_name->setText(name);
}

bool QWidgetColorSlider::isActive() const
{
    return m_switch->isChecked();
}

void QWidgetColorSlider::setValue(float value)
{
    m_value = value;
    if (value >= 0.0f && value != m_slider->floatValue()) {
        // This blocker ends with the if block, so the editingFinished() below still goes out,
        // whether or not the slider had to move.
        const QSignalBlocker quiet(this);
        m_slider->blockSignals(true);
        m_slider->setFloatValue(value);
        m_slider->blockSignals(false);
    }
    emit editingFinished();
}

void QWidgetColorSlider::setActive(bool active)
{
    {
        // Silenced, or toggled would lead back into onSwitchButtonClicked() and emit
        // editingFinished(). A caller of setActive() that wants the signal emits it itself.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(active);
    }
    m_name->setEnabled(active);
    m_swatch->setEnabled(active);
    m_slider->setEnabled(active);
}

void QWidgetColorSlider::onValueChanging(float value)
{
    setValue(value);
}

void QWidgetColorSlider::onValueChanged()
{
    setActive(true);
    setValue(m_slider->floatValue());
}

void QWidgetColorSlider::onSwitchButtonClicked(bool on)
{
    setActive(on);
    emit editingFinished();
}

// The press enables the part and stores it in `pressed`; the matching release clears it again, and
// the next press passes through because the part is now enabled. `pressed` is only compared, never
// dereferenced.
bool QWidgetColorSlider::takeGreyedPress(QObject *watched, QEvent *event, QObject *&pressed,
                                         const std::function<void()> &activate)
{
    if (isPressOnGreyed(watched, event)) {
        activate();
        pressed = watched;
        return true;
    }
    if (watched == pressed && event->type() == QEvent::MouseButtonRelease) {
        pressed = nullptr;
        return true;
    }
    return false;
}

bool QWidgetColorSlider::eventFilter(QObject *watched, QEvent *event)
{
    if (QWidgetColorSlider::takeGreyedPress(watched, event, m_greyedPress, [this] { setActive(true); }))
        return true;
    return QWidget::eventFilter(watched, event);
}
