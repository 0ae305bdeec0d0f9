/*
 * Shows the current project's banks in a multi-selection list and hands back the selected ones.
 * Each row keeps its bank as an untyped pointer in the user role, and selectedBanks() turns the
 * selected rows back into banks through it. The rows are filled once, in the constructor, so the
 * stored pointers are good just as long as those banks exist.
 */
#include "QBankSelectionWidget.h"

#include "CSceneBank.h"
#include "CZentrova5Project.h"
#include "QVexStyle.h"

#include <QListWidget>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

QBankSelectionWidget::QBankSelectionWidget(QWidget *parent, const QList<CSceneBank *> &preselected) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("BankSelectList"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(m_list);

    // Selected while nobody listens yet, so no caller sees a signal for it.
    if (const CZentrova5Project *project = CZentrova5Project::instance()) {
        for (int i = 0; i < project->bankCount(); ++i) {
            CSceneBank *bank = project->bankAt(i);
            auto *item = new QListWidgetItem(m_list);
            // Stored as void *, so selectedBanks() must cast back to exactly CSceneBank *.
            item->setData(Qt::UserRole, QVariant::fromValue<void *>(bank));
            item->setText(bank->name());
            item->setSelected(preselected.contains(bank));
        }
    }
    setMinimumSize(QVexStyle::scaledLength(200), QVexStyle::scaledLength(200));
}

QList<CSceneBank *> QBankSelectionWidget::selectedBanks() const
{
    QList<CSceneBank *> banks;
    for (const QListWidgetItem *item : m_list->selectedItems())
        banks << static_cast<CSceneBank *>(item->data(Qt::UserRole).value<void *>());
    return banks;
}

void QBankSelectionWidget::paintEvent(QPaintEvent *)
{
    // A QWidget subclass has to draw PE_Widget itself, or a style sheet background would not show.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QBankSelectionWidget.cpp"
