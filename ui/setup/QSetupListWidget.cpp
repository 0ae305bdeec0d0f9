/*
 * Frames the patch list and passes refresh requests on to it, either keeping its rows where it can
 * or building them anew.
 */
#include "QSetupListWidget.h"

#include "QControlPatchList.h"
#include "QVexStyle.h"

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

QSetupListWidget::QSetupListWidget(QWidget *parent)
    : QFrame(parent)
    , m_patchList(new QControlPatchList(this))
{
    setObjectName(QStringLiteral("QSetupListWidget"));
    auto *layout = new QVBoxLayout(this);
    const int margin = QVexStyle::scaledLength(10);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(m_patchList);
}

void QSetupListWidget::refreshList()
{
    m_patchList->updateView(false);
}

void QSetupListWidget::rebuildList()
{
    m_patchList->updateView(true);
}

void QSetupListWidget::paintEvent(QPaintEvent *)
{
    // A style sheet's background and border reach this widget through this primitive; the override
    // does not call QFrame's own painting.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QSetupListWidget.cpp"
