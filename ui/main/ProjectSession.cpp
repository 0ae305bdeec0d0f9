/*
 * Carries out the File menu's commands on the current project. A command that would replace or
 * fill the project first asks confirmClose(), then a file or path is chosen, and the installed
 * file handler does the reading or writing. The project's path and header versions are kept
 * between commands, and together they decide whether Save writes at once or turns into Save As.
 * The recent files and the last save folder live in the settings, so they outlast the session.
 */
#include "ProjectSession.h"

#include "CZentrova5Project.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QVexTimer.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5ProjectFileHandler.h"
#include "QtVexWord.h"
#include "Zentrova5.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr int kRecentFiles = 5;
const char kRecentFileKey[] = "files/recentFileList";

// The path first and nowhere else in the list, at most five kept.
void putFirst(QStringList &recent, const QString &path)
{
    // Removing before prepending moves a known path instead of doubling it: with a, b, c, d, e
    // stored, opening c gives c, a, b, d, e, and opening f gives f, a, b, c, d.
    recent.removeAll(path);
    recent.prepend(path);
    // A loop, because a list read from the settings may be longer than the limit by more than one.
    while (recent.size() > kRecentFiles)
        recent.removeLast();
}

} // namespace

ProjectSession::ProjectSession(QZentrova5MainWindow &window) : m_window(window) {}

// Defined here, where the handler's class is complete; the header only declares it, and unique_ptr
// needs the full class to delete it.
ProjectSession::~ProjectSession() = default;

void ProjectSession::setFileHandler(std::unique_ptr<QZentrova5ProjectFileHandler> handler)
{
    // The session owns the handler, and installing another deletes the one before it.
    m_fileHandler = std::move(handler);
}

// --- the project's file ---------------------------------------------------------------------

void ProjectSession::setPath(const QString &path)
{
    m_path = path;
    // The window's present modified state is passed back unchanged, so only the name in the title
    // changes.
    m_window.updateWindowTitle(m_window.isWindowModified());
}

QString ProjectSession::title() const
{
    const QString name = QFileInfo(m_path).fileName();
    return name.isEmpty() ? QtVexWord::tr("Untitled") + extension() : name;
}

QString ProjectSession::extension()
{
    return QStringLiteral(".pxr");
}

void ProjectSession::setHeaderVersions(int version, int fileVersion)
{
    m_headerVersion = version;
    m_headerVersionFile = fileVersion;
}

// --- what replaces, fills, writes or keeps the project --------------------------------------

void ProjectSession::createNew()
{
    // The versions are reset so that a later Save does not take the new project for one read from
    // another version.
    m_headerVersion = 5;
    m_headerVersionFile = 2;
    // Refreshing stays on hold until startRefresh() below, which must run even when nothing was
    // made; that is why the result is kept in a variable instead of returning early.
    m_window.holdRefresh();
    // Waiting events are handled before the timer lock is taken, not while it is held.
    QTimerLocker::processEventsWhenFree();
    QTimerLocker lock("MainWindow::createNewProject ");
    const bool made = m_fileHandler && m_fileHandler->createNewProject(m_window);
    m_window.startRefresh();
    if (made && CZentrova5Project::instance())
        m_window.showNewProject();
}

bool ProjectSession::save(const QString &path)
{
    return m_fileHandler && m_fileHandler->saveProject(m_window, path);
}

bool ProjectSession::open(const QString &path)
{
    QGlobalIni ini;
    QStringList recent = ini.value(QLatin1String(kRecentFileKey)).toStringList();
    // The path is taken out before the attempt and put back only on success, so a failed load
    // needs no cleanup before the list is stored.
    recent.removeAll(path);
    // A file that does not open leaves the open project as it is; only its
    // entry in the list goes.
    if (load(path)) {
        putFirst(recent, path);
        // The Control page is not forced when the touch full screen preference is set.
        if (!ini.value(QStringLiteral("StartupPreferences/TouchFullScreen"), false).toBool())
            m_window.setActivePage(QZentrova5MainWindow::ControlPage);
        m_window.OnUpdateView();
    }
    ini.setValue(QLatin1String(kRecentFileKey), recent);
    m_window.updateRecentFileActions();
    return true;
}

bool ProjectSession::load(const QString &path)
{
    if (!m_fileHandler) {
        // Nothing to read it with: the window can still tell whether it opens.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (QVexApplication *app = QVexApplication::instance())
                app->information(&m_window, QCoreApplication::applicationName(), QtVexWord::tr("Could not open file!"));
            return false;
        }
        setPath(path);
        return true;
    }
    // The flag is filled in by the callback, which captures it by reference, and stays false if
    // the handler reports failure.
    bool opened = false;
    m_window.whileProjectOpens([&] { opened = m_fileHandler->loadProject(m_window, path); });
    if (!opened) {
        m_window.updateViewIfPending();
        return false;
    }
    // The project is read and its outputs are open: its first frame goes out
    // now rather than after the screens, which take longer to build for a
    // large patch than the read itself. The screens' state the engine reads
    // (edit mode, edited scene) is still the new project's own.
    if (QVexTimer *engine = QVexTimer::instance())
        engine->waitForTick(2 * engine->period());
    m_window.finishProjectLoad();
    // A view update asked for during the read that finishing did not do.
    m_window.updateViewIfPending();
    return true;
}

bool ProjectSession::importPatch(const QString &path)
{
    if (!m_fileHandler || !m_fileHandler->loadPatch(m_window, path))
        return false;
    // Reached only after a successful import, so a failed one does not initialise the project
    // again.
    m_window.initProject();
    return true;
}

bool ProjectSession::importScenes(const QString &path)
{
    if (!m_fileHandler || !m_fileHandler->loadScenes(m_window, path))
        return false;
    m_window.initProject();
    return true;
}

bool ProjectSession::write(QXmlStreamWriter &writer)
{
    return m_fileHandler && m_fileHandler->writeProjectFile(m_window, writer);
}

bool ProjectSession::read(QXmlStreamReader &reader)
{
    return m_fileHandler && m_fileHandler->readProjectFile(m_window, reader);
}

void ProjectSession::loadPrevious()
{
    QGlobalIni ini;
    const QString loadPrevious = QStringLiteral("StartupPreferences/LoadPrevious");
    // Either condition is enough to go on: with the preference off and the lock at 1 the file is
    // loaded, and only with the preference off and the lock at 0 does nothing happen.
    if (!ini.value(loadPrevious, false).toBool() && m_window.lockIndex() == 0)
        return;
    const QStringList recent = ini.value(QLatin1String(kRecentFileKey)).toStringList();
    // This calls load() and not open(), so the recent list keeps its order and its failed entry,
    // and the page is not switched. An empty list counts as a failure too.
    if (recent.isEmpty() || !load(recent.first()))
        ini.remove(loadPrevious);
}

// --- the questions --------------------------------------------------------------------------

bool ProjectSession::confirmClose()
{
    if (!m_window.isWindowModified())
        return true;
    QVexApplication *app = QVexApplication::instance();
    // With no application object the question cannot be asked, so the answer is to keep the
    // project.
    if (!app)
        return false;
    const QString text = m_path.isEmpty()
                             ? QtVexWord::tr("Save unsaved project before closing?")
                             : QtVexWord::tr("Save modifications to project : %0 ?").arg(QFileInfo(m_path).fileName());
    switch (app->questionYesNoCancel(&m_window, QtVexWord::tr("Save"), text)) {
    case QMessageBox::Yes:
        // The save's own result decides, so cancelling the Save As dialog also keeps the project
        // open.
        return saveFromMenu();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

bool ProjectSession::confirmQuit()
{
    QVexApplication *app = QVexApplication::instance();
    CZentrova5Project *project = CZentrova5Project::instance();
    // This question comes first, so someone who stays because scenes are playing is not asked
    // about saving.
    if (app && project && !project->playingScenes().isEmpty()
        && !app->question(&m_window, QtVexWord::tr("Quit"),
                          QtVexWord::tr("Some scenes are playing. Do you really want to quit") + QLatin1Char('?')))
        return false;
    // The question is last in the condition because it opens a dialog: a modified project under a
    // nonzero lock quits without being asked about.
    if (m_window.isWindowModified() && m_window.lockIndex() == 0 && !confirmClose())
        return false;
    // Done only once both questions have passed, so a cancelled quit leaves the application as it
    // was.
    if (Zentrova5 *zentrova = Zentrova5::instance())
        zentrova->prepareQuit();
    return true;
}

QDialogMessage *ProjectSession::createVersionWarning()
{
    auto *warning = new QDialogMessage(
        &m_window, QtVexWord::tr("Warning"),
        QtVexWord::tr("This project was created with a version of the software that is\neither older or has fewer "
                      "features.\nTo prevent incompatilities please save your project as a new file."),
        QDialogButtonBox::Yes | QDialogButtonBox::Cancel, QDialogButtonBox::Yes);
    // Only the label changes; the button is still the Yes button and the default one.
    warning->setButtonText(QDialogButtonBox::Yes, QtVexWord::tr("Save As...").toUpper());
    return warning;
}

// --- the File menu --------------------------------------------------------------------------

void ProjectSession::newFromMenu()
{
    if (confirmClose())
        createNew();
}

void ProjectSession::openFromDialog()
{
    // The save question comes before the file dialog, so a project may already have been saved
    // when the user then cancels the choice of file.
    if (!confirmClose())
        return;
    const QString name =
        QFileDialog::getOpenFileName(&m_window, QtVexWord::tr("Open..."), dialogFolder(), fileFilter());
    if (!name.isEmpty())
        open(name);
}

void ProjectSession::openRecent(const QString &path)
{
    if (confirmClose())
        open(path);
}

void ProjectSession::importPatchFromDialog()
{
    const QString name = askImportFile(QtVexWord::tr("Import patch..."));
    // An empty name stands for both a refused save question and a cancelled dialog.
    if (!name.isEmpty())
        importPatch(name);
}

void ProjectSession::importScenesFromDialog()
{
    const QString name = askImportFile(QtVexWord::tr("Import scenes..."));
    if (!name.isEmpty())
        importScenes(name);
}

bool ProjectSession::saveFromMenu()
{
    if (!m_path.isEmpty()) {
        // A file read with versions 4 and 2, for example, is not overwritten directly but goes
        // through the warning. Both numbers must match.
        if (m_headerVersion == 5 && m_headerVersionFile == 2)
            return save(m_path);
        QDialogMessage *warning = createVersionWarning();
        const int answer = warning->exec();
        // The dialog is a child of the window and would otherwise stay in memory until the window
        // goes.
        delete warning;
        if (answer != QDialogButtonBox::YesRole)
            return false;
    }
    return saveAsFromMenu();
}

bool ProjectSession::saveAsFromMenu()
{
    // A project with a file starts the dialog at that file, so its name is already filled in.
    QFileDialog dialog(&m_window, QtVexWord::tr("Save as..."), m_path.isEmpty() ? dialogFolder() : m_path,
                       fileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed bare gets the extension that Open lists projects by, and
    // the question before overwriting is asked of that name.
    dialog.setDefaultSuffix(extension().mid(1));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    const QString name = dialog.selectedFiles().value(0);
    if (name.isEmpty())
        return false;
    // The folder is stored before the save runs, so it is remembered even if writing fails: for
    // "/shows/Club.pxr" it is "/shows".
    QGlobalIni().setValue(QStringLiteral("defaultDir"), QFileInfo(name).absolutePath());
    return save(name);
}

QString ProjectSession::droppedProject(const QMimeData *data)
{
    QUrl url;
    if (data->hasText())
        url = QUrl(data->text().trimmed());
    else if (data->hasUrls() && !data->urls().isEmpty())
        // Some file managers offer only the URI list.
        url = data->urls().first();
    if (!url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    // The comparison is case-sensitive and looks after the last dot, so "a.b.pxr" is accepted and
    // "Club.PXR" is not.
    return QFileInfo(path).suffix() == extension().mid(1) ? path : QString();
}

void ProjectSession::openDropped(const QString &path)
{
    // The path is tested first, so a drop that is not a project never raises the save question.
    if (!path.isEmpty() && confirmClose())
        open(path);
}

QString ProjectSession::dialogFolder()
{
    const QGlobalIni ini;
    if (ini.contains(QStringLiteral("defaultDir")))
        return ini.value(QStringLiteral("defaultDir")).toString();
    // The two parts are joined without a separator, so the first has to end with one.
    const QString folder = Zentrova5::documentsProjectFolder() + QStringLiteral("Projects");
    QDir().mkpath(folder);
    return folder;
}

QString ProjectSession::fileFilter()
{
    return QCoreApplication::applicationName() + QStringLiteral(" project (*") + extension() + QLatin1Char(')');
}

QString ProjectSession::askImportFile(const QString &title)
{
    if (!confirmClose())
        return QString();
    // Imports start in the documents folder, not in the folder of the last save that
    // dialogFolder() prefers.
    return QFileDialog::getOpenFileName(&m_window, title, Zentrova5::documentsProjectFolder(), fileFilter());
}

// --- recent files ---------------------------------------------------------------------------

QStringList ProjectSession::recentFiles()
{
    return QGlobalIni().value(QLatin1String(kRecentFileKey)).toStringList();
}

void ProjectSession::addRecentFile(const QString &path)
{
    QStringList recent = recentFiles();
    putFirst(recent, path);
    QGlobalIni().setValue(QLatin1String(kRecentFileKey), recent);
    // The list is stored first, so actions rebuilt from recentFiles() already show the new entry.
    m_window.updateRecentFileActions();
}
