/*
 * Shows MIDI and OSC traffic as rows of text in three tables, one tab for each. Messages arrive
 * through the slots connected in the constructor, are turned into one string per column by the two
 * cell functions, and are appended by addRow, which also drops the oldest row of a full table.
 * After each new row selectLastRow moves the selection to the end of the visible table, unless the
 * lock flag that all tables share is set. Clear and Lock act through the same visible tab and
 * flag, so neither needs to know which table it was called from.
 */
#include "QWidgetEventWatcher.h"

#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CMidiOut.h"
#include "QOscInterface.h"
#include "QOscMessage.h"
#include "QOscValue.h"
#include "QtVexMappingManager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>

namespace {

// Shared by every watcher: a message that comes while a row of its table
// is being added (a nested event loop) is left out rather than interleaved.
bool eventWatcherMidiInBusy = false;
bool eventWatcherOscBusy = false;

// The cells follow the column order Command, Channel, Number, Level, Device. A first byte of 0x93
// splits into type 0x90 and low half 3, shown as channel 4 because users count channels from 1.
// From 0xF0 up the low half is no channel, yet it is still printed: 0xF8 gives "Not Recognized"
// and 9.
QStringList eventWatcherMidiCells(const CMidiMessage &message, const QString &device)
{
    const QByteArray &bytes = message.bytes();
    // The cast matters where char is signed: without it 0xF8 would become -8 and miss the test
    // against 0xF0. An empty message counts as byte 0 instead of being read out of bounds.
    const int first = bytes.isEmpty() ? 0 : quint8(bytes.at(0));
    const QString command = first >= 0xF0 ? QStringLiteral("Not Recognized")
                                          : CMidiManager::messageTypeName(unsigned(first & 0xF0));
    return {command, QString::number((first & 0x0F) + 1), QString::number(message.data1()),
            QString::number(message.data2()), device};
}

// Only the first argument of the message is shown. With no argument, or one of a type not handled
// here, both Type and Value read "undef".
QStringList eventWatcherOscCells(const QOscMessage &message)
{
    QString type = QStringLiteral("undef");
    QString value = type;
    if (!message.isEmpty()) {
        const QOscValue &argument = message.first();
        switch (argument.type()) {
        case QOscValue::Float32:
        case QOscValue::Float64:
            type = QStringLiteral("f");
            // The precision is two significant digits, not two decimals: 0.756 is shown as 0.76,
            // and 127 as 1.3e+02.
            value = QString::number(argument.toDouble(0.0), 'g', 2);
            break;
        case QOscValue::Int32:
        case QOscValue::Int64:
            type = QStringLiteral("i");
            value = QString::number(argument.toInt64(0));
            break;
        case QOscValue::True:
        case QOscValue::False:
            type = QStringLiteral("b");
            // For a boolean the type is the value, so there is no payload to read.
            value = argument.type() == QOscValue::True ? QStringLiteral("1") : QStringLiteral("0");
            break;
        default:
            break;
        }
    }
    return {message.address(), type, value, message.sourceAddress()};
}

} // namespace

QWidgetEventWatcher::QWidgetEventWatcher(QWidget *parent) : QWidget(parent)
{
    // The tables must exist before the connections are made, since the slots write to them.
    // buildUi is virtual, but a call from the constructor runs this class's version and not an
    // override.
    buildUi();
    // The MIDI threads report here; the automatic connection queues them.
    if (CMidiManager *midi = CMidiManager::instance()) {
        connect(midi, &CMidiManager::midiInReceived, this, &QWidgetEventWatcher::onMidiInReceived);
        connect(midi, &CMidiManager::midiOutSent, this, &QWidgetEventWatcher::onMidiOutSent);
    }
    // The OSC interface is looked up just this once. If it does not exist yet when the widget is
    // built, nothing here connects to it later.
    if (QtVexMappingManager *mappings = QtVexMappingManager::instance()) {
        if (QOscInterface *osc = mappings->oscInterface())
            connect(osc, &QOscInterface::messageReceived, this, &QWidgetEventWatcher::onOSCMessage);
    }
}

void QWidgetEventWatcher::buildUi()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabWidgetMIDI"));
    m_tabs->tabBar()->setObjectName(QStringLiteral("TabBarMIDI"));
    layout->addWidget(m_tabs);

    const QStringList midiColumns{QStringLiteral("Command"), QStringLiteral("Channel"), QStringLiteral("Number"),
                                  QStringLiteral("Level"), QStringLiteral("Device")};
    // Four widths serve five columns: the last column is stretched over the space that is left.
    m_midiInTable = addTable(QStringLiteral("MIDI Input"), midiColumns, {100, 100, 100, 100});
    m_midiOutTable = addTable(QStringLiteral("MIDI Out"), midiColumns, {100, 100, 100, 100});
    m_oscTable = addTable(QStringLiteral("OSC"),
                          {QStringLiteral("Address"), QStringLiteral("Type"), QStringLiteral("Value"),
                           QStringLiteral("Device")},
                          {150, 100, 100});

    // Each table has its own Lock; they share the one flag, not the check.
    const auto addLock = [this](QTableWidget *table) {
        auto *lock = new QAction(QStringLiteral("Lock"), table);
        lock->setCheckable(true);
        connect(lock, &QAction::toggled, this, &QWidgetEventWatcher::onLock);
        table->addAction(lock);
    };
    const auto addClear = [this](QTableWidget *table) {
        auto *clear = new QAction(QStringLiteral("Clear"), table);
        connect(clear, &QAction::triggered, this, &QWidgetEventWatcher::onClear);
        table->addAction(clear);
    };
    // The order of adding is the order in the context menu: Lock comes first for MIDI input, Clear
    // first for the other two.
    addLock(m_midiInTable);
    addClear(m_midiInTable);
    for (QTableWidget *table : {m_midiOutTable, m_oscTable}) {
        addClear(table);
        addLock(table);
    }
}

// Makes an empty, read-only table and adds it as a tab. The actions added to it later form its
// context menu, because of the ActionsContextMenu policy.
QTableWidget *QWidgetEventWatcher::addTable(const QString &title, const QStringList &columns,
                                            const QList<int> &widths)
{
    auto *table = new QTableWidget(0, columns.size(), m_tabs);
    // Every table made here gets the same object name, so a lookup or style rule by that name does
    // not tell them apart.
    table->setObjectName(QStringLiteral("TableMIDI"));
    table->setShowGrid(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setObjectName(QStringLiteral("TablePreferencesHorizontalHeader"));
    table->horizontalHeader()->setStretchLastSection(true);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->setHorizontalHeaderLabels(columns);
    for (int column = 0; column < widths.size(); ++column)
        table->horizontalHeader()->resizeSection(column, widths.at(column));
    m_tabs->addTab(table, title);
    return table;
}

// Appends one row and then trims from the top. The row index is taken before the insertion, so the
// table settles at limit + 1 rows: with limit 99, the row added at index 100 is the 101st, and
// removing row 0 leaves 100.
void QWidgetEventWatcher::addRow(QTableWidget *table, const QStringList &cells, int limit)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells.at(column));
        item->setTextAlignment(Qt::AlignCenter);
        // The table takes ownership of the item, so each cell needs a new one.
        table->setItem(row, column, item);
    }
    if (row > limit)
        table->removeRow(0);
}

void QWidgetEventWatcher::onMidiInReceived(const CMidiMessage &message)
{
    if (eventWatcherMidiInBusy)
        return;
    // The flag stays set for as long as the row is being filled, and each path that sets it must
    // also clear it, or the table would take no more messages.
    eventWatcherMidiInBusy = true;
    const CMidiManager *midi = CMidiManager::instance();
    const CMidiDevice *device = midi ? midi->deviceByName(message.name) : nullptr;
    // The device cell stays empty when no device of that name is known.
    addRow(m_midiInTable, eventWatcherMidiCells(message, device ? device->fullName() : QString()), 100);
    eventWatcherMidiInBusy = false;
    selectLastRow();
}

void QWidgetEventWatcher::onMidiOutSent(const CMidiMessage &message, CMidiOut *port)
{
    // The port was sent across threads and may have gone with its device
    // since: only a port one of the present devices still has is read.
    QString name;
    if (const CMidiManager *midi = CMidiManager::instance()) {
        for (const CMidiDevice *device : midi->devices()) {
            // The pointer is only compared, not followed. Presence is tested before output() is
            // asked for, and with no match the device cell stays empty.
            if (port && device->isPresent() && device->output() == port) {
                name = device->fullName();
                break;
            }
        }
    }
    // A limit of 99 keeps 100 rows here, one fewer than the two other tables keep.
    addRow(m_midiOutTable, eventWatcherMidiCells(message, name), 99);
    selectLastRow();
}

void QWidgetEventWatcher::onOSCMessage(const QOscMessage &message)
{
    if (eventWatcherOscBusy)
        return;
    eventWatcherOscBusy = true;
    addRow(m_oscTable, eventWatcherOscCells(message), 100);
    eventWatcherOscBusy = false;
    selectLastRow();
}

// Works on the tab in view, not on the table that has just received a row. A message for a hidden
// table therefore selects the last row of the visible one again, and the hidden table keeps its
// selection.
void QWidgetEventWatcher::selectLastRow()
{
    if (m_locked)
        return;
    auto *table = qobject_cast<QTableWidget *>(m_tabs->currentWidget());
    if (!table || table->rowCount() == 0)
        return;
    table->clearSelection();
    table->selectRow(table->rowCount() - 1);
}

void QWidgetEventWatcher::onLock(bool bLock)
{
    // The flag has to be set before the call: unlocking then jumps to the newest row at once,
    // while locking makes the call return without touching the selection.
    m_locked = bLock;
    selectLastRow();
}

// Removes the rows but keeps the columns and their headers. It is the visible table that is
// emptied, which is also the one whose context menu can be open.
void QWidgetEventWatcher::onClear()
{
    if (auto *table = qobject_cast<QTableWidget *>(m_tabs->currentWidget()))
        table->setRowCount(0);
}

#include "moc_QWidgetEventWatcher.cpp"
