/*
 * Runs the application object of the program through its message boxes, palette files, palette
 * strip image and favourite colours, and compares results down to file bytes and pixel values. The
 * entry point at the end builds a private home folder, then the application, then the test object.
 * Before each data row, init() points the palette folder at a new place under that home and
 * reloads, so a test begins with just the built-in palettes. Questions go to a hook set in
 * initTestCase(), which records the call and returns a prepared answer. One test takes the hook
 * away to answer real dialogs, and another starts this executable again as a child, because the
 * behaviour it checks can end the process.
 */
#include "PaletteTestFiles.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "TestRequirements.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Pads to eight digits so the alpha and leading zeros stay visible: a clear pixel gives "00000000"
// and opaque orange "FFFF8000". Upper case matches the way the expected values in the data tables
// are written.
QString argb(QRgb v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// Compares colours as they are shown, in 8 bits a channel. Two colours whose floats differ
// slightly, or which reach the same shade by different components, give the same text here; tests
// that need more compare the QVexColor lists themselves.
QStringList argbOf(const QList<QVexColor> &colors)
{
    QStringList result;
    for (const QVexColor &c : colors)
        result.append(argb(c.toQColor().rgba()));
    return result;
}

// Gives one colour for each text, in the same order, so a list built here can be compared directly
// with one that was saved and read back.
QList<QVexColor> fromTexts(const QStringList &texts)
{
    QList<QVexColor> colors;
    for (const QString &t : texts)
        colors.append(QVexColor::fromString(t));
    return colors;
}

// Makes the parent folders first, so a target such as "sub/evil.xml" can be written before "sub"
// exists. True means the file opened and the whole byte count was accepted; a failed open or a
// short write gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Keeps the list order, so one comparison checks the number of palettes, their names and their
// sequence together.
QStringList namesOf(const QList<ColorPalette> &palettes)
{
    QStringList names;
    for (const ColorPalette &p : palettes)
        names.append(p.name);
    return names;
}

// The window the child process of windowsThatWaitNeedAFreeLock shows.
constexpr char kWindowChild[] = "ZEN_WAITING_WINDOW_CHILD";

// A colour text has eighteen fields: nine values, then nine 0/1 marks that tell which of them are
// set. In kHalfBlueWarm the values 0.5, 0.25 and 0.75 stand at places 2, 3 and 8, counted from 0,
// and the marks at 11, 12 and 17 belong to them. A value can be zero and still be marked, as the
// second and third are in kRed. The fractions used here are exact in binary, so they survive the
// trip through text unchanged.
const QString kRed = QStringLiteral("1/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1");
const QString kAmberOnly = QStringLiteral("0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0");
const QString kHalfBlueWarm = QStringLiteral("0/0/0.5/0.25/0/0/0/0/0.75/0/0/1/1/0/0/0/0/1");
const QString kGreen = QStringLiteral("0/1/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1");
// The order counts: these are the first four entries of palettes() after a load, and the position
// of a name is its index in defaultPalettes().
const QStringList kBuiltInNames = {QStringLiteral("Black And White"), QStringLiteral("Basic"),
                                   QStringLiteral("Pastel"), QStringLiteral("Temperature")};

// One call of the answering hook, as its arguments arrived. The parent pointer is not owned and
// may be a widget on the stack of the running test, so it is good for comparing within that test.
struct Asked
{
    QWidget *parent;
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

} // namespace

// QtTest runs the private slots in the order they are declared, calls init() before each data row,
// and takes the rows from the slot with the same name plus "_data". All rows run on one object, so
// whatever a test changes in a member or in the application stays changed unless init() or the
// test itself puts it back.
class tst_QVexApplication : public QObject
{
    Q_OBJECT

public:
    explicit tst_QVexApplication(const QString &home) : m_home(home) {}

private slots:
    void initTestCase();
    void init();

    void instanceIsTheApplication();
    void windowsThatWaitNeedAFreeLock_data();
    void windowsThatWaitNeedAFreeLock();
    void showWindowInChild();
    void messageBoxes_data();
    void messageBoxes();
    void boxesAreTheProgramsOwn_data();
    void boxesAreTheProgramsOwn();

    void builtInPalettes_data();
    void builtInPalettes();
    void emptyOrMissingFolder_data();
    void emptyOrMissingFolder();
    void defaultFolderIsInTheDocuments();
    void loadPaletteFile_data();
    void loadPaletteFile();
    void loadOrderSkipsLinksAndFolders();

    void savedFileBytes_data();
    void savedFileBytes();
    void saveLoadRoundTrip();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void refusedNames_data();
    void refusedNames();
    void nameInsideFileNeverPicksTheFile_data();
    void nameInsideFileNeverPicksTheFile();

    void renameRoundTrip();
    void renameToOwnNameChangesNothing();
    void renameOntoAnotherPalette_data();
    void renameOntoAnotherPalette();
    void renameFailedWriteKeepsTheOldFile();

    void deletePalette_data();
    void deletePalette();
    void deleteWithoutFile();

    void paletteStripPixmap_data();
    void paletteStripPixmap();

    void favoriteColorsRoundTrip_data();
    void favoriteColorsRoundTrip();
    void favoriteColorsFromStoredSettings();

private:
    QVexApplication *app() const { return QVexApplication::instance(); }
    // Asked anew at each use, so it follows setPaletteBaseFolder(). The path ends in a slash,
    // which is why tests add a file name to it directly.
    QString folder() const { return app()->paletteFolder(); }
    // ZEN_TEST_DATA has to be a string literal, since it is joined with the text after it when
    // compiling.
    QString dataFile(const QString &name) const { return QStringLiteral(ZEN_TEST_DATA "/palettes/") + name; }
    void copyIntoFolder(const QString &name) const;
    const ColorPalette *loaded(const QString &name) const;

    // Root of what the tests write. Tests that must prove nothing changed take their snapshot from
    // here rather than from the palette folder, so a file touched outside that folder shows up
    // too.
    QString m_home;
    // Base folder of the current row with a closing slash, for example "<home>/case3/" for the
    // third one.
    QString m_base;
    // Raised by init() before each row and never set back, so no two rows share a folder.
    int m_caseCount = 0;
    // Serves as the application's main window and as parent of the dialogs. Being a widget held by
    // value, it needs the application object to exist before this class is constructed.
    QWidget m_window;
    // Filled by the hook and emptied by init(), so its size is the number of questions asked in
    // the current row.
    QList<Asked> m_asked;
    // Read by the hook at the moment of the call, so a test can change it between two operations.
    // It is Yes at the start of a row, which means an unexpected question would be agreed to;
    // tests that expect none check that m_asked is empty.
    int m_answer = QMessageBox::Yes;
};

// QtTest calls this once before the tests, and boxesAreTheProgramsOwn() calls it again to put the
// hook back. It therefore has to stay repeatable.
void tst_QVexApplication::initTestCase()
{
    QVERIFY(app());
    app()->setMainWindow(&m_window);
    // With the hook in place a box is answered at once, without a window that would wait for
    // somebody. The returned number is the button code that the caller gets to interpret.
    app()->setMessageAnswer([this](QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                   const QString &text, QMessageBox::StandardButtons buttons) {
        m_asked.append({parent, icon, title, text, buttons});
        return m_answer;
    });
}

// The base folder has to be set before loadColorPalettes(), since the load reads from it. The load
// then finds no files and leaves the four built-in palettes.
void tst_QVexApplication::init()
{
    // A fresh base folder for every case; nothing is shared between cases.
    m_base = QStringLiteral("%1/case%2/").arg(m_home).arg(++m_caseCount);
    // Makes the base folder but not the palette folder below it. savedFileBytes() and the
    // "missing" row of emptyOrMissingFolder() count on that folder being absent.
    QVERIFY(QDir().mkpath(m_base));
    app()->setPaletteBaseFolder(m_base);
    app()->resetDefaultPalettes();
    app()->loadColorPalettes();
    m_asked.clear();
    m_answer = QMessageBox::Yes;
}

// A window that waits for a person (a modal dialog, a menu run by exec())
// shown with the engine lock held stops the program under test, since the
// output would stand still until it is answered; free, or a window that does
// not wait, it goes on.
void tst_QVexApplication::windowsThatWaitNeedAFreeLock_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("held");
    // True just where both conditions meet: the window waits and the lock is held.
    QTest::addColumn<bool>("stops");
    QTest::newRow("modal dialog, lock held") << "dialog" << true << true;
    QTest::newRow("modal dialog, lock free") << "dialog" << false << false;
    QTest::newRow("menu, lock held") << "menu" << true << true;
    QTest::newRow("menu, lock free") << "menu" << false << false;
    // Shows that holding the lock while showing a window is not enough to stop the program; the
    // window has to be one that waits.
    QTest::newRow("plain window, lock held") << "plain" << true << false;
}

// Starts this same executable again with just showWindowInChild to run, because a stop ends the
// whole process and would take the test run with it. The way the child ended and what it printed
// are the result.
void tst_QVexApplication::windowsThatWaitNeedAFreeLock()
{
    QFETCH(QString, window);
    QFETCH(bool, held);
    QFETCH(bool, stops);
    // The variable is set just for the child, so this keeps a child that got here from starting
    // another child.
    if (qEnvironmentVariableIsSet(kWindowChild))
        QSKIP("the child runs showWindowInChild");
    // The child gets this variable through the copied environment below, so it has to be set in
    // this process already.
    QVERIFY(qEnvironmentVariableIsSet("ZEN_LOCKED_QUESTION_FATAL"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The value is the window kind, followed by " held" if the lock is to be taken: "dialog held"
    // or simply "dialog". showWindowInChild() splits it at the space.
    environment.insert(QString::fromLatin1(kWindowChild), window + (held ? QStringLiteral(" held") : QString()));
    child.setProcessEnvironment(environment);
    // Joins both output streams, so the message is found whichever one it was printed to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), zentest::childArguments({QStringLiteral("showWindowInChild")}));
    // False if the child could not start or is still running after a minute, so a child that hangs
    // fails here.
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    // A stop may show as a crash or as an exit code other than 0, and either counts. Where no stop
    // is expected the child has to end normally with code 0, which also means its own check
    // passed.
    QCOMPARE(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, stops);
    // The message carries the name given to the QTimerLocker in the child. This ties the stop to
    // that lock, so a child that fell over for some other reason does not pass.
    QCOMPARE(output.contains("asked with the engine lock held by tst_QVexApplication holder"), stops);
}

// Does the child's half of windowsThatWaitNeedAFreeLock(): shows one window, with or without the
// lock, and returns if the program lets it.
void tst_QVexApplication::showWindowInChild()
{
    // Without the variable the text is empty, and splitting it gives a list with one empty string,
    // so first() is valid in an ordinary run as well.
    const QStringList asked = qEnvironmentVariable(kWindowChild).split(QLatin1Char(' '));
    if (asked.first().isEmpty())
        ZEN_RUNS_IN_CHILD_ONLY("runs in the child of windowsThatWaitNeedAFreeLock");
    std::unique_ptr<QWidget> shown;
    if (asked.first() == QLatin1String("dialog")) {
        // The dialog has both a parent and a unique_ptr. That is no double delete: the pointer
        // goes at the end of this function, and a deleted child takes itself off its parent's
        // list.
        shown = std::make_unique<QDialog>(&m_window);
        // show() alone does not make a dialog modal as exec() does, so the modality has to be set
        // before it is shown.
        shown->setWindowModality(Qt::ApplicationModal);
    } else if (asked.first() == QLatin1String("menu")) {
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("Copy"));
        shown.reset(menu);
    } else {
        shown = std::make_unique<QWidget>();
    }
    // Optional, so the lock can be taken under a condition and still be held until the function
    // ends. Declared after the window, it is released before the window is destroyed.
    std::optional<QTimerLocker> lock;
    if (asked.contains(QStringLiteral("held")))
        lock.emplace("tst_QVexApplication holder");
    // exec() would wait here for a person; the check is at the show itself.
    shown->show();
    // Reached if showing the window did not stop the process. A failure here gives the child an
    // exit code other than 0, which the parent process then sees.
    QVERIFY(shown->isVisible());
}

// QFile::copy() does not overwrite, so copying the same name twice within one row fails. QVERIFY
// returns from the function it stands in without a value, which is why this helper is void.
void tst_QVexApplication::copyIntoFolder(const QString &name) const
{
    QDir().mkpath(folder());
    QVERIFY(QFile::copy(dataFile(name), folder() + name));
}

// Finds a palette by the name inside its file. Entries without a file path are passed over, so
// asking for "Basic" cannot return the built-in one. The pointer leads into the application's
// list; look the palette up again after a reload, or copy it first as
// renameToOwnNameChangesNothing() does. Null means no such palette was loaded.
const ColorPalette *tst_QVexApplication::loaded(const QString &name) const
{
    for (const ColorPalette &p : app()->palettes()) {
        if (p.name == name && !p.filePath.isEmpty())
            return &p;
    }
    return nullptr;
}

void tst_QVexApplication::instanceIsTheApplication()
{
    // The cast gives both sides the same pointer type, which QCOMPARE needs, and makes this a test
    // of identity.
    QCOMPARE(static_cast<QCoreApplication *>(app()), QCoreApplication::instance());
    QCOMPARE(app()->mainWindow(), &m_window);
}

void tst_QVexApplication::messageBoxes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("withParent");
    // Holds 1 or 0 for the two-way question, the button code for the three-way one, and -1 for
    // calls that return nothing.
    QTest::addColumn<int>("result");

    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int yesNoCancel = yesNo | QMessageBox::Cancel;
    QTest::newRow("question yes") << "question" << int(QMessageBox::Yes) << int(QMessageBox::Question) << yesNo << true << 1;
    QTest::newRow("question no") << "question" << int(QMessageBox::No) << int(QMessageBox::Question) << yesNo << true << 0;
    // Closing the box with Escape answers neither button.
    QTest::newRow("question escaped") << "question" << int(QMessageBox::NoButton) << int(QMessageBox::Question) << yesNo << true << 0;
    // The plain numbers are Qt's values of Yes, No and Cancel, so these rows pin the codes that
    // callers receive and not just a match between two uses of the enum.
    QTest::newRow("three-way yes") << "yesNoCancel" << 0x4000 << int(QMessageBox::Question) << yesNoCancel << true << 0x4000;
    QTest::newRow("three-way no") << "yesNoCancel" << 0x10000 << int(QMessageBox::Question) << yesNoCancel << true << 0x10000;
    QTest::newRow("three-way cancel") << "yesNoCancel" << 0x400000 << int(QMessageBox::Question) << yesNoCancel << true << 0x400000;
    QTest::newRow("information") << "information" << int(QMessageBox::Ok) << int(QMessageBox::Information) << int(QMessageBox::Ok) << true << -1;
    // Expects the hook to get a null parent: the main window is not put in its place.
    QTest::newRow("information without parent") << "informationNoParent" << int(QMessageBox::Ok) << int(QMessageBox::Information) << int(QMessageBox::Ok) << false << -1;
}

// Makes one call with a prepared answer, then compares both directions: what the hook was given
// and what the caller got back.
void tst_QVexApplication::messageBoxes()
{
    QFETCH(QString, call);
    QFETCH(int, answer);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(bool, withParent);
    QFETCH(int, result);

    // A widget other than m_window, so the check below can tell the parent of the call from the
    // application's main window.
    QWidget parent;
    m_answer = answer;
    const QString title = QStringLiteral("Title");
    const QString text = QStringLiteral("Some text\nover two lines");
    // Stays -1 for the information calls, which matches the result column of their rows.
    int got = -1;
    if (call == QLatin1String("question"))
        got = app()->question(&parent, title, text) ? 1 : 0;
    else if (call == QLatin1String("yesNoCancel"))
        got = app()->questionYesNoCancel(&parent, title, text);
    else if (call == QLatin1String("information"))
        app()->information(&parent, title, text);
    else
        app()->information(title, text);

    QCOMPARE(got, result);
    // Comes before the entries are read, because at(0) on an empty list would abort; a failed
    // QCOMPARE leaves the function here.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.at(0).parent, withParent ? &parent : nullptr);
    QCOMPARE(int(m_asked.at(0).icon), icon);
    QCOMPARE(int(m_asked.at(0).buttons), buttons);
    QCOMPARE(m_asked.at(0).title, title);
    QCOMPARE(m_asked.at(0).text, text);
}

// Without an answering hook the boxes are the program's own message
// dialog (title, text and buttons of the call), and the button pressed or
// the window closed is told as Qt's button code.
void tst_QVexApplication::boxesAreTheProgramsOwn_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("press"); // a button's text, or "" to close with Escape
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("result");
    const QStringList yesNoCancel{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    QTest::newRow("Save? Yes") << "yesNoCancel" << "Yes" << yesNoCancel << int(QMessageBox::Yes);
    QTest::newRow("Save? No") << "yesNoCancel" << "No" << yesNoCancel << int(QMessageBox::No);
    QTest::newRow("Save? Cancel") << "yesNoCancel" << "Cancel" << yesNoCancel << int(QMessageBox::Cancel);
    // Escape counts as Cancel where there is a Cancel button. In the Yes/No box further down it
    // makes question() return false.
    QTest::newRow("Save? escaped") << "yesNoCancel" << "" << yesNoCancel << int(QMessageBox::Cancel);
    QTest::newRow("Quit? Yes") << "question" << "Yes" << QStringList{QStringLiteral("Yes"), QStringLiteral("No")} << 1;
    QTest::newRow("Quit? escaped") << "question" << "" << QStringList{QStringLiteral("Yes"), QStringLiteral("No")} << 0;
    QTest::newRow("error") << "critical" << "OK" << QStringList{QStringLiteral("OK")} << -1;
}

// The call under test does not return until its dialog is answered, so a timer does the answering
// from inside the dialog's own event loop. It notes the class, text and buttons while the dialog
// is up, then presses the button of the row.
void tst_QVexApplication::boxesAreTheProgramsOwn()
{
    QFETCH(QString, call);
    QFETCH(QString, press);
    QFETCH(QStringList, buttons);
    QFETCH(int, result);
    // Takes the hook away, so that real windows appear.
    app()->setMessageAnswer(nullptr);
    QString className;
    QString shownText;
    QStringList shownButtons;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        // The first ticks may come before the dialog is up. The timer keeps running then and looks
        // again after 5 ms.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before anything is pressed, so that one dialog is read and answered once.
        poll.stop();
        className = QString::fromLatin1(dialog->metaObject()->className());
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
            shownText = label->text();
        // Stays null for an empty "press", and also if no button has the wanted text. Both end in
        // Escape, so the call still returns and the comparisons afterwards report what was wrong.
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons()) {
            // Removes the ampersand that marks the keyboard shortcut, so "&Yes" compares as "Yes".
            const QString text = button->text().remove(QLatin1Char('&'));
            shownButtons << text;
            if (text.compare(press, Qt::CaseInsensitive) == 0)
                chosen = button;
        }
        if (chosen)
            QTest::mouseClick(chosen, Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Has to run before the call below, which blocks until the timer has answered the dialog.
    poll.start();
    const QString text = QStringLiteral("Save modifications to project : show.zen ?");
    int got = -1;
    if (call == QLatin1String("yesNoCancel"))
        got = app()->questionYesNoCancel(&m_window, QStringLiteral("Save"), text);
    else if (call == QLatin1String("question"))
        got = app()->question(&m_window, QStringLiteral("Quit"), text) ? 1 : 0;
    else
        app()->critical(&m_window, QStringLiteral("Error"), text);
    // Puts the hook back before the first check. A failed QCOMPARE returns at once, and the tests
    // after it would then open real dialogs that nobody answers.
    initTestCase();
    QCOMPARE(className, QStringLiteral("QDialogMessage"));
    QCOMPARE(shownText, text);
    // The order of the buttons in the box depends on the platform's style, so both lists are
    // sorted before they are compared.
    std::sort(shownButtons.begin(), shownButtons.end());
    std::sort(buttons.begin(), buttons.end());
    // Upper case on both sides makes "Ok" and "OK" equal; the three-way box compares as
    // "CANCEL,NO,YES".
    QCOMPARE(shownButtons.join(QLatin1Char(',')).toUpper(), buttons.join(QLatin1Char(',')).toUpper());
    QCOMPARE(got, result);
}

void tst_QVexApplication::builtInPalettes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("colors");
    QTest::addColumn<bool>("achromatic");
    // Kept apart from the other components because the rows differ: the temperature colours leave
    // the intensity unset, the other three palettes set it.
    QTest::addColumn<bool>("intensitySet");

    QTest::newRow("black and white") << 0 << "Black And White"
                                     << QStringList{"FF000000", "FF7F7F7F", "FFFFFFFF"} << true << true;
    QTest::newRow("basic") << 1 << "Basic"
                           << QStringList{"FFFFFFFF", "FFFF0000", "FFFF7F00", "FFFFFF00", "FF00FF00",
                                          "FF00FFFF", "FF0000FF", "FF8B00FF", "FFFF00FF"}
                           << false << true;
    QTest::newRow("pastel") << 2 << "Pastel"
                            << QStringList{"FFFF5733", "FFFAC898", "FFFFFAA0", "FFC1E1C1", "FFA7C7E7",
                                           "FFC3B1E1", "FFF8C8DC"}
                            << false << true;
    // Black-body colours of 1500 to 7000 K, worked out with the formulas in
    // Python: (255,108,0) (255,136,13) (255,177,109) (255,205,166)
    // (255,228,205) (255,246,236) (242,242,255).
    QTest::newRow("temperature") << 3 << "Temperature"
                                 << QStringList{"FFFF6C00", "FFFF880D", "FFFFB16D", "FFFFCDA6", "FFFFE4CD",
                                                "FFFFF6EC", "FFF2F2FF"}
                                 << false << false;
}

void tst_QVexApplication::builtInPalettes()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QStringList, colors);
    QFETCH(bool, achromatic);
    QFETCH(bool, intensitySet);

    // Settles the number and order of the palettes first, so that at(index) below is in range and
    // means the palette of the row.
    QCOMPARE(namesOf(app()->defaultPalettes()), kBuiltInNames);
    const ColorPalette &p = app()->defaultPalettes().at(index);
    QCOMPARE(p.name, name);
    QCOMPARE(argbOf(p.colors), colors);
    QCOMPARE(p.achromatic, achromatic);
    QVERIFY(p.filePath.isEmpty());
    // Built-in colours mark just their first three components as set. The other five have to be
    // unset rather than set to zero, a difference that the ARGB comparison above cannot show.
    for (const QVexColor &c : p.colors) {
        for (int i = 0; i < 3; ++i)
            QVERIFY(c.isComponentSet(i));
        for (int i = 3; i < 8; ++i)
            QVERIFY(!c.isComponentSet(i));
        QCOMPARE(c.isComponentSet(QVexColor::Intensity), intensitySet);
    }

    // Resetting again builds the same four, not eight.
    app()->resetDefaultPalettes();
    QCOMPARE(app()->defaultPalettes().size(), 4);
}

void tst_QVexApplication::emptyOrMissingFolder_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << false;
    QTest::newRow("empty") << true;
}

// A folder that does not exist and one without files have to give the same result: the built-in
// palettes and nothing else.
void tst_QVexApplication::emptyOrMissingFolder()
{
    QFETCH(bool, create);
    if (create)
        QVERIFY(QDir().mkpath(folder()));
    // For the "missing" row this confirms that neither init() nor the load it does has made the
    // folder.
    QVERIFY(QDir(folder()).exists() == create);

    app()->loadColorPalettes();
    QCOMPARE(namesOf(app()->palettes()), kBuiltInNames);
    // colorPalettes() does not contain the built-in palettes, so it is empty where palettes() has
    // four entries.
    QVERIFY(app()->colorPalettes().isEmpty());
}

// An empty base folder selects the default place below the user's documents. The file saved here
// lies outside the folder of this row but still under m_home, so it is part of the snapshots that
// later tests take.
void tst_QVexApplication::defaultFolderIsInTheDocuments()
{
    app()->setPaletteBaseFolder(QString());
    // "PaletteTest" is the application name set in the entry point; changing it there changes this
    // path.
    const QString expected = m_home + QStringLiteral("/Documents/PaletteTest/Presets/Color Palettes/");
    QCOMPARE(folder(), expected);

    QVERIFY(app()->savePalette(fromTexts({kRed}), QStringLiteral("Doc")));
    QVERIFY(QFileInfo(expected + QStringLiteral("Doc.xml")).isFile());
    app()->loadColorPalettes();
    QVERIFY(loaded(QStringLiteral("Doc")));
}

void tst_QVexApplication::loadPaletteFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("isLoaded");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("colors");
    QTest::addColumn<bool>("achromatic");
    // Tells whether the palette also appears in colorPalettes(). The two files that repeat the
    // colours of a built-in palette are loaded but not listed; being achromatic alone does not
    // keep a palette out, as the white emitter row shows.
    QTest::addColumn<bool>("listed");

    // 128/255 reads back as 128; amber alone shows as (255, 190, 0).
    QTest::newRow("user palette") << "warm.xml" << true << "Warm" << QStringList{"FFFF8000", "FFFFBE00"} << false << true;
    QTest::newRow("greys repeat black and white")
        << "greys.xml" << true << "Greys" << QStringList{"FF000000", "FF7F7F7F", "FFFFFFFF"} << true << false;
    QTest::newRow("upper-case extension, repeats basic")
        << "basic-copy.XML" << true << "Basic again"
        << QStringList{"FFFFFFFF", "FFFF0000", "FFFF7F00", "FFFFFF00", "FF00FF00", "FF00FFFF", "FF0000FF",
                       "FF8B00FF", "FFFF00FF"}
        << false << false;
    // Half the white emitter is a mid grey: no saturation either.
    QTest::newRow("white emitter is achromatic")
        << "white-emitter.xml" << true << "White emitter" << QStringList{"FFFFFFFF", "FF808080"} << true << true;
    // A file that breaks off is still accepted, with the colours that could be read before the
    // break.
    QTest::newRow("truncated keeps what was read") << "truncated.xml" << true << "Cut" << QStringList{"FF0000FF"} << false << true;
    QTest::newRow("hidden file") << ".hidden.xml" << true << "Hidden" << QStringList{"FFFF00FF"} << false << true;
    // The name is taken from the file as it stands, path characters included.
    // nameInsideFileNeverPicksTheFile() checks that such a name is not used to find a file.
    QTest::newRow("name with a path") << "hostile.xml" << true << "../victim" << QStringList{"FF00FF00"} << false << true;
    // From here on the files are not loaded. The remaining columns are fillers, since the test
    // returns before it compares them.
    QTest::newRow("type 2") << "type2.xml" << false << QString() << QStringList() << false << false;
    QTest::newRow("no presets") << "nopresets.xml" << false << QString() << QStringList() << false << false;
    QTest::newRow("not xml") << "garbage.xml" << false << QString() << QStringList() << false << false;
    QTest::newRow("other extension") << "notes.txt" << false << QString() << QStringList() << false << false;
}

void tst_QVexApplication::loadPaletteFile()
{
    QFETCH(QString, file);
    QFETCH(bool, isLoaded);
    QFETCH(QString, name);
    QFETCH(QStringList, colors);
    QFETCH(bool, achromatic);
    QFETCH(bool, listed);

    copyIntoFolder(file);
    app()->loadColorPalettes();

    // Four built-in palettes come first, so a file that loads makes five and is found at index 4.
    QCOMPARE(app()->palettes().size(), isLoaded ? 5 : 4);
    QCOMPARE(namesOf(app()->palettes().mid(0, 4)), kBuiltInNames);
    QCOMPARE(app()->colorPalettes().size(), listed ? 1 : 0);
    if (!isLoaded)
        return;
    const ColorPalette &p = app()->palettes().at(4);
    QCOMPARE(p.name, name);
    QCOMPARE(argbOf(p.colors), colors);
    QCOMPARE(p.achromatic, achromatic);
    // The record keeps the path of the file it came from. Renaming and deleting by record depend
    // on this, since the name inside the file may differ from the file's own.
    QCOMPARE(p.filePath, QFileInfo(folder() + file).absoluteFilePath());
    if (listed)
        QCOMPARE(app()->colorPalettes().at(0).name, name);
}

// Loads the whole set of test files at once, together with a link and a folder that carry the
// right extension. A new palette file in the test data also has to be added to the expected lists
// here.
void tst_QVexApplication::loadOrderSkipsLinksAndFolders()
{
    // Without the Hidden flag the list would leave out ".hidden.xml".
    const QStringList files = QDir(QStringLiteral(ZEN_TEST_DATA "/palettes"))
                                  .entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : files)
        copyIntoFolder(f);
    // Points at a valid palette, so following the link would show as a second "Warm".
    QVERIFY(QFile::link(folder() + QStringLiteral("warm.xml"), folder() + QStringLiteral("link.xml")));
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("dir.xml")));
    // A valid palette one level down: it would appear as another "Warm" if the load went into
    // sub-folders.
    QVERIFY(QFile::copy(dataFile(QStringLiteral("warm.xml")), folder() + QStringLiteral("dir.xml/inner.xml")));

    app()->loadColorPalettes();
    // The order is that of the file names, not of the names inside: ".hidden.xml",
    // "basic-copy.XML", "greys.xml", "hostile.xml", "truncated.xml", "warm.xml",
    // "white-emitter.xml". The files that cannot be loaded leave no entry.
    QCOMPARE(namesOf(app()->palettes()),
             kBuiltInNames + (QStringList{"Hidden", "Basic again", "Greys", "../victim", "Cut", "Warm", "White emitter"}));
    // "Basic again" and "Greys" are missing because their colours repeat built-in palettes.
    QCOMPARE(namesOf(app()->colorPalettes()), (QStringList{"Hidden", "../victim", "Cut", "Warm", "White emitter"}));

    // Loading again rebuilds the list rather than adding to it.
    app()->loadColorPalettes();
    // Four built-in palettes and seven from files; adding to the old list would give more.
    QCOMPARE(app()->palettes().size(), 11);
}

void tst_QVexApplication::savedFileBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("colors");
    // The complete file, so attribute order, the missing XML declaration and the absence of line
    // breaks are part of what is checked.
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("two colours")
        << "My palette" << QStringList{kRed, kAmberOnly}
        << QByteArray("<PRESETS VERSION=\"1\" NAME=\"My palette\" TYPE=\"1\">"
                      "<PRESET VALUE=\"1/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1\"/>"
                      "<PRESET VALUE=\"0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0\"/></PRESETS>");
    // The name is escaped inside the XML but used as it is for the file name. In the C++ text a
    // hex escape runs on for as long as hex digits follow; the "t" and the space end it here.
    QTest::newRow("escaped UTF-8 name")
        << QString::fromUtf8("\xC3\x89t\xC3\xA9 & <co>") << QStringList{kHalfBlueWarm}
        << QByteArray("<PRESETS VERSION=\"1\" NAME=\"\xC3\x89t\xC3\xA9 &amp; &lt;co&gt;\" TYPE=\"1\">"
                      "<PRESET VALUE=\"0/0/0.5/0.25/0/0/0/0/0.75/0/0/1/1/0/0/0/0/1\"/></PRESETS>");
    QTest::newRow("no colours") << "Empty" << QStringList()
                                << QByteArray("<PRESETS VERSION=\"1\" NAME=\"Empty\" TYPE=\"1\"/>");
}

void tst_QVexApplication::savedFileBytes()
{
    QFETCH(QString, name);
    QFETCH(QStringList, colors);
    QFETCH(QByteArray, bytes);

    // The palette folder does not exist yet, so this test also shows that savePalette() creates
    // it.
    QVERIFY(!QDir(folder()).exists());
    QVERIFY(app()->savePalette(fromTexts(colors), name));
    QCOMPARE(readAll(folder() + name + QStringLiteral(".xml")), bytes);
    QVERIFY(m_asked.isEmpty());
    // Nothing but the palette itself: no temporary file is left behind.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{name + QStringLiteral(".xml")});
}

void tst_QVexApplication::saveLoadRoundTrip()
{
    const QList<QVexColor> colors = fromTexts({kRed, kAmberOnly, kHalfBlueWarm, kGreen});
    QVERIFY(app()->savePalette(colors, QStringLiteral("Round")));
    QCOMPARE(app()->palettes().size(), 4); // saving does not reload

    app()->loadColorPalettes();
    const ColorPalette *p = loaded(QStringLiteral("Round"));
    QVERIFY(p);
    // Compares the colours themselves, with values and set marks, not just the shade. This works
    // because 0, 1, 0.25, 0.5 and 0.75 come back from text exactly.
    QCOMPARE(p->colors, colors);
    QVERIFY(!p->achromatic);
    QCOMPARE(p->filePath, QFileInfo(folder() + QStringLiteral("Round.xml")).absoluteFilePath());
    QCOMPARE(namesOf(app()->colorPalettes()), QStringList{"Round"});
}

void tst_QVexApplication::overwriteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no keeps the old file") << int(QMessageBox::No) << false;
    QTest::newRow("yes replaces it") << int(QMessageBox::Yes) << true;
}

// Saves twice under one name. The first save has nothing to overwrite and asks nothing; the second
// asks once, and its return value follows the answer.
void tst_QVexApplication::overwriteQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    QVERIFY(app()->savePalette(fromTexts({kRed}), QStringLiteral("Same")));
    const QString path = folder() + QStringLiteral("Same.xml");
    const QByteArray before = readAll(path);
    QVERIFY(m_asked.isEmpty());

    m_answer = answer;
    QCOMPARE(app()->savePalette(fromTexts({kGreen, kAmberOnly}), QStringLiteral("Same")), replaced);
    QCOMPARE(m_asked.size(), 1);
    // savePalette() is given no parent, so its question belongs to the main window.
    QCOMPARE(m_asked.at(0).parent, &m_window);
    QCOMPARE(int(m_asked.at(0).icon), int(QMessageBox::Question));
    QCOMPARE(int(m_asked.at(0).buttons), int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(m_asked.at(0).title, QStringLiteral("Save preset"));
    QCOMPARE(m_asked.at(0).text, QStringLiteral("A preset with the same name already exists.\nWould you like to overwrite it ?"));

    // Saving does not change the loaded list, so it is read again to see which colours the file
    // now holds.
    app()->loadColorPalettes();
    if (replaced) {
        QCOMPARE(loaded(QStringLiteral("Same"))->colors, fromTexts({kGreen, kAmberOnly}));
    } else {
        QCOMPARE(readAll(path), before);
        QCOMPARE(loaded(QStringLiteral("Same"))->colors, fromTexts({kRed}));
    }
    // Neither answer may leave a second or temporary file behind.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Same.xml"});
}

void tst_QVexApplication::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../evil";
    QTest::newRow("two levels up") << "../../evil";
    QTest::newRow("sub-folder") << "sub/evil";
    QTest::newRow("absolute") << "/evil";
    QTest::newRow("backslash") << "..\\evil";
    // Not just names that lead out of the folder are refused: with the extension added, ".." would
    // be "...xml", "." would be "..xml" and an empty name ".xml", all inside the folder.
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("empty") << "";
}

// A refused name has to fail in saving, renaming and both ways of deleting, without a question and
// without any change on disk.
void tst_QVexApplication::refusedNames()
{
    QFETCH(QString, name);
    QVERIFY(!QVexApplication::isValidPaletteName(name));

    // A palette to rename, and a file where the name would lead.
    QVERIFY(app()->savePalette(fromTexts({kRed}), QStringLiteral("Keep")));
    // Where the name would lead if it were simply joined to the folder. Having a real file there
    // means an overwrite or a delete would be noticed, where a missing file could make the calls
    // fail for another reason.
    const QString target = folder() + name + QStringLiteral(".xml");
    QVERIFY(writeFile(target, "target"));
    app()->loadColorPalettes();
    const ColorPalette *keep = loaded(QStringLiteral("Keep"));
    QVERIFY(keep);
    // Taken after the set-up is complete, so a difference at the end comes from the four calls
    // below.
    const QMap<QString, QByteArray> before = snapshot(m_home);

    QVERIFY(!app()->savePalette(fromTexts({kGreen}), name));
    QVERIFY(!app()->renamePalette(*keep, name));
    QVERIFY(!app()->deletePalette(name, false));
    QVERIFY(!app()->deletePalette(name, true));

    // The target file exists, yet nobody is asked about overwriting it: the name is turned down
    // before that.
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(snapshot(m_home), before);
}

void tst_QVexApplication::nameInsideFileNeverPicksTheFile_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("rename") << "rename";
    QTest::newRow("delete") << "delete";
    QTest::newRow("delete to trash") << "trash";
}

void tst_QVexApplication::nameInsideFileNeverPicksTheFile()
{
    QFETCH(QString, operation);

    // hostile.xml says its name is "../victim"; the file that name points at
    // must survive whatever happens to the palette.
    copyIntoFolder(QStringLiteral("hostile.xml"));
    const QString victim = folder() + QStringLiteral("../victim.xml");
    QVERIFY(writeFile(victim, "victim"));
    app()->loadColorPalettes();
    // Looked up by the name inside the file, although the file itself is called hostile.xml.
    const ColorPalette *p = loaded(QStringLiteral("../victim"));
    QVERIFY(p);

    if (operation == QLatin1String("rename")) {
        // The old file comes from the path in the record and the new one from the argument, so
        // hostile.xml becomes Safe.xml, and the name inside is rewritten as well.
        QVERIFY(app()->renamePalette(*p, QStringLiteral("Safe")));
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Safe.xml"});
        QVERIFY(readAll(folder() + QStringLiteral("Safe.xml")).contains("NAME=\"Safe\""));
    } else {
        QVERIFY(app()->deletePalette(*p, operation == QLatin1String("trash")));
        QVERIFY(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    QCOMPARE(readAll(victim), QByteArray("victim"));
    QVERIFY(m_asked.isEmpty());
}

void tst_QVexApplication::renameRoundTrip()
{
    const QList<QVexColor> colors = fromTexts({kHalfBlueWarm, kRed});
    QVERIFY(app()->savePalette(colors, QStringLiteral("Old")));
    app()->loadColorPalettes();
    const ColorPalette *p = loaded(QStringLiteral("Old"));
    QVERIFY(p);

    QVERIFY(app()->renamePalette(*p, QStringLiteral("New")));
    QVERIFY(m_asked.isEmpty());
    // Just the new file is there: a rename removes the old one as well as writing the new one.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"New.xml"});

    app()->loadColorPalettes();
    QCOMPARE(namesOf(app()->colorPalettes()), QStringList{"New"});
    QCOMPARE(loaded(QStringLiteral("New"))->colors, colors);
}

void tst_QVexApplication::renameToOwnNameChangesNothing()
{
    // The file's own name and the name inside it differ: neither renaming to
    // the inner name nor to the file's name may lose the file.
    copyIntoFolder(QStringLiteral("warm.xml"));
    const QString path = folder() + QStringLiteral("warm.xml");
    const QByteArray before = readAll(path);
    app()->loadColorPalettes();
    const ColorPalette *p = loaded(QStringLiteral("Warm"));
    QVERIFY(p);
    // A copy, because its colours are still needed after the reload at the end, which rebuilds the
    // list that p points into.
    const ColorPalette copy = *p;

    // The name inside is "Warm" already, so the call succeeds and leaves the file byte for byte as
    // it was.
    QVERIFY(app()->renamePalette(copy, QStringLiteral("Warm")));
    QCOMPARE(readAll(path), before);

    // The target, warm.xml, is the palette's own file. No overwrite question may come up, and the
    // file has to remain, now with "warm" as the name inside; the lookup below would fail
    // otherwise.
    QVERIFY(app()->renamePalette(copy, QStringLiteral("warm")));
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"warm.xml"});
    app()->loadColorPalettes();
    // The text form keeps six digits, so 128/255 comes back as the same
    // 8-bit colour rather than the same float.
    QCOMPARE(argbOf(loaded(QStringLiteral("warm"))->colors), argbOf(copy.colors));
}

void tst_QVexApplication::renameOntoAnotherPalette_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("no keeps both") << int(QMessageBox::No) << false;
    QTest::newRow("yes replaces the other") << int(QMessageBox::Yes) << true;
}

// Palette A is red and B green, so the colours tell which one survived. Answering yes leaves one
// file, B.xml, with the red of A; answering no leaves both files as they were.
void tst_QVexApplication::renameOntoAnotherPalette()
{
    QFETCH(int, answer);
    QFETCH(bool, renamed);

    QVERIFY(app()->savePalette(fromTexts({kRed}), QStringLiteral("A")));
    QVERIFY(app()->savePalette(fromTexts({kGreen}), QStringLiteral("B")));
    const QByteArray a = readAll(folder() + QStringLiteral("A.xml"));
    const QByteArray b = readAll(folder() + QStringLiteral("B.xml"));
    app()->loadColorPalettes();

    m_answer = answer;
    // The return value tells whether the rename was done, so a "no" gives false just as a failure
    // does.
    QCOMPARE(app()->renamePalette(*loaded(QStringLiteral("A")), QStringLiteral("B")), renamed);
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.at(0).title, QStringLiteral("Save preset"));

    if (renamed) {
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"B.xml"});
        app()->loadColorPalettes();
        QCOMPARE(loaded(QStringLiteral("B"))->colors, fromTexts({kRed}));
    } else {
        QCOMPARE(readAll(folder() + QStringLiteral("A.xml")), a);
        QCOMPARE(readAll(folder() + QStringLiteral("B.xml")), b);
    }
}

// The old file may go once the new one is written, and not before. With a write that cannot
// succeed, the palette has to remain under its old name.
void tst_QVexApplication::renameFailedWriteKeepsTheOldFile()
{
    QVERIFY(app()->savePalette(fromTexts({kRed}), QStringLiteral("Old")));
    const QByteArray before = readAll(folder() + QStringLiteral("Old.xml"));
    // A folder where the new file should go: the write cannot succeed, even
    // for a user who may write anywhere.
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("Blocked.xml")));
    app()->loadColorPalettes();

    QVERIFY(!app()->renamePalette(*loaded(QStringLiteral("Old")), QStringLiteral("Blocked")));
    QCOMPARE(readAll(folder() + QStringLiteral("Old.xml")), before);
    QVERIFY(QFileInfo(folder() + QStringLiteral("Blocked.xml")).isDir());
    // The filter takes files and not folders, so "Blocked.xml" does not appear; a temporary file
    // left by the failed write would.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Old.xml"});
}

void tst_QVexApplication::deletePalette_data()
{
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<bool>("byRecord");
    QTest::newRow("by name, to the trash") << true << false;
    QTest::newRow("by name, for good") << false << false;
    QTest::newRow("by record, to the trash") << true << true;
    QTest::newRow("by record, for good") << false << true;
}

// Covers both forms of deletePalette(), by name and by loaded record, each to the trash and for
// good. A second palette stays in the folder to show that just the chosen one goes.
void tst_QVexApplication::deletePalette()
{
    QFETCH(bool, toTrash);
    QFETCH(bool, byRecord);

    // Each row starts with no trash, so no earlier row's entry renames this one.
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash")).removeRecursively();
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/");
    QVERIFY(app()->savePalette(fromTexts({kRed, kGreen}), QStringLiteral("Gone")));
    QVERIFY(app()->savePalette(fromTexts({kGreen}), QStringLiteral("Stays")));
    // Read before the delete, to compare with the copy in the trash.
    const QByteArray bytes = readAll(folder() + QStringLiteral("Gone.xml"));
    // The form that takes a record needs a palette loaded from its file, since that is where the
    // path comes from.
    app()->loadColorPalettes();

    if (byRecord)
        QVERIFY(app()->deletePalette(*loaded(QStringLiteral("Gone")), toTrash));
    else
        QVERIFY(app()->deletePalette(QStringLiteral("Gone"), toTrash));

    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Stays.xml"});
    if (toTrash)
        QCOMPARE(readAll(trash + QStringLiteral("Gone.xml")), bytes);
    else
        QVERIFY(!QFileInfo::exists(trash + QStringLiteral("Gone.xml")));
}

void tst_QVexApplication::deleteWithoutFile()
{
    QVERIFY(app()->savePalette(fromTexts({kGreen}), QStringLiteral("Stays")));
    const QMap<QString, QByteArray> before = snapshot(m_home);

    QVERIFY(!app()->deletePalette(QStringLiteral("Nothing"), true));
    QVERIFY(!app()->deletePalette(QStringLiteral("Nothing"), false));
    // A built-in palette has no file; one of the same name must not go.
    QVERIFY(app()->savePalette(fromTexts({kGreen}), QStringLiteral("Basic")));
    // Taken once Basic.xml exists, so the comparison below would notice if the delete had removed
    // it.
    const QMap<QString, QByteArray> withBasic = snapshot(m_home);
    // Index 1 is the built-in "Basic". Its file path is empty, and the call has to fail rather
    // than fall back on the name and take the user's Basic.xml.
    QVERIFY(!app()->deletePalette(app()->defaultPalettes().at(1), true));
    QCOMPARE(snapshot(m_home), withBasic);
    // Makes sure that the save really added a file; without one the comparison above would prove
    // nothing.
    QVERIFY(withBasic.size() > before.size());
}

void tst_QVexApplication::paletteStripPixmap_data()
{
    QTest::addColumn<QStringList>("colors");
    // x positions and the ARGB expected there (row 0 and row 9 alike).
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QStringList>("expected");

    const QString blue = QStringLiteral("0/0/1/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1");
    QTest::newRow("empty") << QStringList() << QList<int>{0, 50, 99} << QStringList{"00000000", "00000000", "00000000"};
    // One stripe of 100 / 1 = 100 pixels, so the last column is covered as well.
    QTest::newRow("one colour fills all") << QStringList{kRed} << QList<int>{0, 99} << QStringList{"FFFF0000", "FFFF0000"};
    // 100 / 3 = 33: stripes 0-32, 33-65, 66-98, column 99 stays clear.
    QTest::newRow("three colours")
        << QStringList{kRed, kGreen, blue} << QList<int>{0, 32, 33, 65, 66, 98, 99}
        << QStringList{"FFFF0000", "FFFF0000", "FF00FF00", "FF00FF00", "FF0000FF", "FF0000FF", "00000000"};
    // 100 / 7 = 14: the last stripe ends at 97, amber shows as (255, 190, 0).
    QTest::newRow("seven colours")
        << QStringList{kRed, kRed, kRed, kRed, kRed, kRed, kAmberOnly} << QList<int>{83, 84, 97, 98, 99}
        << QStringList{"FFFF0000", "FFFFBE00", "FFFFBE00", "00000000", "00000000"};
    // 100 / 101 is 0 in whole numbers, so the stripes have no width and the image stays clear.
    QTest::newRow("more colours than pixels")
        << QStringList(QVector<QString>(101, kRed).toList()) << QList<int>{0, 99} << QStringList{"00000000", "00000000"};
}

void tst_QVexApplication::paletteStripPixmap()
{
    QFETCH(QStringList, colors);
    QFETCH(QList<int>, xs);
    QFETCH(QStringList, expected);

    // A fixed format with alpha makes the pixel values comparable whatever format the pixmap has,
    // and lets clear columns read as 00000000.
    const QImage image = QVexApplication::paletteStripPixmap(fromTexts(colors)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(100, 10));
    // Rows 0 and 9 are the top and bottom of the 10-pixel strip, so a stripe that does not reach
    // the full height is found.
    for (int i = 0; i < xs.size(); ++i) {
        QCOMPARE(argb(image.pixel(xs.at(i), 0)), expected.at(i));
        QCOMPARE(argb(image.pixel(xs.at(i), 9)), expected.at(i));
    }
}

void tst_QVexApplication::favoriteColorsRoundTrip_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("line");

    // The INI lines are those of Qt's settings format for a string list.
    QTest::newRow("none") << QStringList() << QByteArray("favoritesColors=@Invalid()");
    QTest::newRow("one") << QStringList{kRed} << QByteArray("favoritesColors=1/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1");
    QTest::newRow("three")
        << QStringList{kRed, kAmberOnly, kHalfBlueWarm}
        << QByteArray("favoritesColors=1/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1, 0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0, "
                      "0/0/0.5/0.25/0/0/0/0/0.75/0/0/1/1/0/0/0/0/1");
}

void tst_QVexApplication::favoriteColorsRoundTrip()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, line);

    const QString ini = m_base + QStringLiteral("_global.ini");
    app()->setFavoriteColors(fromTexts(texts));
    {
        // The braces matter: QSettings writes its changes to the file at the latest when it is
        // destroyed, which has to happen before the file is read below.
        QSettings settings(ini, QSettings::IniFormat);
        app()->writeFavoriteColors(settings);
    }
    // Compares whole lines, so text added before or after the entry would fail.
    QVERIFY(readAll(ini).split('\n').contains(line));

    // Fills the list with four other colours, more than any row has. Reading has to replace the
    // list; adding to it, or overwriting just the first entries, would leave greens behind.
    app()->setFavoriteColors(fromTexts({kGreen, kGreen, kGreen, kGreen}));
    QSettings settings(ini, QSettings::IniFormat);
    app()->readFavoriteColors(settings);
    QCOMPARE(app()->favoriteColors(), fromTexts(texts));
}

void tst_QVexApplication::favoriteColorsFromStoredSettings()
{
    QSettings settings(dataFile(QStringLiteral("favourites.ini")), QSettings::IniFormat);
    app()->readFavoriteColors(settings);
    const QList<QVexColor> colors = app()->favoriteColors();
    // An entry that is no colour text still takes its place, as an empty colour.
    QCOMPARE(argbOf(colors), (QStringList{"FFFF0000", "FFFFBE00", "FF000000", "FF808080"}));
    QVERIFY(colors.at(0).isComponentSet(QVexColor::Intensity));
    // Amber is shown as (255, 190, 0), but that red belongs to the display colour alone and must
    // not appear as a set component.
    QVERIFY(!colors.at(1).isComponentSet(QVexColor::Red));
    QVERIFY(colors.at(1).isComponentSet(QVexColor::Amber));
    QVERIFY(!colors.at(2).hasAnyComponent());

    // A missing key leaves an empty list.
    QSettings none(m_base + QStringLiteral("none.ini"), QSettings::IniFormat);
    // The list still holds the four colours read above, so an empty result means they were
    // replaced and not just left unread.
    app()->readFavoriteColors(none);
    QVERIFY(app()->favoriteColors().isEmpty());
}

// The order of the steps counts: the home folder is arranged before the application is built, and
// the application before the test object, which contains a widget. Destruction runs the other way,
// so the temporary folder goes last.
ZEN_TEST_ENTRY(int argc, char **argv)
{
    QTemporaryDir home;
    const QString path = useOwnHome(home);
    if (path.isEmpty())
        return 1;

    QVexApplication app(argc, argv);
    // The name is part of the default palette folder that defaultFolderIsInTheDocuments() expects.
    QCoreApplication::setApplicationName(QStringLiteral("PaletteTest"));
    tst_QVexApplication test(path);
    // Returns 0 if nothing failed. As the exit code of the process it is also what
    // windowsThatWaitNeedAFreeLock() reads from its child.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QVexApplication.moc"
