/*
 * Paints the line edit first, so the star lands on top.
 */
#include "CTextBox.h"

#include "CFloatSpinBox.h"

CTextBox::CTextBox(QWidget *parent)
    : QLineEdit(parent)
{
}

void CTextBox::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (multipleValues)
        paintMultipleValuesMark(this);
}
