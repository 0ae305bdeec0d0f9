/*
 * Shows a title, a message and a row of buttons in a borderless dialog and reports which standard
 * button was clicked. The static calls build a box on the stack, run it and turn its outcome into
 * a button value. A caller that wants the "Do not show again" box must create the object itself,
 * add the box before exec and read checkState afterwards.
 */
#include "QBorderlessMessageBox.h"

#include "QMessageBody.h"

#include "QVexStyle.h"

#include <QAbstractButton>

QBorderlessMessageBox::QBorderlessMessageBox(QWidget *parent, const QString &title, const QString &message,
                                             QDialogButtonBox::StandardButtons buttons,
                                             QDialogButtonBox::StandardButton defaultButton)
    : QDialogBorderless(parent, buttons, defaultButton)
{
    setObjectName(QStringLiteral("QBorderlessMessageBox"));
    setTitle(title);

    m_body = new QMessageBody(message, this);
    setContentWidget(m_body);
    // Comes after the body is installed, so that the size hint takes the message into account.
    setFixedSize(sizeHint());
}

// NoButton if the box was closed without a click on one of its buttons.
QDialogButtonBox::StandardButton QBorderlessMessageBox::clickedButton() const
{
    return m_clicked && buttonBox() ? buttonBox()->standardButton(m_clicked) : QDialogButtonBox::NoButton;
}

void QBorderlessMessageBox::addDoNotShowAgain()
{
    // The fixed size must grow with the check box, here by 40 scaled units of height; it stays
    // unchanged if the body reports that nothing was added.
    if (m_body->addDoNotShowAgain(borderlessTr("Do not show again")))
        setFixedSize(sizeHint() + QSize(0, QVexStyle::scaledLength(40)));
}

Qt::CheckState QBorderlessMessageBox::checkState() const
{
    return m_body->checkState();
}

void QBorderlessMessageBox::onButtonClicked(QAbstractButton *button)
{
    // Stored before the base class handles the click, so the button is already known if that
    // handling ends the dialog.
    m_clicked = button;
    QDialogBorderless::onButtonClicked(button);
}

QDialogButtonBox::StandardButton QBorderlessMessageBox::run(QWidget *parent, const QString &title,
                                                            const QString &message,
                                                            QDialogButtonBox::StandardButtons buttons,
                                                            QDialogButtonBox::StandardButton defaultButton)
{
    QBorderlessMessageBox box(parent, title, message, buttons, defaultButton);
    // A result of -1 is reported as Cancel, even if the box had no such button.
    if (box.exec() == -1)
        return QDialogButtonBox::Cancel;
    return box.clickedButton();
}

// This call, question and warning behave alike; the different names merely state the purpose at
// the call site.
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
