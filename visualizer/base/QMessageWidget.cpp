#include "QMessageWidget.h"

#include "QTimerLocker.h"

#include <QDialog>
#include <QPainter>

QMessageWidget::QMessageWidget(QWidget *parent)
    : QWidget(parent)
{
    hide();
}

void QMessageWidget::reposition()
{
    if (QWidget *parent = parentWidget())
        setGeometry(parent->rect());
    if (m_content)
        m_content->move(m_content->pos() + rect().center() - m_content->geometry().center());
}

int QMessageWidget::execInOverlay(QDialog *dialog)
{
    // The dialog becomes a child of the veil, which the application's check
    // of modal windows does not see: every question in the veil is checked
    // here.
    QTimerLocker::checkFreeForQuestion("A question in the main window");
    m_content = dialog;
    dialog->setStyleSheet(QStringLiteral("QDialog{background:transparent;border:0px;}"));
    // As a child the dialog loses its window flags and sits in the veil.
    dialog->setParent(this);
    show();
    reposition();
    raise();
    const int result = dialog->exec();
    hide();
    m_content = nullptr;
    return result;
}

void QMessageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 180));
}
