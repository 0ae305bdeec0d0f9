/*
 * Keeps one strip per fixture group in a scrolling area whose layout arranges the strips.
 * updateElements grows or shrinks the row at its end and then binds strip i to group i. The strip
 * list and the layout are changed together, so an index means the same strip in both. Resizes of
 * the scroll area reach the layout through an event filter.
 */
#include "QMixerWidget.h"

#include "CZentrova5Project.h"
#include "QAutoArrangeLayout.h"
#include "QMixerElementWidget.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

QMixerWidget::QMixerWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MixerWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 2);
    layout->setSpacing(2);

    m_elementsArea = new QScrollArea(this);
    m_elementsArea->setWidgetResizable(true);
    m_elementsArea->installEventFilter(this);
    m_elementsWidget = new QWidget;
    m_elementsWidget->setObjectName(QStringLiteral("MixerScrollWidget"));
    m_elementsLayout = new QAutoArrangeLayout(m_elementsWidget, 0, 0, 2, 2);
    m_elementsLayout->setAlignment(Qt::AlignLeft);
    m_elementsArea->setWidget(m_elementsWidget);
    layout->addWidget(m_elementsArea);
}

void QMixerWidget::updateElements()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    const int count = project ? project->fixtureGroupCount() : 0;
    for (int i = m_elements.size(); i < count; ++i)
        addElement(i, project->fixtureGroupAt(i));
    // Without a project the count is 0 and this loop empties the panel. Going from 5 groups to 3
    // removes strip 4, then strip 3.
    while (m_elements.size() > count)
        removeElement(m_elements.size() - 1);
    for (int i = 0; i < count; ++i)
        m_elements.at(i)->setGroup(project->fixtureGroupAt(i), i);
    setEnabled(true);
}

void QMixerWidget::setAllFolded(bool folded)
{
    m_allFolded = folded;
    for (QMixerElementWidget *element : qAsConst(m_elements))
        element->setReduced(folded);
}

void QMixerWidget::addElement(int index, CFixtureGroup *group)
{
    auto *element = new QMixerElementWidget(group, index);
    m_elementsLayout->insertWidget(index, element);
    m_elements.insert(index, element);
}

void QMixerWidget::removeElement(int index)
{
    QMixerElementWidget *element = m_elements.takeAt(index);
    m_elementsLayout->removeWidget(element);
    // The strip disappears at once but is deleted from the event loop, so a removal started by one
    // of its own signals does not destroy it in mid-call.
    element->hide();
    element->deleteLater();
}

bool QMixerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_elementsArea && event->type() == QEvent::Resize)
        m_elementsLayout->setAvailableSize(static_cast<QResizeEvent *>(event)->size());
    return QWidget::eventFilter(watched, event);
}
