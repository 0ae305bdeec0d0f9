#pragma once

#include <QDialog>
#include <QDialogButtonBox>

class QCheckBox;
class QLabel;
class QVBoxLayout;

// The program's message dialog. A button finishes it with its role in a
// button box (Yes 5, No 6); closing it any other way finishes it with 0.
class QDialogMessage : public QDialog
{
    Q_OBJECT

public:
    // A null parent means the main window.
    QDialogMessage(QWidget *parent, const QString &title, const QString &text,
                   QDialogButtonBox::StandardButtons buttons,
                   QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);

    void addDoNotShowAgainBox();
    // Qt's check state of the box (2 = ticked); 0 without a box.
    int doNotShowAgainState() const;

    QDialogButtonBox *buttonBox() const { return m_buttons; }

private:
    QVBoxLayout *m_layout;
    QLabel *m_text;
    QDialogButtonBox *m_buttons;
    QCheckBox *m_doNotShowAgain = nullptr;
};
