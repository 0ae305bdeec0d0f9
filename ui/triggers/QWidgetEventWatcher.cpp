#include "QWidgetEventWatcher.h"

#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "QtVexWord.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

QWidgetEventWatcher::QWidgetEventWatcher(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QtVexWord::tr("Incoming MIDI messages"), this);
    layout->addWidget(caption);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("EventWatcherList"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_list, 1);
    // The MIDI threads report here; the connection queues their messages.
    if (CMidiManager *midi = CMidiManager::instance())
        connect(midi, &CMidiManager::midiInReceived, this, &QWidgetEventWatcher::onMidiIn);
}

void QWidgetEventWatcher::addEvent(const QString &source, const QString &text)
{
    m_list->addItem(source + QStringLiteral(": ") + text);
    while (m_list->count() > maximumLines)
        delete m_list->takeItem(0);
    m_list->scrollToBottom();
}

void QWidgetEventWatcher::onMidiIn(const CMidiMessage &message)
{
    QStringList bytes;
    for (const char byte : message.bytes())
        bytes << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    addEvent(message.name.isEmpty() ? QStringLiteral("MIDI") : message.name, bytes.join(QLatin1Char(' ')));
}

#include "moc_QWidgetEventWatcher.cpp"
