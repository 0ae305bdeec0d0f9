#pragma once

#include <QObject>
#include <QSet>

// Follows which keys are held down in this application. Qt answers only for
// the modifier keys; a view that asks whether a letter is held at the moment
// of a click asks here. Key events seen by the application are counted, an
// auto-repeat changes nothing, and everything counts as released as soon as
// the application loses the focus (the release then goes to another program).
class CKeyStateTracker : public QObject
{
    Q_OBJECT

public:
    // The process's tracker, installed on the application at the first call;
    // null without an application.
    static CKeyStateTracker *install();
    // False while no tracker is installed.
    static bool isKeyDown(int key);

    bool keyDown(int key) const { return m_down.contains(key); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CKeyStateTracker(QObject *application);

    QSet<int> m_down;
};
