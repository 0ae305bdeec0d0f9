#include "QtMappingManagerKeyPressFilter.h"

#include "CTriggerEvent.h"
#include "QtVexMappingManager.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>

namespace {

QStringList &heldKeyList()
{
    static QStringList keys;
    return keys;
}

// The name each held key went down with, by key code. A key's release may
// carry another text than its press (Shift pressed in between turns "a"
// into "A"); the code stays the same.
QHash<int, QString> &heldNamesByCode()
{
    static QHash<int, QString> names;
    return names;
}

// Empty when the key has no name a mapping could listen to.
QString keyName(const QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    const QString text = event->text();
    // Escape, Return, Tab and Backspace carry control characters.
    if (text.isEmpty() || text.at(0).category() == QChar::Other_Control)
        return QString();
    return text;
}

void releaseGrab(QObject *watched)
{
    if (auto *widget = qobject_cast<QWidget *>(watched))
        widget->releaseMouse();
    if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

QtMappingManagerKeyPressFilter::QtMappingManagerKeyPressFilter(QObject *parent) : QObject(parent) {}

void QtMappingManagerKeyPressFilter::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QtMappingManagerKeyPressFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new QtMappingManagerKeyPressFilter(app));
}

const QStringList &QtMappingManagerKeyPressFilter::heldKeys()
{
    return heldKeyList();
}

bool QtMappingManagerKeyPressFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!event)
        return false;
    // Every event of the program passes here, the timers' and the paints'
    // too: the kind first, which is the cheapest to tell.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove)
        return false;
    if (!QtVexMappingManager::instance())
        return false;
    // Key events climb from the focused child to its window: the window
    // only sees the keys no child took.
    if (!qobject_cast<QDialog *>(watched) && !qobject_cast<QMainWindow *>(watched))
        return false;
    if (type == QEvent::MouseMove)
        return handleMouseMove();
    return handleKey(watched, event);
}

bool QtMappingManagerKeyPressFilter::handleKey(QObject *watched, QEvent *event)
{
    const auto *keyEvent = static_cast<const QKeyEvent *>(event);
    if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (keyEvent->isAutoRepeat() || keyEvent->key() == 0 || keyEvent->key() == Qt::Key_Space)
        return false;
    const int code = keyEvent->key();
    const bool press = event->type() == QEvent::KeyPress;
    QHash<int, QString> &names = heldNamesByCode();
    // A held key is released under the name it was pressed with, whatever
    // text the release brings.
    const QString name = !press && names.contains(code) ? names.take(code) : keyName(keyEvent);
    if (name.isEmpty())
        return false;

    QStringList &held = heldKeyList();
    if (press) {
        m_keyHeld = true;
        m_pressPosition = QCursor::pos();
        if (!held.contains(name))
            held.append(name);
        names.insert(code, name);
    } else {
        // A release whose press no mapping took is none of ours.
        if (!held.removeOne(name))
            return false;
        m_keyHeld = false;
    }

    const int type = press ? CTriggerEventKeyboard::KeyPress : CTriggerEventKeyboard::KeyRelease;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (manager && manager->handleKeyInput(name, type, QPointF())) {
        if (press) {
            // The window keeps the mouse moves while the key drives a value.
            if (auto *widget = qobject_cast<QWidget *>(watched))
                widget->grabMouse();
        } else {
            releaseGrab(watched);
        }
        return true;
    }
    held.removeAll(name);
    if (press && names.value(code) == name)
        names.remove(code);
    if (!press)
        releaseGrab(watched);
    return false;
}

bool QtMappingManagerKeyPressFilter::handleMouseMove()
{
    const QStringList &held = heldKeyList();
    if (!m_keyHeld || held.isEmpty())
        return false;
    const QPointF delta = QPointF(QCursor::pos() - m_pressPosition);
    if (delta.isNull())
        return true;

    bool used = false;
    // A copy: a mapping's action may open a window that takes keys.
    const QStringList names = held;
    for (const QString &name : names) {
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        if (manager && manager->handleKeyInput(name, CTriggerEventKeyboard::MouseMove, delta))
            used = true;
    }
    if (used) {
        if (!QGuiApplication::overrideCursor())
            QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        // Back to the press point, so that every move is measured from there
        // and the value can travel further than the screen is wide.
        QScreen *screen = QGuiApplication::screenAt(m_pressPosition);
        if (screen)
            QCursor::setPos(screen, m_pressPosition);
        else
            QCursor::setPos(m_pressPosition);
    }
    return true;
}

#include "moc_QtMappingManagerKeyPressFilter.cpp"
