#pragma once

#include "QVexDialog.h"

class QMessageBody;

// The controller's message dialog and its question and information calls.
// A button finishes it with its role in a button box (Yes 5, No 6, Cancel 1);
// Escape or the close button finish it with 0. A question can be answered
// once and for all: the answer is kept under a settings key of the caller's.
class QDialogMessage : public QVexDialog
{
    Q_OBJECT

public:
    // A null parent means the main window.
    QDialogMessage(QWidget *parent, const QString &title, const QString &message,
                   QDialogButtonBox::StandardButtons buttons,
                   QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);

    void addDoNotShowAgain();
    // The box's state; Qt::Unchecked, with a warning, when there is none.
    Qt::CheckState checkState() const;
    void setButtonText(QDialogButtonBox::StandardButton button, const QString &text);

    // Names the device prompts knew these by.
    void addDoNotShowAgainBox() { addDoNotShowAgain(); }
    int doNotShowAgainState() const { return int(checkState()); }

    static bool question(QWidget *parent, const QString &title, const QString &message,
                         QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    // 5 Yes, 6 No, 1 Cancel, 0 closed.
    static int questionWithCancel(QWidget *parent, const QString &title, const QString &message,
                                  QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    static int questionYesNoCancel(QWidget *parent, const QString &title, const QString &message,
                                   QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton)
    {
        return questionWithCancel(parent, title, message, defaultButton);
    }
    // Asks only while no answer is stored under key; a ticked "Do not show
    // again" stores this one.
    static bool questionRemembered(QWidget *parent, const QString &title, const QString &message,
                                   const QString &key,
                                   QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    static void information(QWidget *parent, const QString &title, const QString &message);
    static void informationToMainWindow(const QString &title, const QString &message);

public slots:
    void onButtonClicked(QAbstractButton *button) override;

private:
    QMessageBody *m_body;
};
