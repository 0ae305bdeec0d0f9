#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QTimer;

// An overlay that freezes its parent's picture, dims it and turns a spinner
// with up to four lines of progress under it, while the caller works on the
// GUI thread. Its owner places and sizes it.
class QBusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit QBusyIndicator(QWidget *parent);

    void start(const QString &message);
    void setMessage(const QString &message);
    // The name other screens call setMessage by.
    void showMessage(const QString &message) { setMessage(message); }
    // Keeps the four newest.
    void addMessage(const QString &message);
    // Without paintNow the hidden overlay's area is painted by the event
    // loop, whenever it next runs.
    void stop(bool paintNow = true);

    void setSize(int pixels) { m_size = pixels; }
    void setSpinnerBelowCenter(bool below) { m_spinnerBelowCenter = below; }
    QStringList messages() const { return m_messages; }
    int angle() const { return m_angle; }
    bool isRunning() const;
    // Where a step of the spinner paints: the frozen picture beneath stays.
    QRect spinnerRect() const;

    // Drawing rules: the opacity of the i-th message counted from the newest,
    // and the width of a spinner bar for a spinner of that diameter.
    static int messageAlpha(int indexFromNewest);
    static int barWidth(int size);

public slots:
    virtual void perform();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startTimer();

    QTimer *m_timer;
    int m_angle = 0;
    QStringList m_messages;
    QPixmap m_background;
    bool m_spinnerBelowCenter = false;
    int m_size;
};
