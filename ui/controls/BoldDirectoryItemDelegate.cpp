#include "BoldDirectoryItemDelegate.h"

void BoldDirectoryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    // The view marks a row with children in the state it hands over, not in
    // what initStyleOption fills in.
    copy.font.setWeight(option.state.testFlag(QStyle::State_Children) ? QFont::Bold : QFont::Normal);
    QStyledItemDelegate::paint(painter, copy, index);
}
