/*
 * Builds a row of icon buttons from a list of actions and wraps it as a menu entry. A click
 * travels as a list position: the button group emits the button's id, the selector passes it on as
 * iconSelected, and the menu entry looks the action up again by that number. Icons and title are
 * read when the widget is created.
 */
#include "QIconListSelector.h"

#include "QVexStyle.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QIconListSelector::QIconListSelector(const QList<QAction *> &actions, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    const int margin = QVexStyle::scaledLength(1);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    if (!title.isEmpty()) {
        auto *label = new QLabel(title, this);
        label->setObjectName(QStringLiteral("menuTitle"));
        layout->addWidget(label);
        layout->setSpacing(QVexStyle::scaledLength(1));
    }
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(QVexStyle::scaledLength(3));
    layout->addWidget(row);

    m_group = new QButtonGroup(this);
    connect(m_group, &QButtonGroup::idClicked, this, &QIconListSelector::iconSelected);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    const int side = QVexStyle::scaledLength(18);
    for (int i = 0; i < actions.size(); ++i) {
        auto *button = new QPushButton(row);
        // The colour lists' buttons: the same style-sheet rules.
        button->setObjectName(QStringLiteral("ColorListSelector"));
        button->setFixedSize(side, side);
        button->setIcon(actions.at(i)->icon());
        rowLayout->addWidget(button);
        // The id is the position in the list, so it has to match the order in which createWidget's
        // handler looks actions up.
        m_group->addButton(button, i);
    }
}

QIconListAction::QIconListAction(QObject *parent)
    : QWidgetAction(parent)
{
}

QWidget *QIconListAction::createWidget(QWidget *parent)
{
    auto *selector = new QIconListSelector(m_actions, text(), parent);
    const int margin = QVexStyle::scaledLength(5);
    selector->setContentsMargins(margin, margin, margin, margin);
    connect(selector, &QIconListSelector::iconSelected, this, [this](int index) {
        // value() gives a null pointer for an index outside the list. This signal goes out before
        // trigger(), so a receiver knows the choice before the entry itself fires.
        emit triggered(m_actions.value(index));
        trigger();
    });
    return selector;
}
