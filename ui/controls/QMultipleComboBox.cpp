/*
 * Lets several items of a combo box be chosen, keeping each choice as a boolean in the item's
 * user-role data rather than in the current index. When an item becomes current, the view asks the
 * delegate for a check box, filled from that role by setEditorData and written back by
 * setModelData. The delegate's commitData then leads to selectionChanged. The closed box is
 * painted with the joined texts of the chosen items, which displayText collects anew each time.
 */
#include "QMultipleComboBox.h"

#include "QVexStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QStylePainter>

QMultipleComboBox::QMultipleComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_emptyText(QStringLiteral("-"))
{
    auto *delegate = new QMultipleComboBoxDelegqre(this);
    view()->setItemDelegate(delegate);
    // Connected after setItemDelegate, which connects the view's own handler first. The model is
    // therefore already written when selectionChanged goes out, and receivers can read
    // selectedIndexes at once.
    connect(delegate, &QAbstractItemDelegate::commitData, this, &QMultipleComboBox::selectionChanged);
    // The check box opens on the item that becomes current.
    view()->setEditTriggers(QAbstractItemView::CurrentChanged);
    view()->viewport()->installEventFilter(this);
}

QList<int> QMultipleComboBox::selectedIndexes() const
{
    QList<int> rows;
    for (int row = 0; row < count(); ++row) {
        // An item without user-role data reads as false, so it counts as not chosen until it is
        // ticked.
        if (itemData(row, Qt::UserRole).toBool())
            rows.append(row);
    }
    return rows;
}

QString QMultipleComboBox::displayText() const
{
    QStringList texts;
    for (int row : selectedIndexes())
        texts.append(itemData(row, Qt::DisplayRole).toString());
    return texts.isEmpty() ? m_emptyText : texts.join(QStringLiteral(", "));
}

// Only releases on the viewport itself are swallowed. The check box is a child widget that gets
// its own mouse events, so it can still be ticked.
bool QMultipleComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // A release on an item would close the list before the user has ticked
    // everything.
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease)
        return true;
    return QComboBox::eventFilter(watched, event);
}

void QMultipleComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Has to follow initStyleOption, which fills in the current item's text and would overwrite
    // this one.
    option.currentText = displayText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QMultipleComboBoxDelegqre::QMultipleComboBoxDelegqre(QObject *parent)
    : QItemDelegate(parent)
{
    const int side = QVexStyle::scaledLength(12);
    m_checkBoxSize = QSize(side, side);
    if (const QVexStyle *style = QVexStyle::instance()) {
        const auto picture = [&](const char *path) {
            return style->svgPixmap(QLatin1String(path), QColor(), m_checkBoxSize);
        };
        m_checkBox.addPixmap(picture(":/Icons/CheckBox"), QIcon::Normal, QIcon::Off);
        m_checkBox.addPixmap(picture(":/Icons/CheckBox_Hover"), QIcon::Selected, QIcon::Off);
        m_checkBox.addPixmap(picture(":/Icons/CheckBoxChecked"), QIcon::Normal, QIcon::On);
    }
}

void QMultipleComboBoxDelegqre::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const bool chosen = index.data(Qt::UserRole).toBool();
    const QRect &r = option.rect;
    QRect picture(QPoint(), m_checkBoxSize);
    // The picture is centred in a square as wide as the row is high. For a row at 0 with height 20
    // and a box of 12, it covers 4 to 15.
    picture.moveCenter(QRect(r.topLeft(), QSize(r.height(), r.height())).center());

    QStyleOptionButton label;
    // picture.right() is a view coordinate, so r.left() is taken off to get a distance from the
    // row's edge. In the same row, with an unscaled gap of 5, the text starts at 20.
    label.rect = r.adjusted(picture.right() + QVexStyle::scaledLength(5) - r.left(), 0, 0, 0);
    label.text = index.data(Qt::DisplayRole).toString();
    label.state = (chosen ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
    label.palette = option.palette;
    label.fontMetrics = option.fontMetrics;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The style draws only the text; the box beside it comes from the delegate's own pictures.
    style->drawControl(QStyle::CE_CheckBoxLabel, &label, painter, widget);

    const bool hovered = option.state & QStyle::State_MouseOver;
    // The Selected mode stands for hovering here. A chosen item has no hover picture of its own,
    // so QIcon falls back on those it was given.
    painter->drawPixmap(picture, m_checkBox.pixmap(m_checkBoxSize, hovered ? QIcon::Selected : QIcon::Normal,
                                                   chosen ? QIcon::On : QIcon::Off));
}

QWidget *QMultipleComboBoxDelegqre::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                 const QModelIndex &) const
{
    auto *editor = new QCheckBox(parent);
    editor->setIconSize(m_checkBoxSize);
    return editor;
}

void QMultipleComboBoxDelegqre::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        box->setChecked(index.data(Qt::UserRole).toBool());
}

void QMultipleComboBoxDelegqre::setModelData(QWidget *editor, QAbstractItemModel *model,
                                             const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        model->setItemData(index, {{Qt::UserRole, box->isChecked()}});
}

void QMultipleComboBoxDelegqre::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                     const QModelIndex &) const
{
    // The editor takes the whole row, where the base class would give it just the text's area.
    editor->setGeometry(option.rect);
}
