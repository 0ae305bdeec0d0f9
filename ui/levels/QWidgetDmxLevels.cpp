/*
 * Shows the levels of one universe in a grid, refreshed by a timer while visible, and writes the
 * values the user forces into an override record. The combo box index is the zero-based universe;
 * the arrow buttons only move that index, so a universe change always passes through
 * onComboBoxIndexChanged. Levels flow from the show's universe buffer through refreshView to the
 * grid, and forced values flow back from the grid's signals into m_record. Writes to the record
 * are made while a QTimerLocker is alive, and helpers such as clearCustomValues rely on their
 * caller to hold it.
 */
#include "QWidgetDmxLevels.h"

#include "CDmxLevelsOverride.h"
#include "CShowWithScene.h"
#include "QControlDmxOut.h"
#include "QCustomComboBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTimerLocker.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimerEvent>
#include <QVBoxLayout>

// The connections come last on purpose: adding the first item to the combo box already changes its
// index, and the slot would use m_view before it exists.
QWidgetDmxLevels::QWidgetDmxLevels(QWidget *parent, CDmxLevelsOverride *record)
    : QVexDialog(parent)
    , m_record(record ? *record : CDmxLevelsOverride::instance())
{
    setTitle(QtVexWord::tr("DMX Levels"));
    setNonModalDialogFlag(true);
    setModal(false);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *mainLayout = new QVBoxLayout(body);
    layout->addWidget(body);

    m_comboBox = new QCustomComboBox(body);
    m_comboBox->setFixedWidth(QVexStyle::scaledLength(120));
    const CShow *show = CShow::instance();
    // Without a show the combo box stays empty, getUniverse gives -1 and refreshView does nothing.
    const int universes = show ? show->GetUniverseCount() : 0;
    const QString universeText = QtVexWord::tr("Universe") + QStringLiteral(" %1");
    for (int u = 1; u <= universes; ++u)
        m_comboBox->addItem(universeText.arg(u));

    const int buttonSize = QVexStyle::scaledLength(28);
    const auto makeButton = [&](int icon, const char *tooltip) {
        auto *button = new QPXR5AdvancedPushButton(body);
        button->setObjectName(QStringLiteral("UniverseButton"));
        button->setCheckable(false);
        button->setFixedSize(buttonSize, buttonSize);
        button->setStyleIcon(icon);
        button->setToolTip(QtVexWord::tr(tooltip));
        return button;
    };
    m_previous = makeButton(105, "Previous universe");
    m_next = makeButton(106, "Next universe");

    auto *row = new QHBoxLayout;
    row->setAlignment(Qt::AlignLeft);
    row->addWidget(m_comboBox);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addStretch();
    mainLayout->addLayout(row);

    m_view = new QControlDmxOut(body);
    // At a scale of 1 this gives 32 * 22 = 704 by 16 * 32 - 1 = 511 pixels.
    m_view->setFixedSize(QControlDmxOut::kColumns * QVexStyle::scaledLength(22),
                         QControlDmxOut::kRows * QVexStyle::scaledLength(32) - 1);
    mainLayout->addWidget(m_view);
    setContentLayout(layout);

    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QWidgetDmxLevels::onComboBoxIndexChanged);
    connect(m_previous, &QPushButton::clicked, this, &QWidgetDmxLevels::onPreviousUniverseClicked);
    connect(m_next, &QPushButton::clicked, this, &QWidgetDmxLevels::onNextUniverseClicked);
    connect(m_view, &QControlDmxOut::customValuedChanged, this, &QWidgetDmxLevels::onValuedChanged);
    connect(m_view, &QControlDmxOut::customValueCleared, this, &QWidgetDmxLevels::onClearCustomValue);

    QTimerLocker lock("QWidgetDmxLevels::QWidgetDmxLevels");
    // The record may hold values from earlier use, so it starts empty and inactive; showEvent is
    // what activates it.
    m_record.clear();
    m_record.universe = getUniverse();
    m_record.active = false;
}

// The record is held by reference and can outlive the window, so nothing forced here may stay
// behind in it.
QWidgetDmxLevels::~QWidgetDmxLevels()
{
    QTimerLocker lock("QWidgetDmxLevels::~QWidgetDmxLevels");
    m_record.active = false;
    m_record.clear();
}

int QWidgetDmxLevels::getUniverse() const
{
    return m_comboBox->currentIndex();
}

void QWidgetDmxLevels::refreshView(int universe)
{
    // The cast gives null for a show that is not a CShowWithScene, and the grid then keeps what it
    // last showed, as it does when the universe has no buffer.
    auto *show = dynamic_cast<CShowWithScene *>(CShow::instance());
    if (!show || universe < 0)
        return;
    if (const QByteArray *buffer = show->GetUniverseBuffer(universe))
        m_view->showUniverse(*buffer);
}

// Empties the grid and the record together so that they never disagree. resetCustomValues emits no
// signal, so a call that came from customValueCleared does not loop back here. The caller holds
// the lock.
void QWidgetDmxLevels::clearCustomValues()
{
    m_view->resetCustomValues();
    m_record.clear();
}

void QWidgetDmxLevels::showEvent(QShowEvent *event)
{
    // A second show event without a hide between must not start another timer, since only one id
    // is kept and killed. At 50 ms the grid refreshes about 20 times a second.
    if (m_timerId == 0)
        m_timerId = startTimer(50, Qt::CoarseTimer);
    {
        // The universe is set before the record turns active, both under one lock. The block ends
        // the lock before the base class handles the event.
        QTimerLocker lock("QWidgetDmxLevels::showEvent");
        m_record.universe = getUniverse();
        m_record.active = true;
    }
    QVexDialog::showEvent(event);
}

void QWidgetDmxLevels::timerEvent(QTimerEvent *event)
{
    // Timers started by the base class arrive here too and are passed on to it.
    if (event->timerId() != m_timerId) {
        QVexDialog::timerEvent(event);
        return;
    }
    QTimerLocker lock("QWidgetDmxLevels::timerEvent");
    refreshView(getUniverse());
}

void QWidgetDmxLevels::hideEvent(QHideEvent *event)
{
    {
        QTimerLocker lock("QWidgetDmxLevels::hideEvent");
        if (m_timerId != 0) {
            killTimer(m_timerId);
            // Zero marks the timer as stopped, which lets the next showEvent start a new one.
            m_timerId = 0;
        }
        clearCustomValues();
        m_record.active = false;
    }
    QVexDialog::hideEvent(event);
}

// The forced values belong to the universe being left, so they are removed before the record names
// the new one. With the order reversed, channels forced in universe 0 would for a moment be
// recorded for universe 1.
void QWidgetDmxLevels::onComboBoxIndexChanged(int index)
{
    QTimerLocker lock("QWidgetDmxLevels::onComboBoxIndexChanged");
    refreshView(index);
    clearCustomValues();
    m_record.universe = index;
}

void QWidgetDmxLevels::onPreviousUniverseClicked()
{
    const int index = m_comboBox->currentIndex();
    // False at the first universe and also for an empty combo box, whose index is -1.
    if (index > 0)
        m_comboBox->setCurrentIndex(index - 1);
}

void QWidgetDmxLevels::onNextUniverseClicked()
{
    const int index = m_comboBox->currentIndex();
    // With an empty combo box this compares -1 with 0 - 1 and stays put.
    if (index < m_comboBox->count() - 1)
        m_comboBox->setCurrentIndex(index + 1);
}

void QWidgetDmxLevels::onValuedChanged(int index, qint16 value)
{
    // The index is used directly as a position in the record's values, so one outside them is
    // dropped before the write.
    if (index < 0 || index >= int(m_record.values.size()))
        return;
    QTimerLocker lock("QWidgetDmxLevels::onValuedChanged");
    m_record.values[size_t(index)] = value;
}

void QWidgetDmxLevels::onClearCustomValue()
{
    QTimerLocker lock("QWidgetDmxLevels::onClearCustomValue");
    clearCustomValues();
}

#include "moc_QWidgetDmxLevels.cpp"
