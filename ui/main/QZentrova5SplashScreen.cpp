/*
 * Draws a frameless picture window with three lines of text over it and fades it out when it
 * closes. The constructor fixes the two version lines, the picture and the window size; after that
 * only the message changes, and each change is painted at once. Closing runs in two steps: done
 * starts the fade, and onAnimationDone ends the dialog when the fade is over. The finished flag
 * set there stays set, so one object serves for one showing and fade.
 */
#include "QZentrova5SplashScreen.h"

#include "COem.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QZentrova5MainWindow.h"
#include "RVK_Ranvik.h"
#include "Zentrova5BuildId.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QTextOption>

namespace {

const char kBuildDate[] = "Sep 05 2025";
constexpr int kFadeMs = 1000;

// Without a style the length is only rounded to whole pixels, so 25 stays 25.
float scaledBy(float length)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->scaled(length) : float(qRound(length));
}

} // namespace

QZentrova5SplashScreen::QZentrova5SplashScreen(bool clickToClose, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_clickToClose(clickToClose)
{
    setObjectName(QStringLiteral("QZentrova5SplashScreen"));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);

    m_versionLine = QStringLiteral("Version %1 (%2) from %3")
                        .arg(QCoreApplication::applicationVersion(), QLatin1String(kZentrova5BuildId),
                             QLatin1String(kBuildDate));
    m_hardwareLine = QString::fromStdString(RVK_Ranvik::getVersionName());

    // Without a brand the picture stays null, its size counts as 0 by 0 and the window becomes 1
    // by 1, the smallest size allowed below.
    if (const COem *oem = COem::instance())
        m_splashImage = oem->GetImageSplash();
    m_splash = QPixmap::fromImage(m_splashImage);
    // width() and height() of the pixmap still count raw pixels after this, so the ratio doesn't
    // alter the window size. At scale 1 a picture 1000 pixels wide gives a window 500 wide.
    m_splash.setDevicePixelRatio(devicePixelRatioF());

    // The picture is made at twice the size it shows at.
    const int width = qRound(scaledBy(float(m_splash.width())) / 2.0f);
    const int height = qRound(scaledBy(float(m_splash.height())) / 2.0f);
    setFixedSize(qMax(width, 1), qMax(height, 1));
}

QZentrova5SplashScreen::~QZentrova5SplashScreen() = default;

// repaint draws before it returns, so the text shows even when the caller doesn't get back to the
// event loop soon. The event processing after it may run other handlers before this returns.
void QZentrova5SplashScreen::setMessage(const QString &text)
{
    m_message = text;
    repaint();
    QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents, 10);
}

// QDialog sends accept, reject and a close of the visible window through here, so each of them
// fades. The result is dropped; the dialog always ends with 1.
void QZentrova5SplashScreen::done(int result)
{
    Q_UNUSED(result)
    // A second close while fading keeps the fade that runs.
    if (m_fade || m_finished)
        return;
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &QZentrova5SplashScreen::onAnimationDone);
    m_fade->start();
}

void QZentrova5SplashScreen::onAnimationDone()
{
    // Set before QDialog::done, so whoever handles the dialog's finished signal already sees
    // isFinished() true. The base version is called because the override would return at once.
    m_finished = true;
    QDialog::done(1);
    close();
}

void QZentrova5SplashScreen::releaseWindow()
{
    // A dialog that has no window of its own yet, or has already given it back, is left alone, as
    // is a visible one.
    if (!isVisible() && testAttribute(Qt::WA_WState_Created))
        destroy();
}

void QZentrova5SplashScreen::onTimer()
{
    // A late call must not bring back a dialog that has faded out.
    if (m_finished)
        return;
    show();
    raise();
    setFocus();
}

QRect QZentrova5SplashScreen::textArea() const
{
    const int left = int(scaledBy(25));
    const int top = int(scaledBy(65));
    // The height is two fifteenths of the window's, with the division rounded down first: 310 / 15
    // gives 20, so the area is 40 high.
    return QRect(left, top, width() - int(scaledBy(10)), 2 * (height() / 15));
}

QColor QZentrova5SplashScreen::penColorAt(const QImage &image, const QPoint &corner)
{
    static const QColor kOverDark(QStringLiteral("#77716E"));
    static const QColor kOverLight(QStringLiteral("#2C2825"));
    // A brand whose picture is smaller than the corner's offset counts as
    // transparent there rather than reading outside the picture.
    if (!image.valid(corner))
        return kOverLight;
    const QColor pixel = image.pixelColor(corner);
    if (pixel.alpha() == 0)
        return kOverLight;
    // Darkness is one minus the weighted brightness. Black gives 1.0 and takes the lighter pen; a
    // middle grey gives about 0.5 and takes the dark one. A half-transparent pixel is judged by
    // its colour alone.
    const double darkness = 1.0 - (0.299 * pixel.redF() + 0.587 * pixel.greenF() + 0.114 * pixel.blueF());
    return darkness >= 0.7 ? kOverDark : kOverLight;
}

void QZentrova5SplashScreen::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Opacity falls below 1.0 as the fade runs, so clicks during it do nothing.
    if (!m_clickToClose || windowOpacity() != 1.0)
        return;
    auto *mainWindow = qobject_cast<QZentrova5MainWindow *>(parentWidget());
    if (!mainWindow) {
        if (const QVexApplication *app = QVexApplication::instance())
            mainWindow = qobject_cast<QZentrova5MainWindow *>(app->mainWindow());
    }
    // The click doesn't close the dialog directly but leaves that to the main window. If neither
    // the parent nor the application supplies one, nothing happens.
    if (mainWindow)
        mainWindow->hideSplashScreen();
}

void QZentrova5SplashScreen::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void QZentrova5SplashScreen::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void QZentrova5SplashScreen::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPixelSize(int(scaledBy(10)));
    painter.setFont(font);

    painter.drawPixmap(QRect(0, 0, width(), height() + 1), m_splash);

    const QRect area = textArea();
    const int lineHeight = painter.fontMetrics().height();
    // Centres three rows in the area. With top 65, height 40 and rows of 12, the first starts at
    // 65 + 4 / 2 = 67, the next at 79 and 91. An empty message keeps its row, so the version lines
    // don't move.
    int y = area.top() + (area.height() - 3 * lineHeight) / 2;
    painter.setPen(penColorAt(m_splashImage, area.topLeft()));
    for (const QString *line : {&m_message, &m_versionLine, &m_hardwareLine}) {
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), *line, QTextOption());
        y += lineHeight;
    }
}

void QZentrova5SplashScreen::showEvent(QShowEvent *event)
{
    // With no visible parent to sit over, the dialog is centred on the primary screen. This comes
    // before the base call, which leaves a dialog that already has a position where it is.
    const QWidget *parent = parentWidget();
    if (!parent || !parent->isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    }
    QDialog::showEvent(event);
}

#include "moc_QZentrova5SplashScreen.cpp"
