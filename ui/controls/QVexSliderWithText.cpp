/*
 * Keeps a slider and a number field in step, with the slider as the holder of the value: value()
 * and floatValue() read it and updateText() writes it to the field. A slider change rewrites the
 * field and goes out as valueChanging. A field change is set on the slider with the slider's
 * signals blocked, reported, and then the field is rewritten from the slider. The constructor
 * makes just one of the two fields, so later code asks which pointer is set.
 */
#include "QVexSliderWithText.h"

#include "QVexFloatEdit.h"
#include "QVexIntEdit.h"
#include "QVexSlider.h"
#include "QVexStyle.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>

QVexSliderWithText::QVexSliderWithText(int layoutType, int valueType, QWidget* parent)
    : QWidget(parent)
    , m_valueType(valueType)
    , m_layoutType(layoutType)
{
    QLineEdit* field = nullptr;
    if (m_valueType == FloatType)
        field = m_floatEdit = new QVexFloatEdit(this, 2);
    else
        field = m_intEdit = new QVexIntEdit(this);
    field->setAlignment(Qt::AlignHCenter);
    // The slider keeps its place when an owner hides the number.
    QSizePolicy policy = field->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    field->setSizePolicy(policy);

    const bool horizontal = m_layoutType < 2;
    m_slider = new QVexSlider(horizontal ? Qt::Horizontal : Qt::Vertical, this);
    m_slider->setObjectName(QStringLiteral("QVexSliderWithText_Slider"));
    // The field shows the value already.
    m_slider->setValueTipVisible(false);

    m_layout = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (horizontal) {
        field->setObjectName(QStringLiteral("SliderLineEditH"));
        field->setFixedWidth(QVexStyle::scaledLength(36));
    } else {
        field->setObjectName(QStringLiteral("SliderLineEditV"));
        field->setFixedHeight(QVexStyle::scaledLength(24));
    }
    const Qt::Alignment across = horizontal ? Qt::AlignVCenter : Qt::AlignHCenter;
    if (m_layoutType == 0 || m_layoutType == 2) {
        m_layout->addWidget(field);
        m_layout->addWidget(m_slider, 0, across);
    } else {
        m_layout->addWidget(m_slider, 0, across);
        m_layout->addWidget(field);
    }

    if (m_floatEdit) {
        // In float mode the slider still has its int signal, but only the float one is wired, so
        // one move gives one valueChanging.
        connect(m_slider, QOverload<float>::of(&QVexSlider::valueChanged), this,
                QOverload<float>::of(&QVexSliderWithText::onSliderValueChanging));
        connect(m_floatEdit, &QVexFloatEdit::valueChanging, this,
                QOverload<float>::of(&QVexSliderWithText::onLineEditMouseChanging));
        connect(m_floatEdit, &QVexFloatEdit::valueChanged, this, &QVexSliderWithText::onValueHasChanged);
    } else {
        // QVexSlider's valueChanged(float) hides the int signal of its base class, so that one is
        // named through QSlider.
        connect(m_slider, QOverload<int>::of(&QSlider::valueChanged), this,
                QOverload<int>::of(&QVexSliderWithText::onSliderValueChanging));
        connect(m_intEdit, &QVexIntEdit::valueChanging, this,
                QOverload<int>::of(&QVexSliderWithText::onLineEditMouseChanging));
        connect(m_intEdit, &QVexIntEdit::valueChanged, this, &QVexSliderWithText::onValueHasChanged);
    }
    connect(m_slider, &QVexSlider::valueHasChanged, this, &QVexSliderWithText::onValueHasChanged);
}

QLineEdit* QVexSliderWithText::textField() const
{
    if (m_floatEdit)
        return m_floatEdit;
    return m_intEdit;
}

// An unchanged value or blocked signals bring no call of onSliderValueChanging, so the field is
// rewritten here in any case.
void QVexSliderWithText::setValue(int value)
{
    m_slider->setValue(value);
    updateText();
}

void QVexSliderWithText::setFloatValue(float value)
{
    m_slider->setFloatValue(value);
    updateText();
}

int QVexSliderWithText::value() const
{
    return m_slider->value();
}

float QVexSliderWithText::floatValue() const
{
    return m_slider->floatValue();
}

void QVexSliderWithText::setRange(int minimum, int maximum)
{
    m_slider->setRange(minimum, maximum);
    if (m_intEdit)
        m_intEdit->setRange(minimum, maximum);
}

// The field's limits are the slider's times the factor, rounded to whole numbers: with a factor of
// 100, 0.125 to 1 gives 13 to 100. The factor must not be 0, as onLineEditMouseChanging(float)
// divides by it.
void QVexSliderWithText::setFloatRange(float minimum, float maximum, int steps, int factor)
{
    m_slider->setFloatRange(minimum, maximum, steps);
    if (factor != -1)
        m_factor = factor;
    if (m_floatEdit)
        m_floatEdit->setRange(float(qRound(m_factor * minimum)), float(qRound(m_factor * maximum)));
}

void QVexSliderWithText::setDefaultValue(int value)
{
    m_slider->setDefaultValue(value);
    if (m_intEdit)
        m_intEdit->setDefaultValue(value);
}

// The field keeps its default in display units: 0.5 with a factor of 100 becomes 50. A factor
// changed later does not reach it, so call setFloatRange first.
void QVexSliderWithText::setDefaultFloatValue(float value)
{
    m_slider->setDefaultFloatValue(value);
    if (m_floatEdit)
        m_floatEdit->setDefaultValue(float(m_factor) * value);
}

void QVexSliderWithText::setSuffix(const QString& suffix)
{
    if (m_floatEdit)
        m_floatEdit->setSuffix(suffix);
    else
        m_intEdit->setSuffix(suffix);
}

void QVexSliderWithText::setDragSteps(float step, float fineStep)
{
    if (m_floatEdit)
        m_floatEdit->setDragSteps(step, fineStep);
    else
        m_intEdit->setDragSteps(step, fineStep);
}

void QVexSliderWithText::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

// Hides the QObject method, which is not virtual, so it must be called on this type. While
// blocked, setValue and setFloatValue still update the field, as they call updateText()
// themselves. No former state is kept: false unblocks all three.
void QVexSliderWithText::blockSignals(bool block)
{
    QWidget::blockSignals(block);
    m_slider->blockSignals(block);
    textField()->blockSignals(block);
}

void QVexSliderWithText::updateText()
{
    // Showing a value is no edit of the field.
    const QSignalBlocker quiet(textField());
    if (m_floatEdit)
        m_floatEdit->setValue(m_slider->floatValue() * float(m_factor));
    else
        m_intEdit->setValue(m_slider->value());
}

void QVexSliderWithText::onSliderValueChanging(int)
{
    updateText();
    emit valueChanging(m_slider->value());
}

void QVexSliderWithText::onSliderValueChanging(float)
{
    updateText();
    emit valueChanging(m_slider->floatValue());
}

// With its signals on, the slider would come back through onSliderValueChanging and the same move
// would be reported twice. The block ends before valueChanging goes out.
void QVexSliderWithText::onLineEditMouseChanging(int value)
{
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(value);
    }
    emit valueChanging(value);
    // The field shows what the slider took, within the slider's range.
    updateText();
}

void QVexSliderWithText::onLineEditMouseChanging(float value)
{
    // Back from display units: 37.5 in the field with a factor of 100 is 0.375 on the slider.
    const float sliderValue = value / float(m_factor);
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setFloatValue(sliderValue);
    }
    emit valueChanging(sliderValue);
    updateText();
}

void QVexSliderWithText::onValueHasChanged()
{
    emit valueHasChanged();
}

void QVexSliderWithText::keyPressEvent(QKeyEvent* event)
{
    if (m_floatEdit && event->key() == Qt::Key_Shift)
        m_floatEdit->setFineMode(true);
    QWidget::keyPressEvent(event);
}

void QVexSliderWithText::keyReleaseEvent(QKeyEvent* event)
{
    if (m_floatEdit && event->key() == Qt::Key_Shift)
        m_floatEdit->setFineMode(false);
    QWidget::keyReleaseEvent(event);
}

void QVexSliderWithText::paintEvent(QPaintEvent*)
{
    // Only the style sheet's background: the children draw the rest.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Each call adds another five entries, so contextMenuEvent calls it only when there is no menu
// yet.
void QVexSliderWithText::fillContextMenu()
{
    if (!m_menu)
        m_menu = new QMenu(this);
    const struct
    {
        const char* text;
        double fraction;
    } quickValues[] = {{"100%", 1.0}, {"75%", 0.75}, {"50%", 0.5}, {"25%", 0.25}, {"0%", 0.0}};
    for (const auto& quick : quickValues) {
        // Copied for the lambda, which runs after the table has gone.
        const double fraction = quick.fraction;
        m_menu->addAction(QString::fromLatin1(quick.text), this, [this, fraction] { setQuickValue(fraction); });
    }
}

// Works on the integer range, which in float mode is the steps, so one formula serves both modes:
// 20 to 120 at 0.25 gives 20 + 25 = 45. The subtraction is done in double because maximum minus
// minimum can exceed an int.
void QVexSliderWithText::setQuickValue(double fraction)
{
    const int minimum = m_slider->minimum();
    m_slider->setValue(minimum + qRound((double(m_slider->maximum()) - minimum) * fraction));
}

void QVexSliderWithText::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menu)
        fillContextMenu();
    m_menu->exec(event->globalPos());
}
