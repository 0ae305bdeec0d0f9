#pragma once

// The controller's main window in its frame, as start-up builds it, with the
// program's project procedures, settings in a file of the test's own and the
// message boxes answered by the test.

#include "CFixtureAddr.h"
#include "CMidiManager.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "ProfileLibrary.h"
#include "QGlobalIni.h"
#include "QPXR5MainWindowBorderless.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5Style.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "RVK_Simulator.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

// The screen the window starts on, as a desktop's: the test platform's own
// is 800 x 600, smaller than any the program is made for.
const QRect kScreen(0, 0, 1920, 1050);

// One of the controller's sample projects.
inline QString projectData(const QString &name)
{
    // Cleaned first: this folder has no data folder to step out of.
    return QFileInfo(QDir::cleanPath(QStringLiteral(ZEN_TEST_DATA "/../../../app/data/projects/") + name))
        .absoluteFilePath();
}

// Hands the next modal dialog to answer as soon as it shows: the dialog's
// own event loop runs the answer. Call it before opening the dialog.
inline void answerNextModal(QObject *context, std::function<void(QWidget *)> answer)
{
    auto *poll = new QTimer(context);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, context, [poll, answer] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start();
}

// A simulated one-port USB interface, plugged and listed by the library;
// its arrival is still to be told to the output manager.
inline RVK_Device *plugSimulatedInterface(quint32 serial)
{
    RVK_SimulatedDeviceSpec spec;
    spec.serial = serial;
    spec.name = QStringLiteral("Sim USB");
    spec.model = 9;
    spec.busKind = RVK_Device::Usb;
    spec.dmxPorts = 1;
    RVK_Device *device = libRVH()->plugDevice(spec);
    libRVH()->flush();
    return device;
}

// Types each text into the dialog's line edits in order, then Return in the
// last: the lock windows take Return as Ok.
inline void typePasswords(QWidget *dialog, const QStringList &texts)
{
    const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
    for (int i = 0; i < texts.size() && i < edits.size(); ++i)
        QTest::keyClicks(edits.at(i), texts.at(i));
    if (!edits.isEmpty())
        QTest::keyClick(edits.value(texts.size() - 1, edits.last()), Qt::Key_Return);
}

struct MainWindowRig
{
    struct Box
    {
        QString title;
        QString text;
    };

    QTemporaryDir dir;
    QList<Box> boxes;
    // What the next question is answered with.
    int answer = QMessageBox::Yes;
    QZentrova5Style *style = nullptr;
    QPXR5MainWindowBorderless *frame = nullptr;
    QZentrova5MainWindow *window = nullptr;

    QString iniPath() const { return dir.filePath(QStringLiteral("_global.ini")); }

    // Once per test program.
    void setUp()
    {
        // The rig answers message boxes and hands the window over through
        // the program's own application object; a plain QApplication made
        // by the test's entry would have those members written past its end.
        if (!QVexApplication::instance())
            qFatal("MainWindowRig needs a QVexApplication: make one in the test's entry");
        QGlobalIni::setFilePath(iniPath());
        setBeamImageSize(36);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CFixtureAddr::setUniverseMaximum(100);
        // Cleaned before use: this folder has no data folder to step out of.
        setProfileLibraryPathOverride(QDir::cleanPath(
            QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../../profiles/data/Tessary")).absoluteFilePath()));
        QtVexCore::instance()->setMissingProfileAnswer([](const QString &) { return QString(); });
        static_cast<QVexApplication *>(QCoreApplication::instance())
            ->setMessageAnswer([this](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                      QMessageBox::StandardButtons) {
                boxes.append({title, text});
                return answer;
            });
        style = new QZentrova5Style;
        QtVexMappingManager::createInstance();
    }

    void tearDown()
    {
        close();
        QtVexMappingManager::destroyInstance();
        CZentrova5Project::deleteCurrentProject();
        HardwareOutputManager::instance()->setDeviceList(nullptr);
        CMidiManager::deleteInstance();
        delete style;
        setProfileLibraryPathOverride(QString());
        QGlobalIni::setFilePath(QString());
    }

    // The settings the window starts from; an empty text starts afresh.
    bool writeIni(const QByteArray &ini)
    {
        QFile file(iniPath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(ini) == ini.size();
    }

    // A window as start-up makes it from these settings.
    bool open(const QByteArray &ini = QByteArray())
    {
        close();
        return writeIni(ini) && start();
    }

    // What the password "abc" is kept as.
    static QByteArray abcHash()
    {
        return QByteArray::fromHex("c30411768506ebe1c2871b1ee2e87d38df342317300a9b97a95ec6a8");
    }

    // A window started locked with the password "abc": index 2 locks
    // CONTROL, 4 TOUCH.
    bool openLocked(int index, const QByteArray &ini = QByteArray())
    {
        close();
        if (!writeIni(ini))
            return false;
        {
            QGlobalIni settings;
            settings.setValue(QStringLiteral("LockIndex"), index);
            settings.setValue(QStringLiteral("LockHash"), abcHash());
        }
        return start();
    }

    // A window as start-up makes it from the settings as they are: framed,
    // initialised, shown.
    bool start()
    {
        makeWindow();
        window->initialize();
        frame->restoreWindowGeometry(kScreen);
        frame->show();
        return QTest::qWaitForWindowExposed(frame);
    }

    // As the program starts: the window shown without its screens,
    // `beforeScreens` run (a project opened, say), then the screens built.
    bool startWithScreensAfter(const std::function<void()> &beforeScreens)
    {
        makeWindow();
        window->startWithoutScreens();
        frame->restoreWindowGeometry(kScreen);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame))
            return false;
        beforeScreens();
        window->buildScreens();
        return true;
    }

    void makeWindow()
    {
        close();
        boxes.clear();
        answer = QMessageBox::Yes;
        frame = new QPXR5MainWindowBorderless(QStringLiteral("Zentrova5"));
        window = new QZentrova5MainWindow;
        Zentrova5ProjectFileProcedures::install(*window);
        static_cast<QVexApplication *>(QCoreApplication::instance())->setMainWindow(window);
        frame->setMainWidget(window);
        frame->setMinimumSize(1000, 700);
    }

    // The program's style sheet on the window, as start-up puts it there:
    // it sets the sizes of texts and controls.
    void applyProgramStyle()
    {
        loadProgramFonts();
        style->styleSheet();
        style->applyTo(window);
    }

    // The frame goes, and the window with it; deferred deletions run.
    void close()
    {
        delete frame;
        frame = nullptr;
        window = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QVariant setting(const QString &key) const { return QGlobalIni().value(key); }
    bool hasSetting(const QString &key) const { return QGlobalIni().contains(key); }
};

// The base of the test classes that drive the window: the rig set up once
// and taken down after the last case.
class MainWindowTestCase : public QObject
{
    Q_OBJECT

protected:
    MainWindowRig m_rig;

private slots:
    void initTestCase()
    {
        QVERIFY(m_rig.dir.isValid());
        m_rig.setUp();
    }
    void cleanupTestCase() { m_rig.tearDown(); }
};
