#include "Zentrova5Engine.h"

#include "BpmManager.h"
#include "CDmxDataLink.h"
#include "CDmxFixture.h"
#include "CDmxLevelsOverride.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "CZentrova5Project.h"
#include "CZov3E2.h"
#include "HardwareOutputManager.h"
#include "ProfileLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace {
// The visualizer's DMX segment holds this many universes.
constexpr int kLinkUniverses = 40;
constexpr int kUniverseBytes = 512;
} // namespace

Zentrova5Engine *Zentrova5Engine::s_instance = nullptr;

Zentrova5Engine::Zentrova5Engine()
{
    s_instance = this;
}

Zentrova5Engine::~Zentrova5Engine()
{
    if (s_instance == this)
        s_instance = nullptr;
}

Zentrova5Engine *Zentrova5Engine::instance()
{
    return s_instance;
}

const QList<QColor> &Zentrova5Engine::defaultColors()
{
    static const QList<QColor> colors{
        QColor(255, 207, 8), QColor(246, 144, 49), QColor(237, 21, 82),  QColor(215, 84, 159),
        QColor(133, 95, 168), QColor(7, 124, 193), QColor(12, 188, 205), QColor(0, 159, 129),
        QColor(179, 210, 51), QColor(255, 255, 255)};
    return colors;
}

QColor Zentrova5Engine::defaultColorAt(int index)
{
    const int n = defaultColors().size();
    // A negative index still lands in the list.
    return defaultColors().at(((index % n) + n) % n);
}

void Zentrova5Engine::processTask()
{
    auto *project = dynamic_cast<CZentrova5Project *>(CShow::instance());
    Zentrova5Engine *engine = instance();
    if (!project || !engine)
        return;
    runTick(*project, engine->tickServices());
}

void Zentrova5Engine::runTick(CZentrova5Project &project, const TickServices &services)
{
    try {
        if (services.output)
            services.output->pollPorts();

        // The tempo code counts beats on its own thread: read and reset in
        // one step, or a beat between the two would be lost.
        const bool beat = services.tempo && services.tempo->takeBeatCount() != 0;
        if (services.beatPulse)
            services.beatPulse->store(beat ? 1 : 0);
        // A pulse the GUI sets while the scenes compute is kept for the next
        // tick instead of being cleared unseen.
        const bool go = services.goPulse && services.goPulse->exchange(0) != 0;
        const bool audio = services.audioPeakPulse && services.audioPeakPulse->exchange(0) != 0;
        project.setPulses(beat, go, audio);

        // With nothing playing and nothing changed the universes still hold
        // this tick's frame. An override is written into them afterwards,
        // so a frame under one is never kept.
        const bool overridden = services.levels && services.levels->active;
        const bool kept = project.startFrame(!overridden);
        if (!kept)
            project.computeScenes();

        project.setPulses(false, false, false);
        if (services.beatPulse)
            services.beatPulse->store(0);

        if (!kept && !project.frameReused())
            project.CalculateDmx();

        CDmxBufferSet &universes = project.universeBuffers();
        const int universeCount = std::min(project.GetUniverseCount(), universes.buffers.size());
        if (overridden) {
            const int u = services.levels->universe;
            if (u >= 0 && u < universeCount && universes.buffers.at(u).size() >= kUniverseBytes)
                services.levels->applyTo(reinterpret_cast<quint8 *>(universes.buffers[u].data()));
        }
        project.finishFrame();

        const bool linked = services.link && !services.link->isPeerAbsent();
        if (services.pace && (services.output || linked))
            services.pace();

        if (services.output) {
            services.output->setUniverseBuffers(&universes);
            services.output->sendDmx();
        }

        if (linked) {
            if (CDmxDataLink *dmx = services.link->dmxData())
                dmx->sendUniverses(universes.buffers, std::min(universeCount, kLinkUniverses));
        }

        project.postCycleEditMerge();
        // Last, once everything the screens read is as this tick left it.
        if (!kept && services.activity)
            services.activity->noteTick();
    } catch (...) {
        // A tick that fails is dropped whole; the next one starts afresh.
    }
}

QString Zentrova5Engine::documentsProjectFolder()
{
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
                                    + QCoreApplication::applicationName() + QLatin1Char('/'));
}

bool Zentrova5Engine::sendPatchToVisualizer()
{
    Zentrova5Engine *engine = instance();
    return sendPatchToVisualizer(engine ? engine->visualizerLink() : nullptr);
}

bool Zentrova5Engine::sendPatchToVisualizer(CZov3E2 *link)
{
    CShow *show = CShow::instance();
    CFixturesLink *fixtures = link ? link->fixtures() : nullptr;
    if (!show || !fixtures)
        return false;
    for (CFixture *fixture : show->GetFixtures()) {
        auto *dmx = dynamic_cast<CDmxFixture *>(fixture);
        if (!dmx || !dmx->isPatched())
            continue;
        const CFPXFixture *profile = fixture->profile();
        const CFPXMode *current = profile ? profile->modeAt() : nullptr;
        int mode = current ? current->index() : 0;
        if (mode >= 128 || mode < 0)
            mode = 0;
        const QString path = profile ? profileLibraryFile(profile->path()) : QString();
        fixtures->addFixture(path, dmx->dmxAddr().absoluteChannel(), mode, fixture->uuid(),
                             fixture->position().x(), fixture->position().y());
    }
    return fixtures->commit();
}

void Zentrova5Engine::sendFixturePositionsToVisualizer()
{
    Zentrova5Engine *engine = instance();
    sendFixturePositionsToVisualizer(engine ? engine->visualizerLink() : nullptr);
}

void Zentrova5Engine::sendFixturePositionsToVisualizer(CZov3E2 *link)
{
    CShow *show = CShow::instance();
    CFixturesPosLink *positions = link ? link->fixturesPos() : nullptr;
    if (!show || !positions)
        return;
    QVector<zov3e2::SBeamPos> beams;
    for (CFixture *fixture : show->GetFixtures()) {
        if (!fixture->isPatched())
            continue;
        // A size of 0 would divide by zero; the stored default stands in.
        const float size = float(fixture->size() > 0 ? fixture->size() : 30);
        const QPoint origin = fixture->position();
        beams.clear();
        for (CFixtureBeam *beam : fixture->beams()) {
            const QPoint at = beam->position2D();
            beams.append({qint32(beam->index()), float(at.x() - origin.x()) / size,
                          float(at.y() - origin.y()) / size});
        }
        positions->addFixture(fixture->uuid(), origin.x(), origin.y(), beams);
    }
    positions->commit();
}
