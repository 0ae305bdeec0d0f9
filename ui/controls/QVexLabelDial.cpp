/*
 * Stacks a dial over a centred label and passes the value calls on to the dial. The dial is made
 * by whichever factory is set when the constructor runs, so setDialFactory() has to come before
 * the widgets it should affect.
 */
#include "QVexLabelDial.h"

#include "QVexDial.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QVexDial* labelDialPlainDial(QWidget* parent)
{
    return new QVexDial(parent);
}

QVexLabelDial::DialFactory labelDialFactory = labelDialPlainDial;

} // namespace

void QVexLabelDial::setDialFactory(DialFactory factory)
{
    labelDialFactory = factory ? factory : labelDialPlainDial;
}

QVexLabelDial::QVexLabelDial(QWidget* parent, const QString& name, const QString& labelObjectName)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);

    auto* row = new QHBoxLayout;
    m_dial = labelDialFactory(this);
    // A touch control made from the dial takes this name.
    m_dial->setProperty("TouchName", name);
    row->addWidget(m_dial);
    column->addLayout(row);

    m_label = new QLabel(name, this);
    m_label->setObjectName(labelObjectName);
    m_label->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_label);
}

// Hides QWidget's function of the same name, which is not virtual: a call through a QWidget
// pointer does not come here.
void QVexLabelDial::setEnabled(bool enabled)
{
    m_label->setEnabled(enabled);
    m_dial->setEnabled(enabled);
}

void QVexLabelDial::blockSignals(bool block)
{
    m_dial->blockSignals(block);
}

float QVexLabelDial::setFloatValue(float value)
{
    return m_dial->setFloatValue(value);
}

float QVexLabelDial::floatValue() const
{
    return m_dial->floatValue();
}
