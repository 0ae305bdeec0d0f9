#include "QBorderlessMessageBox.h"

#include "QVexStyle.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

QBorderlessMessageBox::QBorderlessMessageBox(QWidget *parent, const QString &title, const QString &message,
                                             QDialogButtonBox::StandardButtons buttons,
                                             QDialogButtonBox::StandardButton defaultButton)
    : QDialogBorderless(parent, buttons, defaultButton), m_message(message)
{
    setObjectName(QStringLiteral("QBorderlessMessageBox"));
    setTitle(title);

    auto *body = new QWidget(this);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    body->setMinimumSize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(70));
    m_layout = new QVBoxLayout(body);
    m_layout->setContentsMargins(QVexStyle::scaledLength(20), QVexStyle::scaledLength(22),
                                 QVexStyle::scaledLength(20), QVexStyle::scaledLength(22));
    m_label = new QLabel(message, body);
    m_label->setObjectName(QStringLiteral("DialogMessageLabel"));
    m_layout->addWidget(m_label);
    setContentWidget(body);
    setFixedSize(sizeHint());
}

QDialogButtonBox::StandardButton QBorderlessMessageBox::clickedButton() const
{
    return m_clicked && buttonBox() ? buttonBox()->standardButton(m_clicked) : QDialogButtonBox::NoButton;
}

void QBorderlessMessageBox::addDoNotShowAgain()
{
    if (m_checkBox)
        return;
    m_layout->addSpacing(QVexStyle::scaledLength(12));
    m_checkBox = new QCheckBox(borderlessTr("Do not show again"), this);
    m_checkBox->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    m_layout->addWidget(m_checkBox);
    setFixedSize(sizeHint() + QSize(0, QVexStyle::scaledLength(40)));
}

Qt::CheckState QBorderlessMessageBox::checkState() const
{
    if (!m_checkBox) {
        qWarning("No CheckBox");
        return Qt::Unchecked;
    }
    return m_checkBox->checkState();
}

void QBorderlessMessageBox::onButtonClicked(QAbstractButton *button)
{
    m_clicked = button;
    QDialogBorderless::onButtonClicked(button);
}

QDialogButtonBox::StandardButton QBorderlessMessageBox::run(QWidget *parent, const QString &title,
                                                            const QString &message,
                                                            QDialogButtonBox::StandardButtons buttons,
                                                            QDialogButtonBox::StandardButton defaultButton)
{
    QBorderlessMessageBox box(parent, title, message, buttons, defaultButton);
    if (box.exec() == -1)
        return QDialogButtonBox::Cancel;
    return box.clickedButton();
}

QDialogButtonBox::StandardButton QBorderlessMessageBox::information(QWidget *parent, const QString &title,
                                                                    const QString &message,
                                                                    QDialogButtonBox::StandardButtons buttons,
                                                                    QDialogButtonBox::StandardButton defaultButton)
{
    return run(parent, title, message, buttons, defaultButton);
}

QDialogButtonBox::StandardButton QBorderlessMessageBox::question(QWidget *parent, const QString &title,
                                                                 const QString &message,
                                                                 QDialogButtonBox::StandardButtons buttons,
                                                                 QDialogButtonBox::StandardButton defaultButton)
{
    return run(parent, title, message, buttons, defaultButton);
}

QDialogButtonBox::StandardButton QBorderlessMessageBox::warning(QWidget *parent, const QString &title,
                                                                const QString &message,
                                                                QDialogButtonBox::StandardButtons buttons,
                                                                QDialogButtonBox::StandardButton defaultButton)
{
    return run(parent, title, message, buttons, defaultButton);
}

#include "moc_QBorderlessMessageBox.cpp"
