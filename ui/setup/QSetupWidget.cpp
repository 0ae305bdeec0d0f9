#include "QSetupWidget.h"

#include "CFixture.h"
#include "CShow.h"
#include "PageWidgets.h"
#include "QControlPanelHideButton.h"

#include <QHBoxLayout>
#include <QListWidget>

QSetupWidget::QSetupWidget(QWidget *parent)
    : QWidget(parent), m_fixtures(new QListWidget(this)), m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QSetupWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_fixtures->setObjectName(QStringLiteral("SetupFixtureList"));
    m_fixtures->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_fixtures, 1);
    layout->addWidget(makePageButtonColumn(this, m_hidePanel));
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
}

#include "moc_QSetupWidget.cpp"
