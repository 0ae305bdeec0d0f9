#include "QPXR5MainWindowBorderless.h"

#include "QDialogBorderless.h"
#include "QGlobalIni.h"
#include "QVexStyle.h"
#include "Win32WindowHelper.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const kGeometryKey = "window/wGeometry";
const int kCaptionHeight = 40;
}

QPXR5MainWindowBorderless::QPXR5MainWindowBorderless(const QString &title, QWidget *content)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_content(content)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("QPXR5MainWindowBorderless"));

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_title = new QLabel(title, m_titleBar);
    auto *minimise = new QToolButton(m_titleBar);
    minimise->setText(QStringLiteral("\u2013"));
    auto *maximise = new QToolButton(m_titleBar);
    maximise->setText(QStringLiteral("\u25a1"));
    auto *closeButton = new QToolButton(m_titleBar);
    closeButton->setText(QStringLiteral("\u00d7"));
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(maximise, &QToolButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(8, 2, 2, 2);
    bar->addWidget(m_title, 1);
    bar->addWidget(minimise);
    bar->addWidget(maximise);
    bar->addWidget(closeButton);
    // Dragging, edge resizing and the caption double-click come from the
    // helper; its caption strip is the title bar.
    auto *helper = new Win32WindowHelper(this, kCaptionHeight);
    helper->addClickableWidget(minimise);
    helper->addClickableWidget(maximise);
    helper->addClickableWidget(closeButton);
    const QVexStyle *style = QVexStyle::instance();
    m_titleBar->setFixedHeight(int(float(kCaptionHeight) * (style ? style->scaled(1.0f, false) : 1.0f)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    if (m_content) {
        m_content->setParent(this);
        layout->addWidget(m_content, 1);
    }
}

QPXR5MainWindowBorderless::~QPXR5MainWindowBorderless() = default;

void QPXR5MainWindowBorderless::restoreGeometryFromSettings()
{
    const QGlobalIni ini;
    const QByteArray geometry = ini.value(QLatin1String(kGeometryKey)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometryOnScreens(this, geometry);
}

void QPXR5MainWindowBorderless::saveGeometryToSettings() const
{
    QGlobalIni ini;
    ini.setValue(QLatin1String(kGeometryKey), saveGeometry());
}

void QPXR5MainWindowBorderless::closeEvent(QCloseEvent *event)
{
    // The main window decides: it asks its questions and may refuse.
    if (m_content && !m_content->close()) {
        event->ignore();
        return;
    }
    event->accept();
}

#include "moc_QPXR5MainWindowBorderless.cpp"
