/*
 * Drives the real main window through simulated clicks, emitted signals and direct calls, and
 * checks what arrives in the audio manager, the mapping manager, the undo stack, the project and
 * the started programs. The managers are singletons of one application object made in the entry
 * point, so their state can outlive a single test. Each test therefore calls open() first, which
 * makes the services once and then a window through the rig. Modal dialogs hold the triggering
 * call in their own event loop, so the answer to one is arranged before the step that opens it.
 */
#include "MainWindowRig.h"

#include "AudioManager.h"
#include "BpmManager.h"
#include "CMidiMessage.h"
#include "CPULoadWidget.h"
#include "CShowLive.h"
#include "CTriggerEvent.h"
#include "CZentrova5TriggerHost.h"
#include "CZentrovaTouchPage.h"
#include "CZov3E2.h"
#include "QBpmWidget.h"
#include "QInputIndicatorWidget.h"
#include "QPXR5MainWindowTitleBar.h"
#include "QPreferencesWindow.h"
#include "QTMCIconButton.h"
#include "QTMCPulseSlider.h"
#include "QTimerLocker.h"
#include "QVexDialog.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QWidgetEventWatcher.h"
#include "QtVexRemoteProtocolManager.h"
#include "Zentrova5.h"
#include "Zov3E2_SharedSettings.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QPushButton>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

// The tool bar on the right of the title, the Tools menu's programs and
// windows, and the touch controls made from the tool bar's controls, all in
// the program's own application object.
class tst_MainWindowToolBar : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    Zentrova5 *app() const { return Zentrova5::instance(); }

    // The services before the window, as start-up makes them; the link
    // polls only when a test says so.
    bool open(const QByteArray &ini = QByteArray())
    {
        // The visualizer link tells whether the services exist: the first test to open makes them
        // and later ones reuse them. Polling, address and port are set before createServices(), so
        // that the services find these values when they are made.
        if (!app()->visualizerLink()) {
            CZov3E2::setPollingThreadEnabled(false);
            // The remote-app server listens on loopback only, on any free port.
            QtVexRemoteProtocolManager::instance()->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
            QtVexRemoteProtocolManager::instance()->setDiscoveryPort(0);
            app()->createServices();
        }
        return m_rig.open(ini);
    }

    QToolButton *toolButton(QAction *action) const
    {
        // A click needs a widget, and an action has none of its own: the tool bar gives the one it
        // shows for the action. The cast yields null where that widget is no QToolButton, such as
        // a slider or a separator line.
        auto *toolBar = window()->toolBarContainer()->findChild<QToolBar *>(QStringLiteral("MainMenuRightToolBar"));
        return qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
    }

    // Answers the next message box by its first button and keeps its text.
    void readNextMessage(QString *text, QDialogButtonBox::StandardButton button = QDialogButtonBox::Ok)
    {
        // Call this before the step that opens the box, since that step returns only once the box
        // is closed. The lambda keeps the pointer, so the caller's string must live until the
        // answer; it keeps its old value if the box has no message label.
        answerNextModal(window(), [text, button](QWidget *dialog) {
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                *text = label->text();
            if (QPushButton *choice = dialog->findChild<QDialogButtonBox *>()->button(button))
                choice->click();
        });
    }

    static QString deviceToolPath() { return Zentrova5::deviceToolPath(); }

    // A simulated interface, open as one the user chose to use.
    RVK_Device *plugDevice(quint32 serial)
    {
        // The setting is written before the arrival is reported, so that the manager finds the
        // interface already chosen: serial 7301 gives "device/7301" = true. The slot is called
        // directly, so a caller can check isOpen() as soon as this returns.
        RVK_Device *device = plugSimulatedInterface(serial);
        QGlobalIni().setValue(QStringLiteral("device/%1").arg(serial), true);
        HardwareOutputManager::instance()->onSlotDeviceArrival(device);
        return device;
    }

    void unplugDevice(RVK_Device *device, quint32 serial)
    {
        // The manager lets go of the device while it is still plugged in; only then does the
        // simulated library take it out by its serial and flush.
        HardwareOutputManager::instance()->closeDevice(device);
        libRVH()->unplugDevice(serial);
        libRVH()->flush();
    }

private slots:
    void cleanup()
    {
        // Objects handed to deleteLater() would otherwise wait for an event loop and die in the
        // middle of a later test. The threshold goes back to 0.5 because the audio manager
        // outlives the window, and a value left by a slider test would be the next test's start.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (AudioManager *audio = AudioManager::instance())
            audio->setPulseThreshold(0.5f);
    }

    void toolBarItemsInOrder()
    {
        QVERIFY(open());
        QWidget *container = window()->toolBarContainer();
        // The frame's title bar holds it at the right, first.
        QPXR5MainWindowTitleBar *titleBar = m_rig.frame->findChild<QPXR5MainWindowTitleBar *>();
        QVERIFY(titleBar);
        QVERIFY(titleBar->isAncestorOf(container));
        auto *outer = qobject_cast<QHBoxLayout *>(container->layout());
        QVERIFY(outer);
        QCOMPARE(outer->count(), 3);
        QCOMPARE(outer->itemAt(0)->widget(), static_cast<QWidget *>(window()->beatGoButton()));
        auto *toolBar = qobject_cast<QToolBar *>(outer->itemAt(1)->widget());
        QVERIFY(toolBar);
        QCOMPARE(toolBar->objectName(), QStringLiteral("MainMenuRightToolBar"));
        QCOMPARE(outer->itemAt(2)->widget(), static_cast<QWidget *>(window()->engineLoadGauge()));

        // Widgets without an object name are listed by their class, which is why the mapping
        // buttons stand in the expected order as plain QToolButton entries.
        QStringList items;
        for (QAction *action : toolBar->actions()) {
            QWidget *widget = toolBar->widgetForAction(action);
            items << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                      : widget->objectName());
        }
        const QStringList expected{"MainWindowVLine", "BpmWidget",      "ToolBarButton",   "MainWindowVLine",
                                   "PulseLabel",      "PulseSlider",    "MainWindowVLine", "QToolButton",
                                   "QToolButton",     "QToolButton",    "QInputIndicatorWidget",
                                   "MainWindowVLine", "LockToolButton", "MainWindowVLine"};
        // Joined into one string, so that a failure prints both orders whole.
        QCOMPARE(items.join(' '), expected.join(' '));
        // Index 2 is the entry called "ToolBarButton". The name alone does not say which button it
        // is, so the pointer is compared too.
        QCOMPARE(toolBar->widgetForAction(toolBar->actions().at(2)),
                 static_cast<QWidget *>(window()->tapTempoButton()));
        QCOMPARE(window()->beatGoButton()->toolTip(), QStringLiteral("Beat Go"));
        QCOMPARE(window()->tapTempoButton()->toolTip(), QStringLiteral("Tap Tempo"));
        QCOMPARE(window()->pulseLabel()->toolTip(), QStringLiteral("Set Pulse Threshold"));
        // Sizes go through scaledLength(), as the window's own do, so the check does not depend on
        // the display's scale.
        QCOMPARE(window()->beatGoButton()->size(),
                 QSize(QVexStyle::scaledLength(55), QVexStyle::scaledLength(34)));
        QCOMPARE(window()->bpmWidget()->size(), QSize(QVexStyle::scaledLength(98), QVexStyle::scaledLength(34)));
        QCOMPARE(window()->pulseSlider()->property("TouchName").toString(), QStringLiteral("Pulse"));
        QVERIFY(!window()->beatGoButton()->isCheckable());
        QCOMPARE(window()->mappingActions().at(0)->text(), QStringLiteral("Map Keyboard"));
        QCOMPARE(window()->mappingActions().at(2)->text(), QStringLiteral("Map TOUCH"));
        QCOMPARE(window()->pulseLabel()->palette().color(QPalette::ButtonText), QVexStyle::instance()->color(34));
    }

    void beatGoRaisesOnePulseForTheNextTick()
    {
        QVERIFY(open());
        // Cleared first, so that the 1 after the click can only come from the click. The tick is
        // then run by hand with goPulse as the one service set here, and must take the pulse back
        // to 0, or a single click would fire again at the next tick.
        app()->goPulse.store(0);
        QTest::mouseClick(window()->beatGoButton(), Qt::LeftButton);
        QCOMPARE(int(app()->goPulse.load()), 1);
        Zentrova5::TickServices services;
        services.goPulse = &app()->goPulse;
        Zentrova5::runTick(*project(), services);
        QCOMPARE(int(app()->goPulse.load()), 0);
    }

    void tempoReachesTheDisplayAndItsSettings()
    {
        QVERIFY(open());
        BpmManager *tempo = BpmManager::instance();
        QVERIFY(tempo);
        emit tempo->tempoChanged(131.5);
        QCOMPARE(window()->bpmWidget()->tempo(), 131.5);
        // Puts the remembered page at a known value before the click is tried.
        window()->setPreferencesPage(0);
        // The settings open as a modal window: close it from its own loop.
        int shownPage = -1;
        // onSettingsClicked() does not return while the settings are open, so the timer has to be
        // running before the call and fires inside the modal loop. It returns early until the
        // window is visible, then stops itself before closing it, so the page is read once. A
        // shownPage still at -1 means that the window never came.
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&poll, &shownPage] {
            auto *preferences = qobject_cast<QPreferencesWindow *>(QApplication::activeModalWidget());
            if (!preferences || !preferences->isVisible())
                return;
            poll.stop();
            shownPage = preferences->currentPage();
            preferences->close();
        });
        poll.start();
        window()->bpmWidget()->onSettingsClicked();
        QCOMPARE(shownPage, int(QBpmWidget::tempoSettingsPage));
        QCOMPARE(window()->preferencesPage(), int(QBpmWidget::tempoSettingsPage));
    }

    void pulseSliderSetsTheThreshold_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<float>("threshold");
        QTest::newRow("left end") << 0 << 0.0f;
        // The width is known only once the window is open, so -1 stands for the last pixel.
        QTest::newRow("right end") << -1 << 1.0f;
    }

    void pulseSliderSetsTheThreshold()
    {
        QFETCH(int, x);
        QFETCH(float, threshold);
        QVERIFY(open());
        QTMCPulseSlider *slider = window()->pulseSlider();
        // The last pixel inside the slider is width() - 1. Both ends must be reachable exactly: a
        // click at x = 0 gives 0.0 and one at width() - 1 gives 1.0, in the audio manager and on
        // the slider alike.
        const QPoint at(x < 0 ? slider->width() - 1 : x, slider->height() / 2);
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(AudioManager::instance()->pulseThreshold(), threshold);
        QCOMPARE(slider->floatValue(), threshold);
    }

    void pulseValuesOutOfRangeAreBounded()
    {
        QVERIFY(open());
        // The handler is called directly, since clicks on the slider stay within its range. 1.5
        // must end as 1.0 and -0.5 as 0.0; the second call starts from 1.0, so its 0.0 cannot be a
        // leftover.
        window()->onPulseChanged(1.5f);
        QCOMPARE(AudioManager::instance()->pulseThreshold(), 1.0f);
        window()->onPulseChanged(-0.5f);
        QCOMPARE(AudioManager::instance()->pulseThreshold(), 0.0f);
    }

    // One pulse a rise; the label lit at least 50 ms after the last report
    // above the threshold.
    void peakPulseFollowsTheRisingEdge()
    {
        QVERIFY(open());
        qint64 now = 0;
        // With its clock replaced, the window sees time move only when a step sets now, so the
        // test needs no waiting and the edge at 50 ms is exact.
        window()->setPeakClock([&now] { return now; });
        AudioManager *audio = AudioManager::instance();
        const QColor rest = QVexStyle::instance()->color(34);
        const QColor lit = QVexStyle::instance()->color(35);
        // The report at 0 ms pulses and lights the label. The one at 40 ms is above again while
        // the label is still lit, so it raises no second pulse but renews the hold: 80 ms is 40 ms
        // later and still lit, 91 ms is 51 ms later and dark. With the label dark, the report at
        // 100 ms pulses once more.
        const struct
        {
            qint64 ms;
            bool above;
            int pulse;
            bool shown;
        } steps[] = {{0, true, 1, true},   {30, false, 0, true}, {40, true, 0, true},
                     {80, false, 0, true}, {91, false, 0, false}, {100, true, 1, true}};
        app()->audioPeakPulse.store(0);
        for (const auto &step : steps) {
            now = step.ms;
            emit audio->peakAboveThresholdDetected(step.above);
            // exchange(0) reads the pulse and clears it in one go, so each step is judged by its
            // own pulse and not by one left from the step before.
            QVERIFY2(int(app()->audioPeakPulse.exchange(0)) == step.pulse, qPrintable(QString::number(step.ms)));
            QVERIFY2(window()->isPeakShown() == step.shown, qPrintable(QString::number(step.ms)));
            QCOMPARE(window()->pulseLabel()->palette().color(QPalette::ButtonText), step.shown ? lit : rest);
        }
    }

    void mappingButtonsByClicks_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("mode");
        // The expected mode is the index of the action left checked. A second click on the same
        // button switches mapping off, while a click on another button moves the mode there: 0
        // then 1 ends at 1.
        QTest::newRow("MIDI twice") << QList<int>{1, 1} << int(QZentrova5MainWindow::NoMapping);
        QTest::newRow("Keyboard then MIDI") << QList<int>{0, 1} << 1;
        QTest::newRow("TOUCH") << QList<int>{2} << 2;
    }

    void mappingButtonsByClicks()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, mode);
        QVERIFY(open());
        for (int index : clicks)
            QTest::mouseClick(toolButton(window()->mappingActions().at(index)), Qt::LeftButton);
        QCOMPARE(window()->mappingMode(), mode);
        // Checks the buttons as an exclusive group: just the one whose index equals the mode is
        // down, and with NoMapping none is.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(window()->mappingActions().at(i)->isChecked(), i == mode);
        QCOMPARE(QtVexMappingManager::instance()->isRecording(), mode != QZentrova5MainWindow::NoMapping);
        // The mapping manager outlives this window, so recording is ended here and does not run on
        // into the next test.
        window()->setMappingMode(QZentrova5MainWindow::NoMapping);
    }

    // The link's peer program stands where the visualizer is looked for.
    void visualizerStartsOnceAndComesBack()
    {
        QVERIFY(open());
        QAction *action = window()->visualizerAction();
        Zov3E2_SharedSettings *settings = app()->visualizerLink()->settings();
        QVERIFY(Zov3E2_SharedSettings::visualizerProgramExists());
        QVERIFY(!settings->isVisualizerPresent());

        // The peer learns from the environment where to write its report, so the variable must be
        // set before the action starts it. The file serves as proof of a start, apart from the
        // peer joining the link.
        const QString report = m_rig.dir.filePath(QStringLiteral("launched"));
        qputenv("ZOV3E2_PEER_REPORT", report.toLocal8Bit());
        action->trigger();
        QVERIFY(action->isEnabled());
        QVERIFY(settings->isFullMode());
        // A peer that never shows up says whether it was started at all.
        QTRY_VERIFY2_WITH_TIMEOUT((settings->poll(), settings->isVisualizerPresent()),
                                  QFile::exists(report) ? "the peer started but never joined the link"
                                                        : "the peer was not started, or ended before its report",
                                  20000);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // value(1) gives an empty string when the report has fewer words, so a short report fails
        // the comparison instead of reading past the list.
        const QStringList words = QString::fromLocal8Bit(file.readAll()).trimmed().split(QLatin1Char(' '));
        file.close();
        QCOMPARE(words.value(1), QStringLiteral("--myarg"));
        // Removed so that the file can serve once more: if it comes back after the second trigger,
        // a second peer was started.
        QVERIFY(QFile::remove(report));

        // Running: not started again, the action off until the link reports
        // it gone.
        action->trigger();
        QVERIFY(!action->isEnabled());
        // A wrongly started peer needs time to write its report, so its absence is checked only
        // after half a second.
        QTest::qWait(500);
        QVERIFY(!QFile::exists(report));
        qunsetenv("ZOV3E2_PEER_REPORT");

        // Asks the peer to leave by way of the link. The polling thread is switched off in open(),
        // so each try calls poll() itself before looking at the presence. The request is taken
        // back at the end, or it would still stand for the next peer that joins.
        settings->setShutdownRequested(true);
        QTRY_VERIFY_WITH_TIMEOUT((settings->poll(), !settings->isVisualizerPresent()), 20000);
        QTRY_VERIFY(action->isEnabled());
        settings->setShutdownRequested(false);
    }

    void missingVisualizerIsReported()
    {
        QVERIFY(open());
        const QString program = Zov3E2_SharedSettings::visualizerProgramPath();
        const QString aside = program + QStringLiteral(".aside");
        // The program is moved aside for one trigger only and put back before the text is
        // compared. A failing check leaves the function at once, and a later test would then find
        // no visualizer.
        QVERIFY(QFile::rename(program, aside));
        QString text;
        readNextMessage(&text);
        window()->visualizerAction()->trigger();
        QVERIFY(QFile::rename(aside, program));
        // What is missing, not a setup program this system does not have.
        QCOMPARE(text, QStringLiteral("The 3D visualizer cannot be found: %1 is not installed on this system.")
                           .arg(QDir::toNativeSeparators(program)));
        QVERIFY(window()->visualizerAction()->isEnabled());
        QVERIFY(app()->visualizerLink()->settings()->isFullMode());
    }

    // The device tool's stand-ins: a script that runs until its input
    // closes, or a file that cannot run.
    void deviceTool_data()
    {
        // An empty script means that no file is made, an invalid stored value that the setting is
        // not written, an answer of 0 that the Ok button is pressed, and an empty message that no
        // dialog may appear.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("starts");

        const QByteArray waits("#!/bin/sh\ncat >/dev/null\n");
        QTest::newRow("missing") << QByteArray() << false << QVariant() << 0
                                 << QStringLiteral("Gearwell is not installed on this system.") << false;
        QTest::newRow("answered No") << waits << true << QVariant() << int(QDialogButtonBox::No)
                                     << QStringLiteral("Opening Gearwell is going to disconnect all connected "
                                                       "devices.\nAre you sure you want to proceed ?")
                                     << false;
        QTest::newRow("answered Yes") << waits << true << QVariant() << int(QDialogButtonBox::Yes)
                                      << QStringLiteral("Opening Gearwell is going to disconnect all connected "
                                                        "devices.\nAre you sure you want to proceed ?")
                                      << true;
        // Both rows with a stored value expect no question. The last one also shows that a file
        // without the execute permission leaves the device open and the action enabled.
        QTest::newRow("stored false") << waits << true << QVariant(false) << 0 << QString() << true;
        QTest::newRow("cannot start") << waits << false << QVariant(true) << 0 << QString() << false;
    }

    void deviceTool()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, executable);
        QFETCH(QVariant, stored);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, starts);
        QVERIFY(open());
        const QString key = QStringLiteral("StartupPreferences/DisplayGWDisconnectWarning");
        if (stored.isValid())
            QGlobalIni().setValue(key, stored);
        const QString tool = deviceToolPath();
        // A tool left by an earlier row would spoil the "missing" case, so the file is removed
        // before each row builds its own.
        QFile::remove(tool);
        if (!script.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(tool).absolutePath()));
            QFile file(tool);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(script);
            file.close();
            QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
            if (executable)
                permissions |= QFileDevice::ExeOwner;
            QVERIFY(file.setPermissions(permissions));
        }
        // The interface is open before the trigger, so that its state afterwards shows whether the
        // tool's start took the devices away.
        RVK_Device *device = plugDevice(7301);
        QVERIFY(device->isOpen());

        QString text;
        bool asked = false;
        // Not readNextMessage(), because this test must also know whether a dialog came at all.
        // The lambda refers to the locals above, so its watch must end before they go out of
        // scope.
        answerNextModal(window(), [&](QWidget *dialog) {
            asked = true;
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                text = label->text();
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            const auto which = QDialogButtonBox::StandardButton(answer ? answer : int(QDialogButtonBox::Ok));
            if (QPushButton *button = buttons->button(which))
                button->click();
        });
        window()->gearwellAction()->trigger();
        QCOMPARE(asked, !message.isEmpty());
        QCOMPARE(text, message);
        // The watch for a dialog that never came stops with the window.
        QProcess *process = window()->deviceToolProcess();
        // These three go together: while the tool runs, the process exists, the action is off and
        // the device is closed. After No, a missing file or a failed start, none of this may have
        // happened.
        QCOMPARE(process != nullptr, starts);
        QCOMPARE(window()->gearwellAction()->isEnabled(), !starts);
        QCOMPARE(device->isOpen(), !starts);
        if (starts) {
            // The tool's exit hands the devices back.
            process->closeWriteChannel();
            QTRY_VERIFY_WITH_TIMEOUT(!window()->deviceToolProcess(), 10000);
            QVERIFY(device->isOpen());
            QVERIFY(window()->gearwellAction()->isEnabled());
        }
        unplugDevice(device, 7301);
        QFile::remove(tool);
        // Closed here and not later, because in the rows without a dialog the watch still holds
        // references to text and asked.
        m_rig.close();
    }

    // Scenes stand still while the dialog is open; the engine itself runs
    // on, so that the output does not stop for it.
    void standAloneRunsPausedWithTheEngineFree()
    {
        QVERIFY(open());
        CShowLive *show = CShowLive::liveInstance();
        QVERIFY(show);
        // Both flags start at the opposite of what is expected, so the test also fails if the
        // dialog never opens.
        bool paused = false;
        bool locked = true;
        QString title;
        answerNextModal(window(), [&](QWidget *dialog) {
            paused = show->globalPause();
            // Asked from inside the dialog's loop, which runs on the thread that opened it: a lock
            // held there would keep the engine waiting for as long as the dialog is open. The
            // check of holder() at the end covers the time after it.
            locked = QTimerLocker::heldByThisThread();
            title = static_cast<QVexDialog *>(dialog)->windowTitle();
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        });
        window()->standAloneAction()->trigger();
        QVERIFY(paused);
        QVERIFY(!locked);
        QCOMPARE(title.toUpper(), QStringLiteral("STAND ALONE MEMORY"));
        QVERIFY(!show->globalPause());
        QCOMPARE(QTimerLocker::holder(), nullptr);
    }

    void midiWatcherStaysBesideTheWindow()
    {
        QVERIFY(open());
        window()->midiWatcherAction()->trigger();
        QVexDialog *dialog = window()->midiWatcher();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(dialog->minimumSize(), QSize(600, 400));
        auto *watcher = dialog->findChild<QWidgetEventWatcher *>(QStringLiteral("DialogMainWidget_NoBorder"));
        QVERIFY(watcher);
        // Asked again, the same window comes to the front.
        window()->midiWatcherAction()->trigger();
        QCOMPARE(window()->midiWatcher(), dialog);

        CMidiMessageData data;
        // A note-on message: status 90, note 3c (60) and velocity 7f, which the table must show as
        // 127 in its column 3.
        data.bytes = QByteArray::fromHex("903c7f");
        emit CMidiManager::instance()->midiInReceived(CMidiMessage(data, QStringLiteral("Pads")));
        QTRY_COMPARE(watcher->midiInTable()->rowCount(), 1);
        QCOMPARE(watcher->midiInTable()->item(0, 0)->text(), QStringLiteral("Note ON"));
        QCOMPARE(watcher->midiInTable()->item(0, 3)->text(), QStringLiteral("127"));

        dialog->move(40, 50);
        dialog->close();
        // close() only posts the deletion, and no event loop is there to carry it out, so it is
        // delivered by hand before the window is checked to have forgotten the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window()->midiWatcher());
        QVERIFY(m_rig.hasSetting(QStringLiteral("window/midi/oscwatcherPos")));
    }

    // --- touch controls from the tool bar's slider ------------------------------------------

    void altClickLinksATouchFader()
    {
        QVERIFY(open());
        QTMCPulseSlider *slider = window()->pulseSlider();
        // 0.4 is chosen to differ from the slider's middle, where the Alt+click lands. An ordinary
        // click there would move the value to about 0.5, so a threshold still at 0.4 shows that
        // the click made a link and did nothing else.
        slider->setFloatValue(0.4f);
        CTouchPage *page = project()->touchPageAt(0);
        QVERIFY(page);
        const int controls = page->controls().size();
        const int entries = undoStack()->count();
        QTest::mouseClick(slider, Qt::LeftButton, Qt::AltModifier, slider->rect().center());
        QCOMPARE(undoStack()->count(), entries + 1);
        // The stack counts from 0, so the old count is the index of the new command. An id of -1
        // tells Qt never to merge it with another, so each link is undone by itself.
        QCOMPARE(undoStack()->text(entries), QStringLiteral("Add New Touch Control"));
        QCOMPARE(lastUndoCommand()->id(), -1);
        QVERIFY(window()->isWindowModified());
        QCOMPARE(page->controls().size(), controls + 1);
        auto *touch = dynamic_cast<CZentrovaTouchControl *>(page->controls().last());
        QVERIFY(touch);
        QCOMPARE(touch->CTouchControl::controlType(), int(TouchControlFader));
        QCOMPARE(touch->CTouchControl::value(), 0.4f);
        // The Alt+click itself moved nothing.
        QCOMPARE(AudioManager::instance()->pulseThreshold(), 0.4f);

        // The fader drives the threshold, and the slider shows it.
        CZentrova5TriggerHost host;
        // The host is a local object, so it is installed just for the event and taken out again
        // before it goes out of scope.
        CTriggerHost::install(&host);
        // As the remote app moves it: the value, then the event.
        touch->CTouchControl::setValue(0.25f);
        touch->sendTouchEvent(0.0f);
        CTriggerHost::install(nullptr);
        QCOMPARE(AudioManager::instance()->pulseThreshold(), 0.25f);
        QCOMPARE(slider->floatValue(), 0.25f);
        QVERIFY(window()->inputIndicator()->isLit(TriggerEventTouch));

        // One undo must take back both halves of the link, the control on the page and the mapping
        // to the slider.
        undoStackUndo();
        QCOMPARE(page->controls().size(), controls);
        QVERIFY(QtVexMappingManager::instance()->mappingsForTarget(slider, TriggerEventTouch).isEmpty());
    }

    void noLinkBeyondTenOrOnAFullPage_data()
    {
        QTest::addColumn<bool>("fullPage");
        QTest::addColumn<QString>("message");
        QTest::newRow("ten links") << false << QString();
        QTest::newRow("full page") << true << QStringLiteral("No space available on current touch page.");
    }

    void noLinkBeyondTenOrOnAFullPage()
    {
        QFETCH(bool, fullPage);
        QFETCH(QString, message);
        QVERIFY(open());
        QTMCPulseSlider *slider = window()->pulseSlider();
        CTouchPage *page = project()->touchPageAt(0);
        if (fullPage) {
            // A label of 40 by 20 cells from the corner covers the page's grid, so no free place
            // is left for a fader.
            CZentrovaTouchControl *wall = CZentrovaTouchControl::create(TouchControlLabel, page);
            wall->setGridPos(QPoint(0, 0));
            wall->setGridSize(QSize(40, 20));
            page->addControl(wall);
        } else {
            // The ten links are made directly, and the Alt+click below is the eleventh. It is
            // refused without a message, unlike the full page, so no answer is arranged for it and
            // text must stay empty. The counts are taken after these ten, so only the click is
            // judged.
            for (int i = 0; i < 10; ++i)
                QVERIFY(window()->addMappingControlToTouch(TouchControlFader, slider));
            QCOMPARE(QtVexMappingManager::instance()->mappingsForTarget(slider, TriggerEventTouch).size(), 10);
        }
        const int controls = page->controls().size();
        const int entries = undoStack()->count();
        QString text;
        if (fullPage)
            readNextMessage(&text);
        QTest::mouseClick(slider, Qt::LeftButton, Qt::AltModifier, slider->rect().center());
        QCOMPARE(text, message);
        QCOMPARE(undoStack()->count(), entries);
        QCOMPARE(page->controls().size(), controls);
    }

    void projectWithoutTouchPageGetsOne()
    {
        QVERIFY(open());
        while (project()->touchPageCount() > 0) {
            // The pointer is fetched before the removal, because index 0 means the next page
            // afterwards. Removing a page does not delete it here, so the test does.
            CTouchPage *page = project()->touchPageAt(0);
            project()->removeTouchPageAt(0);
            delete page;
        }
        CZentrovaTouchControl *touch = window()->addMappingControlToTouch(TouchControlFader, window()->pulseSlider());
        QVERIFY(touch);
        QCOMPARE(project()->touchPageCount(), 1);
        QCOMPARE(project()->touchPageAt(0)->name(), QStringLiteral("Page 1"));
        QCOMPARE(touch->page(), project()->touchPageAt(0));
        QCOMPARE(touch->gridPos(), QPoint(0, 0));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. That object has to be a Zentrova5, since the tests reach the pulses, services and
    // link through Zentrova5::instance(). Declared before the test object, it is also destroyed
    // after it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Zentrova5 app(argc, argv);
    tst_MainWindowToolBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowToolBar.moc"
