/*
 * Puts a translated caption with a colon beside a centred integer field and reads the number
 * straight from that field, so no second copy has to be kept in step.
 */
#include "QWidgetIntInput.h"

#include "QVexIntEdit.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

QWidgetIntInput::QWidgetIntInput(const QString& text, int value, int minimum, int maximum, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QVexIntEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    const int side = QVexStyle::scaledLength(5);
    layout->setContentsMargins(side, 0, side, 0);
    layout->addWidget(new QLabel(QtVexWord::tr(text) + QStringLiteral(": "), this));
    // The range goes first so that the value is set under the caller's limits.
    m_edit->setRange(minimum, maximum);
    m_edit->setValue(value);
    m_edit->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_edit, 1);
}

int QWidgetIntInput::value() const
{
    return m_edit->value();
}

void QWidgetIntInput::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass does not draw its style sheet background by itself; this primitive
    // does it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
