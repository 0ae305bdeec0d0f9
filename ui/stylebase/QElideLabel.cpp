#include "QElideLabel.h"

#include <QEvent>
#include <QPainter>
#include <QToolTip>

QElideLabel::QElideLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

QElideLabel::QElideLabel(QWidget *parent) : QLabel(parent) {}

QString QElideLabel::elidedText() const
{
    return fontMetrics().elidedText(text(), m_elideMode, contentsRect().width());
}

QSize QElideLabel::minimumSizeHint() const
{
    if (m_elideMode == Qt::ElideNone)
        return QLabel::minimumSizeHint();
    // The label may shrink to a bare ellipsis.
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(QStringLiteral("...")), metrics.height());
}

bool QElideLabel::event(QEvent *event)
{
    // The tooltip set while the text was cut stays behind when the label
    // grows; a text that fits whole needs none.
    if (m_elideMode != Qt::ElideNone && event->type() == QEvent::ToolTip && elidedText() == text()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QLabel::event(event);
}

void QElideLabel::paintEvent(QPaintEvent *event)
{
    if (m_elideMode == Qt::ElideNone) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    const QString elided = elidedText();
    QPainter painter(this);
    painter.drawText(contentsRect(), int(alignment()), elided);
    if (elided != text())
        setToolTip(text());
}

#include "moc_QElideLabel.cpp"
