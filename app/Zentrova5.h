#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>

#include "CEngineActivity.h"
#include "COem.h"
#include "QVexApplication.h"

class AudioManager;
class BpmManager;
class CDmxLevelsOverride;
class CZentrova5Project;
class CZov3E2;
class HardwareOutputManager;
class QOscInterface;
class QZentrova5MainWindow;
class QZentrovaRemoteManager;

// The controller's application object: branding, the services the engine
// and the screens share, and the pulses the engine tick hands to the scenes.
class Zentrova5 : public QVexApplication
{
    Q_OBJECT
public:
    Zentrova5(int &argc, char **argv);
    ~Zentrova5() override;

    static Zentrova5 *instance();

    // False, after telling the user, when "_global.ini" names no brand the
    // branding layer accepts.
    bool initOem();
    // Needs the main window.
    void createServices();
    void openMidiAndOscDevices();
    // The audio devices are listed (and the stored input opened) once the
    // start-up project's first frame has gone out; before that the audio
    // manager knows only the stored choices.
    void scanAudioDevices();
    // The user confirmed closing the main window.
    void prepareQuit();

    COem *getOem() { return &m_oem; }
    QZentrova5MainWindow *mainWindow() const;
    void setMainWindow(QZentrova5MainWindow *window);

    // After the windows are gone: the current project, then the mapping
    // manager. The MIDI manager goes after them.
    void deleteProjectAndMappings();

    // The mapping manager's OSC endpoint; null while there is no manager.
    QOscInterface *oscInterface() const;
    CZov3E2 *visualizerLink() const { return m_link; }

    // The device-management tool beside the program folder.
    static QString deviceToolPath();

    static const QList<QColor> &defaultColors();
    static QColor defaultColorAt(int index);
    // The colours a touch control offers in its menu: the defaults.
    static const QList<QColor> &presetColors() { return defaultColors(); }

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
    // Does nothing while the current show is no project.
    static void processTask();
    // One whole tick of the project: poll, merge, render, override, send,
    // publish, edit overlay. While nothing plays and nothing changed, the
    // merge and the render are left out and the frame the universes hold
    // is sent again (CZentrova5Project::startFrame). An exception ends the
    // tick where it was thrown; nothing of it escapes.
    static void runTick(CZentrova5Project &project, const TickServices &services);
    // The services of the running program.
    TickServices tickServices();

    // The user's documents folder, then the application's name, each with a
    // separator after it, in native separators.
    static QString documentsProjectFolder();

    // The patched fixtures to the visualizer's fixture segment; the
    // segment's commit result. GUI thread.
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
    bool event(QEvent *event) override;

private:
    // First member: made with the application object and destroyed last.
    COem m_oem;
    CZov3E2 *m_link = nullptr;
    AudioManager *m_audio = nullptr;
    BpmManager *m_bpm = nullptr;
    QZentrovaRemoteManager *m_remote = nullptr;
    bool m_hardwareStarted = false;
};

// Qt's message handler of the controller: appends "file:line:function:
// message" to log.txt in the program folder while that file exists, then
// passes the message on; without the file every message is dropped.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
// Installs messageHandler; the handler before it receives the messages on.
void installMessageHandler();
