/*
 * Shows the patch grid of one universe at a time and lets the user step through the universes by
 * click or by holding a drag over an arrow button. The arrow buttons change only the selector;
 * setUniverse() is what moves the grid, so the owner has to answer the selector's change with a
 * call to it. While a drag hovers over a button, the event filter lets a timer emit that button's
 * clicked signal, so hovering and clicking take the same path. Fixtures dropped on the grid are
 * reported onward through fixtureAdded.
 */
#include "QSetupGridWidget.h"

#include "QControlPatchGrid.h"
#include "QCustomComboBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexStyle.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int SetupGridUniverses = 100;

// Without a style object the result is an invalid QColor, so the widget can still be built.
QColor setupGridColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

} // namespace

QSetupGridWidget::QSetupGridWidget(QWidget *parent)
    : QWidget(parent)
    , m_universes(new QCustomComboBox(this))
    , m_previous(new QPXR5AdvancedPushButton(this))
    , m_next(new QPXR5AdvancedPushButton(this))
    , m_grid(nullptr)
    , m_repeat(new QTimer(this))
{
    setObjectName(QStringLiteral("QSetupGridWidget"));
    // One step per second while a drag rests on a button. The timer stays idle until the event
    // filter starts it.
    m_repeat->setInterval(1000);

    auto *layout = new QVBoxLayout(this);
    const int margin = QVexStyle::scaledLength(10);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setAlignment(Qt::AlignTop);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setAlignment(Qt::AlignLeft);
    m_universes->setMinimumWidth(QVexStyle::scaledLength(100));
    // The labels count from 1 while the indexes count from 0: index 0 reads "Universe 1" and index
    // 99 reads "Universe 100".
    for (int i = 1; i <= SetupGridUniverses; ++i)
        m_universes->addItem(tr("Universe") + QStringLiteral(" %0").arg(i));
    top->addWidget(m_universes);
    const int buttonSize = QVexStyle::scaledLength(28);
    const struct
    {
        QPXR5AdvancedPushButton *button;
        int icon;
        QString tip;
    } buttons[] = {{m_previous, 105, tr("Previous universe")}, {m_next, 106, tr("Next universe")}};
    for (const auto &entry : buttons) {
        entry.button->setObjectName(QStringLiteral("UniverseButton"));
        entry.button->setStyleIcon(entry.icon);
        entry.button->setFixedSize(buttonSize, buttonSize);
        entry.button->setToolTip(entry.tip);
        entry.button->setCheckable(false);
        // Qt sends drag events only to widgets that accept drops. The buttons take no data
        // themselves; they need the events so that the filter installed next can see them.
        entry.button->setAcceptDrops(true);
        entry.button->installEventFilter(this);
        top->addWidget(entry.button);
    }
    top->addStretch(1);
    layout->addLayout(top);

    auto *row = new QHBoxLayout;
    row->setAlignment(Qt::AlignLeft);
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("ControlPatchContainer"));
    container->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto *containerLayout = new QHBoxLayout(container);
    containerLayout->setContentsMargins(1, 1, 1, 1);
    m_grid = new QControlPatchGrid(container);
    containerLayout->addWidget(m_grid);
    row->addWidget(container);
    layout->addLayout(row);

    m_grid->setCellGeometry(QVexStyle::scaledLength(26), QVexStyle::scaledLength(26), QVexStyle::scaledLength(2));
    QFont numberFont = font();
    numberFont.setPixelSize(QVexStyle::scaledLength(11));
    numberFont.setBold(true);
    QFont nameFont = font();
    nameFont.setPixelSize(QVexStyle::scaledLength(12));
    nameFont.setWeight(63);
    m_grid->setFonts(numberFont, nameFont);
    m_grid->setGridColors(setupGridColor(26), setupGridColor(53), setupGridColor(54), setupGridColor(55),
                          setupGridColor(6), setupGridColor(56));
    QColor drop = setupGridColor(34);
    // Partly transparent, so the cells under the preview stay visible.
    drop.setAlpha(95);
    m_grid->setPreviewColors(drop, QColor(196, 0, 0, 100));

    connect(m_previous, &QAbstractButton::clicked, this, &QSetupGridWidget::onPreviousUniverseClicked);
    connect(m_next, &QAbstractButton::clicked, this, &QSetupGridWidget::onNextUniverseClicked);
    connect(m_grid, &QControlPatchGrid::fixtureAdded, this, &QSetupGridWidget::fixtureAdded);
}

QComboBox *QSetupGridWidget::universeComboBox() const
{
    return m_universes;
}

// The grid is set even when the selector already shows the index, which is the case when this call
// answers a choice made in the selector. The blocker keeps the opposite case, a call from
// elsewhere, from being announced as a user's choice.
void QSetupGridWidget::setUniverse(int index)
{
    if (m_universes->currentIndex() != index) {
        const QSignalBlocker blocker(m_universes);
        m_universes->setCurrentIndex(index);
    }
    m_grid->setUniverse(index);
    m_grid->update();
}

// Stops at the first universe instead of wrapping round. The new index goes out through the
// selector's own signal.
void QSetupGridWidget::onPreviousUniverseClicked()
{
    const int current = m_universes->currentIndex();
    if (current > 0)
        m_universes->setCurrentIndex(current - 1);
}

// Stops at the last universe: with 100 entries, index 99 is not below 99 and nothing happens.
void QSetupGridWidget::onNextUniverseClicked()
{
    const int current = m_universes->currentIndex();
    if (current < m_universes->count() - 1)
        m_universes->setCurrentIndex(current + 1);
}

// Handles drags over the two arrow buttons; other objects and other events go to the base class.
bool QSetupGridWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_previous && watched != m_next)
        return QWidget::eventFilter(watched, event);
    QPXR5AdvancedPushButton *button = watched == m_previous ? m_previous : m_next;
    switch (event->type()) {
    case QEvent::DragEnter:
        button->setDown(true);
        // Drops the connection of an earlier hover first. Otherwise two connections could answer
        // one timeout, and a single tick would step twice or in both directions.
        QObject::disconnect(m_repeatConnection);
        m_repeatConnection = connect(m_repeat, &QTimer::timeout, button, [button] { emit button->clicked(); });
        m_repeat->start();
        // A drag enter that is not accepted would bring no leave or drop event to the button, and
        // the timer would have nothing to stop it.
        event->accept();
        return true;
    case QEvent::DragLeave:
    case QEvent::Drop:
        // Leaving and dropping end the hover alike: the button comes up and the stepping stops.
        // The dropped data is not read.
        button->setDown(false);
        m_repeat->stop();
        QObject::disconnect(m_repeatConnection);
        event->accept();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Draws the style's background for this widget, which a QWidget subclass does not get from a style
// sheet by itself.
void QSetupGridWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QSetupGridWidget.cpp"
