/*
 * Base for the program's dialogs: an outer layout holds one named content widget, and a subclass
 * puts its own layout inside that. Hiding the dialog hands activation and focus back to its
 * parent.
 */
#include "QVexDialog.h"

#include "QVexStyle.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

QVexDialog::QVexDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("DialogBorderlessContent"));
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setSpacing(0);
    const int margin = QVexStyle::scaledLength(3);
    m_contentLayout->setContentsMargins(margin, margin, margin, margin);
    m_mainLayout->addWidget(content);
}

void QVexDialog::setTitle(const QString &title)
{
    setWindowTitle(title.toUpper());
}

void QVexDialog::setContentLayout(QLayout *layout)
{
    // Inserted at the top with no stretch, so a second layout would land above the first.
    m_contentLayout->insertLayout(0, layout, 0);
    // The dialog now follows its size hint and cannot be resized by hand.
    m_mainLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void QVexDialog::setNonModalDialogFlag(bool nonModal)
{
    m_nonModal = nonModal;
}

void QVexDialog::showEvent(QShowEvent *event)
{
    // The non-modal path skips QDialog's own handling, which among other things places the dialog
    // over its parent.
    if (m_nonModal)
        QWidget::showEvent(event);
    else
        QDialog::showEvent(event);
}

void QVexDialog::hideEvent(QHideEvent *event)
{
    if (m_nonModal)
        QWidget::hideEvent(event);
    else
        QDialog::hideEvent(event);
    if (QWidget *parent = parentWidget()) {
        parent->activateWindow();
        parent->setFocus();
    }
}

#include "moc_QVexDialog.cpp"
