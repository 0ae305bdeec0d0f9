// The main window's commands on the project file: new, open, save, the save
// question and the recent-file list.

#include "Ko2_MainWindow.h"

#include "CCamera.h"
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CFilePath.h"
#include "CGizmo.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "CSceneLock.h"
#include "IProjectObserver.h"
#include "CSaveChangesDialog.h"
#include "QBorderlessMessageBox.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "QtVexWord.h"
#include "REZErivu.h"
#include "WholeSave.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>

namespace {

const int Ko2_MainWindowFiles_maxRecent = 5;
const char *const Ko2_MainWindowFiles_recentKey = "files/recentFileList";

// Made on first use and returned by reference, so that setSaveQuestion can assign it. While it is
// empty, maybeSave shows CSaveChangesDialog.
Ko2_MainWindow::SaveQuestion &Ko2_MainWindowFiles_saveQuestion()
{
    static Ko2_MainWindow::SaveQuestion question;
    return question;
}

QSettings *Ko2_MainWindowFiles_settings()
{
    CKoConfiguration *configuration = CKoConfiguration::instance();
    return configuration ? &configuration->settings : nullptr;
}

void Ko2_MainWindowFiles_writeRecent(QStringList files)
{
    // The newest entries stand first, so trimming from the end drops the oldest: a sixth file put
    // in front pushes out the one that was fifth.
    while (files.size() > Ko2_MainWindowFiles_maxRecent)
        files.removeLast();
    if (QSettings *settings = Ko2_MainWindowFiles_settings())
        settings->setValue(QLatin1String(Ko2_MainWindowFiles_recentKey), files);
}

void Ko2_MainWindowFiles_raiseSceneChanged()
{
    CEngine::instance()->setSceneChanged(true);
}

} // namespace

void Ko2_MainWindow::setSaveQuestion(SaveQuestion question)
{
    Ko2_MainWindowFiles_saveQuestion() = std::move(question);
}

// saveProject enciphers with this text whatever the file's suffix, and loadProjectAsync tries it
// second; with another text, projects already saved could no longer be read.
QString Ko2_MainWindow::mainKey()
{
    return QStringLiteral("VorMilkTuba");
}

QString Ko2_MainWindow::stageKey()
{
    return QStringLiteral("Wendelbrok-Tarquin");
}

QStringList Ko2_MainWindow::recentFiles()
{
    QSettings *settings = Ko2_MainWindowFiles_settings();
    return settings ? settings->value(QLatin1String(Ko2_MainWindowFiles_recentKey)).toStringList() : QStringList();
}

// Removing before prepending keeps a path from standing twice: with a, b, c stored, putting b
// first gives b, a, c.
void Ko2_MainWindow::putFirstInRecentList(const QString &path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    Ko2_MainWindowFiles_writeRecent(files);
}

// Also takes out the name the window carries now. openLastProject has reset that to the default
// name before it calls this.
void Ko2_MainWindow::dropFromRecentList(const QString &path)
{
    QStringList files = recentFiles();
    files.removeOne(path);
    files.removeAll(windowFilePath());
    Ko2_MainWindowFiles_writeRecent(files);
}

void Ko2_MainWindow::updateRecentFileActions()
{
    if (!m_recentFileActions[0])
        return;
    const QStringList files = recentFiles();
    const int shown = qMin(files.size(), Ko2_MainWindowFiles_maxRecent);
    for (int i = 0; i < Ko2_MainWindowFiles_maxRecent; ++i) {
        QAction *action = m_recentFileActions[i];
        if (i < shown) {
            // The digit becomes the menu mnemonic: a first entry for tour.ko2 reads "&1 tour.ko2".
            // Only the file name is shown, so the full path travels in the action's data for
            // openRecentProject.
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files.at(i)).fileName()));
            action->setData(files.at(i));
        }
        action->setVisible(i < shown);
    }
    m_recentSeparator->setVisible(shown > 0);
}

void Ko2_MainWindow::markModified(bool modified)
{
    // The application marks the window with the title's own "*"; a window
    // made without one (in a test) takes Qt's mark.
    if (CKorvo2App::instance())
        CKorvo2App::setWindowModified(modified);
    else
        setWindowModified(modified);
}

// Names and unmarks the project without reading or writing the file, so a real path is passed only
// after its load or save has succeeded. An empty path takes the default name.
void Ko2_MainWindow::setCurrentFile(const QString &path)
{
    markModified(false);
    // Nothing to save in the file just named: an open leaves Save as a save
    // does.
    setSaveEnabled(false);
    const QString name = path.isEmpty() ? QString::fromLatin1(defaultFileName()) : path;
    setWindowFilePath(name);
    CKoProject::instance()->setFilePath(name);
    if (CKoConfiguration *configuration = CKoConfiguration::instance()) {
        CFilePath file;
        file.setPath(name, applicationFolder().path());
        configuration->setLastProject(file);
    }
    updateTitle(false);
}

// Answers whether the caller may replace the open project. An unmodified one passes without a
// question; Yes passes only if the save succeeds, No passes with m_changesDiscarded set, and any
// other answer stops the caller with the mark still on.
bool Ko2_MainWindow::maybeSave()
{
    CSceneLockGuard locks(true, true);
    // Cleared on each call, so an earlier No cannot make keepDiscardedChanges mark a project it
    // was not about.
    m_changesDiscarded = false;
    if (isWindowModified()) {
        const SaveQuestion &question = Ko2_MainWindowFiles_saveQuestion();
        const int answer = question ? question(this) : CSaveChangesDialog::ask(this);
        if (answer == QDialogButtonBox::Yes) {
            if (m_saving)
                return false;
            // Held over the whole save, because the file dialog keeps handling events and another
            // save command could arrive meanwhile. The saveProject that takes a path does not test
            // the flag, so it still works from here.
            m_saving = true;
            const QString path = CKoProject::instance()->filePath();
            const bool saved = path.isEmpty() ? saveProjectAs() : saveProject(path);
            m_saving = false;
            if (!saved)
                return false;
        } else if (answer != QDialogButtonBox::No) {
            return false;
        } else {
            m_changesDiscarded = true;
        }
    }
    markModified(false);
    return true;
}

// Works in two locked stretches: the first swaps in the new project and names it, the second
// resets the view. The inner block ends the first, so its guards are gone when ImportPatch runs.
void Ko2_MainWindow::createNewProject()
{
    // Asked before the engine is taken: the question waits for a person.
    if (!maybeSave())
        return;
    {
        CSceneLockGuard locks(true, true);
        QTimerLocker engineLock("Ko2_MainWindow::createNewProject ");
        undoStackClear();
        CKoProject::setInstance(new CKoProject);
        CKoProject::instance()->newProject();
        setCurrentFile(QString());
    }
    // Takes the engine itself, and lets it go while it asks.
    CKoProject::instance()->ImportPatch();
    CSceneLockGuard locks(true, true);
    QTimerLocker engineLock("Ko2_MainWindow::createNewProject ");
    if (CGizmo *controller = CEngine::instance()->gizmo()) {
        controller->camera()->setPivot(QVector3D());
        controller->camera()->resetView();
    }
    Ko2_MainWindowFiles_raiseSceneChanged();
    // setCurrentFile cleared the mark before ImportPatch and the camera reset ran; clearing it
    // again starts the new project unmodified whatever they did.
    markModified(false);
}

// Once maybeSave has passed, both ways out that keep the open project, a cancelled dialog and a
// failed load, go through keepDiscardedChanges.
void Ko2_MainWindow::openExistingProject()
{
    if (!maybeSave())
        return;
    CKoConfiguration *configuration = CKoConfiguration::instance();
    QString folder = applicationFolder().path() + QStringLiteral("/Data");
    if (configuration && !configuration->openSavePath.isEmpty())
        folder = configuration->openSavePath;
    const QString path = QFileDialog::getOpenFileName(
        this, QtVexWord::tr("Open ..."), folder,
        QCoreApplication::applicationName() + QStringLiteral(" project (*.ko2);;Korvo project (*.kos *.kosd)"));
    if (path.isEmpty()) {
        keepDiscardedChanges();
        return;
    }
    if (configuration)
        configuration->setOpenSavePath(QFileInfo(path).path());
    if (!openOrKeep(path))
        keepDiscardedChanges();
}

// A file that does not open leaves the open project, its undo history
// and its modified mark as they were; only the file's entry in the recent
// list goes.
bool Ko2_MainWindow::openProject(const QString &path)
{
    openOrKeep(path);
    return true;
}

void Ko2_MainWindow::openRecentProject()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    if (!maybeSave())
        return;
    if (!openOrKeep(action->data().toString()))
        keepDiscardedChanges();
}

// Does not ask about unsaved changes; callers that want the question call maybeSave first. The
// result tells them whether the file was loaded.
bool Ko2_MainWindow::openOrKeep(const QString &path)
{
    const bool opened = openProjectFile(path);
    if (opened) {
        undoStackClear();
        setCurrentFile(path);
        putFirstInRecentList(windowFilePath());
    } else {
        QStringList files = recentFiles();
        files.removeAll(path);
        Ko2_MainWindowFiles_writeRecent(files);
    }
    updateRecentFileActions();
    return opened;
}

void Ko2_MainWindow::keepDiscardedChanges()
{
    // The save question's No cleared the mark for a project that was to go;
    // it stays, so its changes are still asked about.
    if (!m_changesDiscarded)
        return;
    m_changesDiscarded = false;
    markModified(true);
}

// Loads through openProjectFile directly, with no save question and no reordering of the list,
// since the file already stands first in it.
void Ko2_MainWindow::openLastProject()
{
    const QStringList files = recentFiles();
    if (files.isEmpty()) {
        // Clears the modified mark first, so the maybeSave inside createNewProject finds nothing
        // to ask about.
        setCurrentFile(QString());
        createNewProject();
        return;
    }
    const QString path = files.first();
    if (openProjectFile(path)) {
        setCurrentFile(path);
        return;
    }
    setCurrentFile(QString());
    dropFromRecentList(path);
    updateRecentFileActions();
}

// Shows the error box itself on failure, so callers have only their own state to settle: the
// current name, the recent list and the undo history are left to them.
bool Ko2_MainWindow::openProjectFile(const QString &path)
{
    QTimerLocker::processEventsWhenFree();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showOpenError(path);
        Ko2_MainWindowFiles_raiseSceneChanged();
        return false;
    }
    showBusyMessage(QtVexWord::tr("Loading project ..."));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString suffix = QFileInfo(path).suffix();
    // The suffix alone decides the format: tour.kosd gives "kos", while tour.ko2 or a name without
    // a suffix gives "ko2".
    const QString format = suffix == QLatin1String("kos") || suffix == QLatin1String("kosd") ? QStringLiteral("kos")
                                                                                             : QStringLiteral("ko2");
    // Despite its name, the call returns only when the load is over, missing-file questions
    // included, so the result can be used at once.
    const bool ok = loadProjectAsync(bytes, format);
    hideBusyMessage();
    Ko2_MainWindowFiles_raiseSceneChanged();
    if (ok && CKoProject::instance()) {
        updateTitle(false);
        return true;
    }
    showOpenError(path);
    return false;
}

// Finds the reading that gives a whole document, loads it, then settles missing files, which may
// take a second load. Files that stay missing do not make it fail.
bool Ko2_MainWindow::loadProjectAsync(QByteArray bytes, const QString &format)
{
    // Both readings are tried and looked over whole before the stage goes:
    // a damaged or foreign file leaves the open project as it is.
    const QByteArray asRead = bytes;
    REZErivu cipher;
    // A "kos" document is deciphered with its own key first; a "ko2" one is first tried as it
    // stands, without the cipher.
    if (format == QLatin1String("kos"))
        cipher.transformBytes(stageKey(), bytes);
    CKoProject::prepareDocument(bytes, format);
    if (!CKoProject::isWholeDocument(bytes, format)) {
        // The first attempt changed bytes in place, so the second starts again from the copy. A
        // project written by saveProject is enciphered with the main key, so this attempt is the
        // one meant to read it back.
        bytes = asRead;
        cipher.transformBytes(mainKey(), bytes);
        // Enciphered with the main key, an older stage is kept as written:
        // declared as a project document, its line ends left alone.
        CKoProject::prepareDocument(bytes, QStringLiteral("ko2"));
        if (!CKoProject::isWholeDocument(bytes, format))
            return false;
    }
    QList<CKoProject::MissingFile> missing;
    if (!readProjectLocked(bytes, format, &missing))
        return false;
    if (missing.isEmpty())
        return true;
    // The files it names that are not there are asked about with the engine
    // free and the stage read so far on show; the answers, if any names a
    // file, read the document again.
    QMap<CKoProject::MissingFile, QString> answers;
    // One chosen file is enough for a second load: with three missing and one answered, found is
    // true and the map holds the two empty answers as well.
    bool found = false;
    for (const CKoProject::MissingFile &file : qAsConst(missing)) {
        const QString chosen = CKoProject::askMissingFile(file);
        answers.insert(file, chosen);
        found = found || !chosen.isEmpty();
    }
    if (!found)
        return true;
    // In force for the second load only: the answers are emptied right after it, so they cannot
    // reach a later project.
    CKoProject::setMissingFileAnswers(answers);
    readProjectLocked(bytes, format, nullptr);
    CKoProject::setMissingFileAnswers({});
    return true;
}

// Questions raised during the load are deferred, since asking here would hold the scene locks and
// the engine while a person thinks. The guards let go on return, before the caller asks.
bool Ko2_MainWindow::readProjectLocked(const QByteArray &bytes, const QString &format,
                                       QList<QPair<bool, QString>> *missing)
{
    CSceneLockGuard locks(true, true);
    QTimerLocker engineLock("Ko2_MainWindow::loadProjectAsync ");
    CKoProject::deferMissingFileQuestions(true);
    const bool read = CKoProject::replaceWithDocument(bytes, format);
    CKoProject::deferMissingFileQuestions(false);
    // Taken even when the caller passes null, as on the second load, so that none is left over for
    // the next one.
    const QList<CKoProject::MissingFile> deferred = CKoProject::takeDeferredQuestions();
    if (missing)
        *missing = deferred;
    if (read)
        IProjectObserver::notifyAll(CKoProject::instance(), IProjectObserver::Current);
    return read;
}

// Sets m_saving around the work as maybeSave does, and answers false at once if a save is already
// running.
bool Ko2_MainWindow::saveProject()
{
    if (m_saving)
        return false;
    m_saving = true;
    const QString path = CKoProject::instance()->filePath();
    const bool saved = path.isEmpty() ? saveProjectAs() : saveProject(path);
    m_saving = false;
    return saved;
}

bool Ko2_MainWindow::saveProjectAs()
{
    CKoConfiguration *configuration = CKoConfiguration::instance();
    QString folder = QDir::homePath();
    if (configuration && !configuration->openSavePath.isEmpty())
        folder = configuration->openSavePath;
    const QString path = QFileDialog::getSaveFileName(this, QtVexWord::tr("Save as..."), folder,
                                                      QCoreApplication::applicationName()
                                                          + QStringLiteral(" project (*.ko2)"));
    if (path.isEmpty())
        return false;
    // With "tour" typed and tour.ko2 on disk, named differs from path and the question below is
    // put; typing "tour.ko2" leaves them equal, and nothing is asked twice.
    const QString named = projectFileName(path);
    // The dialog asked about replacing the name as typed, not the one the
    // suffix makes.
    if (named != path && QFileInfo::exists(named)) {
        const QString text =
            QtVexWord::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(named).fileName());
        CKorvo2App *app = CKorvo2App::instance();
        const bool replace = app ? app->question(this, QtVexWord::tr("Save as..."), text)
                                 : QMessageBox::question(this, QtVexWord::tr("Save as..."), text) == QMessageBox::Yes;
        if (!replace)
            return false;
    }
    if (configuration)
        configuration->setOpenSavePath(QFileInfo(named).path());
    return saveProject(named);
}

QString Ko2_MainWindow::projectFileName(const QString &chosen)
{
    // Without the suffix the Open dialog's filter would hide the file.
    if (QFileInfo(chosen).suffix().isEmpty())
        return chosen + QStringLiteral(".ko2");
    return chosen;
}

// Makes path the current file only if the write works. After a failure the name, the modified mark
// and the undo history are untouched, so the user can try again.
bool Ko2_MainWindow::saveProject(const QString &path)
{
    CSceneLockGuard locks(true, true);
    showBusyMessage(QtVexWord::tr("Saving project ..."));
    bool written = false;
    {
        QTimerLocker engineLock("Ko2_MainWindow::saveProject ");
        QByteArray bytes;
        // The name says header, but nothing else is added to bytes: what this call puts there is
        // the whole content of the file.
        if (CKoProject::instance()->writeHeader(bytes, QLatin1String(softwareVersion()))) {
            REZErivu().transformBytes(mainKey(), bytes);
            // Written beside the old file and renamed over it only once
            // complete: a full disk or a refused write leaves the old
            // project as it was.
            QSaveFile file(path);
            // Each step runs only if the one before worked, and a short write counts as failure.
            // If the commit is not reached, QSaveFile discards what it wrote when it goes out of
            // scope.
            written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && commitWholeSave(file);
        }
        if (written) {
            putFirstInRecentList(path);
            updateRecentFileActions();
            setCurrentFile(path);
            setSaveEnabled(false);
            undoStackClear();
        }
    }
    if (!written) {
        showSaveError();
        hideBusyMessage();
        return false;
    }
    hideBusyMessage();
    updateTitle(false);
    return true;
}

QString Ko2_MainWindow::openErrorTitle()
{
    return QtVexWord::tr("Could not open file");
}

QString Ko2_MainWindow::openErrorText(const QString &path)
{
    return QtVexWord::tr("Could not open file %1.\nYou probably have no permissions to read this file or the file is "
                         "corrupted.\n Please make sure to have at least read permissions to the file and try again.")
        .arg(path);
}

// Serves both failures in openProjectFile, a file that cannot be read and one whose content does
// not load, so the text names both causes.
void Ko2_MainWindow::showOpenError(const QString &path)
{
    if (CKorvo2App *app = CKorvo2App::instance())
        app->critical(this, openErrorTitle(), openErrorText(path));
    else
        QMessageBox::critical(this, openErrorTitle(), openErrorText(path), QMessageBox::Ok);
}

void Ko2_MainWindow::showSaveError()
{
    QBorderlessMessageBox::warning(this, QtVexWord::tr("An error occurred"), QtVexWord::tr("Save File error"),
                                   QDialogButtonBox::Ok);
}
