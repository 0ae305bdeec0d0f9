#pragma once

#include <QWidget>

class CMidiMessage;
class CMidiOut;
class QOscMessage;
class QTabWidget;
class QTableWidget;

// The MIDI/OSC watcher's page: every MIDI message received, every MIDI
// message queued for an output and every OSC message received, one table
// each, newest last, so that a user can see what a controller sends before
// mapping it.
class QWidgetEventWatcher : public QWidget
{
    Q_OBJECT

public:
    explicit QWidgetEventWatcher(QWidget *parent = nullptr);

    QTabWidget *tabWidget() const { return m_tabs; }
    QTableWidget *midiInTable() const { return m_midiInTable; }
    QTableWidget *midiOutTable() const { return m_midiOutTable; }
    QTableWidget *oscTable() const { return m_oscTable; }
    bool isLocked() const { return m_locked; }

protected:
    virtual void buildUi();

public slots:
    void onMidiInReceived(const CMidiMessage &message);
    void onMidiOutSent(const CMidiMessage &message, CMidiOut *port);
    void onOSCMessage(const QOscMessage &message);

private slots:
    void onClear();
    void onLock(bool bLock);

private:
    QTableWidget *addTable(const QString &title, const QStringList &columns, const QList<int> &widths);
    void addRow(QTableWidget *table, const QStringList &cells, int limit);
    void selectLastRow();

    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_midiInTable = nullptr;
    QTableWidget *m_midiOutTable = nullptr;
    QTableWidget *m_oscTable = nullptr;
    bool m_locked = false;
};
