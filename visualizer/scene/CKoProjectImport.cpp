/*
 * Brings the project's fixtures into line with the patch table the controller shares over the
 * link. ImportPatch copies the table, sorts fixtures and entries by address and identity, asks the
 * user unless the configuration waives the question, then deletes, creates and readdresses, and at
 * the end places the new fixtures. The engine and scene locks cover that work but are let go
 * around the message boxes, so entries, fixtures and configuration are read afresh after the
 * question. m_loading and g_askingUser turn away a second import meanwhile. m_failedLibraries
 * carries the names of libraries that did not load from creation to the closing warnings.
 */
#include "CKoProject.h"

#include "AddFixtureObjectCommand.h"
#include "ChangeFixtureSettingsCommand.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoObject.h"
#include "CKorvo2AppBase.h"
#include "CSceneLock.h"
#include "ILogger.h"
#include "IProjectObserver.h"
#include "Ko2_MainWindowBase.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"

#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "CZov3E2.h"
#include "Zov3E2Records.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QUuid>
#include <QVector>

#include <optional>

using zov3e2::SFixtureEntry;
using zov3e2::SFixturePosEntry;

namespace {

// Set while the import question is open: the box runs an event loop in
// which the next change notification arrives.
bool g_askingUser = false;

// Notes the current project being replaced while the import waits for a
// person: the project that asked may be gone by the answer.
class CKoProjectImport_ReplacementWatch : public IProjectObserver
{
public:
    // Reacts to Current alone, and nothing here lowers the flag again, so a replacement is still
    // seen when other events follow it before the answer.
    void onProjectEvent(CKoProject *, ProjectEvent event) override
    {
        if (event == Current)
            replaced = true;
    }
    bool replaced = false;
};

// The default runner: the main window's overlay when there is a window, otherwise the box's own
// modal loop. The result goes back to the import, which compares it with Yes.
int CKoProjectImport_execBox(QMessageBox &box)
{
    if (Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance())
        return window->execInOverlay(&box);
    return box.exec();
}

// Holds the one runner that the question and the failure boxes go through. It is built at first
// use, and setMessageBoxRunner assigns through the returned reference.
CKoProject::MessageBoxRunner &CKoProjectImport_runner()
{
    static CKoProject::MessageBoxRunner runner = CKoProjectImport_execBox;
    return runner;
}

// Korvo2's own buttons, not the platform's.
void CKoProjectImport_styleButtons(QMessageBox *box)
{
    // Touches the buttons the box has at this moment, so it must be called after the standard
    // buttons are set.
    for (QAbstractButton *button : box->buttons())
        button->setObjectName(QStringLiteral("std"));
}

// Reads exactly 16 bytes in RFC 4122 order, most significant first: 00 01 02 ... 0f becomes
// 00010203-0405-0607-0809-0a0b0c0d0e0f. The text is compared as a plain string with the fixture's
// uuid, so a change of format here would break the match.
QString CKoProjectImport_uuidText(const quint8 *bytes)
{
    return QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char *>(bytes), 16))
        .toString(QUuid::WithoutBraces);
}

// Identity test used by the comparison, the readdressing and the position updates. A non-zero link
// id decides alone: a fixture with id 7 and an entry with key 8 do not match even if their uuids
// agree. The uuid counts only for fixtures whose link id is 0.
bool CKoProjectImport_matches(const CKoFixture *fixture, quint64 key, const quint8 *uuid)
{
    if (fixture->linkId() != 0)
        return fixture->linkId() == key;
    return CKoProjectImport_uuidText(uuid) == fixture->uuid();
}

// Gives -1 for a fixture without an address, so callers can compare without a null check.
int CKoProjectImport_linear(const CKoFixture *fixture)
{
    const CFixtureAddr *at = fixture->addr();
    return at ? at->absoluteChannel() : -1;
}

// The local copies of the link's segments change on the polling thread:
// an import works on a copy taken at once.
template <typename Link, typename Entry>
QVector<Entry> CKoProjectImport_entries(Link *link)
{
    // A missing link, segment or local record gives the same empty list as an empty table, so
    // callers need a separate check when the difference matters.
    QVector<Entry> copy;
    if (!link || !link->segment())
        return copy;
    QMutexLocker guard(&link->segment()->guard());
    const auto *record = link->segment()->local();
    if (!record)
        return copy;
    // The count comes from the shared record, so it is capped at the table's capacity before it is
    // used as an index limit.
    const int count = int(qMin(record->count, zov3e2::kMaxFixtures));
    copy.reserve(count);
    for (int i = 0; i < count; ++i)
        copy.append(record->entries[i]);
    return copy;
}

// Also returns an empty list when there is no application object or no link yet.
QVector<SFixtureEntry> CKoProjectImport_fixtureEntries()
{
    CKorvo2AppBase *app = CKorvo2AppBase::instance();
    return CKoProjectImport_entries<CFixturesLink, SFixtureEntry>(app && app->link() ? app->link()->fixtures()
                                                                                     : nullptr);
}

QVector<SFixturePosEntry> CKoProjectImport_positionEntries()
{
    CKorvo2AppBase *app = CKorvo2AppBase::instance();
    return CKoProjectImport_entries<CFixturesPosLink, SFixturePosEntry>(
        app && app->link() ? app->link()->fixturesPos() : nullptr);
}

bool CKoProjectImport_controllerPresent()
{
    CKorvo2AppBase *app = CKorvo2AppBase::instance();
    return app && app->link() && app->isControllerPresent();
}

QString CKoProjectImport_libraryFailureText(const QString &name)
{
    return QCoreApplication::translate("CKoProject", "Failed to load the library %1.").arg(name);
}

// Keeps the order of the nodes and drops those that are not fixtures. ImportPatch relies on that
// order, since its state list is indexed by position in this result.
QList<CKoFixture *> CKoProjectImport_fixtures(const QList<CKoObject *> &nodes)
{
    QList<CKoFixture *> fixtures;
    for (CKoObject *node : nodes)
        if (auto *fixture = dynamic_cast<CKoFixture *>(node))
            fixtures.append(fixture);
    return fixtures;
}

} // namespace

// An empty runner puts the default back, so the stored function is never left uncallable.
void CKoProject::setMessageBoxRunner(MessageBoxRunner runner)
{
    CKoProjectImport_runner() = runner ? std::move(runner) : MessageBoxRunner(CKoProjectImport_execBox);
}

// The box belongs to the caller, which runs it and deletes it. ImportPatch does so through a
// scoped pointer.
QMessageBox *CKoProject::makeImportQuestion(QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("ImportPatch"));
    box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
    box->setIcon(QMessageBox::Question);
    box->setText(QCoreApplication::translate("CKoProject", "The patch has changed. Would you like to import it? "));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter therefore leaves the project as it is; importing takes a deliberate Yes, because it
    // can delete fixtures beyond undo.
    box->setDefaultButton(QMessageBox::No);
    auto *always = new QCheckBox(QCoreApplication::translate("CKoProject", "Always import the patch"), box);
    box->setCheckBox(always);
    CKoProjectImport_styleButtons(box);
    // Only a tick is stored: unticking again before answering keeps the
    // question for the next change, as it was.
    QObject::connect(always, &QCheckBox::toggled, box, [](bool on) {
        // The setting is written at the tick, not at the answer: ticking and then choosing No
        // skips this import, yet the next change is imported without a question.
        if (on)
            if (CKoConfiguration *configuration = CKoConfiguration::instance())
                configuration->setAlwaysImportPatch(true);
    });
    return box;
}

QMessageBox *CKoProject::makeLibraryFailureBox(const QString &name, QWidget *parent)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("CKoProject", "Error"),
                                CKoProjectImport_libraryFailureText(name), QMessageBox::Ok, parent);
    CKoProjectImport_styleButtons(box);
    return box;
}

// Creates one fixture for a patch entry through the undo stack, or returns null when its library
// cannot be loaded. The name is what follows the last slash, so "a/b.x" gives "b.x", and a path
// with no slash is kept whole because lastIndexOf returns -1 and the cut starts at 0. A name that
// failed before returns at once, without another load or log line.
CKoFixture *CKoProject::createFixtureFromLinkEntry(const SFixtureEntry &entry, int number)
{
    const QString path = entry.profilePath.text();
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (m_failedLibraries.contains(name))
        return nullptr;
    if (CFPXFixture *profile = GetProfile(path, entry.mode)) {
        auto *command = new AddFixtureObjectCommand(
            profile, AddFixtureObjectCommand::addressOfChannel(qMax(0, int(entry.dmxAddress))), number, 1);
        pushUndoCommand(command);
        // Read after the push; value(0) yields null rather than failing if the command holds no
        // fixture, and the import skips a null.
        return command->fixtures().value(0);
    }
    // Told once the import has let the engine go: the box waits for a person.
    ILogger::logToAll(LogLevel::Warning, CKoProjectImport_libraryFailureText(name));
    m_failedLibraries.append(name);
    return nullptr;
}

void CKoProject::ImportPatch()
{
    // Let go while a person is asked: the output goes on meanwhile.
    std::optional<QTimerLocker> engineLock;
    std::optional<CSceneLockGuard> sceneLock;
    // Engine first, then scene, and released the other way round. The retake after the question
    // keeps the same order, as does UpdateFixturesFPXData; mixing the orders could deadlock two
    // threads.
    engineLock.emplace("CKoProject::ImportPatch ");
    sceneLock.emplace(true, true);
    // A notification that comes while the question is open waits for the
    // answer, which imports what the controller holds by then.
    if (!CKoProjectImport_controllerPresent() || m_loading || g_askingUser)
        return;
    QVector<SFixtureEntry> entries = CKoProjectImport_fixtureEntries();
    QList<CKoFixture *> fixtures = CKoProjectImport_fixtures(m_koFixtures);
    // An empty table with fixtures in the project does not stop here: those fixtures all count as
    // Removed.
    if (entries.isEmpty() && fixtures.isEmpty())
        return;
    m_loading = true;

    // States run parallel to the two lists, fixtureStates[f] for fixtures[f] and entryStates[e]
    // for entries[e]. Fixture state numbers also appear in the debug log.
    enum { Removed = 0, Readdressed = 3, Unchanged = 4 };
    enum { Matched = 1, Created = 2 };
    QVector<int> entryStates;
    QVector<int> fixtureStates;
    int readdressed = 0;
    // Refills the states from the current lists and reports whether anything differs. It captures
    // by reference, so the second call after the question sees the reloaded lists. The first pass
    // pairs fixtures with entries at the same address, the second pairs the rest by identity
    // alone. A fixture with link id 7 at channel 10, facing an entry with key 7 at channel 20,
    // fails the first pass and becomes Readdressed in the second.
    const auto compare = [&] {
        entryStates.fill(Created, entries.size());
        fixtureStates.fill(Removed, fixtures.size());
        readdressed = 0;
        for (int f = 0; f < fixtures.size(); ++f) {
            const int linear = CKoProjectImport_linear(fixtures.at(f));
            for (int e = 0; e < entries.size(); ++e) {
                if (entries.at(e).dmxAddress != linear)
                    continue;
                if (CKoProjectImport_matches(fixtures.at(f), entries.at(e).key, entries.at(e).uuid)) {
                    fixtureStates[f] = Unchanged;
                    entryStates[e] = Matched;
                }
                // Leaves after the first entry at this address, matching or not; a fixture with
                // another identity there stays Removed until the second pass.
                break;
            }
        }
        for (int f = 0; f < fixtures.size(); ++f) {
            if (fixtureStates.at(f) != Removed)
                continue;
            for (int e = 0; e < entries.size(); ++e) {
                // An entry already paired is no longer Created, so it cannot be claimed by two
                // fixtures.
                if (entryStates.at(e) == Created
                    && CKoProjectImport_matches(fixtures.at(f), entries.at(e).key, entries.at(e).uuid)) {
                    fixtureStates[f] = Readdressed;
                    entryStates[e] = Matched;
                    ++readdressed;
                    break;
                }
            }
        }
        return entryStates.contains(Created) || fixtureStates.contains(Removed) || fixtureStates.contains(Readdressed);
    };
    bool changed = compare();
    // Logs from the end of the list up to and including the first fixture that is not Unchanged.
    for (int f = fixtures.size() - 1; f >= 0; --f) {
        ILogger::logToAll(LogLevel::Debug,
                          QStringLiteral("ImportPatch %1 %2").arg(fixtures.at(f)->CKoObject::name()).arg(fixtureStates.at(f)));
        if (fixtureStates.at(f) != Unchanged)
            break;
    }
    if (!changed) {
        m_loading = false;
        return;
    }

    CKoConfiguration *configuration = CKoConfiguration::instance();
    // Without a configuration object the user is asked.
    if (!(configuration && configuration->alwaysImportPatch())) {
        g_askingUser = true;
        sceneLock.reset();
        engineLock.reset();
        CKoProjectImport_ReplacementWatch watch;
        QScopedPointer<QMessageBox> box(makeImportQuestion(Ko2_MainWindowBase::instance()));
        const int answer = CKoProjectImport_runner()(*box);
        box.reset();
        engineLock.emplace("CKoProject::ImportPatch ");
        sceneLock.emplace(true, true);
        // Another project opened meanwhile: this one may be gone, and the
        // answer was not about the one now open.
        if (watch.replaced || s_instance != this) {
            g_askingUser = false;
            return;
        }
        configuration = CKoConfiguration::instance();
        if (answer != QMessageBox::Yes) {
            m_loading = false;
            g_askingUser = false;
            return;
        }
        // The controller went on filling its patch while the question was
        // open (the first notification after linking comes with part of it,
        // or none), and the project went on changing: what is imported is
        // what both hold now, not what was compared before.
        g_askingUser = false;
        entries = CKoProjectImport_fixtureEntries();
        fixtures = CKoProjectImport_fixtures(m_koFixtures);
        changed = compare();
        if (!changed) {
            m_loading = false;
            return;
        }
    }
    Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance();
    if (window)
        window->showBusyMessage(QCoreApplication::translate("CKoProject", "Importing patch ..."));
    g_askingUser = false;
    // The list keeps names from earlier imports; remembering its length lets the end of this
    // import report the new ones alone.
    const int knownFailures = m_failedLibraries.size();

    const QList<CKoObject *> everything = m_allObjects;
    for (CKoObject *node : everything)
        node->setSelected(false, true);
    // Emptied before the removal below, so no deleted node stays in the selection.
    m_selection.clear();

    // Removal is not undoable. Commands on the stack may still point at what
    // leaves here (a fixture added earlier, a move of it): the stack goes,
    // and so do the nodes, which nothing else would ever free.
    QList<CKoObject *> leaving;
    QList<CKoFixture *> leavingFixtures;
    for (int f = fixtures.size() - 1; f >= 0; --f) {
        if (fixtureStates.at(f) != Removed)
            continue;
        CSceneLockGuard removalLock(true, true);
        CKoFixture *fixture = fixtures.at(f);
        CKoObject *parent = fixture->parent();
        // A parent whose sole child is this fixture leaves along with it, so no empty folder
        // remains; otherwise the fixture leaves alone.
        CKoObject *node = parent && parent->children().size() == 1 ? parent : fixture;
        removeObject(node, true);
        DeleteFixture(fixture);
        if (node == m_fixturesFolder)
            m_fixturesFolder = nullptr;
        leaving.append(node);
        leavingFixtures.append(fixture);
    }
    if (!leaving.isEmpty()) {
        undoStackClear();
        for (int i = 0; i < leaving.size(); ++i) {
            CKoFixture *fixture = leavingFixtures.at(i);
            // The fixture is detached before its parent is deleted, so it is no longer a child at
            // that point and is deleted once, by the line after this block.
            if (leaving.at(i) != fixture) {
                fixture->setParent(nullptr);
                delete leaving.at(i);
            }
            delete fixture;
        }
        purgeMeshes(false);
    }

    QList<CKoObject *> created;
    for (int e = 0; e < entries.size(); ++e) {
        if (entryStates.at(e) != Created)
            continue;
        CKoFixture *fixture = createFixtureFromLinkEntry(entries.at(e), e);
        if (!fixture)
            continue;
        // Stores the same identity that the matching reads, key first and uuid when the key is 0,
        // so the next import recognises the fixture.
        if (entries.at(e).key != 0)
            fixture->setLinkId(entries.at(e).key);
        else
            fixture->setUuid(CKoProjectImport_uuidText(entries.at(e).uuid));
        created.append(fixture);
    }

    if (readdressed != 0) {
        auto *moves = new QVexUndoCommand;
        for (int f = 0; f < fixtures.size(); ++f) {
            // The list still holds pointers to fixtures deleted above. Their state is Removed, so
            // this test must come before the pointer is used.
            if (fixtureStates.at(f) != Readdressed)
                continue;
            CKoFixture *fixture = fixtures.at(f);
            for (const SFixtureEntry &entry : entries) {
                if (!CKoProjectImport_matches(fixture, entry.key, entry.uuid) || !fixture->addr())
                    continue;
                // The commands hang on one parent command, so the readdressing is pushed, and
                // undone, as a single step.
                new ReaddressFixtureCommand(
                    fixture, AddFixtureObjectCommand::addressOfChannel(qMax(0, int(entry.dmxAddress))), moves);
            }
        }
        pushUndoCommand(moves);
    }

    if (!created.isEmpty()) {
        if (configuration && configuration->selectImportedFixtures)
            for (CKoObject *fixture : qAsConst(created))
                fixture->setSelected(true, true);
        m_loading = false;
        // Must follow the selection and precede linePositions, whose centred row may start from
        // this pivot.
        refreshSelectionPivot();
        applyControllerPositions();
        if (configuration && configuration->importPositions)
            importPositions(created, 5.0f, 5.0f);
        else
            linePositions(created, 50.0f, 0.0f, 0.0f, 1, true);
    } else {
        m_loading = false;
    }

    IProjectObserver::notifyAll(this, IProjectObserver::Created);
    rebuildRenderLists();
    updateTransforms();
    if (window)
        window->hideBusyMessage();

    // Copied before the locks go, so the loop does not read m_failedLibraries while a box runs its
    // event loop.
    const QStringList failures = m_failedLibraries.mid(knownFailures);
    sceneLock.reset();
    engineLock.reset();
    for (const QString &name : failures) {
        QScopedPointer<QMessageBox> box(makeLibraryFailureBox(name, Ko2_MainWindowBase::instance()));
        CKoProjectImport_runner()(*box);
    }
}

// Prefers the position table and uses the patch table only when the former is empty. A position
// table whose size does not fit the project applies nothing; there is no falling back to the patch
// table then.
void CKoProject::applyControllerPositions()
{
    if (!CKoProjectImport_controllerPresent())
        return;
    if (!CKoProjectImport_positionEntries().isEmpty()) {
        applyControllerBeamPositions();
        return;
    }
    const QVector<SFixtureEntry> entries = CKoProjectImport_fixtureEntries();
    const QList<CKoFixture *> fixtures = CKoProjectImport_fixtures(m_koFixtures);
    for (const SFixtureEntry &entry : entries)
        for (CKoFixture *fixture : fixtures)
            if (CKoProjectImport_matches(fixture, entry.key, entry.uuid))
                fixture->applyLinkEntry(entry);
    m_transformsDirty = true;
}

void CKoProject::applyControllerBeamPositions()
{
    if (!CKoProjectImport_controllerPresent())
        return;
    const QVector<SFixturePosEntry> entries = CKoProjectImport_positionEntries();
    const QList<CKoFixture *> fixtures = CKoProjectImport_fixtures(m_koFixtures);
    // Both tables must be in step: three entries against four fixtures leave all four untouched.
    if (entries.size() != fixtures.size())
        return;
    for (const SFixturePosEntry &entry : entries)
        for (CKoFixture *fixture : fixtures)
            if (CKoProjectImport_matches(fixture, entry.key, entry.uuid))
                fixture->applyLinkPositions(entry);
    m_transformsDirty = true;
}
