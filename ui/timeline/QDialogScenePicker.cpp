/*
 * Puts a bank list inside a framed dialog and hands back whatever scenes that list has selected;
 * the dialog keeps no selection of its own.
 */
#include "QDialogScenePicker.h"

#include "QWidgetSABankList.h"

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

QDialogScenePicker::QDialogScenePicker(QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel)
{
    setObjectName(QStringLiteral("QDialogStandAlone"));
    setTitle(tr("Scene picker").toUpper());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bankList = new QWidgetSABankList(this);
    layout->addWidget(m_bankList, 1);
    setContentWidget(content);
    // The kind of scene is settled before updateView, so the first refresh already leaves super
    // scenes out.
    m_bankList->setListsSuperScenes(false);
    m_bankList->updateView();
}

QList<CSceneLive *> QDialogScenePicker::selectedScenes() const
{
    return m_bankList->selectedScenes();
}

// A plain QWidget subclass does not draw its style sheet background by itself; drawing PE_Widget
// brings it in.
void QDialogScenePicker::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
