#pragma once

#include <QWidget>

class CMidiMessage;
class QListWidget;

// The MIDI/OSC watcher's page: the messages that arrive, newest last, each
// with where it came from, so that a user can see what a device sends
// before mapping it.
class QWidgetEventWatcher : public QWidget
{
    Q_OBJECT

public:
    // At most this many lines are kept.
    static constexpr int maximumLines = 500;

    explicit QWidgetEventWatcher(QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

public slots:
    void addEvent(const QString &source, const QString &text);
    void onMidiIn(const CMidiMessage &message);

private:
    QListWidget *m_list;
};
