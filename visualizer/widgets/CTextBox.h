#pragma once

#include <QLineEdit>

// A panel's text field; a star marks objects that hold different texts.
class CTextBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit CTextBox(QWidget *parent = nullptr);

    // Set by the owning panel.
    bool multipleValues = false;

protected:
    void paintEvent(QPaintEvent *event) override;
};
