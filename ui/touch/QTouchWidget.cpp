/*
 * Puts the dockable touch pages beside a column of buttons and forwards page work to the tab
 * widget, which holds the pages. The detach button acts on the tabs directly, while the
 * full-screen button only emits a signal; the view changes once onTouchFullScreenStateChanged is
 * called. The arrangement leaves through storeLayout and returns through applyLayout as a dock
 * state plus a list of zoom steps.
 */
#include "QTouchWidget.h"

#include "PageWidgets.h"
#include "QControlPanelHideButton.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTouchTabWidget.h"
#include "QZentrovaTouchPageWidget.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QTouchWidget::QTouchWidget(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTouchTabWidget(this))
    , m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QTouchWidget"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("TouchContainerWidget"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(2, 2, 2, 2);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(m_tabs, 1);

    auto *detach = new QPXR5AdvancedPushButton(this);
    detach->setObjectName(QStringLiteral("DetachButton"));
    detach->setStyleIcon(3, QSize());
    detach->setToolTip(QtVexWord::tr("Detach Window"));
    detach->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(28));
    m_detach = detach;

    auto *fullScreen = new QPXR5AdvancedPushButton(this);
    fullScreen->setStyleIcon(1, QSize(20, 20));
    fullScreen->setToolTip(QtVexWord::tr("Full Screen"));
    fullScreen->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(28));
    m_fullScreen = fullScreen;
    m_buttonColumn = makePageButtonColumn(this, m_hidePanel, {m_detach, m_fullScreen});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(area, 1);
    layout->addWidget(m_buttonColumn);

    connect(m_detach, &QPushButton::clicked, m_tabs, &QTouchTabWidget::onDetachClicked);
    connect(m_fullScreen, &QPushButton::clicked, this, &QTouchWidget::fullScreenRequested);
}

void QTouchWidget::clear()
{
    m_tabs->clearPages();
}

// The lock is read here, not watched, so a change of it reaches the detach button with the next
// refresh.
void QTouchWidget::refresh()
{
    // Under the TOUCH edit lock the pages stay where they are.
    m_detach->setEnabled(!m_tabs->isTouchLocked());
    m_tabs->OnUpdateView();
}

int QTouchWidget::currentPageIndex() const
{
    return m_tabs->currentPageIndex();
}

QTouchPageWidget *QTouchWidget::pageView(int index) const
{
    return m_tabs->pageWidgetAt(index);
}

void QTouchWidget::resetDockLayout()
{
    m_tabs->attachAllPages();
}

void QTouchWidget::redockPages()
{
    m_tabs->attachAllPages();
}

void QTouchWidget::endPageEditing()
{
    // True is leaveEditMode, so the pages are refreshed and taken out of edit mode in one call.
    m_tabs->refreshPages(true);
}

void QTouchWidget::storeLayout(QByteArray &dockState, QList<int> &zoomSteps) const
{
    dockState = m_tabs->saveDockState();
    zoomSteps.clear();
    // "3,5" becomes the list 3, 5. Skipping empty parts keeps an empty text from turning into a
    // single step of 0.
    for (const QString &step : m_tabs->zoomStepsText().split(QLatin1Char(','), Qt::SkipEmptyParts))
        zoomSteps << step.toInt();
}

void QTouchWidget::applyLayout(const QByteArray &dockState, const QList<int> &zoomSteps)
{
    // The docks must match the current pages first, because restoring a state finds them by their
    // registered names.
    m_tabs->OnUpdateView();
    m_tabs->restoreDockState(dockState);
    QStringList steps;
    for (int step : zoomSteps)
        steps << QString::number(step);
    // An empty list leaves the zoom steps as they are.
    if (!steps.isEmpty())
        m_tabs->setZoomSteps(steps.join(QLatin1Char(',')));
}

void QTouchWidget::onTouchFullScreenStateChanged(bool on)
{
    m_buttonColumn->setVisible(!on);
    m_tabs->setFullScreen(on);
}

#include "moc_QTouchWidget.cpp"
