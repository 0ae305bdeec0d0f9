#include "CZov3E2.h"

#include "CDmxDataLink.h"
#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "CTriggeringThread.h"
#include "Zov3E2_SharedSettings.h"

namespace {
std::atomic<CZov3E2 *> g_instance{nullptr};
std::atomic<bool> g_pollingThreadEnabled{true};
} // namespace

CZov3E2::CZov3E2(int softwareType, const QString &softwareName, const QString &oemCode, QObject *parent)
    : QObject(parent), m_softwareName(softwareName), m_oemCode(oemCode), m_softwareType(softwareType)
{
    g_instance = this;
    m_visualizerPresent = softwareType == 0;
    m_controllerPresent = softwareType != 0;
    if (m_softwareName.isEmpty())
        m_softwareName = defaultSoftwareName(softwareType);
    if (m_oemCode.isEmpty())
        m_oemCode = defaultOemCode(softwareType);

    m_settings = new Zov3E2_SharedSettings(this, softwareType, m_softwareName, m_oemCode);
    m_versionsAgree = m_settings->compareVersions() == 0;

    m_fixtures = new CFixturesLink(this);
    m_fixturesPos = new CFixturesPosLink(this);
    m_dmx = new CDmxDataLink(this);

    // Polling runs whatever the versions: the record of a peer that died
    // stays in the segment, and only its heartbeat running down tells it
    // from a live one. Until then nothing but the heartbeats passes.
    if (g_pollingThreadEnabled) {
        m_thread = new zov3e2::CTriggeringThread(this);
        m_thread->start(QThread::HighPriority);
    }
}

CZov3E2::~CZov3E2()
{
    if (m_thread) {
        m_thread->stop();
        delete m_thread;
        m_thread = nullptr;
    }
    delete m_settings;
    m_settings = nullptr;
    m_dmx->release();
    delete m_dmx;
    m_dmx = nullptr;
    delete m_fixtures;
    m_fixtures = nullptr;
    delete m_fixturesPos;
    m_fixturesPos = nullptr;
    CZov3E2 *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

CZov3E2 *CZov3E2::instance()
{
    return g_instance;
}

bool CZov3E2::isPeerAbsent() const
{
    return isVisualizer() ? !m_controllerPresent : !m_visualizerPresent;
}

void CZov3E2::setPresence(bool visualizerPresent, bool controllerPresent)
{
    m_visualizerPresent = visualizerPresent;
    m_controllerPresent = controllerPresent;
}

int CZov3E2::pollPeriodMs() const
{
    // The record, not the last handshake: a visualizer of another protocol
    // never completes one, and still has to be counted out at full pace
    // when it dies.
    if (isVisualizer() || !m_settings || m_settings->isVisualizerPresent())
        return kPollPeriodMs;
    return kAlonePollPeriodMs;
}

void CZov3E2::setPollingThreadEnabled(bool enabled)
{
    g_pollingThreadEnabled = enabled;
}

QString CZov3E2::defaultSoftwareName(int softwareType)
{
    switch (softwareType) {
    case 1:
        return QStringLiteral("Demo app");
    case 2:
        return QStringLiteral("Zentrova 4");
    case 3:
        return QStringLiteral("Marrel 2");
    case 4:
        return QStringLiteral("Halvane Suite 3");
    case 7:
        return QStringLiteral("Zentrova 5");
    default:
        return QString();
    }
}

QString CZov3E2::defaultOemCode(int softwareType)
{
    switch (softwareType) {
    case 2:
    case 7:
        return QStringLiteral("ZENTROVA");
    case 3:
    case 4:
        return QStringLiteral("HALVANE");
    default:
        return QString();
    }
}

#include "moc_CZov3E2.cpp"
