#pragma once

#include "CKorvo2AppBase.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <memory>

class CDmxAddr;
class CZov3E2;
class ILogger;

// The visualizer's application object: the link to the controller, the log
// sink, the DMX frames the link fills and the renderer reads, and the render
// timer.
class CKorvo2App : public CKorvo2AppBase
{
    Q_OBJECT
public:
    static constexpr int RenderInterval = 32;

    CKorvo2App(int &argc, char **argv);
    ~CKorvo2App() override;

    static CKorvo2App *instance() { return static_cast<CKorvo2App *>(CKorvo2AppBase::instance()); }

    // False only when no configuration object could be made.
    bool init();
    void startRenderTimer();
    void setupLink() override;

    // Asks the settings segment's heartbeats on every call: the handshake
    // alone would keep a controller of another protocol version present after
    // it exits.
    bool isControllerPresent() const override;
    // 0 outside universes 1 to 40.
    quint8 dmxValue(const CDmxAddr &address) const;
    const quint8 *dmxBuffer() const override { return m_dmxFrames.get(); }
    QString projectDisplayName() const override;
    // The controller asked the program to end. A request met in an event
    // loop of the start-up (the splash waiting for the window) has ended that
    // loop only; main then must not enter its own.
    bool isShutdownRequested() const { return m_shutdownRequested; }

    CZov3E2 *link() const override { return m_link; }
    ILogger *logger() const { return m_logger; }
    QDate buildDate() const { return m_buildDate; }
    quint64 renderTicks() const { return m_renderTicks; }
    int renderTimerId() const { return m_renderTimerId; }

    // The splash shows unless the first argument after the program is exactly
    // "noSplash".
    static bool showsSplash(const QStringList &arguments);
    // From the compiler's date text ("Mmm dd yyyy"); invalid for an unknown
    // month.
    static QDate compileDate(const char *text);

public slots:
    void onZov3E2DmxDataReceived();
    void onZov3E2FixturesChanged();
    void onZov3E2FixturesPosChanged();
    void onZov3E2LanguageChanged();
    void onZov3E2LightingSoftwareChanged();
    void onZov3E2OemCodeChanged();
    void onZov3E2ShowFileRequested();
    void onZov3E2ShutdownRequested();

protected:
    // Every timer event of the application object is a render tick.
    void timerEvent(QTimerEvent *event) override;

private:
    QDate m_buildDate;
    CZov3E2 *m_link = nullptr;
    ILogger *m_logger = nullptr;
    quint64 m_renderTicks = 0;
    int m_renderTimerId = 0;
    bool m_shutdownRequested = false;
    std::unique_ptr<quint8[]> m_dmxFrames;
    // The segment's bytes land here first: a frame equal to the last one
    // changes nothing on the stage and asks for no picture.
    std::unique_ptr<quint8[]> m_dmxIncoming;
    // A copy of the DMX frame waits for the project lock to go.
    bool m_dmxPending = false;
    QList<QMetaObject::Connection> m_linkConnections;
};
