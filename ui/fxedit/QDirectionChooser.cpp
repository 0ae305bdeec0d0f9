/*
 * Builds nine checkable buttons from a table and keeps them in an exclusive group, where a
 * button's id is the direction itself. A click travels from the group through directionChanged
 * into m_value and out as valueChanged; setValue goes the other way and only moves the check.
 */
#include "QDirectionChooser.h"

#include "QPXR5AdvancedPushButton.h"
#include "QVexStyle.h"

#include <QButtonGroup>
#include <QGridLayout>

namespace {

// The position in the table is the direction id: entry 3 has row 0 and column 0, the upper left.
struct DirectionCell
{
    int row;
    int column;
    int iconId;
};

// By direction id.
const DirectionCell directionCells[9] = {
    {1, 1, 104}, {1, 0, 96}, {1, 2, 97}, {0, 0, 100}, {0, 1, 98},
    {2, 1, 99},  {0, 2, 101}, {2, 0, 102}, {2, 2, 103},
};

QColor directionStyleColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

} // namespace

QDirectionChooser::QDirectionChooser(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setFixedSize(30, 30);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (int id = 0; id < 9; ++id) {
        auto *button = new QPXR5AdvancedPushButton(this);
        button->setFixedSize(10, 10);
        button->setCheckable(true);
        button->setColors(directionStyleColor(19), directionStyleColor(20), directionStyleColor(23),
                          directionStyleColor(21));
        m_buttons.append(button);
        m_group->addButton(button, id);
        button->setStyleIcon(directionCells[id].iconId);
        layout->addWidget(button, directionCells[id].row, directionCells[id].column);
    }
    for (int i = 0; i < 3; ++i) {
        layout->setRowMinimumHeight(i, 10);
        layout->setColumnMinimumWidth(i, 10);
    }
    // buttonClicked answers to clicks, not to setChecked, so syncButtons cannot set off a signal.
    connect(m_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &QDirectionChooser::directionChanged);
    syncButtons();
}

void QDirectionChooser::setValue(int id)
{
    m_value = id;
    syncButtons();
}

void QDirectionChooser::directionChanged(QAbstractButton *button)
{
    m_value = m_group->id(button);
    emit valueChanged(m_value);
}

void QDirectionChooser::syncButtons()
{
    for (QAbstractButton *button : m_group->buttons()) {
        if (m_group->id(button) == m_value) {
            // The group is exclusive, so checking this button unchecks the previous one.
            button->setChecked(true);
            return;
        }
    }
}
