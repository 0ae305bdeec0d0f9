/*
 * Asks the web service for the brand's versions, picks one and offers its download when it is
 * dated later than this build. checkForNewVersion sends the request; the reply comes back through
 * onVersionReply, which hands it to handleReply, releases the network manager and emits finished.
 * A brand without a file entry skips the request and emits finished at once. Questions and
 * messages go through the prompts object, and m_startupMode decides which outcomes are told.
 */
#include "VersionCheck.h"

#include "COem.h"
#include "QGlobalIni.h"
#include "QtVexWord.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {

const char kDefaultWebService[] = "https://webservice.zentrova.example";
const char kDefaultDownload[] = "https://download.zentrova.example";

// The fallback also covers a setting without a host: a bare word such as "localhost" parses as a
// valid relative URL, so testing validity alone would let it through.
QUrl addressSetting(const char *key, const char *fallback)
{
    const QString text = QGlobalIni().value(QLatin1String(key), QLatin1String(fallback)).toString();
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl(QLatin1String(fallback));
}

// Keeps a path the base already has: a base path of "/base/" with "/Version/a" gives
// "/base/Version/a". The added path must begin with a slash, since the base's last one is cut off.
QUrl withPath(QUrl base, const QString &path)
{
    QString prefix = base.path();
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    base.setPath(prefix + path);
    return base;
}

} // namespace

VersionCheck::VersionCheck(VersionCheckPrompts *prompts, QObject *parent)
    : QObject(parent), m_prompts(prompts)
{
}

VersionCheck::~VersionCheck()
{
    // The manager is made without a parent, so a check destroyed before its reply has to delete it
    // here. After releaseManager the pointer is null and this does nothing.
    delete m_manager;
}

VersionCheck *VersionCheck::start(bool startupMode, std::unique_ptr<VersionCheckPrompts> prompts, QObject *parent)
{
    auto *check = new VersionCheck(prompts.get(), parent);
    check->m_ownedPrompts = std::move(prompts);
    // Connected before the check starts, because a brand without a file entry emits finished from
    // inside checkForNewVersion. deleteLater keeps the returned pointer usable until control is
    // back in the event loop.
    connect(check, &VersionCheck::finished, check, &QObject::deleteLater);
    check->checkForNewVersion(startupMode);
    return check;
}

QString VersionCheck::oemCode() const
{
    // isNull and not isEmpty: a code set to an empty but non-null string counts as set.
    if (!m_oemCode.isNull())
        return m_oemCode;
    const COem *oem = COem::instance();
    return oem ? oem->GetStringCodeOem() : QString();
}

int VersionCheck::fileEntry(const QString &oemCode)
{
    if (oemCode == QLatin1String("ZENTROVA"))
        return 653;
    if (oemCode == QLatin1String("BRK"))
        return 673;
    return 0;
}

QDate VersionCheck::buildDate()
{
    // The month is an English abbreviation, so the English locale parses it; under another system
    // locale "Sep" might give an invalid date.
    return QLocale(QLocale::English).toDate(QStringLiteral("Sep 05 2025"), QStringLiteral("MMM dd yyyy"));
}

QUrl VersionCheck::webServiceAddress()
{
    return addressSetting(webServiceKey(), kDefaultWebService);
}

QUrl VersionCheck::downloadAddress()
{
    return addressSetting(downloadKey(), kDefaultDownload);
}

QString VersionCheck::localFileName(const QString &serviceName)
{
    // The service's word decides nothing about where the file goes: only its
    // last part is kept, so the file stays in the temporary folder.
    QString name = serviceName;
    // Both separators count on every platform: "a/b\setup.exe" is cut at the backslash and leaves
    // "setup.exe", while "a/" leaves nothing and is refused below.
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QChar(0)))
        return QString();
    return name;
}

void VersionCheck::checkForNewVersion(bool startupMode)
{
    m_startupMode = startupMode;
    const int entry = fileEntry(oemCode());
    if (entry == 0) {
        emit finished();
        return;
    }
    releaseManager();
    m_manager = new QNetworkAccessManager;
    QNetworkRequest request(withPath(webServiceAddress(), QStringLiteral("/api/fms/file/%1").arg(entry)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Queued, so the reply is handled from the event loop and its dialogs do not run inside the
    // manager's own signal.
    connect(m_manager, &QNetworkAccessManager::finished, this, &VersionCheck::onVersionReply,
            Qt::QueuedConnection);
    m_manager->get(request);
}

void VersionCheck::onVersionReply(QNetworkReply *reply)
{
    handleReply(reply);
    if (reply)
        reply->deleteLater();
    releaseManager();
    // Last, because start ties this signal to the object's deletion.
    emit finished();
}

void VersionCheck::releaseManager()
{
    if (m_manager) {
        m_manager->deleteLater();
        m_manager = nullptr;
    }
}

void VersionCheck::handleReply(QNetworkReply *reply)
{
    const QString appName = QCoreApplication::applicationName();
    const QByteArray body = reply ? reply->readAll() : QByteArray();
    if (body.isEmpty() || !reply || reply->error() != QNetworkReply::NoError) {
        if (!m_startupMode)
            m_prompts->information(appName, QtVexWord::tr("Error checking for new version. Check your internet connection."));
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject root = document.object();
    const QString serviceName = root.value(QStringLiteral("fms_file_filename")).toString();
    const QJsonValue versionsValue = root.value(QStringLiteral("versions"));
    if (!versionsValue.isArray())
        return;
    const QJsonArray versions = versionsValue.toArray();
    if (versions.isEmpty())
        return;

    // Array order decides: the first entry marked OFFICIAL wins, and a list without one falls back
    // to its last entry. Of two official entries the earlier in the list is taken, whatever their
    // dates.
    QJsonObject chosen = versions.last().toObject();
    for (const QJsonValue &entry : versions) {
        const QJsonObject version = entry.toObject();
        if (version.value(QStringLiteral("version_release_id")).toString() == QLatin1String("OFFICIAL")) {
            chosen = version;
            break;
        }
    }

    if (serviceName.isEmpty())
        return;
    const QString fileName = localFileName(serviceName);
    if (fileName.isEmpty())
        return;
    // The user's own folder: in the shared temporary one anybody may put a
    // file or a link under the name the download is to have.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString localPath = folder + QLatin1Char('/') + fileName;

    const QString versionDate = chosen.value(QStringLiteral("version_date")).toString();
    const QString versionName = chosen.value(QStringLiteral("version_name")).toString();
    const QString versionFile = chosen.value(QStringLiteral("version_filename")).toString();
    const QUrl downloadUrl = withPath(downloadAddress(), QStringLiteral("/Version/") + versionFile);
    if (versionDate.isEmpty())
        return;
    const QDate date = QDate::fromString(versionDate, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return;

    // Only dates are compared, not version names: a release dated on the build day counts as up to
    // date, one dated a day later is offered.
    if (date <= buildDate()) {
        if (!m_startupMode) {
            QString text = QtVexWord::tr("The application is up to date. The current version (%0) is the latest.");
            m_prompts->information(appName, text.replace(QLatin1String("%0"), QCoreApplication::applicationVersion()));
        }
        return;
    }

    QString name = versionName;
    name.remove(QStringLiteral("Version "));
    const QString title = QtVexWord::tr("NEW VERSION AVAILABLE");
    QString text = QtVexWord::tr("The version %0 is available.");
    text.replace(QLatin1String("%0"), name);
    text += QLatin1Char('\n') + QtVexWord::tr("Would you like to download it?");

    bool yes = false;
    if (m_startupMode) {
        const QString key = QLatin1String(rememberedAnswerKey());
        // The key's presence alone ends the check; the answer stored under it is not read here.
        if (QGlobalIni().contains(key))
            return;
        yes = m_prompts->questionRemembered(title, text, key);
    } else {
        yes = m_prompts->question(title, text);
    }
    if (!yes)
        return;

    // The installer is no program of this platform and nothing vouches for
    // what was downloaded: it is never started, the user is told where it is.
    // A folder that cannot be made is told by the download's own message.
    QDir().mkpath(folder);
    if (m_prompts->download(appName, downloadUrl, localPath)) {
        QString saved = QtVexWord::tr("The new version was saved to %0.");
        m_prompts->information(appName, saved.replace(QLatin1String("%0"), QDir::toNativeSeparators(localPath)));
    }
}

#include "moc_VersionCheck.cpp"
