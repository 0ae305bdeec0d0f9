#pragma once

#include "QApplicationRemoteManager.h"
#include "QtVexRemoteProtocolManager.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class CTouchControl;
class CTouchPage;
class QtVexRemoteProtocolManager;

// A fixture as the remote app lists it.
struct SRemoteFixture
{
    QString label;
    int universe = 1;
    int channel = 1;
};

// The server of the remote-control app. The application makes one at
// start-up; commands that change the patch or the touch pages tell it to
// describe the show afresh.
class QZentrovaRemoteManager : public QApplicationRemoteManager
{
    Q_OBJECT
public:
    // The touch pages of the current project, in tab order. The library sits
    // below the project, so the application hands them over this way.
    using PageSource = std::function<QList<CTouchPage *>()>;
    // The project's name (empty when it has no file yet) and the fixtures
    // of its first group.
    using NameSource = std::function<QString()>;
    using FixtureSource = std::function<QList<SRemoteFixture>()>;

    // Serves through the given protocol manager, the process's one when none
    // is given. Nothing listens until the server is enabled.
    explicit QZentrovaRemoteManager(QtVexRemoteProtocolManager *protocol = nullptr);
    ~QZentrovaRemoteManager() override;

    // The settings key of the server's switch. Without it the server is on
    // only where the remote name was set.
    static const QString kRemoteEnabledKey;
    static bool enabledInSettings();
    // Opens or closes the discovery and request ports.
    void setServerEnabled(bool on);
    bool serverEnabled() const { return m_enabled; }

    // The one manager; warns and gives null before start-up and after
    // shut-down.
    static QZentrovaRemoteManager *instance();

    void setPageSource(PageSource source) { m_pageSource = std::move(source); }
    void setNameSource(NameSource source) { m_nameSource = std::move(source); }
    void setFixtureSource(FixtureSource source) { m_fixtureSource = std::move(source); }
    QtVexRemoteProtocolManager *protocol() const { return m_protocol; }

    // The pages and their controls as the remote app loads them.
    static QByteArray buildShowJson(const QString &projectName, const QList<SRemoteFixture> &fixtures,
                                    const QList<CTouchPage *> &pages);
    static QJsonObject controlState(const CTouchControl *control);
    // What the app is sent under the control's image id; empty for nothing.
    static QByteArray controlImage(const CTouchControl *control);
    // Describes the current project to the connected apps; nothing while
    // none is connected.
    void buildShowJson();
    // What the last build sent; empty before the first.
    const QByteArray &showJson() const { return m_showJson; }

signals:
    // A new description was asked for: connected apps reload pages and controls.
    void showDescriptionChanged();
    void showReady(const QByteArray &data);
    void updateReady(const QByteArray &data, const QString controlUID);
    void imageReady(const QString imageUuid, const QByteArray &data);

public slots:
    void onRequestShow();
    void onRequestImage(const QString imageId);
    void onUpdateAppControls(const QJsonObject &jsonObj);
    void onUpdateRemoteControls() override;
    void onReinitRemoteControls();

private:
    QtVexRemoteProtocolManager *m_protocol;
    SRemoteConfig m_config;
    bool m_enabled = false;
    PageSource m_pageSource;
    NameSource m_nameSource;
    FixtureSource m_fixtureSource;
    QByteArray m_showJson;
};
