/*
 * Extends the push button with momentary and latching presses, an optional wrapped label and a
 * font that shrinks to fit. The press and release handlers drive the checked state of a momentary
 * button themselves, while a latching one keeps Qt's own toggling through nextCheckState. Resizing
 * leads to fitFont, which measures with textBounds and lowers the font size step by step.
 */
#include "QAdvancedPushButton.h"

#include "QTouchToMouseEventFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

QAdvancedPushButton::QAdvancedPushButton(QWidget* parent)
    : QPushButton(parent)
{
    // Qt delivers touch events only to widgets with this attribute; the shared filter sees them
    // before the button does.
    setAttribute(Qt::WA_AcceptTouchEvents);
    installEventFilter(QTouchToMouseEventFilter::instance());
    setFlat(true);
}

// Hides the base method, which is not virtual: a call through a QPushButton pointer leaves
// m_latching as it was.
void QAdvancedPushButton::setCheckable(bool checkable)
{
    QPushButton::setCheckable(checkable);
    m_latching = checkable;
}

void QAdvancedPushButton::setLatching(bool latching)
{
    m_latching = latching;
    // Calls the base version, since this class's setCheckable(true) would turn latching back on.
    if (!isCheckable())
        QPushButton::setCheckable(true);
}

QLabel* QAdvancedPushButton::setLabelText(const QString& text)
{
    if (m_label) {
        m_label->setText(text);
        return m_label;
    }
    // The label and its layout are made once and belong to the button; later calls only replace
    // the text.
    m_label = new QLabel(text, this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    return m_label;
}

void QAdvancedPushButton::setAutoFitFont(bool on, int minimumPixelSize)
{
    // Fits nothing by itself: the next resize does.
    m_autoFitFont = on;
    if (minimumPixelSize > 0)
        m_minimumFontSize = minimumPixelSize;
}

void QAdvancedPushButton::setColors(const QColor& normal, const QColor&, const QColor& disabled,
                                    const QColor& checked)
{
    m_normalColor = normal;
    if (disabled.isValid())
        m_disabledColor = disabled;
    if (checked.isValid())
        m_checkedColor = checked;
}

void QAdvancedPushButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !m_latching)
        setChecked(true);
}

void QAdvancedPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_latching) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // Released with exactly the latch modifiers the button stays on, and
    // nothing else of the release may happen: no click, no toggle.
    if (m_latchModifiers != Qt::NoModifier && event->modifiers() == m_latchModifiers)
        return;
    QPushButton::mouseReleaseEvent(event);
    // Also unchecks when the pointer was released outside the button, where the base makes no
    // click. After a click that has already toggled the state off, it changes nothing.
    setChecked(false);
}

void QAdvancedPushButton::nextCheckState()
{
    if (!m_manualCheckState)
        QPushButton::nextCheckState();
}

void QAdvancedPushButton::resizeEvent(QResizeEvent* event)
{
    if (!m_autoFitFont) {
        QPushButton::resizeEvent(event);
        return;
    }
    fitFont();
}

QRect QAdvancedPushButton::textBounds() const
{
    // The label is measured wrapped within the button's rectangle, the button's own text
    // unwrapped.
    if (m_label)
        return QFontMetrics(m_label->font()).boundingRect(rect(), Qt::TextWordWrap | Qt::AlignCenter,
                                                          m_label->text());
    return QFontMetrics(font()).boundingRect(text());
}

void QAdvancedPushButton::fitFont()
{
    const QSize room = contentsRect().size();
    const auto fits = [&room](const QRect& bounds) {
        return bounds.height() < room.height() && bounds.width() < room.width();
    };
    if (fits(textBounds()))
        return;
    QFont font = m_label ? m_label->font() : this->font();
    // A size in points is the style's business.
    if (font.pixelSize() <= 0)
        return;
    // Only ever shrinks. From 12 pixels with a minimum of 8 it tries 11, 10, 9 and 8, and stays at
    // 8 if none fits. Each size is set before measuring because textBounds reads the font in use.
    for (int size = font.pixelSize() - 1; size >= m_minimumFontSize; --size) {
        font.setPixelSize(size);
        if (m_label)
            m_label->setFont(font);
        else
            setFont(font);
        if (fits(textBounds())) {
            // The sheet keeps the size when the application's sheet is
            // applied again.
            setStyleSheet((m_label ? QStringLiteral("QLabel{font-size: %1px;}")
                                   : QStringLiteral("QPushButton{font-size: %1px;}"))
                              .arg(size));
            return;
        }
    }
}
