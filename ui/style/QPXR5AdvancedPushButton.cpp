/*
 * Paints a button's picture from numbered style icons, a pixmap for each icon mode and check state
 * it needs, and narrows the keys that click it. The constructor takes the colours from the style;
 * the icon setters read them back through the base class and paint with whatever they hold at that
 * moment. Without a style instance the icon stays empty.
 */
#include "QPXR5AdvancedPushButton.h"

#include "QVexStyle.h"

#include <QIcon>
#include <QKeyEvent>

namespace {

QSize advancedButtonScaled(const QSize &size)
{
    return QSize(QVexStyle::scaledLength(size.width()), QVexStyle::scaledLength(size.height()));
}

} // namespace

QPXR5AdvancedPushButton::QPXR5AdvancedPushButton(QWidget *parent)
    : QAdvancedPushButton(parent)
{
    if (const QVexStyle *style = QVexStyle::instance())
        setColors(style->color(34), QColor(), style->color(37), style->color(21));
}

void QPXR5AdvancedPushButton::setStyleIcon(int id, QSize size)
{
    m_iconId = id;
    const QSize iconSize = advancedButtonScaled(size.isValid() ? size : QSize(15, 15));
    QIcon icon;
    if (const QVexStyle *style = QVexStyle::instance()) {
        icon.addPixmap(style->iconPixmap(id, normalColor(), iconSize), QIcon::Normal, QIcon::Off);
        if (disabledColor().isValid()) {
            const QPixmap disabled = style->iconPixmap(id, disabledColor(), iconSize);
            // One pixmap serves both check states, so a disabled button looks the same checked or
            // not.
            icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
            icon.addPixmap(disabled, QIcon::Disabled, QIcon::On);
        }
        // Without a valid checked colour no On picture is added, and QIcon falls back to the Off
        // one.
        if (checkedColor().isValid())
            icon.addPixmap(style->iconPixmap(id, checkedColor(), iconSize), QIcon::Normal, QIcon::On);
    }
    setIcon(icon);
    setIconSize(iconSize);
}

void QPXR5AdvancedPushButton::setStyleIcons(int idOff, int idOn, QSize size)
{
    m_iconId = idOff;
    const QSize iconSize = advancedButtonScaled(size.isNull() ? QSize(15, 15) : size);
    QIcon icon;
    if (const QVexStyle *style = QVexStyle::instance()) {
        icon.addPixmap(style->iconPixmap(idOff, normalColor(), iconSize), QIcon::Normal, QIcon::Off);
        if (disabledColor().isValid()) {
            icon.addPixmap(style->iconPixmap(idOff, disabledColor(), iconSize), QIcon::Disabled, QIcon::Off);
            icon.addPixmap(style->iconPixmap(idOn, disabledColor(), iconSize), QIcon::Disabled, QIcon::On);
        }
        // The checked state changes the picture, not its colour.
        if (checkedColor().isValid())
            icon.addPixmap(style->iconPixmap(idOn, normalColor(), iconSize), QIcon::Normal, QIcon::On);
    }
    setIcon(icon);
    setIconSize(iconSize);
}

void QPXR5AdvancedPushButton::keyPressEvent(QKeyEvent *event)
{
    // The modifiers are masked, so Ctrl+Shift+Return clicks too; the keypad's Enter is
    // Qt::Key_Enter and does not.
    if ((event->key() == Qt::Key_Return) && (event->modifiers() & Qt::ControlModifier)) {
        click();
        return;
    }
    // An ignored key goes on to the parent widget, so Space and plain Return do not press the
    // button.
    event->ignore();
}
