#include "CFloatSpinBox.h"

#include "QVexStyle.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

DoubleSpinBoxLabel::DoubleSpinBoxLabel(QDoubleSpinBox *spinBox, QWidget *parent)
    : QLineEdit(parent)
    , m_spinBox(spinBox)
{
    setReadOnly(true);
}

void DoubleSpinBoxLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isReadOnly()) {
        setCursor(Qt::BlankCursor);
        grabMouse(Qt::BlankCursor);
    }
    QLineEdit::mousePressEvent(event);
}

void DoubleSpinBoxLabel::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && isReadOnly()) {
        if (!m_dragging) {
            m_dragAnchor = event->globalPos();
            m_dragValue = m_spinBox->value();
            m_dragging = true;
            return;
        }
        const int dy = event->globalPos().y() - m_dragAnchor.y();
        if (dy == 0)
            return;
        const double factor = m_spinBox->singleStep() * ((event->modifiers() & Qt::ControlModifier) ? 0.01 : 0.1);
        // Up is more.
        m_dragValue -= dy * factor;
        m_spinBox->setValue(m_dragValue);
        if (event->source() != Qt::MouseEventNotSynthesized) {
            m_dragAnchor = event->globalPos();
        } else {
            // The pointer goes back to where the drag began, so that a long
            // drag never runs into the edge of the screen.
            QScreen *screen = this->screen();
            if (screen)
                QCursor::setPos(screen, m_dragAnchor);
            else
                QCursor::setPos(m_dragAnchor);
        }
        return;
    }
    setCursor(isReadOnly() ? Qt::SizeVerCursor : Qt::IBeamCursor);
    if (!isReadOnly())
        QLineEdit::mouseMoveEvent(event);
}

void DoubleSpinBoxLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (isReadOnly())
        setCursor(Qt::SizeVerCursor);
    releaseMouse();
    if (m_dragging)
        emit editingFinished();
    m_dragging = false;
    m_typing = false;
    QLineEdit::mouseReleaseEvent(event);
}

void DoubleSpinBoxLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !m_typing) {
        // The first digit replaces the whole number.
        selectAll();
        m_typing = true;
        setReadOnly(false);
    }
    QLineEdit::keyPressEvent(event);
}

void DoubleSpinBoxLabel::focusOutEvent(QFocusEvent *event)
{
    setReadOnly(true);
    // The box reports the end of the edit when the focus leaves it; the
    // line edit's own report would end it twice.
    const QSignalBlocker blocker(this);
    QLineEdit::focusOutEvent(event);
}

void DoubleSpinBoxLabel::onEditingFinished()
{
    // The box reports the end of an edit more than once (Return, then the
    // focus leaving, which clearing the focus here causes): only the report
    // that finds the number focused or typed in ends the edit.
    if (!hasFocus() && !m_typing)
        return;
    if (m_typing) {
        m_typing = false;
        setReadOnly(true);
    }
    clearFocus();
    emit editingFinished();
}

CFloatSpinBox::CFloatSpinBox(QWidget *parent, float value, float minimum, float maximum)
    : QDoubleSpinBox(parent)
    , referenceValue(value)
{
    setDecimals(0);
    setSingleStep(1.0);
    setRange(double(minimum), double(maximum));
    setValue(double(value));
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &CFloatSpinBox::onValueChanged);
    setMaximumSize(65, 19);
    m_label = new DoubleSpinBoxLabel(this, this);
    m_label->setText(QString());
    setLineEdit(m_label);
    connect(this, &QAbstractSpinBox::editingFinished, m_label, &DoubleSpinBoxLabel::onEditingFinished);
    connect(m_label, &QLineEdit::editingFinished, this, &CFloatSpinBox::onEditingFinished);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFocusPolicy(Qt::StrongFocus);
}

void CFloatSpinBox::onValueChanged(double value)
{
    if (m_stepSilence) {
        m_stepSilence = false;
        return;
    }
    emit valueChanging(float(value), false);
}

void CFloatSpinBox::onEditingFinished()
{
    emit valueChanged(float(value()), false);
}

void CFloatSpinBox::stepBy(int steps)
{
    // With mixed values the step reports itself below as a difference: the
    // base's own report of the new value would put every object on it.
    if (multipleValues)
        m_stepSilence = true;
    QAbstractSpinBox::stepBy(steps);
    const float v = multipleValues ? float(steps * singleStep()) : float(value());
    emit valueChanging(v, multipleValues);
    emit valueChanged(v, multipleValues);
    m_stepSilence = true;
}

void CFloatSpinBox::wheelEvent(QWheelEvent *event)
{
    // Without focus the wheel scrolls the panel that holds the box.
    if (hasFocus())
        QAbstractSpinBox::wheelEvent(event);
    else
        event->ignore();
}

void CFloatSpinBox::paintEvent(QPaintEvent *event)
{
    QDoubleSpinBox::paintEvent(event);
    if (multipleValues)
        paintMultipleValuesMark(this);
}

void paintMultipleValuesMark(QWidget *widget)
{
    QPainter painter(widget);
    const QVexStyle *style = QVexStyle::instance();
    painter.setPen(style ? style->color(4) : widget->palette().color(QPalette::Highlight));
    painter.drawText(widget->rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("*"));
}
