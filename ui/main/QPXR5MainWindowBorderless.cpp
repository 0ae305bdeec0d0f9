/*
 * Wraps the main widget in a frame with its own title bar and keeps the frame's size and state.
 * The constructor builds the bar first and then hands its buttons and pictures to the base class.
 * Restoring and saving geometry meet in one settings key. Entering full screen records whether the
 * frame was maximised, and leaving it reads that record.
 */
#include "QPXR5MainWindowBorderless.h"

#include "QDialogBorderless.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPXR5MainWindowTitleBar.h"
#include "QVexStyle.h"
#include "QZentrova5MainWindow.h"
#include "QtVexWord.h"

#include <QScreen>

namespace {
const char *const kGeometryKey = "window/wGeometry";
constexpr int kTitleBarHeight = 40;
} // namespace

QPXR5MainWindowBorderless::QPXR5MainWindowBorderless(const QString &title, QWidget *parent)
    : QMainWindowBorderlessBase(kTitleBarHeight, QVexStyle::scaledLength(kTitleBarHeight), parent)
{
    setObjectName(QStringLiteral("QPXR5MainWindowBorderless"));
    setWindowTitle(title);
    const int rim = QVexStyle::scaledLength(1);
    setContentsMargins(rim, rim, rim, rim);

    m_titleBar = new QPXR5MainWindowTitleBar(title, this);
    setTitleBar(m_titleBar, m_titleBar->minimizeButton(), m_titleBar->maximizeButton(), m_titleBar->closeButton(),
                m_titleBar->maximizePicture(), m_titleBar->restorePicture());
    // The height comes from the base class, so the bar and the square window buttons match the
    // height given to its constructor.
    m_titleBar->setBarHeight(titleBarHeight());
}

QPXR5MainWindowBorderless::~QPXR5MainWindowBorderless() = default;

void QPXR5MainWindowBorderless::restoreWindowGeometry()
{
    restoreWindowGeometry(screen() ? screen()->availableGeometry() : QRect());
}

void QPXR5MainWindowBorderless::restoreWindowGeometry(const QRect &available)
{
    if (isFullScreen())
        return;
    const QGlobalIni ini;
    const QByteArray geometry = ini.value(QLatin1String(kGeometryKey)).toByteArray();
    // An empty value means that nothing has been stored yet, so the first-start geometry is used.
    if (!geometry.isEmpty())
        restoreGeometryOnScreens(this, geometry);
    else
        setGeometry(firstStartGeometry(available));
}

void QPXR5MainWindowBorderless::saveWindowGeometry()
{
    QGlobalIni ini;
    ini.setValue(QLatin1String(kGeometryKey), saveGeometry());
}

void QPXR5MainWindowBorderless::enterFullScreen()
{
    if (isFullScreen())
        return;
    // Read before showFullScreen(), which drops the maximised state. The guard above keeps a
    // second call from overwriting the record with false.
    m_maximizedBeforeFullScreen = isMaximized();
    showFullScreen();
}

void QPXR5MainWindowBorderless::leaveFullScreen()
{
    if (!isFullScreen())
        return;
    if (m_maximizedBeforeFullScreen)
        showMaximized();
    else
        showNormal();
}

void QPXR5MainWindowBorderless::showTitle(const QString &title)
{
    m_titleBar->setProjectTitle(title);
}

bool QPXR5MainWindowBorderless::mainWidgetAllowsClose()
{
    auto *window = qobject_cast<QZentrova5MainWindow *>(mainWidget());
    // A main widget of another class, or none, does not hold back the close.
    return !window || window->canQuit();
}

QString QPXR5MainWindowBorderless::buttonTip(const char *text) const
{
    return QtVexWord::tr(text);
}

#include "moc_QPXR5MainWindowBorderless.cpp"
