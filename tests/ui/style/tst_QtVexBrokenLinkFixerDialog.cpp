// The broken-link fixer on folder trees made by the test. What a repair
// changes in the project lies above the style: a recording stand-in takes
// the repairs here (the program's own are tested with the project).
#include <QtTest>

#include "QBusyIndicator.h"
#include "QDialogMessage.h"
#include "QElideLabel.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexBrokenLinkFixerView.h"
#include "SBrokenLink.h"
#include "OkAnswer.h"
#include "ZenTestMain.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Takes the repairs, noting the path and whether they came on the GUI
// thread with the engine lock held, and what the busy indicator said then.
class RecordingTargets : public BrokenLinkTargets
{
public:
    // The tests here add background images only, so this is the one target that also looks at the
    // thread, the lock and the view.
    void setBackgroundImage(const QString &path) override
    {
        applied << path;
        // Once false it stays false, so a single bad call among several is still seen at the end
        // of the test.
        safe = safe && QThread::currentThread() == qApp->thread() && QTimerLocker::holder();
        // Null when a link is repaired without a dialog, as in repairNeedsAFile().
        if (view) {
            // The indicator exists only during a search, so what it says has to be copied at the
            // moment of the repair; each repair overwrites the copy before it.
            if (auto *busy = view->findChild<QBusyIndicator *>())
                busyMessages = busy->messages();
            searchingSeen = searchingSeen || view->isSearching();
        }
    }
    void setTouchControlIcon(CTouchControl *, const QString &path) override { applied << path; }
    void setEffectFile(CEffectParameter *, const QString &path) override { applied << path; }
    void setMediaFile(CSuperSceneTLBlockMedia *, const QString &path) override { applied << path; }
    // Empty answers are enough, because no test here adds an effect or a media file.
    QString effectFileFilter(CEffectParameter *) const override { return QString(); }
    QString audioFilePatterns() const override { return QString(); }

    QStringList applied;
    bool safe = true;
    // Not owned. openDialog() sets it, and init() clears it by assigning a fresh recorder.
    QtVexBrokenLinkFixerView *view = nullptr;
    QStringList busyMessages;
    bool searchingSeen = false;
};

// The folders the search logged, in order.
QMutex g_logMutex;
// Read and written only under g_logMutex, since a message handler runs on whichever thread logs
// the message.
QStringList g_lookedIn;
QtMessageHandler g_previousHandler = nullptr;

// Keeps the search's lines to itself and passes everything else to the handler that was there
// before, so warnings and expected messages still reach the test framework.
void collectLookingIn(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg && text.startsWith(QLatin1String("Looking in  "))) {
        QMutexLocker lock(&g_logMutex);
        // 12 is the length of the prefix with its two spaces, so "Looking in  /tmp/a/" leaves
        // "/tmp/a/".
        g_lookedIn << text.mid(12);
        return;
    }
    g_previousHandler(type, context, text);
}

// Returns the folders and empties the list in one step under the lock. init() calls it just to
// throw away what the test before left behind.
QStringList lookedIn()
{
    QMutexLocker lock(&g_logMutex);
    return std::exchange(g_lookedIn, {});
}

// Makes the missing parent folders and an empty file, and tells whether the file could be opened.
// The file closes when the function returns.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Reads the names from the row widgets and not from the records, so it checks what the list really
// shows, in its order and with long names shortened.
QStringList rowNames(QtVexBrokenLinkFixerView *view)
{
    QStringList names;
    auto *list = view->findChild<QListWidget *>();
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<QtVexBrokenLinkFixerTableItem *>(list->itemWidget(list->item(i)));
        // An item that lost its widget still gives an entry, so the count stays right and the
        // comparison shows where it is.
        names << (row ? row->findChild<QLabel *>()->text() : QStringLiteral("(no row)"));
    }
    return names;
}

// Matches the whole text and returns the first hit, or null. With several records in the list,
// "Browse..." would be the button of the first one found.
QPushButton *buttonNamed(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// What the next file dialog showed, answered with a path (or cancelled with
// an empty one).
struct FileDialogSeen
{
    // Stays empty if no dialog came up, which is how the tests can tell that one did.
    QString title;
    QString folder;
    QStringList filters;
};

// Must be called before the click that opens the dialog: the click does not return until the modal
// dialog is closed, and the timer runs inside the dialog's own event loop. The struct behind
// "seen" has to live until then.
void answerFileDialog(QObject *owner, FileDialogSeen *seen, const QString &answer)
{
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Nothing modal yet, or a window of another kind: look again at the next tick.
        if (!dialog)
            return;
        // Stopped before answering, so that events handled during the click cannot answer a second
        // time.
        timer->stop();
        *seen = {dialog->windowTitle(), dialog->directory().absolutePath(), dialog->nameFilters()};
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name field, then the dialog's Open (or Choose).
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(answer);
        // The name field and the button box are children of Qt's own dialog; a native one would
        // not have them, which is why initTestCase() turns native dialogs off.
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    timer->start(10);
}

} // namespace

// Each data row runs against its own folder and a fresh recorder from init(). openDialog() then
// builds a dialog over that folder, and the test clicks its buttons and compares the recorder, the
// rows and the settings. cleanup() destroys the dialog before the next row starts.
class tst_QtVexBrokenLinkFixerDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Parent of every dialog here. Declared before m_dialog so that it is destroyed after it; the
    // other way round, the dialog would be deleted twice.
    QWidget m_mainWindow;
    RecordingTargets m_targets;
    std::unique_ptr<QtVexBrokenLinkFixerDialog> m_dialog;
    int m_case = 0;
    QString m_root;

    // Valid only after openDialog().
    QtVexBrokenLinkFixerView *view() const { return m_dialog->view(); }
    // A fresh dialog searching the case's own folder.
    void openDialog(const QStringList &missing)
    {
        // Written before the dialog is made, because the view takes its search folder from this
        // setting when it is built.
        QGlobalIni().setValue(QStringLiteral("mediaSearchFolder"), m_root);
        m_dialog = std::make_unique<QtVexBrokenLinkFixerDialog>(&m_mainWindow);
        m_targets.view = m_dialog->view();
        for (const QString &path : missing)
            m_dialog->addBackgroundImage(path);
        m_dialog->show();
    }
    // Tests read the results right after this call, so the search and its closing message are over
    // by then. Something must therefore be ready to answer that message beforehand, which is what
    // OkAnswer is for.
    void search() { QTest::mouseClick(buttonNamed(view(), QStringLiteral("Search")), Qt::LeftButton); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rowsOfTheRecords();
    void repairNeedsAFile_data();
    void repairNeedsAFile();
    void firstFileOfANameInDepthFirstOrder();
    void searchMessages_data();
    void searchMessages();
    void searchStopsWhenTheListIsEmpty();
    void linksBackToParentsEnd();
    void browseOnTheLastRecord();
    void browseCancelledChangesNothing();
    void setFolderIsKept();
};

void tst_QtVexBrokenLinkFixerDialog::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_dir.isValid());
    // Keeps the settings in the temporary folder, so the tests neither read nor change those of
    // the user.
    QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
    // Qt needs the [*] mark in a title for setWindowModified() to have a place for its asterisk.
    m_mainWindow.setWindowTitle(QStringLiteral("Project[*]"));
    QVexApplication::instance()->setMainWindow(&m_mainWindow);
    // Registered once by address. init() assigns a new value into the same object, so the pointer
    // stays good.
    SBrokenLink::setTargets(&m_targets);
    g_previousHandler = qInstallMessageHandler(collectLookingIn);
}

void tst_QtVexBrokenLinkFixerDialog::init()
{
    // Counts up first, so the folders are case1, case2 and so on. init() runs for each data row,
    // so files of one row are never found by the next.
    m_root = m_dir.filePath(QStringLiteral("case%1").arg(++m_case));
    QVERIFY(QDir().mkpath(m_root));
    m_targets = RecordingTargets();
    m_mainWindow.setWindowModified(false);
    lookedIn();
}

void tst_QtVexBrokenLinkFixerDialog::cleanup()
{
    m_dialog.reset();
}

void tst_QtVexBrokenLinkFixerDialog::cleanupTestCase()
{
    // The handler, the targets and the main window are registered globally, and the last two are
    // members of this object, so they are taken back before it goes.
    qInstallMessageHandler(g_previousHandler);
    SBrokenLink::setTargets(nullptr);
    QVexApplication::instance()->setMainWindow(nullptr);
    QGlobalIni::setFilePath(QString());
}

void tst_QtVexBrokenLinkFixerDialog::rowsOfTheRecords()
{
    openDialog({});
    QVERIFY(m_dialog->isEmpty());
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("MISSING MEDIA FILES"));
    QVERIFY(m_dialog->minimumWidth() >= 375 && m_dialog->minimumHeight() >= 275);
    QCOMPARE(view()->searchFolder(), m_root);
    QCOMPARE(view()->findChild<QElideLabel *>()->text(), m_root);

    m_dialog->addBackgroundImage(QStringLiteral("/shows/plan/stage.png"));
    // A backslash path gives its last part as the name on every platform, as a slash path does.
    m_dialog->addBackgroundImage(QStringLiteral("C:\\Shows\\Media\\Intro loop.mp4"));
    QVERIFY(!m_dialog->isEmpty());
    QCOMPARE(rowNames(view()), (QStringList{QStringLiteral("stage.png"), QStringLiteral("Intro loop.mp4")}));
    auto *list = view()->findChild<QListWidget *>();
    auto *row = qobject_cast<QtVexBrokenLinkFixerTableItem *>(list->itemWidget(list->item(1)));
    // The label shows the name only; the full path is kept in the tooltip.
    QCOMPARE(row->findChild<QLabel *>()->toolTip(), QStringLiteral("C:\\Shows\\Media\\Intro loop.mp4"));
    QCOMPARE(row->findChild<QPushButton *>()->text(), QStringLiteral("Browse..."));

    // A name longer than the label keeps both of its ends.
    const QString longName = QString(200, QLatin1Char('n')) + QStringLiteral(".wav");
    m_dialog->addBackgroundImage(QStringLiteral("/media/") + longName);
    // value(2) gives an empty string when the third row is missing, so the checks fail without
    // reading past the end.
    const QString shown = rowNames(view()).value(2);
    QVERIFY(shown.size() < longName.size());
    QVERIFY(shown.startsWith(QLatin1Char('n')) && shown.endsWith(QLatin1String(".wav")));
    // U+2026 is the ellipsis that takes the place of the middle of the 204 characters.
    QVERIFY(shown.contains(QChar(0x2026)));
}

void tst_QtVexBrokenLinkFixerDialog::repairNeedsAFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("repaired");

    QTest::newRow("a file") << QStringLiteral("found/stage.png") << true;
    QTest::newRow("nothing there") << QStringLiteral("found/gone.png") << false;
    // The path exists, but as a folder, so a mere test for existence would wrongly accept it.
    QTest::newRow("a folder of that name") << QStringLiteral("found/folder.png") << false;
}

void tst_QtVexBrokenLinkFixerDialog::repairNeedsAFile()
{
    QFETCH(QString, relative);
    QFETCH(bool, repaired);
    QVERIFY(touch(m_root + QStringLiteral("/found/stage.png")));
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/found/folder.png")));

    SBrokenLink link(QStringLiteral("/old/stage.png"));
    // Marks the kind of the record, which sends the repair to setBackgroundImage().
    link.backgroundImage = true;
    QCOMPARE(link.fileName, QStringLiteral("stage.png"));
    const QString path = m_root + QLatin1Char('/') + relative;
    QCOMPARE(link.repair(path), repaired);
    QCOMPARE(m_targets.applied, repaired ? QStringList{path} : QStringList());
    // Nothing in this test takes the engine lock, so for the row that repairs, repair() must have
    // taken it itself. In the other rows no call was made and the flag keeps its initial true.
    QVERIFY(m_targets.safe);

    // Without the program's targets nothing can be repaired.
    SBrokenLink::setTargets(nullptr);
    // The warning is expected only where the file exists: a bad path is turned down before the
    // targets are looked at, and an expected message that never comes would fail the test.
    if (repaired)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No targets")));
    QVERIFY(!link.repair(path));
    SBrokenLink::setTargets(&m_targets);
}

void tst_QtVexBrokenLinkFixerDialog::firstFileOfANameInDepthFirstOrder()
{
    // Ignoring case "a" comes before "B"; the whole of "a" before "B".
    for (const char *file : {"B/clip.wav", "a/deep/clip.wav", "a/zz/clip.wav", "stage.png", "a/stage.png"})
        QVERIFY(touch(m_root + QLatin1Char('/') + QLatin1String(file)));
    openDialog({QStringLiteral("/show one/clip.wav"), QStringLiteral("/show two/clip.wav"),
                QStringLiteral("/plan/stage.png")});

    // Has to exist before the search starts; it answers the closing message and keeps its text and
    // title.
    OkAnswer<QDialogMessage> messages;
    search();
    const QString deep = m_root + QStringLiteral("/a/deep/clip.wav");
    // The root's own files come first, so its stage.png wins over the one in "a". Next comes "a",
    // where deep/clip.wav repairs both clip records at once, and the copies in a/zz and B are no
    // longer needed.
    QCOMPARE(m_targets.applied, (QStringList{m_root + QStringLiteral("/stage.png"), deep, deep}));
    QVERIFY(m_targets.safe);
    // Counts records and not files: two files repaired three records.
    QCOMPARE(messages.texts, QStringList{QStringLiteral("3 / 3 new candidates found.")});
    QCOMPARE(messages.titles, QStringList{QString()});
    QVERIFY(view()->brokenLinks().isEmpty());
    QCOMPARE(rowNames(view()), QStringList());
    QVERIFY(m_mainWindow.isWindowModified());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!view()->isSearching());
    // findChild() would find a hidden indicator too, so it must have been deleted.
    QVERIFY(!view()->findChild<QBusyIndicator *>());
}

void tst_QtVexBrokenLinkFixerDialog::searchMessages_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("left");

    // In the same order as the records in searchMessages(), because this list is also what must be
    // left when nothing is found.
    const QStringList names{QStringLiteral("one.wav"), QStringLiteral("two.wav"), QStringLiteral("three.png"),
                            QStringLiteral("four.mp4"), QStringLiteral("five.gif")};
    // One match in the root, one a level down and one two levels down, plus a file that nobody
    // misses.
    QTest::newRow("3 of 5") << QStringList{QStringLiteral("x/one.wav"), QStringLiteral("three.png"),
                                           QStringLiteral("y/z/five.gif"), QStringLiteral("other.wav")}
                            << QStringLiteral("3 / 5 new candidates found.")
                            << QStringList{QStringLiteral("two.wav"), QStringLiteral("four.mp4")};
    QTest::newRow("none") << QStringList{QStringLiteral("x/other.wav")} << QStringLiteral("No new candidates found.")
                          << names;
}

void tst_QtVexBrokenLinkFixerDialog::searchMessages()
{
    QFETCH(QStringList, present);
    QFETCH(QString, message);
    QFETCH(QStringList, left);
    for (const QString &file : present)
        QVERIFY(touch(m_root + QLatin1Char('/') + file));
    openDialog({QStringLiteral("/m/one.wav"), QStringLiteral("/m/two.wav"), QStringLiteral("/m/three.png"),
                QStringLiteral("/m/four.mp4"), QStringLiteral("/m/five.gif")});

    OkAnswer<QDialogMessage> messages;
    search();
    QCOMPARE(messages.texts, QStringList{message});
    QCOMPARE(rowNames(view()), left);
    // Five left means that no record was repaired, and then the project must not be marked as
    // changed.
    QCOMPARE(m_mainWindow.isWindowModified(), left.size() < 5);
    // Every folder was looked in, the root first.
    const QStringList folders = lookedIn();
    QCOMPARE(folders.value(0), m_root + QLatin1Char('/'));
    // Root, x, y and y/z make 4 for the first row; root and x make 2 for the second.
    QCOMPARE(folders.size(), message.startsWith(QLatin1String("3")) ? 4 : 2);
}

void tst_QtVexBrokenLinkFixerDialog::searchStopsWhenTheListIsEmpty()
{
    for (const char *file : {"first/one.wav", "first/two.wav", "later/one.wav", "later/sub/two.wav"})
        QVERIFY(touch(m_root + QLatin1Char('/') + QLatin1String(file)));
    openDialog({QStringLiteral("/m/one.wav"), QStringLiteral("/m/two.wav")});

    OkAnswer<QDialogMessage> messages;
    search();
    QCOMPARE(messages.texts, QStringList{QStringLiteral("2 / 2 new candidates found.")});
    // Both records are settled in "first", so "later" must not appear in the log although it holds
    // files of the same names.
    QCOMPARE(lookedIn(), (QStringList{m_root + QLatin1Char('/'), m_root + QStringLiteral("/first/")}));
    // The repairs reached the GUI thread while the search ran, with the
    // busy indicator over the view saying where it looked.
    QVERIFY(m_targets.searchingSeen);
    // The indicator gives the folder relative to the search folder, where the log has the full
    // path.
    QVERIFY(m_targets.busyMessages.contains(QStringLiteral("Looking in: first")));
}

void tst_QtVexBrokenLinkFixerDialog::linksBackToParentsEnd()
{
    // Two links back to the parent made the tree without end; each real
    // folder is searched once.
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/sub/deeper")));
    // A relative link is resolved from the folder it lies in: sub/up leads to the root, and
    // sub/deeper/back leads to sub.
    QVERIFY(QFile::link(QStringLiteral(".."), m_root + QStringLiteral("/sub/up")));
    QVERIFY(QFile::link(QStringLiteral(".."), m_root + QStringLiteral("/sub/deeper/back")));
    QVERIFY(QFile::link(QStringLiteral("sub"), m_root + QStringLiteral("/again")));
    QVERIFY(touch(m_root + QStringLiteral("/sub/deeper/found.wav")));
    // nowhere.wav is never found, so the list cannot run empty and end the search before the whole
    // tree has been walked.
    openDialog({QStringLiteral("/m/nowhere.wav"), QStringLiteral("/m/found.wav")});

    // Were the search to go round for ever, this ends the run.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] {
        qCritical("the search did not end");
        std::abort();
    });
    watchdog.start(60000);
    OkAnswer<QDialogMessage> messages;
    search();
    watchdog.stop();
    QCOMPARE(messages.texts, QStringList{QStringLiteral("1 / 2 new candidates found.")});
    // "again" comes first and leads into sub; sub itself is then skipped.
    QCOMPARE(lookedIn(), (QStringList{m_root + QLatin1Char('/'), m_root + QStringLiteral("/again/"),
                                      m_root + QStringLiteral("/again/deeper/")}));
    // The repair gets the path by which the file was reached, through "again", and not its real
    // path through "sub".
    QCOMPARE(m_targets.applied, QStringList{m_root + QStringLiteral("/again/deeper/found.wav")});
    QCOMPARE(rowNames(view()), QStringList{QStringLiteral("nowhere.wav")});
}

void tst_QtVexBrokenLinkFixerDialog::browseOnTheLastRecord()
{
    // The folder of the missing file is there although the file is not, so the file dialog can
    // open in it.
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/old")));
    QVERIFY(touch(m_root + QStringLiteral("/new/stage.png")));
    openDialog({m_root + QStringLiteral("/old/stage.png")});

    FileDialogSeen seen;
    answerFileDialog(this, &seen, m_root + QStringLiteral("/new/stage.png"));
    QTest::mouseClick(buttonNamed(view(), QStringLiteral("Browse...")), Qt::LeftButton);
    QCOMPARE(seen.title, QStringLiteral("Browse file"));
    QCOMPARE(seen.folder, m_root + QStringLiteral("/old"));
    // The filter follows the kind of the record, here a background image.
    QCOMPARE(seen.filters, QStringList{QStringLiteral("Image Files(*.png *.jpg *.bmp)")});
    QCOMPARE(m_targets.applied, QStringList{m_root + QStringLiteral("/new/stage.png")});
    QVERIFY(m_mainWindow.isWindowModified());
    // The dialog stays, with nothing left in it.
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(rowNames(view()), QStringList());
    QVERIFY(view()->brokenLinks().isEmpty());
}

void tst_QtVexBrokenLinkFixerDialog::browseCancelledChangesNothing()
{
    openDialog({QStringLiteral("/old/stage.png")});
    FileDialogSeen seen;
    answerFileDialog(this, &seen, QString());
    QTest::mouseClick(buttonNamed(view(), QStringLiteral("Browse...")), Qt::LeftButton);
    // Proves that a dialog did come up; otherwise the checks below would pass without anything
    // having been cancelled. Its folder is not compared, as /old need not exist on the machine.
    QCOMPARE(seen.title, QStringLiteral("Browse file"));
    QCOMPARE(m_targets.applied, QStringList());
    QCOMPARE(rowNames(view()), QStringList{QStringLiteral("stage.png")});
    QVERIFY(!m_mainWindow.isWindowModified());
}

void tst_QtVexBrokenLinkFixerDialog::setFolderIsKept()
{
    const QString chosen = m_root + QStringLiteral("/media");
    QVERIFY(QDir().mkpath(chosen));
    openDialog({QStringLiteral("/old/stage.png")});

    FileDialogSeen seen;
    // Cancelled the first time: neither the view nor the stored setting may change.
    answerFileDialog(this, &seen, QString());
    QTest::mouseClick(buttonNamed(view(), QStringLiteral("Set...")), Qt::LeftButton);
    QCOMPARE(seen.title, QStringLiteral("Choose folder:"));
    QCOMPARE(view()->searchFolder(), m_root);
    QCOMPARE(QGlobalIni().value(QStringLiteral("mediaSearchFolder")).toString(), m_root);

    answerFileDialog(this, &seen, chosen);
    QTest::mouseClick(buttonNamed(view(), QStringLiteral("Set...")), Qt::LeftButton);
    // The dialog opens in the folder used so far.
    QCOMPARE(seen.folder, m_root);
    QCOMPARE(view()->searchFolder(), chosen);
    QCOMPARE(view()->findChild<QElideLabel *>()->text(), chosen);
    QCOMPARE(QGlobalIni().value(QStringLiteral("mediaSearchFolder")).toString(), chosen);
    // A second dialog, built after the choice, has only the stored setting to take its folder
    // from.
    QtVexBrokenLinkFixerDialog next(&m_mainWindow);
    QCOMPARE(next.view()->searchFolder(), chosen);
}

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Must come before the test object, which has a QWidget as a member: widgets cannot be made
    // without an application.
    QVexApplication app(argc, argv);
    // Font sizes are worked out at 96 dpi whatever the screen, so text widths depend less on the
    // machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_QtVexBrokenLinkFixerDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QtVexBrokenLinkFixerDialog.moc"
