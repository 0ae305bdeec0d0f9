#pragma once

#include <QAbstractButton>
#include <QColor>

// A small round indicator button showing one of four modes by its fill:
// 0 off, 1 on, 2 edit, 3 unknown. Its owner sets the mode; a click does not.
class QModeButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit QModeButton(QWidget *parent = nullptr);

    void setMode(int mode);
    int mode() const { return m_mode; }

    // Invalid outside 0 to 3.
    static QColor modeColor(int mode);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_mode = 0;
    QColor m_fill;
    QColor m_hover;
    QColor m_border;
};
