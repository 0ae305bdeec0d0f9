/*
 * Adds to the borderless dialog a content widget that can veto closing, a progress label and focus
 * return to the parent. Both accept() and reject() consult the content given to setContentWidget()
 * before handing over to QDialog.
 */
#include "QVexDialog.h"

#include "QAcceptableWidget.h"

#include <QAbstractButton>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>

#include <cmath>

QVexDialog::QVexDialog(QWidget *parent, QDialogButtonBox::StandardButtons buttons,
                       QDialogButtonBox::StandardButton defaultButton)
    : QDialogBorderless(parent, buttons, defaultButton)
{
    const float s = scale();
    if (QDialogButtonBox *box = buttonBox()) {
        // Sizes are cut to whole pixels; a scale of 1.25 gives 100 x 40.
        for (QAbstractButton *button : box->buttons())
            button->setMinimumSize(int(80 * s), int(32 * s));
    }
    closeButton()->setFocusPolicy(Qt::NoFocus);
}

void QVexDialog::setTitle(const QString &title)
{
    QDialogBorderless::setTitle(title.toUpper());
}

void QVexDialog::setContentWidget(QWidget *widget)
{
    // The cast gives null for content that is no QAcceptableWidget, and the dialog then closes
    // unasked.
    m_acceptable = qobject_cast<QAcceptableWidget *>(widget);
    QDialogBorderless::setContentWidget(widget);
}

void QVexDialog::setWaitLabel(QLabel *label, const QString &prefix, const QString &suffix)
{
    m_waitLabel = label;
    m_waitPrefix = prefix;
    m_waitSuffix = suffix;
    if (m_waitLabel)
        m_waitLabel->setText(m_waitPrefix + QStringLiteral("0%") + m_waitSuffix);
}

void QVexDialog::setNonModalDialogFlag(bool nonModal)
{
    m_nonModal = nonModal;
}

void QVexDialog::accept()
{
    if (!m_acceptable || m_acceptable->canAccept())
        QDialog::accept();
}

void QVexDialog::reject()
{
    // QDialog sends Escape and close requests here too, so canReject() can hold the dialog open
    // against them.
    if (!m_acceptable || m_acceptable->canReject())
        QDialog::reject();
}

void QVexDialog::updateWaitRatio(float ratio)
{
    if (!m_waitLabel)
        return;
    // Halves go up: 12.5% shows as 13%.
    const int percent = int(std::floor(double(ratio) * 100.0 + 0.5));
    m_waitLabel->setText(m_waitPrefix + QString::number(percent) + QStringLiteral("%") + m_waitSuffix);
}

void QVexDialog::showEvent(QShowEvent *event)
{
    // A non-modal dialog that saves no geometry skips the show handling of QDialogBorderless and
    // QDialog.
    if (m_nonModal && !saveGeometryEnabled()) {
        QWidget::showEvent(event);
        return;
    }
    QDialogBorderless::showEvent(event);
}

void QVexDialog::hideEvent(QHideEvent *event)
{
    QDialogBorderless::hideEvent(event);
    // Runs after the base handler, so the parent gets activation and focus once that is done.
    if (QWidget *parent = parentWidget()) {
        parent->activateWindow();
        parent->setFocus();
    }
}

#include "moc_QVexDialog.cpp"
