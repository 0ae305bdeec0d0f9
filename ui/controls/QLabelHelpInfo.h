#pragma once

#include <QLabel>

// A hint laid over an empty view: centred, word-wrapped text that covers the
// whole view, follows its size and lets the mouse through to it. The owner
// sets the text.
class QLabelHelpInfo : public QLabel
{
    Q_OBJECT

public:
    // The covered widget becomes the parent.
    explicit QLabelHelpInfo(QWidget* covered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
