#pragma once

#include "QCustomComboBox.h"

#include <QItemDelegate>

class QStandardItem;

// A combo box whose list shows bold group headers, which cannot be chosen,
// with the entries of each group indented under them.
class QGroupComboBox : public QCustomComboBox
{
public:
    explicit QGroupComboBox(QWidget *parent = nullptr);

    void addGroupItem(const QString &text);
    // The data is the child's user-role value.
    void addChildItem(const QString &text, const QVariant &data);

private:
    void appendItem(QStandardItem *item, const QString &kind, bool bold);
};

// Draws the headers as enabled text and the children indented, never elided.
class QGroupComboBoxDelegate : public QItemDelegate
{
public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
