#pragma once

#include <QDialog>

class QPushButton;

// The question asked before unsaved changes of the project would be lost.
class CSaveChangesDialog : public QDialog
{
    Q_OBJECT
public:
    enum Answer { Yes = 0x4000, No = 0x10000, Cancel = 0x400000 };

    explicit CSaveChangesDialog(QWidget *parent = nullptr);

    // Runs the question modally; Yes, No or Cancel (also when closed
    // without an answer).
    static int ask(QWidget *parent);

    int answer() const { return m_result; }
    QPushButton *button(int answer) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setAnswer(int value);

    int m_result = Cancel;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPushButton *m_cancel = nullptr;
};
