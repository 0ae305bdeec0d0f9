/*
 * Shows a picture with two lines of text and delays its own closing by a fade. The caller sets
 * pixmap and texts, and showEvent() centres the window each time it is shown. Accepting or
 * rejecting ends in done(), which stores the result and starts the animation; the dialog really
 * closes when that finishes, so exec() returns about a second later.
 */
#include "QVexSplashScreen.h"

#include "QTimerLocker.h"
#include "QVexStyle.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

QVexSplashScreen::QVexSplashScreen(bool aboutMode, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
    , m_aboutMode(aboutMode)
{
    setObjectName(QStringLiteral("QVexSplashScreen"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
}

QVexSplashScreen::~QVexSplashScreen() = default;

void QVexSplashScreen::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    m_pixmap.setDevicePixelRatio(devicePixelRatioF());
    // A picture 800 pixels wide gives scaledLength(400); paintEvent() then stretches it over the
    // whole window.
    setFixedSize(QSize(QVexStyle::scaledLength(pixmap.width() / 2), QVexStyle::scaledLength(pixmap.height() / 2)));
}

void QVexSplashScreen::showMessage(const QString &text)
{
    m_message = text;
    // Paints at once, since start-up code may not return to the event loop for a while; the next
    // call gives waiting events up to 10 milliseconds.
    repaint();
    QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents, 10);
}

void QVexSplashScreen::done(int result)
{
    // Later calls are ignored once the fade exists, so the first result counts.
    if (m_fade)
        return;
    m_result = result;
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(1000);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    // Calls the base class directly: this class's own done() would return early because m_fade is
    // set.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] { QDialog::done(m_result); });
    m_fade->start();
}

void QVexSplashScreen::mousePressEvent(QMouseEvent *event)
{
    // A click during the fade would only restart what already runs.
    if (m_aboutMode && !m_fade && windowOpacity() >= 1.0)
        accept();
    event->accept();
}

void QVexSplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_pixmap);
    QFont font = painter.font();
    font.setPixelSize(QVexStyle::scaledLength(10));
    painter.setFont(font);
    // The picture is dark whatever the style: its texts take the lightest
    // colour of the table.
    painter.setPen(QVexStyle::instance() ? QVexStyle::instance()->color(6) : palette().color(QPalette::BrightText));
    const int margin = QVexStyle::scaledLength(8);
    const QRect area = rect().adjusted(margin, margin, -margin, -margin);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, m_message);
    painter.drawText(area, Qt::AlignRight | Qt::AlignBottom, m_versionText);
}

void QVexSplashScreen::showEvent(QShowEvent *event)
{
    QWidget *owner = parentWidget();
    QRect over;
    // mapToGlobal() also gives the right place for an owner that is itself a child widget.
    if (owner && owner->isVisible())
        over = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        over = screen->geometry();
    if (over.isValid()) {
        QRect placed(QPoint(0, 0), size());
        // An owner of 800 by 600 at (100, 100) puts a window of 400 by 300 at (300, 250).
        placed.moveCenter(over.center());
        move(placed.topLeft());
    }
    QDialog::showEvent(event);
}
