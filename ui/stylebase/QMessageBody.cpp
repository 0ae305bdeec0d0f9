/*
 * Stacks the message label and, on request, one check box in a column with lengths scaled by
 * QVexStyle.
 */
#include "QMessageBody.h"

#include "QVexStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

QMessageBody::QMessageBody(const QString &message, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(70));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(QVexStyle::scaledLength(20), QVexStyle::scaledLength(22),
                                 QVexStyle::scaledLength(20), QVexStyle::scaledLength(22));
    m_label = new QLabel(message, this);
    // Style sheets and findChild() can address the label by this name, so a change here must be
    // matched there.
    m_label->setObjectName(QStringLiteral("DialogMessageLabel"));
    m_layout->addWidget(m_label);
}

bool QMessageBody::addDoNotShowAgain(const QString &text)
{
    // The pointer doubles as the "already added" flag; a second call's text is dropped and the
    // first box stays.
    if (m_checkBox)
        return false;
    m_layout->addSpacing(QVexStyle::scaledLength(12));
    m_checkBox = new QCheckBox(text, this);
    m_checkBox->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    m_layout->addWidget(m_checkBox);
    return true;
}

Qt::CheckState QMessageBody::checkState() const
{
    // Callers may ask without having added a box; the answer then equals an unticked one.
    if (!m_checkBox) {
        qWarning("No CheckBox");
        return Qt::Unchecked;
    }
    return m_checkBox->checkState();
}

#include "moc_QMessageBody.cpp"
