#pragma once

#include <QWidget>

// A dialog page with a say in whether its dialog may close: QVexDialog asks
// it before accepting and before rejecting. A page that refuses tells the
// user why itself and keeps its input.
class QAcceptableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QAcceptableWidget(QWidget *parent = nullptr) : QWidget(parent) {}

    virtual bool canAccept() { return true; }
    virtual bool canReject() { return true; }

protected:
    // Lets the style sheet paint the page.
    void paintEvent(QPaintEvent *event) override;
};
