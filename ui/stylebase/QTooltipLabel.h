#pragma once

#include <QLabel>

class QTimer;

// The program's own value tooltip, one per process, shown while the user
// drags a value. Every call acts on that one label and does nothing before
// the main window has created it.
class QTooltipLabel : public QLabel
{
    Q_OBJECT

public:
    static void createInstance(QWidget *parent);
    static void destroyInstance();
    // The name other screens call destroyInstance by.
    static void deleteShared() { destroyInstance(); }
    static QTooltipLabel *instance();

    // Shows after 300 ms, or at once while the left button is held; an empty
    // text hides instead.
    static void showText(const QString &text, const QPoint &globalPos = QPoint(), bool belowCursor = false);
    // Hides 300 ms later unless shown again.
    static void hideText();
    // The text and size, without moving or showing.
    static void setText(const QString &text);
    static void updateText(const QString &text) { setText(text); }
    static bool isShown();

    // Whether the running delay ends in a show (else a hide), and the delay.
    bool pendingShow() const { return m_pendingShow; }
    QTimer *delayTimer() const { return m_timer; }

private slots:
    void onTimeOutLabel();

private:
    explicit QTooltipLabel(QWidget *parent);
    void schedule(bool show);

    QTimer *m_timer;
    bool m_pendingShow = false;
};
