#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>

// The picture window of start-up and of the About box: the brand's splash
// image with a message, the program's version and the hardware library's
// version over it. Closing it fades it out.
class QZentrova5SplashScreen : public QDialog
{
    Q_OBJECT
public:
    // Start-up builds it without click-to-close; the About box with it.
    explicit QZentrova5SplashScreen(bool clickToClose, QWidget *parent = nullptr);
    ~QZentrova5SplashScreen() override;

    void setMessage(const QString &text);
    QString message() const { return m_message; }
    QString versionLine() const { return m_versionLine; }
    QString hardwareLine() const { return m_hardwareLine; }

    // Starts the fade-out; the dialog really ends when it has faded.
    void done(int result) override;
    bool isFinished() const { return m_finished; }
    // Null until the fade-out started.
    QPropertyAnimation *fadeAnimation() const { return m_fade; }

    // Once hidden, gives its window back to the window system (showing it
    // again makes a new one): news about the old one then reaches no window.
    void releaseWindow();

    // Where the three lines go, in widget coordinates.
    QRect textArea() const;
    // The text colour that reads over the image's pixel at the corner: light
    // over a dark opaque pixel, dark otherwise (also outside the image).
    static QColor penColorAt(const QImage &image, const QPoint &corner);

public slots:
    void onAnimationDone();
    void onTimer();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_finished = false;
    bool m_clickToClose;
    QPixmap m_splash;
    // The same picture, read for the pen colour without a pixmap round trip.
    QImage m_splashImage;
    QString m_message;
    QString m_versionLine;
    QString m_hardwareLine;
    QPointer<QPropertyAnimation> m_fade;
};
