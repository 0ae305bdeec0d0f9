#include "QControlPanelWidget.h"

#include "CFPXFixture.h"
#include "CFixture.h"
#include "CFixtureGroup.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "PageWidgets.h"
#include "QTMCView2DWidget.h"
#include "QFixtureView.h"
#include "QView2DItemFixture.h"
#include "QView2DItemMapping.h"
#include "QView2DItemStrip.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>

namespace {

constexpr int kAttachedMaximumHeight = 441;

int controlPanelScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

QString groupTabText(int index, const CFixtureGroup *group)
{
    if (index == 0)
        return QStringLiteral("All");
    return QStringLiteral("%1 - %2").arg(index).arg(group ? group->name() : QString());
}

} // namespace

QControlPanelWidget::QControlPanelWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QControlPanelWidget"));
    setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, controlPanelScaled(10), 0);
    header->setSpacing(0);

    m_labelArea = new QWidget(this);
    auto *labelLayout = new QHBoxLayout(m_labelArea);
    labelLayout->setContentsMargins(controlPanelScaled(17), 0, controlPanelScaled(5), 0);
    labelLayout->setSpacing(controlPanelScaled(11));
    auto *label = new QLabel(QtVexWord::tr("Groups").toUpper(), m_labelArea);
    label->setObjectName(QStringLiteral("ControlPanelMenuLabel"));
    labelLayout->addWidget(label);
    auto *line = new QFrame(m_labelArea);
    line->setObjectName(QStringLiteral("ControlPanelFrame"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedSize(1, controlPanelScaled(30));
    labelLayout->addWidget(line);
    header->addWidget(m_labelArea);

    m_tabBar = makePageTabBar(this, QStringLiteral("ControlPanelTabBar"));
    m_tabBar->setFixedHeight(controlPanelScaled(40) - 2);
    m_tabBar->addTab(QtVexWord::tr("ALL"));
    header->addWidget(m_tabBar);
    header->addStretch();

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("WindowToolBar"));
    toolBar->setIconSize(QSize(controlPanelScaled(20), controlPanelScaled(20)));
    toolBar->setFixedHeight(controlPanelScaled(40));
    m_detachAction = toolBar->addAction(QtVexWord::tr("Detach window"));
    if (const QVexStyle *style = QVexStyle::instance())
        m_detachAction->setIcon(style->icon(3));
    header->addWidget(toolBar);
    layout->addLayout(header);

    m_splitter = new QSplitter(this);
    m_splitter->setObjectName(QStringLiteral("ControlPanelSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setContentsMargins(4, 0, 4, 4);
    m_fixtureView = new QFixtureView(m_splitter);
    m_view2D = m_fixtureView->view2D();
    m_tools = new QLabel(m_splitter);
    m_tools->setObjectName(QStringLiteral("ControlPanelSceneLabel"));
    m_tools->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tools->setMargin(controlPanelScaled(8));
    m_splitter->setSizes({INT_MAX, INT_MAX});
    layout->addWidget(m_splitter, 1);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMaximumHeight(controlPanelScaled(kAttachedMaximumHeight));
    setMinimumHeight(controlPanelScaled(300));

    connect(m_tabBar, &QTabBar::currentChanged, this, &QControlPanelWidget::onCurrentChanged);
    connect(m_detachAction, &QAction::triggered, this, &QControlPanelWidget::onDetachPressed);
}

void QControlPanelWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hidden, it let the refreshes pass.
    updateView();
}

void QControlPanelWidget::OnUpdateView()
{
    updateView();
}

void QControlPanelWidget::updateView()
{
    if (!isVisible())
        return;
    CZentrova5Project *project = CZentrova5Project::instance();
    QStringList tabs;
    for (int i = 0; project && i < project->fixtureGroupCount(); ++i)
        tabs << groupTabText(i, project->fixtureGroupAt(i));
    // The first tab stands for every fixture, groups or not.
    if (tabs.isEmpty())
        tabs << groupTabText(0, nullptr);
    setTabTexts(m_tabBar, tabs);

    rebuildPlan();
    updateSceneTools();
}

void QControlPanelWidget::rebuildPlan()
{
    m_fixtureView->setCurrentGroupIndex(currentGroupIndex());
    m_fixtureView->setScenes(m_scenes);
    m_fixtureView->updateView();
}

QWidget *QControlPanelWidget::sceneToolsView() const
{
    return m_tools;
}

void QControlPanelWidget::updateSceneTools()
{
    QStringList names;
    for (const CSceneLive *scene : qAsConst(m_scenes))
        names << scene->name();
    m_tools->setText(names.join(QLatin1Char('\n')));
}

void QControlPanelWidget::clearViews()
{
    m_scenes.clear();
    m_view2D->clear();
    m_view2D->update();
    m_tools->clear();
}

void QControlPanelWidget::setCurrentGroup(int index)
{
    if (index != m_tabBar->currentIndex()) {
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->setCurrentIndex(index);
    }
    updateView();
}

int QControlPanelWidget::currentGroupIndex() const
{
    return m_tabBar->currentIndex();
}

void QControlPanelWidget::setScenes(const QList<CSceneLive *> &scenes)
{
    m_scenes = scenes;
    updateView();
}

void QControlPanelWidget::setBackgroundImage(const QString &path)
{
    m_backgroundImage = path;
    m_fixtureView->setBackgroundImage(path);
}

void QControlPanelWidget::setDetached(bool detached)
{
    m_detached = detached;
    m_detachAction->setVisible(!detached);
    if (detached) {
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_labelArea->show();
        setMaximumHeight(controlPanelScaled(kAttachedMaximumHeight));
    }
    updateView();
}

QString QControlPanelWidget::toolsText() const
{
    return m_tools->text();
}

void QControlPanelWidget::onCurrentChanged(int index)
{
    setCurrentGroup(index);
}

void QControlPanelWidget::onDetachPressed()
{
    m_detached = true;
    emit detachWindow();
}

#include "moc_QControlPanelWidget.cpp"
