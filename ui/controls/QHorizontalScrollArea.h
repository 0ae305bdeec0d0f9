#pragma once

#include <QScrollArea>

// A scroll area that scrolls sideways only, its content as high as the
// viewport; with key scrolling off the arrow keys go on to the parent.
class QHorizontalScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit QHorizontalScrollArea(QWidget *parent = nullptr);

    void setKeyScrolling(bool on) { m_keyScrolling = on; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_keyScrolling = true;
};
