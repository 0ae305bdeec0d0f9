#pragma once

#include "QApplicationRemoteManager.h"

#include <QByteArray>
#include <QList>

#include <functional>

class CTouchPage;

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

    QZentrovaRemoteManager();
    ~QZentrovaRemoteManager() override;

    // The one manager; warns and gives null before start-up and after
    // shut-down.
    static QZentrovaRemoteManager *instance();

    void setPageSource(PageSource source) { m_pageSource = std::move(source); }
    // The pages and their controls as the remote app loads them.
    static QByteArray buildShowJson(const QList<CTouchPage *> &pages);
    // What the last reload built; empty before the first.
    const QByteArray &showJson() const { return m_showJson; }

signals:
    // A new description is ready: connected apps reload pages and controls.
    void showDescriptionChanged();

public slots:
    void onReinitRemoteControls();
    // The app is not told about single controls yet.
    void onUpdateRemoteControls() override {}

private:
    PageSource m_pageSource;
    QByteArray m_showJson;
};
