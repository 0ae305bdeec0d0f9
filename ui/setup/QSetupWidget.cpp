#include "QSetupWidget.h"

#include "CFixture.h"
#include "CShow.h"
#include "PageWidgets.h"
#include "QControlPanelHideButton.h"
#include "QPanTiltGridWidget.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

QSetupWidget::QSetupWidget(QWidget *parent)
    : QWidget(parent)
    , m_fixtures(new QListWidget(this))
    , m_panTiltGrid(new QPanTiltGridWidget(this))
    , m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QSetupWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_fixtures->setObjectName(QStringLiteral("SetupFixtureList"));
    m_fixtures->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_fixtures, 1);
    auto *limits = new QVBoxLayout;
    limits->setContentsMargins(0, 0, 0, 0);
    limits->addWidget(m_panTiltGrid);
    limits->addStretch(1);
    layout->addLayout(limits);
    layout->addWidget(makePageButtonColumn(this, m_hidePanel));

    showSelectedLimits();
    connect(m_fixtures, &QListWidget::itemSelectionChanged, this, &QSetupWidget::showSelectedLimits);
}

void QSetupWidget::showSelectedLimits()
{
    CFixture *fixture = nullptr;
    const QList<QListWidgetItem *> selected = m_fixtures->selectedItems();
    const CShow *show = CShow::instance();
    if (selected.size() == 1 && show) {
        const int row = m_fixtures->row(selected.first());
        if (row < show->GetFixtures().size())
            fixture = show->GetFixtures().at(row);
    }
    m_panTiltGrid->setFixture(fixture);
    m_panTiltGrid->setEnabled(fixture != nullptr);
}

void QSetupWidget::reset()
{
    m_fixtures->clearSelection();
    m_fixtures->clear();
}

void QSetupWidget::refresh()
{
    QStringList rows;
    if (const CShow *show = CShow::instance()) {
        for (const CFixture *fixture : show->GetFixtures())
            rows << fixture->displayName();
    }
    QStringList shown;
    for (int i = 0; i < m_fixtures->count(); ++i)
        shown << m_fixtures->item(i)->text();
    if (shown != rows) {
        m_fixtures->clear();
        m_fixtures->addItems(rows);
    }
    // The selected fixture's limits may have changed behind the list.
    showSelectedLimits();
}

#include "moc_QSetupWidget.cpp"
