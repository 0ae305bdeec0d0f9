/*
 * Keeps a row of push buttons in step with a list of colours. The button group's ids are the
 * indexes into that list, so a click is turned back into its colour by id and sent out as
 * colorChanged. Calling setColors replaces the list and all the buttons together, which keeps the
 * ids valid.
 */
#include "QColorListSelector.h"

#include "QVexStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

QColorListSelector::QColorListSelector(QWidget *parent, const QColor &current)
    : QWidget(parent)
    , m_current(current)
    , m_layout(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    const int margin = QVexStyle::scaledLength(1);
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(1);
    connect(m_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &QColorListSelector::onButtonClicked);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void QColorListSelector::setColors(const QList<QColor> &colors)
{
    m_colors = colors;
    const QList<QAbstractButton *> old = m_group->buttons();
    for (int i = old.size() - 1; i >= 0; --i) {
        QAbstractButton *button = old.at(i);
        m_layout->removeWidget(button);
        // Takes the old id out of the group, as the new buttons are numbered from 0 again.
        m_group->removeButton(button);
        // Deletion waits for the event loop, so without this the old button would still show
        // beside the new ones.
        button->hide();
        // Later: the list may be replaced from a click on one of its own
        // buttons.
        button->deleteLater();
    }
    const int side = QVexStyle::scaledLength(14);
    for (int i = 0; i < m_colors.size(); ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("ColorListSelector"));
        button->setFixedSize(side, side);
        QColor faded = m_colors.at(i);
        // The disabled look is the same colour at half alpha: red gives #ffff0000 faded to
        // #80ff0000, with the alpha digits first.
        faded.setAlphaF(0.5);
        button->setStyleSheet(QStringLiteral("QPushButton{background:%1;}QPushButton:disabled{background:%2;}")
                                  .arg(m_colors.at(i).name(QColor::HexRgb), faded.name(QColor::HexArgb)));
        m_layout->addWidget(button);
        m_group->addButton(button, i);
    }
}

void QColorListSelector::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

void QColorListSelector::onButtonClicked(QAbstractButton *button)
{
    // An id outside the list would yield an invalid colour rather than an access past the end.
    m_current = m_colors.value(m_group->id(button));
    emit colorChanged(m_current);
}
