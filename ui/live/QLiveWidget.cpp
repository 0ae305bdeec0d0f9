#include "QLiveWidget.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CZentrova5Project.h"
#include "PageWidgets.h"
#include "QControlPanelHideButton.h"
#include "QVexStyle.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kButtonsPerRow = 6;

QList<CSceneLive *> liveScenesOf(const CSceneBank *bank)
{
    QList<CSceneLive *> scenes;
    if (bank) {
        for (CScene *scene : *bank) {
            if (auto *live = dynamic_cast<CSceneLive *>(scene))
                scenes << live;
        }
    }
    return scenes;
}

} // namespace

QLiveWidget::QLiveWidget(QWidget *parent)
    : QWidget(parent)
    , m_selector(new CSceneSelector(this))
    , m_bankTabs(makePageTabBar(this, QStringLiteral("BankTabBar")))
    , m_header(new QLabel(this))
    , m_buttonArea(new QWidget(this))
    , m_buttonGrid(new QGridLayout(m_buttonArea))
    , m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QLiveWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_header->setObjectName(QStringLiteral("SceneNameLabel"));
    m_header->setMargin(QVexStyle::scaledLength(6));
    m_buttonGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_buttonGrid->setSpacing(QVexStyle::scaledLength(6));

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(m_bankTabs);
    content->addWidget(m_header);
    content->addWidget(m_buttonArea, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(content, 1);
    layout->addWidget(makePageButtonColumn(this, m_hidePanel));

    connect(m_bankTabs, &QTabBar::currentChanged, this, [this] { rebuildSceneButtons(); });
}

void QLiveWidget::reset()
{
    m_selector->reset();
    setTabTexts(m_bankTabs, {});
    rebuildSceneButtons();
    m_header->clear();
}

int QLiveWidget::currentBankIndex() const
{
    return m_bankTabs->currentIndex();
}

void QLiveWidget::setCurrentBankIndex(int index)
{
    rebuildBankTabs();
    m_bankTabs->setCurrentIndex(index);
    rebuildSceneButtons();
}

QPushButton *QLiveWidget::sceneButton(const CSceneLive *scene) const
{
    const int index = m_buttonScenes.indexOf(const_cast<CSceneLive *>(scene));
    return index < 0 ? nullptr : m_buttons.at(index);
}

QString QLiveWidget::headerText() const
{
    return m_header->text();
}

void QLiveWidget::updateSceneSelection()
{
    rebuildBankTabs();
    rebuildSceneButtons();
    QStringList names;
    for (const CSceneLive *scene : m_selector->selectedScenes())
        names << scene->name();
    m_header->setText(names.join(QStringLiteral(", ")));
}

void QLiveWidget::rebuildBankTabs()
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    QStringList names;
    for (int i = 0; project && i < project->bankCount(); ++i)
        names << project->bankAt(i)->name();
    setTabTexts(m_bankTabs, names);
}

void QLiveWidget::rebuildSceneButtons()
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    const QList<CSceneLive *> scenes =
        liveScenesOf(project ? project->bankAt(m_bankTabs->currentIndex()) : nullptr);
    if (scenes != m_buttonScenes) {
        qDeleteAll(m_buttons);
        m_buttons.clear();
        m_buttonScenes = scenes;
        const int side = QVexStyle::scaledLength(96);
        for (int i = 0; i < scenes.size(); ++i) {
            CSceneLive *scene = scenes.at(i);
            auto *button = new QPushButton(scene->name(), m_buttonArea);
            button->setObjectName(QStringLiteral("SceneGroupButton"));
            button->setCheckable(true);
            // Space plays the selection; a scene button must not take it.
            button->setFocusPolicy(Qt::NoFocus);
            button->setFixedSize(side, side * 2 / 3);
            connect(button, &QPushButton::clicked, this, [this, scene] { onSceneClicked(scene); });
            m_buttonGrid->addWidget(button, i / kButtonsPerRow, i % kButtonsPerRow);
            m_buttons << button;
        }
    }
    const QList<CSceneLive *> &selected = m_selector->selectedScenes();
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons.at(i)->setText(m_buttonScenes.at(i)->name());
        m_buttons.at(i)->setChecked(selected.contains(m_buttonScenes.at(i)));
    }
}

void QLiveWidget::onSceneClicked(CSceneLive *scene)
{
    if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
        m_selector->selectScene(scene);
    else if (m_selector->isSelected(scene))
        m_selector->removeScene(scene);
    else
        m_selector->addScene(scene);
    rebuildSceneButtons();
}

#include "moc_QLiveWidget.cpp"
