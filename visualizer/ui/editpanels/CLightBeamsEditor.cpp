/*
 * Lets the user set the engine's ambient, beam and fog levels with three sliders from 0 to 100. A
 * moved slider writes its level to the engine and marks the window modified if the engine's value
 * changed. In the other direction, the Current project event reads the engine's levels back into
 * the sliders with their signals blocked, so loading does not count as an edit.
 */
#include "CLightBeamsEditor.h"

#include "CEngine.h"
#include "CKorvo2AppBase.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace {

// The slider's full travel gives this ambient level.
constexpr double CLightBeamsEditor_ambientTop = 0.8;

// The stage file keeps the levels: a changed one is a change of the stage,
// though no undo command carries it.
void CLightBeamsEditor_markIfChanged(float before, float after)
{
    if (before != after)
        CKorvo2AppBase::setWindowModified(true);
}

} // namespace

CLightBeamsEditor::CLightBeamsEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CLightBeamsEditor"));
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    const QString texts[3] = {tr("Ambient lighting"), tr("Beams"), tr("Fog")};
    for (int i = 0; i < 3; ++i) {
        m_sliders[i] = new QSlider(Qt::Horizontal, this);
        m_sliders[i]->setRange(0, 100);
        m_labels[i] = new QLabel(texts[i], this);
        m_labels[i]->setObjectName(QStringLiteral("gpbLabelHeader"));
        m_labels[i]->setBuddy(m_sliders[i]);
        grid->addWidget(m_labels[i], i + 1, 0);
        grid->addWidget(m_sliders[i], i + 1, 1);
    }
    setMaximumHeight(90);
    connect(m_sliders[0], &QSlider::valueChanged, this, [this](int v) { onAmbientIntensityChanged(v); });
    connect(m_sliders[1], &QSlider::valueChanged, this, [this](int v) { onBeamsIntensityChanged(v); });
    connect(m_sliders[2], &QSlider::valueChanged, this, [this](int v) { onBeamsRangeChanged(v); });
    // Fills the sliders from the engine at once; the null project is fine because the handler
    // looks only at the event.
    onProjectEvent(nullptr, Current);
}

// The value arrives as a double, so the division keeps its fraction: 50 of 100 gives 0.5 * 0.8 =
// 0.4.
void CLightBeamsEditor::onAmbientIntensityChanged(double value)
{
    CEngine *engine = CEngine::instance();
    const float before = engine->ambientTarget();
    engine->setAmbientTarget(float(value / m_sliders[0]->maximum() * CLightBeamsEditor_ambientTop));
    CLightBeamsEditor_markIfChanged(before, engine->ambientTarget());
}

void CLightBeamsEditor::onBeamsIntensityChanged(double value)
{
    CEngine *engine = CEngine::instance();
    const float before = engine->beamTarget();
    engine->setBeamTarget(float(value / m_sliders[1]->maximum()));
    CLightBeamsEditor_markIfChanged(before, engine->beamTarget());
}

void CLightBeamsEditor::onBeamsRangeChanged(double value)
{
    CEngine *engine = CEngine::instance();
    const float before = engine->fogTarget();
    engine->setFogTarget(float(value / m_sliders[2]->maximum()));
    // Fog at zero is switched off, not just drawn at level 0.
    engine->setFogEnabled(engine->fogTarget() > 0.0f);
    CLightBeamsEditor_markIfChanged(before, engine->fogTarget());
}

void CLightBeamsEditor::onProjectEvent(CKoProject *, ProjectEvent event)
{
    if (event != Current)
        return;
    CEngine *engine = CEngine::instance();
    // Unblocked, setValue() would run the handlers and write rounded levels back: a beam level of
    // 0.255 shows as 25 and would return as 0.25, marking the stage changed. The earlier block
    // states are kept so that a caller's own block survives.
    bool blocked[3];
    for (int i = 0; i < 3; ++i)
        blocked[i] = m_sliders[i]->blockSignals(true);
    // In double: a float 0.2 over 0.8 falls just short of a quarter.
    m_sliders[0]->setValue(int(double(engine->ambientTarget()) / CLightBeamsEditor_ambientTop * m_sliders[0]->maximum()));
    m_sliders[1]->setValue(int(m_sliders[1]->maximum() * double(engine->beamTarget())));
    m_sliders[2]->setValue(int(m_sliders[2]->maximum() * double(engine->fogTarget())));
    // The fog handler did not run while signals were blocked, so the fog switch is brought in line
    // here.
    engine->setFogEnabled(engine->fogTarget() > 0.0f);
    for (int i = 0; i < 3; ++i)
        m_sliders[i]->blockSignals(blocked[i]);
}
