#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>

// Application-wide filter that hands key presses, releases and, while a
// mapped key is held, mouse moves to the mapping manager's keyboard entry.
// Only dialogs and main windows are looked at, so a key that a focused child
// takes (typing into a field) never becomes a trigger.
class QtMappingManagerKeyPressFilter : public QObject
{
    Q_OBJECT
public:
    explicit QtMappingManagerKeyPressFilter(QObject *parent = nullptr);

    // One filter, a child of the application object, serves every mapping
    // manager the process makes; installing it again does nothing.
    static void install();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The names of the keys whose press a mapping consumed and whose release
    // has not come yet, in press order; shared by every filter.
    static const QStringList &heldKeys();

private:
    bool handleKey(QObject *watched, QEvent *event);
    bool handleMouseMove();

    bool m_keyHeld = false;
    QPoint m_pressPosition;
};
