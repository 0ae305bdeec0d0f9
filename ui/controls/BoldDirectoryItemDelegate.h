#pragma once

#include <QStyledItemDelegate>

// Paints the rows that hold other rows (devices, brands, folders) bold and
// their leaves normal, so a tree reads like a directory listing.
class BoldDirectoryItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
