#include "QPXR5AdvancedPushButton.h"

#include "QVexStyle.h"

#include <QIcon>
#include <QKeyEvent>

QPXR5AdvancedPushButton::QPXR5AdvancedPushButton(QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    if (const QVexStyle *style = QVexStyle::instance()) {
        m_normalColor = style->color(34);
        m_disabledColor = style->color(37);
        m_checkedColor = style->color(21);
    }
}

void QPXR5AdvancedPushButton::setStyleIcon(int id, QSize size)
{
    m_iconId = id;
    const QVexStyle *style = QVexStyle::instance();
    const auto scaled = [style](int length) {
        return style ? int(style->scaled(float(length))) : length;
    };
    const QSize iconSize = size.isValid() ? QSize(scaled(size.width()), scaled(size.height()))
                                          : QSize(scaled(15), scaled(15));
    QIcon icon;
    if (style) {
        icon.addPixmap(style->iconPixmap(id, m_normalColor, iconSize), QIcon::Normal, QIcon::Off);
        if (m_disabledColor.isValid()) {
            const QPixmap disabled = style->iconPixmap(id, m_disabledColor, iconSize);
            icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
            icon.addPixmap(disabled, QIcon::Disabled, QIcon::On);
        }
        if (m_checkedColor.isValid())
            icon.addPixmap(style->iconPixmap(id, m_checkedColor, iconSize), QIcon::Normal, QIcon::On);
    }
    setIcon(icon);
    setIconSize(iconSize);
}

void QPXR5AdvancedPushButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return) && (event->modifiers() & Qt::ControlModifier)) {
        click();
        return;
    }
    event->ignore();
}
