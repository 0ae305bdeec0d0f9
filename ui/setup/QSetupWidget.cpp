#include "QSetupWidget.h"

#include "CFixture.h"
#include "CShow.h"
#include "PageWidgets.h"
#include "QControlPanelHideButton.h"
#include "QLimitsSlider.h"
#include "QPanTiltGridWidget.h"
#include "QVexStyle.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

QSetupWidget::QSetupWidget(QWidget *parent)
    : QWidget(parent)
    , m_fixtures(new QListWidget(this))
    , m_panTiltGrid(new QPanTiltGridWidget(this))
    , m_dimmerSlider(new QLimitsSlider(this, Qt::Vertical, true, false))
    , m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QSetupWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_fixtures->setObjectName(QStringLiteral("SetupFixtureList"));
    m_fixtures->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_dimmerSlider->setObjectName(QStringLiteral("Dimmer Slider"));
    m_dimmerSlider->setTooltipsVisible(false);
    if (const QVexStyle *style = QVexStyle::instance())
        m_dimmerSlider->setColors(style->color(34), style->color(41), style->color(30), style->color(26),
                                  style->color(34), style->color(35), style->color(33));
    m_dimmerSlider->setFixedSize(QVexStyle::scaledLength(42), QVexStyle::scaledLength(282));
    m_dimmerSlider->setMaxValue(127, true);
    m_dimmerSlider->setMinValue(0, true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_fixtures, 1);
    auto *limits = new QVBoxLayout;
    limits->setContentsMargins(0, 0, 0, 0);
    auto *ranges = new QHBoxLayout;
    ranges->setContentsMargins(0, 0, 0, 0);
    ranges->addWidget(m_panTiltGrid, 0, Qt::AlignTop);
    ranges->addWidget(m_dimmerSlider, 0, Qt::AlignTop);
    limits->addLayout(ranges);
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
    if (fixture)
        m_dimmerSlider->setValues(fixture->minDimmer(), fixture->maxDimmer());
    else
        m_dimmerSlider->setValues(0.0f, 1.0f);
    m_dimmerSlider->setEnabled(fixture != nullptr);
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
