#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class CDmxDataLink;
class CFixturesLink;
class CFixturesPosLink;
class Zov3E2_SharedSettings;
namespace zov3e2 {
class CTriggeringThread;
}

// A program's part in the visualizer link: the controller builds it with
// software type 7, the visualizer with type 0. The signals come from
// whichever thread ran the poll cycle.
class CZov3E2 : public QObject
{
    Q_OBJECT
public:
    CZov3E2(int softwareType, const QString &softwareName, const QString &oemCode, QObject *parent = nullptr);
    ~CZov3E2() override;

    static CZov3E2 *instance();

    Zov3E2_SharedSettings *settings() const { return m_settings; }
    CDmxDataLink *dmxData() const { return m_dmx; }
    CFixturesLink *fixtures() const { return m_fixtures; }
    CFixturesPosLink *fixturesPos() const { return m_fixturesPos; }

    int softwareType() const { return m_softwareType; }
    bool isVisualizer() const { return m_softwareType == 0; }
    QString softwareName() const { return m_softwareName; }
    QString oemCode() const { return m_oemCode; }

    // As the last handshake decided: on the controller the visualizer is not
    // present, on the visualizer the controller is not.
    bool isPeerAbsent() const;
    void setPresence(bool visualizerPresent, bool controllerPresent);

    // Whether the two programs speak the same protocol: the peer is absent
    // or writes our version. Only then do data and change flags pass; the
    // heartbeats are kept either way. Taken at construction, then from each
    // poll cycle.
    bool versionsAgree() const { return m_versionsAgree; }
    void setVersionsAgree(bool agree) { m_versionsAgree = agree; }

    // The polling thread's wait before its next cycle. A controller whose
    // record shows no visualizer has nobody to keep a heartbeat for, and
    // only has to notice one that starts, which a fifth of a second does
    // as well as every tick; everyone else keeps the 40 ms cycle that the
    // heartbeats count.
    int pollPeriodMs() const;
    static constexpr int kPollPeriodMs = 40;
    static constexpr int kAlonePollPeriodMs = 200;

    // Whether the polling thread runs.
    bool isPolling() const { return m_thread != nullptr; }
    // Tests drive the poll cycle themselves: with this off, construction
    // starts no polling thread.
    static void setPollingThreadEnabled(bool enabled);

    static QString defaultSoftwareName(int softwareType);
    static QString defaultOemCode(int softwareType);

signals:
    void onDmxDataReceived();
    void onFixturesChanged();
    void onFixturesPosChanged();
    void onFullModeChanged();
    void onLanguageChanged();
    void onLightingSoftwareChanged();
    void onOemCodeChanged();
    void onShowFileOpened();
    void onShowFileRequested();
    void onShutdownRequested();
    void onStartedClosed();

private:
    CDmxDataLink *m_dmx = nullptr;
    CFixturesLink *m_fixtures = nullptr;
    CFixturesPosLink *m_fixturesPos = nullptr;
    Zov3E2_SharedSettings *m_settings = nullptr;
    std::atomic<bool> m_visualizerPresent{false};
    std::atomic<bool> m_controllerPresent{false};
    std::atomic<bool> m_versionsAgree{true};
    QString m_softwareName;
    QString m_oemCode;
    int m_softwareType = 0;
    zov3e2::CTriggeringThread *m_thread = nullptr;
};
