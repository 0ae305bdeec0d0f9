#include "QBpmWidget.h"

#include "BpmManager.h"
#include "QVexFloatEdit.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOption>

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
    // Only a place: the widget paints the pulse over it.
    m_pulseBar = new QWidget(this);
    m_pulseBar->setFixedSize(bpmWidgetScaled(26), bpmWidgetScaled(4));
    pulseRow->addWidget(m_pulseBar);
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
    // Only the bar changes. The whole widget would bring the tempo field,
    // the label and the title bar beneath them into every step of every
    // beat's fade, which is most of what the main window paints while
    // nothing else moves. The rounded bar is filled inside the rectangle,
    // its antialiased edges too.
    update(pulseRect());
}

QRect QBpmWidget::pulseRect() const
{
    return m_pulseBar->geometry();
}

void QBpmWidget::onBeat()
{
    auto* pulse = new QPropertyAnimation(this, "pulseColor", this);
    pulse->setDuration(pulseDurationMs);
    pulse->setStartValue(bpmWidgetPulse(255));
    pulse->setEndValue(bpmWidgetPulse(0));
    pulse->setEasingCurve(QEasingCurve::InQuad);
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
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

void QBpmWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_pulseColor);
    painter.drawRoundedRect(m_pulseBar->geometry(), 2, 2);
}
