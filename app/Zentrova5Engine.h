#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <atomic>

#include "CEngineActivity.h"

class BpmManager;
class CDmxLevelsOverride;
class CZentrova5Project;
class CZov3E2;
class HardwareOutputManager;

// The engine side of the controller's application object: the tick and the
// services it reaches, the one-tick pulses, and the project helpers the
// engine, the commands and the screens share. The application object
// derives from it and so installs it; the engine never reaches the
// application's widgets. Tests and benchmarks tick without one.
class Zentrova5Engine
{
public:
    // The installed one; null while no application object runs.
    static Zentrova5Engine *instance();

    // What one engine tick reaches besides the project. processTask fills
    // it from the running program; tests and benchmarks bring their own.
    // Whatever is null is left out of the tick.
    struct TickServices
    {
        HardwareOutputManager *output = nullptr;
        // Its beats since the last tick become one beat pulse.
        BpmManager *tempo = nullptr;
        // Served only while the visualizer is there.
        CZov3E2 *link = nullptr;
        const CDmxLevelsOverride *levels = nullptr;
        std::atomic<quint8> *beatPulse = nullptr;
        std::atomic<quint8> *goPulse = nullptr;
        std::atomic<quint8> *audioPeakPulse = nullptr;
        // Told of every tick that did more than send the kept idle frame.
        CEngineActivity *activity = nullptr;
        // Called just before the frames leave, to hold them until their
        // steady place in the period.
        void (*pace)() = nullptr;
    };

    // The engine callback, on the scheduler's worker under the engine lock.
    // Does nothing while the current show is no project or nothing is
    // installed.
    static void processTask();
    // One whole tick of the project: poll, merge, render, override, send,
    // publish, edit overlay. While nothing plays and nothing changed, the
    // merge and the render are left out and the frame the universes hold
    // is sent again (CZentrova5Project::startFrame). An exception ends the
    // tick where it was thrown; nothing of it escapes.
    static void runTick(CZentrova5Project &project, const TickServices &services);
    // The services of the running program.
    virtual TickServices tickServices() = 0;
    virtual CZov3E2 *visualizerLink() const = 0;

    // The user's documents folder, then the application's name, each with a
    // separator after it, in native separators.
    static QString documentsProjectFolder();

    static const QList<QColor> &defaultColors();
    static QColor defaultColorAt(int index);
    // The colours a touch control offers in its menu: the defaults.
    static const QList<QColor> &presetColors() { return defaultColors(); }

    // The patched fixtures to the visualizer's fixture segment; the
    // segment's commit result. GUI thread. Without a link argument, the
    // installed one's link.
    static bool sendPatchToVisualizer();
    static bool sendPatchToVisualizer(CZov3E2 *link);
    // The beam layout of the patched fixtures. GUI thread.
    static void sendFixturePositionsToVisualizer();
    static void sendFixturePositionsToVisualizer(CZov3E2 *link);

    // One-tick pulses: set by the GUI, the triggers and the engine, read by
    // the scenes' tick, cleared by the engine after each merge.
    std::atomic<quint8> beatPulse{0};
    std::atomic<quint8> goPulse{0};
    std::atomic<quint8> audioPeakPulse{0};
    // The ticks the screens' refresh follows (QZentrova5MainWindow::setEngineActivity).
    CEngineActivity engineActivity;

protected:
    Zentrova5Engine();
    virtual ~Zentrova5Engine();
    Zentrova5Engine(const Zentrova5Engine &) = delete;
    Zentrova5Engine &operator=(const Zentrova5Engine &) = delete;

private:
    static Zentrova5Engine *s_instance;
};
