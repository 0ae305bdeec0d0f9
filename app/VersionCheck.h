#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// What the new-version check asks of the user. The program answers with its
// dialogs; tests answer by script.
class VersionCheckPrompts
{
public:
    virtual ~VersionCheckPrompts() = default;
    // A message with one OK button.
    virtual void information(const QString &title, const QString &text) = 0;
    // Yes/No; true for Yes.
    virtual bool question(const QString &title, const QString &text) = 0;
    // Yes/No with a "Do not show again" box whose answer goes under
    // settingsKey; true for Yes.
    virtual bool questionRemembered(const QString &title, const QString &text, const QString &settingsKey) = 0;
    // Downloads url into localPath with progress; true once the whole file
    // is there and the user accepted it.
    virtual bool download(const QString &title, const QUrl &url, const QString &localPath) = 0;
};

// Asks the maker's file web service which versions exist for the brand,
// compares the newest official one with this build and offers the download.
// Start-up mode is quiet about errors and about being up to date, and keeps
// a remembered "no". GUI thread only.
class VersionCheck : public QObject
{
    Q_OBJECT
public:
    // The prompts must outlive the check.
    explicit VersionCheck(VersionCheckPrompts *prompts, QObject *parent = nullptr);
    ~VersionCheck() override;

    // The check with the program's own prompts, which it keeps; the object
    // deletes itself once the reply was handled.
    static VersionCheck *start(bool startupMode, std::unique_ptr<VersionCheckPrompts> prompts,
                               QObject *parent = nullptr);

    // Without a known file entry for the brand no request is sent and
    // finished() follows at once.
    void checkForNewVersion(bool startupMode);

    // The brand's code; the running program's brand unless set.
    void setOemCode(const QString &code) { m_oemCode = code; }
    QString oemCode() const;

    // The web service's file entry of a brand; 0 when it has none.
    static int fileEntry(const QString &oemCode);
    static QDate buildDate();
    // Settings with the maker's servers as defaults.
    static QUrl webServiceAddress();
    static QUrl downloadAddress();
    // The name the installer is stored under in the temporary folder: the
    // last part of what the service names; empty when nothing usable is left.
    static QString localFileName(const QString &serviceName);

    static const char *rememberedAnswerKey() { return "StartupPreferences/DisplayNewVersionAvailable"; }
    static const char *webServiceKey() { return "WebService/BaseUrl"; }
    static const char *downloadKey() { return "WebService/DownloadUrl"; }

signals:
    // The reply was handled, whatever it held (also when no request was
    // sent).
    void finished();

public slots:
    void onVersionReply(QNetworkReply *reply);

private:
    void handleReply(QNetworkReply *reply);
    void releaseManager();

    VersionCheckPrompts *m_prompts;
    std::unique_ptr<VersionCheckPrompts> m_ownedPrompts;
    QNetworkAccessManager *m_manager = nullptr;
    bool m_startupMode = true;
    QString m_oemCode;
};
