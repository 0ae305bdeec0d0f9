// The Help menu, the legal notes, and the two commands that lead to the
// maker's web services: log-out and the online profile builder.

#include "QZentrova5MainWindow.h"

#include "CMidiBackend.h"
#include "COem.h"
#include "LinkedLibraryVersions.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QLicenceWidget.h"
#include "QSetupWidget.h"
#include "QVexDialog.h"
#include "QVexStyle.h"
#include "QtVexGoogleGateway.h"
#include "QtVexWord.h"
#include "QVersionCheckDialogs.h"
#include "VersionCheck.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSslSocket>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

#include <zlib.h>

namespace {

// Every web address can be pointed elsewhere in the settings file, under
// "Web/<name>", should a page move. Without a web browser on the system the
// click would do nothing: the user is told, with the address to open
// elsewhere.
void helpReportNoBrowser(QWidget *window, const QUrl &url)
{
    QDialogMessage::information(window, QCoreApplication::applicationName(),
                                QtVexWord::tr("No web browser could be started on this system to open %1")
                                    .arg(url.toString()));
}

// The program a command line starts, the first word, quoted or not.
QString helpCommandProgram(const QString &command)
{
    // Leading blanks are cut first, so that a quote is recognised as the first character.
    const QString line = command.trimmed();
    if (line.startsWith(QLatin1Char('"'))) {
        // The search starts behind the opening quote: "/opt/my app/run" %u gives /opt/my app/run.
        // Without a closing quote the result is empty, which helpProgramFound() takes as not
        // found.
        const int end = line.indexOf(QLatin1Char('"'), 1);
        return end > 0 ? line.mid(1, end - 1) : QString();
    }
    // Unquoted, the first run of blanks ends the name: firefox %u gives firefox.
    return line.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
}

bool helpProgramFound(const QString &command)
{
    const QString program = helpCommandProgram(command);
    if (program.isEmpty())
        return false;
    // A name with a slash is a path and is tested as it stands, without a search; it must be a
    // file the user may execute.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable();
    }
    // A bare name is looked up in the folders of PATH.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A folder list of the environment, or its default when unset.
QStringList helpFolders(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // A variable set to nothing counts as unset and takes the default. Empty parts are dropped, so
    // /a::/b gives two folders.
    return (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// The value of a key in the main group of a desktop entry.
QString helpDesktopKey(const QString &path, const QString &key)
{
    QFile file(path);
    // A file that cannot be read gives the same empty result as a missing key.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    // The key must open the line, so a TryExec= line is not taken for Exec=.
    const QString prefix = key + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Every group header switches the flag again. Other groups, such as those for extra
        // actions, can have an Exec of their own, which must not be returned.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

// Whether one of the desktop's applications for the address's scheme is
// there to be started, as the desktop's association files name them.
bool helpSchemeHandlerFound(const QString &scheme)
{
    const QString home = QDir::homePath();
    // The user's folder comes before the system's. Any handler found ends the search with true, so
    // the order affects only how soon it ends.
    const QStringList configFolders =
        helpFolders("XDG_CONFIG_HOME", home + QStringLiteral("/.config")) +
        helpFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QStringList applicationFolders;
    for (const QString &folder : helpFolders("XDG_DATA_HOME", home + QStringLiteral("/.local/share")) +
                                     helpFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        applicationFolders << folder + QStringLiteral("/applications");

    QStringList listNames;
    // One list name per desktop, in lower case: ubuntu:GNOME adds ubuntu-mimeapps.list and
    // gnome-mimeapps.list ahead of the plain mimeapps.list.
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        listNames << desktop.toLower() + QStringLiteral("-mimeapps.list");
    listNames << QStringLiteral("mimeapps.list");
    QStringList lists;
    // Every folder is paired with every name; many of these files will not exist, and the loop
    // below passes over them.
    for (const QString &folder : configFolders + applicationFolders) {
        for (const QString &name : qAsConst(listNames))
            lists << folder + QLatin1Char('/') + name;
    }
    // These two lists are looked for in the application folders only, not in the configuration
    // folders.
    for (const QString &folder : qAsConst(applicationFolders))
        lists << folder + QStringLiteral("/defaults.list") << folder + QStringLiteral("/mimeinfo.cache");

    // For an https address the line sought starts with x-scheme-handler/https=, so a handler for
    // http alone does not match.
    const QString prefix = QStringLiteral("x-scheme-handler/") + scheme + QLatin1Char('=');
    for (const QString &path : qAsConst(lists)) {
        QFile list(path);
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool removed = false;
        while (!list.atEnd()) {
            const QString line = QString::fromUtf8(list.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                // Lines in this group name applications the user has taken away from the type, so
                // they do not count. Any other header switches the reading on again.
                removed = line == QLatin1String("[Removed Associations]");
                continue;
            }
            if (removed || !line.startsWith(prefix))
                continue;
            // One line can name several applications, separated by semicolons; a single one that
            // can be started is enough.
            for (const QString &id : line.mid(prefix.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // "vendor-app.desktop" may also be kept as "vendor/app.desktop".
                QString nested = id;
                const int dash = nested.indexOf(QLatin1Char('-'));
                // Only the first dash is replaced: kde-org-app.desktop becomes
                // kde/org-app.desktop. An id without a dash, or starting with one, stays as it is
                // and is merely looked up twice.
                if (dash > 0)
                    nested[dash] = QLatin1Char('/');
                for (const QString &folder : qAsConst(applicationFolders)) {
                    for (const QString &name : {id, nested}) {
                        const QString entry = folder + QLatin1Char('/') + name;
                        // An association can outlive its application, so the entry itself has to
                        // exist.
                        if (!QFileInfo(entry).isFile())
                            continue;
                        // TryExec is optional: when absent, Exec alone decides; when present, both
                        // programs must be found.
                        const QString tryExec = helpDesktopKey(entry, QStringLiteral("TryExec"));
                        if ((tryExec.isEmpty() || helpProgramFound(tryExec))
                            && helpProgramFound(helpDesktopKey(entry, QStringLiteral("Exec"))))
                            return true;
                    }
                }
            }
        }
    }
    return false;
}

// What xdg-open would hand the address to, looked for before it runs:
// without a browser it fails only once it has been through the desktop's
// settings and its own list, seconds later, while the click seems to have
// done nothing. Browsers for a terminal do not count: a window program has
// no terminal to show them in.
bool helpBrowserFound(const QUrl &url)
{
    // helpOpenPage() starts xdg-open itself, so without it no browser further down would help.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    // BROWSER can list several commands separated by colons; one that is found is enough.
    for (const QString &command : qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (helpProgramFound(command))
            return true;
    }
    if (helpSchemeHandlerFound(url.scheme()))
        return true;
    static const char *const browsers[] = {"x-www-browser", "firefox",  "iceweasel",        "seamonkey",
                                           "mozilla",       "epiphany", "konqueror",        "chromium",
                                           "chromium-browser", "google-chrome"};
    // The last resort, for systems without any association: well-known browsers by their program
    // names, searched for in PATH.
    for (const char *browser : browsers) {
        if (!QStandardPaths::findExecutable(QLatin1String(browser)).isEmpty())
            return true;
    }
    return false;
}

void helpOpenPage(QWidget *window, const char *name, const QString &fallback)
{
    // The setting Web/<name> wins over the built-in address, so the name passed in is also the key
    // users write in their settings.
    const QUrl url(QGlobalIni().value(QStringLiteral("Web/") + QLatin1String(name), fallback).toString());
    const QString platform = QGuiApplication::platformName();
    // Only X11 and Wayland take the longer way with xdg-open; the prefix also covers variants such
    // as wayland-egl. On other platforms the result of openUrl() decides whether the user is told.
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) {
        if (!QDesktopServices::openUrl(url))
            helpReportNoBrowser(window, url);
        return;
    }
    if (!helpBrowserFound(url)) {
        helpReportNoBrowser(window, url);
        return;
    }
    // On a desktop session Qt hands the address to xdg-open and calls that a
    // success whether or not a browser comes up: run it here to hear how it
    // ended, for a browser found above that does not start. The address goes
    // as an argument, never through a shell. The process has no parent, so
    // leaving the program does not cut it short.
    const QPointer<QWidget> owner(window);
    // Without a parent nothing else deletes the process, so each way it can end must do so in one
    // of the two handlers below.
    auto *opener = new QProcess;
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, owner, url](QProcess::ProcessError error) {
        // After a failed start finished() never comes, so that case is reported and cleaned up
        // here. A crash does bring finished(), and handling it here as well would tell the user
        // twice.
        if (error != QProcess::FailedToStart)
            return;
        // The pointer turns null if the window is destroyed in the meantime, instead of pointing
        // at freed memory.
        helpReportNoBrowser(owner, url);
        opener->deleteLater();
    });
    QObject::connect(opener, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), opener,
                     [opener, owner, url](int code, QProcess::ExitStatus status) {
                         // A crash or an exit code other than 0 means that no page was opened.
                         if (status != QProcess::NormalExit || code != 0)
                             helpReportNoBrowser(owner, url);
                         // Deleted later, because the process is still in the middle of sending
                         // this signal.
                         opener->deleteLater();
                     });
    // Started only after both handlers are connected, so an early failure is not missed. Full
    // encoding turns a space into %20, which keeps the address valid as one argument.
    opener->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

// For addresses written as literals; they must be Latin-1. The QString form takes addresses put
// together at run time.
void helpOpenPage(QWidget *window, const char *name, const char *fallback)
{
    helpOpenPage(window, name, QString::fromLatin1(fallback));
}

// Only the label is translated; the text appears as given.
SNoticeEntry helpText(const char *label, const QString &text)
{
    return SNoticeEntry(QtVexWord::tr(label), text);
}

// Without a text of its own the link shows its address.
SNoticeEntry helpLink(const char *label, const char *link, const char *text = nullptr)
{
    return SNoticeEntry(QtVexWord::tr(label), QString::fromLatin1(link),
                        QString::fromLatin1(text ? text : link));
}

} // namespace

// The action is told by its pointer, so one slot serves the whole menu and an action it does not
// know does nothing.
void QZentrova5MainWindow::onHelpMenu(QAction *action)
{
    if (action == m_manualAction) {
        const COem *oem = COem::instance();
        // This OEM code leads to the OEM's own site in place of a manual.
        if (oem && oem->GetStringCodeOem() == QLatin1String("BRK")) {
            helpOpenPage(this, "BrandSite", QStringLiteral("https://") + oem->GetWeb() + QLatin1Char('/'));
            return;
        }
        const QtVexWord *words = QtVexWord::instance();
        // Without a word table the language is 0, which ends at the English manual like any
        // language other than 1 and 3.
        const int language = words ? words->getLanguage() : 0;
        if (language == 1)
            helpOpenPage(this, "ManualFrench", "https://docs.zentrova.example/manual/Zentrova5_Manual_FR.pdf");
        else if (language == 3)
            helpOpenPage(this, "ManualGerman", "https://docs.zentrova.example/manual/Zentrova5_Manual_DE.pdf");
        else
            helpOpenPage(this, "ManualEnglish", "https://docs.zentrova.example/manual/Zentrova5_Manual_EN.pdf");
    } else if (action == m_tutorialsAction) {
        helpOpenPage(this, "Tutorials", "https://video.zentrova.example/playlists/zentrova5-tutorials");
    } else if (action == m_checkUpdatesAction) {
        // The check takes ownership of its dialogs through the unique_ptr.
        VersionCheck::start(false, std::make_unique<QVersionCheckDialogs>(), this);
    }
}

QList<SLibraryNotice> QZentrova5MainWindow::legalNotices(const QString &licenceFolder)
{
    // Adds the text of a licence file as a further entry. If the file cannot be opened nothing is
    // added, and the notice stands with its other entries.
    const auto licence = [&licenceFolder](SLibraryNotice &library, const char *file) {
        QFile text(licenceFolder + QLatin1Char('/') + QLatin1String(file));
        if (text.open(QIODevice::ReadOnly))
            library.entries.append(SNoticeEntry(QString::fromUtf8(text.readAll())));
    };
    // The libraries this program links or loads, each at the version it
    // runs with where the library can say so.
    QList<SLibraryNotice> notices;
    // qVersion() gives the version of the Qt library loaded at run time, not of the headers the
    // program was built with.
    const QString qtVersion = QString::fromLatin1(qVersion());
    const QString qtArchive = QStringLiteral("qt-everywhere-src-%1.tar.xz").arg(qtVersion);
    // The download folders use the first two parts: for X.Y.Z the address runs through
    // X.Y/X.Y.Z/single/ to the archive named after X.Y.Z.
    const QString qtMinor = qtVersion.section(QLatin1Char('.'), 0, 1);
    SLibraryNotice qt{
        QStringLiteral("Qt"),
        {helpText("Name", QStringLiteral("Qt")), helpText("Version", qtVersion),
         helpLink("Project", "https://www.qt.io/"),
         SNoticeEntry(
             QtVexWord::tr("Sources"),
             QStringLiteral("https://download.qt.io/archive/qt/%1/%2/single/%3").arg(qtMinor, qtVersion, qtArchive),
             qtArchive),
         helpText("License", QStringLiteral("LGPLv3 (GNU Lesser General Public License)"))}};
    // Has to come before the append: the list stores a copy, so an entry added to qt afterwards
    // would not show.
    licence(qt, "License_Qt.txt");
    notices.append(qt);
    // ZEN_ADS_VERSION is fixed at build time and must be a string literal, as QStringLiteral
    // accepts nothing else.
    notices.append({QStringLiteral("Qt Advanced Docking System"),
                    {helpText("Name", QStringLiteral("Qt Advanced Docking System")),
                     helpText("Version", QStringLiteral(ZEN_ADS_VERSION)),
                     helpLink("Sources", "https://github.com/githubuser0xFFFF/Qt-Advanced-Docking-System"),
                     helpLink("License", "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html", "LGPLv2.1")}});
    // RtMidi is asked for its version through the MIDI backend at run time.
    notices.append({QStringLiteral("RtMidi"),
                    {helpText("Name", QStringLiteral("RtMidi")),
                     helpText("Version", QString::fromStdString(CMidiBackend::libraryVersion())),
                     helpLink("Project", "https://www.music.mcgill.ca/~gary/rtmidi/"),
                     helpText("License", QStringLiteral("RtMidi License (MIT-like)"))}});
    SLibraryNotice link{QStringLiteral("Ableton Link"),
                        {helpText("Name", QStringLiteral("Ableton Link")),
                         helpLink("Sources", "https://github.com/Ableton/link"),
                         helpLink("Project", "https://www.ableton.com/link/"),
                         helpText("License", QStringLiteral("Proprietary License"))}};
    licence(link, "License_Ableton_Link.txt");
    notices.append(link);
    // The version macro is joined to the word before it by the compiler, so it too must be a plain
    // string literal.
    notices.append({QStringLiteral("FFmpeg"),
                    {helpText("Name", QStringLiteral("FFmpeg")),
                     helpText("Version", QStringLiteral("libavformat " ZEN_AVFORMAT_VERSION)),
                     helpLink("Sources", "https://ffmpeg.org/download.html", "ffmpeg.org/download.html"),
                     helpLink("Project", "https://ffmpeg.org/"),
                     helpLink("License", "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html", "LGPLv2.1")}});
    notices.append({QStringLiteral("aubio"),
                    {helpText("Name", QStringLiteral("aubio")), helpText("Version", QStringLiteral(ZEN_AUBIO_VERSION)),
                     helpLink("Project", "https://aubio.org/"),
                     helpLink("License", "https://www.gnu.org/licenses/gpl-3.0.html", "GPLv3")}});
    notices.append({QStringLiteral("Freetype"),
                    {helpText("Name", QStringLiteral("Freetype")), helpLink("Project", "https://freetype.org/"),
                     helpText("License", QStringLiteral("FreeType License"))}});
    notices.append({QStringLiteral("OpenGL"),
                    {helpText("Name", QStringLiteral("OpenGL")), helpLink("Project", "https://www.opengl.org/"),
                     helpText("License", QStringLiteral("Apache 2.0"))}});
    SLibraryNotice ssl{QStringLiteral("OpenSSL"), {helpText("Name", QStringLiteral("OpenSSL"))}};
    // Qt loads it on the first secure connection, when the system has it.
    const QString sslVersion = QSslSocket::sslLibraryVersionString();
    // The string is empty when no OpenSSL could be loaded; the version row is then left out rather
    // than shown blank.
    if (!sslVersion.isEmpty())
        ssl.entries.append(helpText("Version", sslVersion));
    // Appended one by one so that these rows follow the version, when there is one.
    ssl.entries.append(helpLink("Project", "https://www.openssl.org/"));
    ssl.entries.append(helpText("License", QStringLiteral("Apache v2.0")));
    notices.append(ssl);
    // zlibVersion() reports the library in use at run time, which may differ from the zlib.h
    // compiled against.
    notices.append({QStringLiteral("zlib"),
                    {helpText("Name", QStringLiteral("zlib")), helpText("Version", QString::fromLatin1(zlibVersion())),
                     helpLink("Project", "https://zlib.net/"), helpText("License", QStringLiteral("zlib License"))}});
    return notices;
}

void QZentrova5MainWindow::onLicense()
{
    auto *dialog = new QVexDialog(this);
    // The dialog deletes itself once closed, so it must not be touched after exec() returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *notices = new QLicenceWidget(dialog);
    dialog->setContentWidget(notices);
    dialog->setTitle(QtVexWord::tr("Third-part legal notes"));
    dialog->setFixedDialogSize(QSize(QVexStyle::scaledLength(400), QVexStyle::scaledLength(600)));
    // Stops the layout from imposing its own size limits on the dialog, whose size is fixed just
    // above.
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // The path starting with a colon is a Qt resource, so the licence texts are built into the
    // program and need no files on disk.
    for (const SLibraryNotice &library : legalNotices(QStringLiteral(":/Licenses")))
        notices->addLibrary(library);
    // Called once all the libraries have been added.
    notices->showLibraries();
    dialog->exec();
}

void QZentrova5MainWindow::onLogOut()
{
    // Logs out before the refresh, so that the setup page is redrawn in the logged-out state.
    QtVexGoogleGateway::instance()->logOut();
    // The setup page's online profiles depend on the login.
    if (m_activePage == SetupPage && m_setupWidget)
        m_setupWidget->refreshView();
    QDialogMessage::information(this, QCoreApplication::applicationName(),
                                QtVexWord::tr("You have been logged out from your user profile"));
}

void QZentrova5MainWindow::onProfileBuilder()
{
    // The Web/ProfileBuilder setting can replace this address.
    helpOpenPage(this, "ProfileBuilder", "https://profiles.zentrova.example/builder");
}
