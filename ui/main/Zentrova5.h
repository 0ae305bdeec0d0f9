#pragma once

#include <QPointer>
#include <QString>

#include "COem.h"
#include "QVexApplication.h"
#include "Zentrova5Engine.h"

class AudioManager;
class BpmManager;
class CZov3E2;
class QOscInterface;
class QZentrova5MainWindow;
class QZentrovaRemoteManager;

// The controller's application object: branding, the services the engine
// and the screens share, and the message boxes. Its engine side (the tick,
// the pulses) is the Zentrova5Engine it installs.
class Zentrova5 : public QVexApplication, public Zentrova5Engine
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
    // manager knows only the stored choices. The sound system is asked on
    // a thread of its own: the event loop, and with it every input, runs
    // meanwhile, and the manager's devicesListed says when they are in.
    void scanAudioDevices();
    // The user confirmed closing the main window.
    void prepareQuit();

    // A file the system asks to open (a file-open event) replaces the
    // project as a dropped file does, once the window is up. Until start-up
    // releases them such files wait, the last one kept: before start-up
    // opens its project it takes the waiting file instead, and a file
    // asked for later opens once start-up is done rather than over a
    // project still being opened or screens still being built.
    void holdFileOpens();
    // The file waiting, now no longer waiting; empty when there is none.
    QString takeHeldFileOpen();
    // Opens the file that waits, if any, before it returns.
    void releaseFileOpens();

    COem *getOem() { return &m_oem; }
    QZentrova5MainWindow *mainWindow() const;
    void setMainWindow(QZentrova5MainWindow *window);

    // After the windows are gone: the current project, then the mapping
    // manager. The MIDI manager goes after them.
    void deleteProjectAndMappings();

    // The mapping manager's OSC endpoint; null while there is no manager.
    QOscInterface *oscInterface() const;

    // The device-management tool beside the program folder.
    static QString deviceToolPath();

    // The services of the running program.
    TickServices tickServices() override;
    CZov3E2 *visualizerLink() const override { return m_link; }

protected:
    bool event(QEvent *event) override;

private:
    // A file the system asked to open replaces the project.
    void openAskedFile(const QString &path);
    // Sets the stored tempo source once what it reads from is there.
    void restoreTempoSource(int source);

    // First member: made with the application object and destroyed last.
    COem m_oem;
    CZov3E2 *m_link = nullptr;
    AudioManager *m_audio = nullptr;
    BpmManager *m_bpm = nullptr;
    QZentrovaRemoteManager *m_remote = nullptr;
    bool m_hardwareStarted = false;
    bool m_fileOpensHeld = false;
    QString m_heldFileOpen;
};

// Qt's message handler of the controller: appends "file:line:function:
// message" to log.txt in the program folder while that file exists, then
// passes the message on; without the file every message is dropped.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
// Installs messageHandler; the handler before it receives the messages on.
void installMessageHandler();
