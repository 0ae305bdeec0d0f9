#include "QBpmWidget.h"

#include "BpmManager.h"
#include "QVexFloatEdit.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QBoxLayout>
#include <QLabel>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QStyleOption>

#include <algorithm>

namespace {

QBpmWidget::PreferencesOpener& bpmWidgetPreferencesOpener()
{
    static QBpmWidget::PreferencesOpener opener;
    return opener;
}

QBpmWidget::ViewRefresh& bpmWidgetViewRefresh()
{
    static QBpmWidget::ViewRefresh refresh;
    return refresh;
}

int bpmWidgetScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

QColor bpmWidgetPulse(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

} // namespace

// The pulse bar with a ring of one pixel around it, above the label and the
// place the layout keeps for the bar. Each step of a beat's fade repaints
// only this: the ring holds the device pixels that the bar's antialiased
// edges share with what lies around it at a fractional device ratio, which
// an update of the bar's own rectangle would leave as the step before
// painted them. Where the owner and its parent paint one opaque colour
// behind it, it paints that colour itself, and nothing behind it is
// painted again on a step: the tool bar, the title bar and the window
// beneath them were most of what the main window painted while nothing
// else moved.
class QBpmPulse : public QWidget
{
public:
    explicit QBpmPulse(QBpmWidget* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("BpmPulse"));
        // The ring lies over the label's edge, whose menu must still open there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void forgetBackground()
    {
        m_probed = false;
        m_background = QColor();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // Not from a paint: rendering the owner and its parent paints them.
    void findBackground()
    {
        if (m_probed)
            return;
        m_probed = true;
        QWidget* parent = m_owner->parentWidget();
        const QRect area = geometry();
        if (!parent || !parent->rect().contains(area.translated(m_owner->pos())))
            return;
        QImage behind(area.size(), QImage::Format_ARGB32_Premultiplied);
        behind.fill(Qt::transparent);
        {
            QPainter painter(&behind);
            // Each without its children: the other children do not reach the ring.
            const QWidget::RenderFlags own;
            parent->render(&painter, QPoint(), QRegion(area.translated(m_owner->pos())), own);
            m_owner->render(&painter, QPoint(), QRegion(area), own);
        }
        const QRgb first = behind.pixel(0, 0);
        if (qAlpha(first) != 255)
            return;
        for (int y = 0; y < behind.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(behind.constScanLine(y));
            if (std::any_of(line, line + behind.width(), [first](QRgb pixel) { return pixel != first; }))
                return;
        }
        m_background = QColor::fromRgb(first);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // Grown by a pixel: at a fractional device ratio the clip reaches
        // into device pixels the widget covers only in part.
        if (m_background.isValid())
            painter.fillRect(event->rect().adjusted(-1, -1, 1, 1), m_background);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_owner->pulseColor());
        painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 2, 2);
    }

    void changeEvent(QEvent* event) override
    {
        // A style sheet may paint a disabled widget otherwise.
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange
            || event->type() == QEvent::EnabledChange)
            forgetBackground();
        QWidget::changeEvent(event);
    }

    void moveEvent(QMoveEvent*) override { forgetBackground(); }
    void resizeEvent(QResizeEvent*) override { forgetBackground(); }

private:
    QBpmWidget* m_owner;
    bool m_probed = false;
    // Invalid while the widget paints over what is behind it.
    QColor m_background;
};

QBpmWidget::QBpmWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BpmWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(bpmWidgetScaled(5), bpmWidgetScaled(2), bpmWidgetScaled(5), bpmWidgetScaled(2));
    row->setSpacing(0);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(QStringLiteral("BPM"), this);
    m_label->setObjectName(QStringLiteral("BPMLabel"));
    m_label->setAlignment(Qt::AlignVCenter);
    m_label->setFixedWidth(bpmWidgetScaled(26));
    m_label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_label, &QLabel::customContextMenuRequested, this, &QBpmWidget::onShowMenu);
    column->addWidget(m_label);

    auto* pulseRow = new QHBoxLayout;
    pulseRow->setContentsMargins(0, 0, 0, bpmWidgetScaled(4));
    m_pulsePlace = new QSpacerItem(bpmWidgetScaled(26), bpmWidgetScaled(4), QSizePolicy::Fixed, QSizePolicy::Fixed);
    pulseRow->addItem(m_pulsePlace);
    column->addLayout(pulseRow);

    row->addLayout(column);
    row->addStretch(0);

    m_tempoField = new QVexFloatEdit(this, 1);
    m_tempoField->setObjectName(QStringLiteral("TempoLineEdit"));
    m_tempoField->setDragSteps(0.1f, 0.1f);
    m_tempoField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_tempoField->setFixedWidth(bpmWidgetScaled(58));
    m_tempoField->setReadOnly(true);
    row->addWidget(m_tempoField);
    connect(m_tempoField, &QVexFloatEdit::valueChanging, this, &QBpmWidget::onTempoEntered);

    m_pulse = new QBpmPulse(this);

    setTempo(0.0);
    m_pulseColor = bpmWidgetPulse(0);

    if (BpmManager* manager = BpmManager::instance())
        connect(manager, &BpmManager::beat, this, &QBpmWidget::onBeat);
}

void QBpmWidget::setPreferencesOpener(PreferencesOpener opener)
{
    bpmWidgetPreferencesOpener() = std::move(opener);
}

void QBpmWidget::setViewRefresh(ViewRefresh refresh)
{
    bpmWidgetViewRefresh() = std::move(refresh);
}

void QBpmWidget::setTempo(double bpm)
{
    m_tempo = bpm;
    const QSignalBlocker quiet(m_tempoField);
    m_tempoField->setValue(float(bpm));
}

void QBpmWidget::setExternalSource(bool external)
{
    m_tempoField->setEnabled(!external);
}

void QBpmWidget::setPulseColor(const QColor& color)
{
    if (!isEnabled() || color == m_pulseColor)
        return;
    m_pulseColor = color;
    m_pulse->findBackground();
    m_pulse->update();
}

QRect QBpmWidget::pulseRect() const
{
    return m_pulsePlace->geometry();
}

void QBpmWidget::onBeat()
{
    // One fade for every beat: an animation made and deleted per beat cost
    // more than its few steps. A beat during a fade starts it over.
    if (!m_beatFade) {
        m_beatFade = new QPropertyAnimation(this, "pulseColor", this);
        m_beatFade->setDuration(pulseDurationMs);
        m_beatFade->setStartValue(bpmWidgetPulse(255));
        m_beatFade->setEndValue(bpmWidgetPulse(0));
        m_beatFade->setEasingCurve(QEasingCurve::InQuad);
    }
    m_beatFade->stop();
    m_beatFade->start();
}

void QBpmWidget::onSettingsClicked()
{
    // Copies: the preferences may install other hooks while they run.
    if (const PreferencesOpener open = bpmWidgetPreferencesOpener())
        open(this, tempoSettingsPage);
    if (const ViewRefresh refresh = bpmWidgetViewRefresh())
        refresh();
}

void QBpmWidget::onTempoEntered(float value)
{
    // The field keeps what was entered: the tempo manager's answer comes
    // back through the owner's setTempo.
    if (BpmManager* manager = BpmManager::instance())
        manager->setTempo(qBound(minimumTempo, double(value), maximumTempo), true);
}

void QBpmWidget::onShowMenu(const QPoint& pos)
{
    QMenu menu(this);
    QAction* settings = menu.addAction(QtVexWord::tr("Settings..."));
    if (menu.exec(mapToGlobal(pos)) == settings)
        onSettingsClicked();
}

bool QBpmWidget::event(QEvent* event)
{
    // The layout has seen the event first: the bar's place is where it
    // ends up.
    const bool handled = QWidget::event(event);
    if (!m_pulse)
        return handled;
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show:
        m_pulse->setGeometry(pulseRect().adjusted(-1, -1, 1, 1));
        break;
    case QEvent::Move:
    case QEvent::ParentChange:
        m_pulse->forgetBackground();
        break;
    default:
        break;
    }
    return handled;
}

void QBpmWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
