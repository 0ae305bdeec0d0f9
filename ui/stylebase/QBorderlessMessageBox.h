/*
 * Declares a message box whose static calls give back a standard button instead of a dialog result
 * code. The base class builds the button row and connects its clicked signal to the virtual
 * onButtonClicked, so a click arrives in the override here. Until then m_clicked is null and
 * clickedButton answers NoButton.
 */
#pragma once

#include "QDialogBorderless.h"

class QMessageBody;

// The message box of both programs on the plain borderless dialog: its calls
// answer with the clicked standard button, as QMessageBox's do.
class QBorderlessMessageBox : public QDialogBorderless
{
    Q_OBJECT

public:
    QBorderlessMessageBox(QWidget *parent, const QString &title, const QString &message,
                          QDialogButtonBox::StandardButtons buttons,
                          QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);

    // NoButton until a button was clicked.
    QDialogButtonBox::StandardButton clickedButton() const;
    void addDoNotShowAgain();
    Qt::CheckState checkState() const;

    // NoButton when closed without a button (Escape, close button).
    static QDialogButtonBox::StandardButton
    information(QWidget *parent, const QString &title, const QString &message,
                QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    static QDialogButtonBox::StandardButton
    question(QWidget *parent, const QString &title, const QString &message,
             QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
             QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    static QDialogButtonBox::StandardButton
    warning(QWidget *parent, const QString &title, const QString &message,
            QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
            QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    // The name other screens call warning by.
    static QDialogButtonBox::StandardButton
    critical(QWidget *parent, const QString &title, const QString &message,
             QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
             QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton)
    {
        // Adds nothing of its own, so a change to warning reaches critical too.
        return warning(parent, title, message, buttons, defaultButton);
    }

public slots:
    // Replaces the base's mapping of button roles to accept, reject or done, so ending the dialog
    // after a click is up to this override.
    void onButtonClicked(QAbstractButton *button) override;

private:
    static QDialogButtonBox::StandardButton run(QWidget *parent, const QString &title, const QString &message,
                                                QDialogButtonBox::StandardButtons buttons,
                                                QDialogButtonBox::StandardButton defaultButton);

    QMessageBody *m_body;
    // Points at a button that belongs to the dialog's button box, so it must not be used once the
    // dialog is gone.
    QAbstractButton *m_clicked = nullptr;
};
