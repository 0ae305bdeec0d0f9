/*
 * Paints the button in its colour through a style sheet and opens the colour dialog on press, not
 * on release.
 */
#include "QPushButtonColor.h"

#include "Ko2_MainWindowBase.h"
#include "QtVexWord.h"

#include <QColorDialog>

QPushButtonColor::QPushButtonColor(QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("QPushButtonColor"));
    setColor(Qt::white);
    connect(this, &QPushButton::pressed, this, &QPushButtonColor::updateColor);
}

// Emits colorUpdated() even when the colour is unchanged. The style sheet carries no alpha, though
// m_color keeps it.
void QPushButtonColor::setColor(const QColor &color)
{
    m_color = color;
    setStyleSheet(QStringLiteral("background-color : rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue()));
    setText(QString());
    emit colorUpdated();
}

void QPushButtonColor::updateColor()
{
    const QColor chosen =
        QColorDialog::getColor(m_color, Ko2_MainWindowBase::instance(), QtVexWord::tr("Select color"));
    // A cancelled dialog returns an invalid colour, which leaves the old one in place.
    if (chosen.isValid())
        setColor(chosen);
}
