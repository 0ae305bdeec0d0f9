/*
 * Builds a two-level list out of a flat item model. The combo box tags each row with its kind, and
 * the delegate reads the tag back to choose how to paint the row; rows without a tag get the
 * standard painting.
 */
#include "QGroupComboBox.h"

#include <QStandardItemModel>

namespace {

// The item's kind, in the role the combo box's own delegate reads for
// separators.
const int kGroupKindRole = Qt::AccessibleDescriptionRole;
const QString kGroupChildIndent = QStringLiteral("    ");

} // namespace

QGroupComboBox::QGroupComboBox(QWidget *parent)
    : QCustomComboBox(parent)
{
    setItemDelegate(new QGroupComboBoxDelegate(this));
}

void QGroupComboBox::addGroupItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    // Without these flags neither the mouse nor the keyboard can choose the header.
    item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    appendItem(item, QStringLiteral("parent"), true);
}

void QGroupComboBox::addChildItem(const QString &text, const QVariant &data)
{
    // The spaces go after the text to widen the row's size hint by what paint later shifts it to
    // the right. They are part of the item's text: "Spot" is stored as "Spot    ", which matters
    // for an exact text search.
    auto *item = new QStandardItem(text + kGroupChildIndent);
    item->setData(data, Qt::UserRole);
    appendItem(item, QStringLiteral("child"), false);
}

void QGroupComboBox::appendItem(QStandardItem *item, const QString &kind, bool bold)
{
    item->setData(kind, kGroupKindRole);
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
    // The model takes ownership of the item. With another kind of model nothing is added and the
    // item is freed here.
    if (auto *items = qobject_cast<QStandardItemModel *>(model()))
        items->appendRow(item);
    else
        delete item;
}

void QGroupComboBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QString kind = index.data(kGroupKindRole).toString();
    if (kind == QLatin1String("parent")) {
        // A header cannot be chosen but is not greyed out.
        QStyleOptionViewItem header(option);
        header.state |= QStyle::State_Enabled;
        QItemDelegate::paint(painter, header, index);
    } else if (kind == QLatin1String("child")) {
        QStyleOptionViewItem child(option);
        child.rect.setLeft(child.rect.left() + child.fontMetrics.horizontalAdvance(kGroupChildIndent));
        child.textElideMode = Qt::ElideNone;
        QItemDelegate::paint(painter, child, index);
    } else {
        QItemDelegate::paint(painter, option, index);
    }
}
