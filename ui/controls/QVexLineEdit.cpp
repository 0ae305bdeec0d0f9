#include "QVexLineEdit.h"

#include <QKeyEvent>

QVexLineEdit::QVexLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
    , m_initialText(text)
{
    setTextMargins(-2, 0, 0, 0);
}

void QVexLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        setText(m_initialText);
        emit editingFinished();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QVexLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Not the line edit's own handling: it would keep editingFinished back
    // for text its validator does not accept.
    QWidget::focusOutEvent(event);
    emit editingFinished();
}
