// The main tool bar on the right of the title: the GO pulse, the tempo and
// its tap, the audio pulse threshold, the mapping switches, the input
// indicator, the edit lock and the engine load.

#include "QZentrova5MainWindow.h"

#include "AudioManager.h"
#include "BpmManager.h"
#include "CPULoadWidget.h"
#include "CTriggerMappingControl.h"
#include "CZov3E2.h"
#include "QBpmWidget.h"
#include "QInputIndicatorWidget.h"
#include "QTMCIconButton.h"
#include "QTMCPulseSlider.h"
#include "QTimerLocker.h"
#include "QTooltipLabel.h"
#include "QVexStyle.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "Zentrova5.h"
#include "TriggerActionCode.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The PULSE label stays lit at least this long after a peak.
constexpr qint64 kToolBarPeakHoldMs = 50;

int toolBarScaled(int length)
{
    // Sizes in this file are written unscaled and pass through here, so the bar follows the
    // style's scale. A raw pixel value next to them would stay fixed while its neighbours grow.
    return QVexStyle::scaledLength(length);
}

void toolBarAddSeparator(QToolBar *toolBar)
{
    auto *line = new QFrame(toolBar);
    line->setObjectName(QStringLiteral("MainWindowVLine"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    toolBar->addWidget(line);
}

// Without a style the action shows only its text. Qt makes a button for the action inside the bar,
// and StrongFocus lets that button take the focus by Tab as well as by click.
QAction *toolBarAddCheckable(QToolBar *toolBar, const QString &text, int icon)
{
    QAction *action = toolBar->addAction(text);
    if (const QVexStyle *style = QVexStyle::instance())
        action->setIcon(style->icon(icon));
    action->setCheckable(true);
    if (QWidget *button = toolBar->widgetForAction(action))
        button->setFocusPolicy(Qt::StrongFocus);
    return action;
}

// Every item stays on the bar: an item folded into the extension menu is
// one a show cannot reach with a click, and the title around the bar gives
// way first.
class WholeToolBar : public QToolBar
{
public:
    using QToolBar::QToolBar;

    QSize minimumSizeHint() const override { return QSize(sizeHint().width(), QToolBar::minimumSizeHint().height()); }
};

// The button's size is given unscaled and scaled here, while the icon size goes to setStyleIcon as
// it is. A caller that scales the button size itself would have it scaled twice.
QTMCIconButton *toolBarIconButton(QWidget *parent, int actionCode, const QString &toolTip, int icon, int iconSize,
                                  const QSize &size)
{
    auto *button = new QTMCIconButton(parent, actionCode);
    button->setObjectName(QStringLiteral("ToolBarButton"));
    button->setToolTip(toolTip);
    button->setStyleIcon(icon, QSize(iconSize, iconSize));
    button->setFixedSize(toolBarScaled(size.width()), toolBarScaled(size.height()));
    button->setCheckable(false);
    return button;
}

} // namespace

// Beat Go and the engine load gauge go into the container's layout to the left and right of the
// bar, and everything between them belongs to the bar itself. Starting values are read from the
// managers here, but later changes arrive only once connectToolBarServices has run.
void QZentrova5MainWindow::buildToolBar(QWidget *container)
{
    QTooltipLabel::createInstance(this);
    const QVexStyle *style = QVexStyle::instance();
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(toolBarScaled(5));

    m_beatGoButton =
        toolBarIconButton(container, TriggerCode::OtherGo, QtVexWord::tr("Beat Go"), 33, 40, QSize(55, 34));
    // Connected to pressed rather than clicked, so the pulse goes out when the button goes down
    // and doesn't wait for the release. Tap Tempo does the same, where the moment of the press is
    // what counts.
    connect(m_beatGoButton, &QAbstractButton::pressed, this, &QZentrova5MainWindow::onBeatGoButtonClicked);
    layout->addWidget(m_beatGoButton);

    auto *toolBar = new WholeToolBar(container);
    toolBar->setObjectName(QStringLiteral("MainMenuRightToolBar"));
    toolBar->setIconSize(QSize(toolBarScaled(20), toolBarScaled(20)));
    toolBar->setFixedHeight(toolBarScaled(36));
    toolBar->setContentsMargins(0, 0, 0, 0);
    toolBar->setStyleSheet(QStringLiteral("QToolBar{spacing:%1px;}").arg(toolBarScaled(5)));
    // This is the name Qt itself gives a tool bar's extension button. If it isn't found, the
    // button just keeps Qt's own icon.
    if (auto *extension = toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")); extension && style)
        extension->setIcon(style->icon(97));
    layout->addWidget(toolBar);

    toolBarAddSeparator(toolBar);
    m_bpmWidget = new QBpmWidget(toolBar);
    // Its "Settings..." opens the tempo page of the preferences.
    QBpmWidget::setPreferencesOpener([this](QWidget *, int page) { onPreferences(page); });
    // Both hooks are set on the class, not on this one widget, and they capture this window, so
    // they may be called only while it lives.
    QBpmWidget::setViewRefresh([this] { OnUpdateView(); });
    m_bpmWidget->setFixedSize(toolBarScaled(98), toolBarScaled(34));
    if (BpmManager *tempo = BpmManager::instance())
        m_bpmWidget->setTempo(tempo->tempo());
    toolBar->addWidget(m_bpmWidget);
    m_tapTempoButton =
        toolBarIconButton(toolBar, TriggerCode::BpmTap, QtVexWord::tr("Tap Tempo"), 39, 30, QSize(34, 34));
    connect(m_tapTempoButton, &QAbstractButton::pressed, this, &QZentrova5MainWindow::onTapTempoClicked);
    toolBar->addWidget(m_tapTempoButton);
    toolBarAddSeparator(toolBar);

    m_pulseLabel = new QLabel(QStringLiteral("PULSE"), toolBar);
    m_pulseLabel->setObjectName(QStringLiteral("PulseLabel"));
    m_pulseLabel->setToolTip(QtVexWord::tr("Set Pulse Threshold"));
    m_pulseLabel->setFixedWidth(toolBarScaled(40));
    // The two palettes differ only in ButtonText, which is the colour setPulseLabelLit reads. They
    // must be filled before its first call below. Without a style both stay equal and the label
    // looks the same lit or unlit.
    m_pulsePalette = m_pulseLabel->palette();
    m_peakPalette = m_pulseLabel->palette();
    if (style) {
        m_pulsePalette.setColor(QPalette::ButtonText, style->color(34));
        m_peakPalette.setColor(QPalette::ButtonText, style->color(35));
    }
    setPulseLabelLit(false);
    toolBar->addWidget(m_pulseLabel);

    m_pulseSlider = new QTMCPulseSlider(toolBar, TriggerCode::PulseThreshold);
    m_pulseSlider->setObjectName(QStringLiteral("PulseSlider"));
    m_pulseSlider->setProperty("TouchName", QStringLiteral("Pulse"));
    m_pulseSlider->setFixedSize(toolBarScaled(64), toolBarScaled(20));
    m_pulseSlider->setHandleMetrics(toolBarScaled(8), toolBarScaled(2), toolBarScaled(4));
    m_pulseSlider->setFloatRange(0.0f, 1.0f, 10000);
    // The stored threshold is set before valueChanged is connected, so building the bar doesn't
    // write it back to the audio manager.
    if (AudioManager *audio = AudioManager::instance())
        m_pulseSlider->setFloatValue(audio->pulseThreshold());
    if (style) {
        m_pulseSlider->setColors(style->color(26), style->color(26), style->color(33), style->color(34),
                                 style->color(35));
        m_pulseSlider->setGroove(toolBarScaled(10), style->color(41), toolBarScaled(2));
    }
    // These colours are fixed and not taken from the style, so the segments are set even without
    // one.
    m_pulseSlider->setSegments({{0.0, QColor(0x53, 0xC7, 0x36)}, {0.5, QColor(0xFF, 0x93, 0x00)},
                                {1.0, QColor(0xFF, 0x31, 0x00)}},
                               toolBarScaled(2), 13);
    connect(m_pulseSlider, &QVexSlider::valueChanged, this, &QZentrova5MainWindow::onPulseChanged);
    toolBar->addWidget(m_pulseSlider);
    toolBarAddSeparator(toolBar);

    const struct
    {
        const char *text;
        int icon;
    } mappings[] = {{"Map Keyboard", 37}, {"Map MIDI", 35}, {"Map TOUCH", 43}};
    for (const auto &mapping : mappings) {
        QAction *action = toolBarAddCheckable(toolBar, QtVexWord::tr(mapping.text), mapping.icon);
        // All three switches share one slot. toggled also fires when code changes the checked
        // state, not only on a click.
        connect(action, &QAction::toggled, this, &QZentrova5MainWindow::onMappingButtonClicked);
        // The actions are appended in the table's order: keyboard, MIDI, touch. Reordering the
        // table changes their positions in this list as well.
        m_mappingActions << action;
    }
    m_inputIndicator = new QInputIndicatorWidget(toolBar);
    m_inputIndicator->setColors(triggerKindColors().toVector());
    toolBar->addWidget(m_inputIndicator);
    toolBarAddSeparator(toolBar);
    m_lockAction = toolBarAddCheckable(toolBar, QtVexWord::tr("Lock"), 23);
    // addAction has already made the button, so the lookup finds it. Its object name lets a style
    // sheet rule address the lock alone.
    m_lockButton = toolBar->widgetForAction(m_lockAction);
    m_lockButton->setObjectName(QStringLiteral("LockToolButton"));
    toolBarAddSeparator(toolBar);

    m_engineLoadGauge = new CPULoadWidget(container);
    layout->addWidget(m_engineLoadGauge);
}

// The receiver is the context of the connections made here, so deleting it cuts them all at once,
// and a signal from another thread is queued to the receiver's thread. Each call adds a further
// set of connections, so call it once per receiver.
void QZentrova5MainWindow::connectToolBarServices()
{
    if (!m_serviceReceiver)
        m_serviceReceiver = new QObject(this);
    if (BpmManager *tempo = BpmManager::instance())
        connect(tempo, &BpmManager::tempoChanged, m_serviceReceiver, [this](qreal bpm) { onTempoChanged(bpm); });
    if (AudioManager *audio = AudioManager::instance())
        connect(audio, &AudioManager::peakAboveThresholdDetected, m_serviceReceiver,
                [this](bool above) { onPeakAboveThreshold(above); });
    // The link reports from its polling thread; a lost report would leave
    // "3D Visualizer" disabled.
    if (Zentrova5 *app = Zentrova5::instance()) {
        if (CZov3E2 *link = app->visualizerLink())
            connect(link, &CZov3E2::onStartedClosed, m_serviceReceiver, [this] { onClosed3DVisualizer(); });
    }
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        QPointer<QInputIndicatorWidget> indicator = m_inputIndicator;
        QObject *receiver = m_serviceReceiver;
        // The callback holds its own copies of the indicator and the receiver, so a calling thread
        // reads no member of the window. The members are used only in the call handed to the
        // receiver's thread.
        manager->setInputIndicator([this, indicator, receiver](int kind) {
            // Inputs arrive on the MIDI, OSC and DMX threads too. The
            // receiver is the window's own: while it lives, so does the window.
            QMetaObject::invokeMethod(receiver, [this, indicator, kind] {
                // The indicator may be deleted before the window is. The QPointer is then null and
                // only the refresh remains.
                if (indicator)
                    indicator->flash(kind);
                // What the input does may show on a view without a tick
                // that the engine counts.
                wakeRefresh();
            });
        });
    }
}

// The clock returns milliseconds. An empty one makes the next peak report install the steady
// default. Swapping clocks while the label is lit compares times from two different starts.
void QZentrova5MainWindow::setPeakClock(PeakClock clock)
{
    m_peakClock = std::move(clock);
}

// Needs m_pulseLabel, so callers check it or have just made it. The palettes serve as the store of
// the two colours, and the rule below is rebuilt from the chosen one on each call.
void QZentrova5MainWindow::setPulseLabelLit(bool lit)
{
    const QPalette &palette = lit ? m_peakPalette : m_pulsePalette;
    m_pulseLabel->setPalette(palette);
    // The application's sheet colours every label; this one's own rule
    // wins over it.
    m_pulseLabel->setStyleSheet(
        QStringLiteral("QLabel#PulseLabel{color:%1;}").arg(palette.color(QPalette::ButtonText).name()));
}

void QZentrova5MainWindow::onBeatGoButtonClicked()
{
    QTimerLocker lock("QZentrova5MainWindow::onBeatGoButtonClicked");
    // The pulse is a flag set to 1 and not a counter, so two presses before it is reset count as
    // one.
    if (Zentrova5 *app = Zentrova5::instance())
        app->goPulse.store(1);
}

// The bar isn't updated here: the tempo widget takes a new tempo from tempoChanged, through
// onTempoChanged.
void QZentrova5MainWindow::onTapTempoClicked()
{
    if (BpmManager *tempo = BpmManager::instance())
        tempo->tap();
}

void QZentrova5MainWindow::onTempoChanged(qreal bpm)
{
    if (!m_bpmWidget)
        return;
    // The widget stays silent while it takes the manager's tempo, so nothing connected to it
    // mistakes this for a tempo entered by the user.
    const QSignalBlocker blocker(m_bpmWidget);
    m_bpmWidget->setTempo(bpm);
}

void QZentrova5MainWindow::onPulseChanged(float value)
{
    // The threshold handed on stays within 0 to 1 whatever the slider reports: 1.2 becomes 1.0.
    if (AudioManager *audio = AudioManager::instance())
        audio->setPulseThreshold(std::clamp(value, 0.0f, 1.0f));
}

// Turns the stream of loud and quiet reports into one pulse per peak and a label that doesn't
// flicker. Only the change from unlit to lit sets audioPeakPulse; further loud reports just extend
// the hold. No timer runs, so the label goes dark on the first quiet report that comes late
// enough.
void QZentrova5MainWindow::onPeakAboveThreshold(bool above)
{
    if (!m_peakClock) {
        // The lambda shares ownership of the timer, so the timer lives as long as the clock, and
        // copies of the clock count from the same start.
        auto steady = std::make_shared<QElapsedTimer>();
        steady->start();
        m_peakClock = [steady] { return steady->elapsed(); };
    }
    const qint64 now = m_peakClock();
    if (above) {
        if (!m_peakShown) {
            if (m_pulseLabel)
                setPulseLabelLit(true);
            if (Zentrova5 *app = Zentrova5::instance())
                app->audioPeakPulse.store(1);
        }
        // Renewed on each loud report, so the hold counts from the last one. With loud reports at
        // 100 and 130 ms, a quiet one at 180 is exactly 50 ms later and changes nothing; one at
        // 181 puts the label out.
        m_lastPeakMs = now;
        m_peakShown = true;
    } else if (m_peakShown && now - m_lastPeakMs > kToolBarPeakHoldMs) {
        if (m_pulseLabel)
            setPulseLabelLit(false);
        m_peakShown = false;
    }
}
