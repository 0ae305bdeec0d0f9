#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

// A dark veil over the whole main window on which a question dialog runs, so
// that the window reads as waiting for the answer.
class QMessageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QMessageWidget(QWidget *parent);

    // Fits the veil to its parent and centres the dialog on it.
    void reposition();
    // Runs the dialog modally in the middle of the veil; the veil is hidden
    // again afterwards. Returns the dialog's result.
    int execInOverlay(QDialog *dialog);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_content;
};
