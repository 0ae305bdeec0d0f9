#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>
#include <QtTest>

#include <functional>

// What the tests of menus and modal dialogs share: a hand that acts in
// whatever opens, and a look at a menu's entries.

// Runs once on the first popup menu (or modal dialog) that opens. The timer
// belongs to this object: a window that never opens leaves nothing firing
// into a finished test.
class WhenOpen : public QObject
{
public:
    enum Kind { Popup, Modal };

    WhenOpen(Kind kind, std::function<void(QWidget *)> act)
        : m_kind(kind), m_act(std::move(act))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *window = m_kind == Popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
            if (!window)
                return;
            m_timer.stop();
            opened = true;
            m_act(window);
        });
        m_timer.start();
    }
    bool opened = false;

private:
    Kind m_kind;
    std::function<void(QWidget *)> m_act;
    QTimer m_timer;
};

// The texts of a menu's visible entries, a palette entry by its name.
inline QStringList visibleEntries(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        auto *entry = qobject_cast<QWidgetAction *>(action);
        if (entry && entry->defaultWidget()) {
            auto *name = entry->defaultWidget()->findChild<QLabel *>(QStringLiteral("ContentsLabel"));
            texts << (name ? name->text() : QStringLiteral("?"));
        } else if (action->isVisible()) {
            texts << action->text();
        }
    }
    return texts;
}

// Picks an entry as a person would: a click on a palette's strip, Return on
// the chosen text entry. An empty pick closes the menu.
inline void pick(QMenu *menu, const QString &entry)
{
    for (QAction *action : menu->actions()) {
        auto *palette = qobject_cast<QWidgetAction *>(action);
        if (palette && palette->defaultWidget()) {
            QWidget *widget = palette->defaultWidget();
            auto *name = widget->findChild<QLabel *>(QStringLiteral("ContentsLabel"));
            if (name && name->text() == entry) {
                QTest::mouseClick(widget, Qt::LeftButton);
                return;
            }
        } else if (!entry.isEmpty() && action->text() == entry) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    menu->close();
}


// Asks the widget for its context menu as a right click at its centre would
// and picks the entry; the entries the menu listed, none when no menu
// opened. A widget the pick deletes is gone on return.
inline QStringList contextMenu(QWidget *widget, const QString &entry)
{
    QStringList listed;
    WhenOpen open(WhenOpen::Popup, [&](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        listed = visibleEntries(menu);
        pick(menu, entry);
    });
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return listed;
}
