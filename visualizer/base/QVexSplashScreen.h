#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>


// The picture window of start-up and of the About screen: the program's
// picture with a message and the version line over it. Closing it fades it
// out; only the About screen closes on a click.
class QVexSplashScreen : public QDialog
{
    Q_OBJECT
public:
    explicit QVexSplashScreen(bool aboutMode, QWidget *parent = nullptr);
    ~QVexSplashScreen() override;

    // The picture is drawn at half its size: it is made for twice the scale.
    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return m_pixmap; }
    void setVersionText(const QString &text) { m_versionText = text; }
    QString versionText() const { return m_versionText; }
    void showMessage(const QString &text);
    QString message() const { return m_message; }
    bool isAboutMode() const { return m_aboutMode; }

    // Starts the fade-out; the dialog closes when it has faded.
    void done(int result) override;
    // Null until the fade-out started.
    QPropertyAnimation *fadeAnimation() const { return m_fade; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_aboutMode;
    QPixmap m_pixmap;
    QString m_versionText;
    QString m_message;
    QPointer<QPropertyAnimation> m_fade;
    int m_result = 0;
};
