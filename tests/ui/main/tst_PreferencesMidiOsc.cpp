/*
 * Drives the real settings dialog through page 2, which holds the MIDI, audio and tempo controls,
 * and page 3, which holds OSC. A test first scripts its fake devices, then opens the main window
 * through m_rig, and last hands its checks to withPage(), which runs them inside the modal dialog
 * and closes it afterwards. Each check compares three places after a click or key: the widget, the
 * live service behind it and the value read back through QGlobalIni. The fakes must be in place
 * before the scan or the manager that reads them, and cleanup() resets the window and the MIDI
 * manager between tests.
 */
#include "MainWindowRig.h"

#include "../../io/FakeAudioSystem.h"
#include "../../io/FakeBpmServices.h"
#include "../../io/FakeMidiBackend.h"

#include "AudioManager.h"
#include "BpmManager.h"
#include "CMidiDevice.h"
#include "CMidiIn.h"
#include "QDialogMessage.h"
#include "QOscInterface.h"
#include "QOscMessage.h"
#include "QPreferencesWindow.h"
#include "QVexLineEdit.h"
#include "QtVexWord.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStandardItemModel>
#include <QTreeView>

// The MIDI, tempo and OSC pages of the settings opened from Edit > Settings,
// driven by clicks and keys on a scripted MIDI library, and checked against
// the running services and the settings file.
class tst_PreferencesMidiOsc : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }

    // Opens the settings on a page and runs act in them; a message box the
    // act raises is answered with Ok and its title kept.
    void withPage(int page, std::function<void(QPreferencesWindow *)> act, QStringList *titles = nullptr)
    {
        // Chosen before the action is triggered, because the trigger below opens the dialog and
        // the test's code only gets control again from inside it.
        window()->setPreferencesPage(page);
        bool ran = false;
        // The handler has to be armed before the trigger. It holds ran by reference, so it must
        // have run by the time withPage() returns; the check after the trigger makes sure of that.
        answerNextModal(this, [&ran, act, titles, this](QWidget *dialog) {
            auto *preferences = qobject_cast<QPreferencesWindow *>(dialog);
            // A failing QVERIFY leaves only this lambda. ran is still false then, so the check
            // after the trigger fails too and the test does not carry on as if act had run.
            QVERIFY(preferences);
            ran = true;
            if (titles) {
                // Messages are modal over the settings: poll for each.
                auto *poll = new QTimer(preferences);
                // The timer is a child of the dialog and so ends with it. titles is written from
                // its ticks and must outlive the dialog, which a local of the calling test does.
                poll->setInterval(5);
                connect(poll, &QTimer::timeout, preferences, [titles] {
                    auto *message = qobject_cast<QDialogMessage *>(QApplication::activeModalWidget());
                    // With no message up, the active modal widget is the settings dialog itself;
                    // the cast then gives null and the tick does nothing.
                    if (!message || !message->isVisible())
                        return;
                    titles->append(message->windowTitle());
                    message->accept();
                });
                poll->start();
            }
            // act may close or even destroy the dialog. The guarded pointer turns null in the
            // second case, so the close below touches only a dialog that still exists and still
            // shows.
            QPointer<QPreferencesWindow> guard(preferences);
            // Focus moves, and with it the fields' commits, only in the active window.
            QApplication::setActiveWindow(preferences);
            act(preferences);
            if (guard && guard->isVisible())
                guard->close();
        });
        window()->settingsAction()->trigger();
        QVERIFY(ran);
        // Objects left to deleteLater() are destroyed here, while the calling test's local fakes
        // still exist, instead of in some later event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes one string per device, with the ports in row order and a star after each one that is
    // checked: "Pads: MIDI Input*,MIDI Clock". Comparing with a text without stars therefore also
    // proves that nothing is checked.
    static QStringList rowTexts(QStandardItemModel *model)
    {
        QStringList texts;
        for (int device = 0; device < model->rowCount(); ++device) {
            QStandardItem *row = model->item(device);
            QStringList ports;
            for (int port = 0; port < row->rowCount(); ++port)
                ports << row->child(port)->text() + (row->child(port)->checkState() ? QStringLiteral("*") : QString());
            texts << row->text() + QStringLiteral(": ") + ports.join(QLatin1Char(','));
        }
        return texts;
    }

    // Looks a port up by the kind stored under Qt::UserRole and not by its position, since
    // positions differ: the output is the third row of a device with an input, but the first row
    // of one that has only an output. Returns null for a device index out of range or a device
    // without that kind; the callers use the result unchecked, so they must ask for a row that
    // exists.
    static QStandardItem *port(QPreferencesWindow *preferences, int device, int kind)
    {
        QStandardItem *row = preferences->midiModel()->item(device);
        for (int i = 0; row && i < row->rowCount(); ++i) {
            if (row->child(i)->data(Qt::UserRole).toInt() == kind)
                return row->child(i);
        }
        return nullptr;
    }

    // Clicks a port row's check box, as a user does.
    static void toggle(QPreferencesWindow *preferences, QStandardItem *item)
    {
        // The row must be expanded first: an item under a collapsed parent has an empty visual
        // rectangle, and the click would miss it.
        QTreeView *tree = preferences->midiTree();
        tree->expandAll();
        const QRect rect = tree->visualRect(item->index());
        QStyleOptionViewItem option;
        // initFrom() fills in the tree's own rectangle, so the row's rectangle has to be set after
        // it. The check indicator flag is needed too, as the style gives a box position only for
        // items said to have one.
        option.initFrom(tree);
        option.rect = rect;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        // Item rectangles are in viewport coordinates, and the view takes its mouse events there,
        // so the click goes to the viewport and not to the tree.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
    }

    // Reads the names through a new settings object at each call. Tests that compare the whole
    // list also prove that no other key was left in the group, which a lookup of a single key
    // would not show.
    QStringList midiKeys() const
    {
        QGlobalIni settings;
        settings.beginGroup(QStringLiteral("MIDI"));
        return settings.childKeys();
    }

    static QOscInterface *osc() { return QtVexMappingManager::instance()->oscInterface(); }

    // Counts the line edits of the OSC page in the order findChildren() gives them: 0 is the
    // incoming port, 1 the outgoing address, 2 the outgoing port. A line edit added to the page
    // ahead of these shifts the numbers in all the OSC tests. An index past the end gives null.
    static QLineEdit *field(QPreferencesWindow *preferences, int index)
    {
        return preferences->page(3)->findChildren<QVexLineEdit *>().value(index);
    }

    // The text goes through the same translation as the label, so callers pass the English source
    // text whatever language is in use. Returns null when no box matches.
    static QCheckBox *checkBox(QPreferencesWindow *preferences, const char *text)
    {
        for (QCheckBox *box : preferences->page(3)->findChildren<QCheckBox *>()) {
            if (box->text() == QtVexWord::tr(text))
                return box;
        }
        return nullptr;
    }

    // Whether this process holds the UDP port, as ss (iproute2) sees it.
    static bool holdsUdpPort(quint16 port)
    {
        // The options drop the header and ask for listening UDP sockets with numeric ports and
        // their processes. A run that fails or takes over ten seconds counts as not held.
        QProcess ss;
        ss.start(QStringLiteral("ss"), {QStringLiteral("-Hulpn"), QStringLiteral("sport = :%1").arg(port)});
        if (!ss.waitForFinished(10000))
            return false;
        // The comma closes the number: without it, process 12 would also be found in "pid=123,".
        return ss.readAllStandardOutput().contains(QStringLiteral("pid=%1,").arg(QCoreApplication::applicationPid()).toUtf8());
    }

    // Selecting all first makes the typed text replace the old one. The keys arrive one by one, so
    // a validator sees every intermediate text, and Return then commits the result.
    static void typeAndCommit(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

private slots:
    // QTest calls this after every test function and every data row, failed or not. The window
    // closes before the MIDI manager is deleted, so that it is not left open over a deleted
    // manager, and the next test scans its own fake devices from a clean start.
    void cleanup()
    {
        m_rig.close();
        CMidiManager::deleteInstance();
    }

    // A name found among both inputs and outputs becomes one device. Pads therefore has three
    // rows, Keys as an input only has input and clock, and Lights has just the output. Devices
    // with an input come first, then those with an output only.
    void midiRowsPerDeviceKind()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Keys")};
        backend.outputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Lights")};
        CMidiManager::instance()->scan();
        QVERIFY(m_rig.open());
        withPage(2, [&backend](QPreferencesWindow *preferences) {
            QCOMPARE(rowTexts(preferences->midiModel()),
                     (QStringList{QStringLiteral("Pads: MIDI Input,MIDI Clock,MIDI Output"),
                                  QStringLiteral("Keys: MIDI Input,MIDI Clock"), QStringLiteral("Lights: MIDI Output")}));
            QStandardItem *input = port(preferences, 0, QPreferencesWindow::MidiInputRow);
            // The item carries two values: its kind under Qt::UserRole, which port() searches, and
            // the device object one role above.
            QCOMPARE(input->data(Qt::UserRole + 1).value<QObject *>(), CMidiManager::instance()->devices().at(0));
            QVERIFY(input->isCheckable() && !input->isEditable());
            QVERIFY(!preferences->midiModel()->item(0)->isCheckable());

            // A device unplugged while the page shows is gone after the refresh button.
            backend.inputs.removeLast();
            // The button is found by its translated tooltip, so a change to that text has to be
            // made here as well.
            QAbstractButton *refresh = nullptr;
            for (QAbstractButton *button : preferences->page(2)->findChildren<QAbstractButton *>()) {
                if (button->toolTip() == QtVexWord::tr("Refresh MIDI devices"))
                    refresh = button;
            }
            QVERIFY(refresh);
            refresh->click();
            // Keys was the last input, so its row goes and Lights moves up from the third place to
            // the second.
            QCOMPARE(rowTexts(preferences->midiModel()),
                     (QStringList{QStringLiteral("Pads: MIDI Input,MIDI Clock,MIDI Output"),
                                  QStringLiteral("Lights: MIDI Output")}));
        });
    }

    // Traces the row count through three scans: Pads alone gives 1, adding Keys gives 2 at once,
    // and removing Pads while the OSC page shows leaves the model at 2 although the manager now
    // has one device. Returning to the page brings it to 1.
    void deviceListFollowsOnlyWhileThePageShows()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        CMidiManager *midi = CMidiManager::instance();
        midi->scan();
        QVERIFY(m_rig.open());
        withPage(2, [&](QPreferencesWindow *preferences) {
            backend.inputs.append(QStringLiteral("Keys"));
            midi->scan();
            QCOMPARE(preferences->midiModel()->rowCount(), 2);

            // Row 3 of the page list is the OSC page; choosing it hides the device page without
            // closing the dialog.
            preferences->pageList()->setCurrentIndex(preferences->pageList()->model()->index(3, 0));
            backend.inputs.removeFirst();
            midi->scan();
            QCOMPARE(preferences->midiModel()->rowCount(), 2);
            // Back on the page, it shows the devices as they are.
            preferences->pageList()->setCurrentIndex(preferences->pageList()->model()->index(2, 0));
            QCOMPARE(rowTexts(preferences->midiModel()), QStringList(QStringLiteral("Keys: MIDI Input,MIDI Clock")));
        });
    }

    // Devices of one name are told apart by a number from the second on, and the settings key
    // carries it too. Checking the third row must open device 2 and store "IN Pads #3", leaving
    // the second device closed; matching by bare name would mix them up.
    void threeAlikeControllersEachHaveARow()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Pads"), QStringLiteral("Pads")};
        CMidiManager::instance()->scan();
        QVERIFY(m_rig.open());
        withPage(2, [this](QPreferencesWindow *preferences) {
            QCOMPARE(rowTexts(preferences->midiModel()),
                     (QStringList{QStringLiteral("Pads: MIDI Input,MIDI Clock"),
                                  QStringLiteral("Pads #2: MIDI Input,MIDI Clock"),
                                  QStringLiteral("Pads #3: MIDI Input,MIDI Clock")}));
            toggle(preferences, port(preferences, 2, QPreferencesWindow::MidiInputRow));
            QCOMPARE(midiKeys(), QStringList(QStringLiteral("IN Pads #3")));
            QVERIFY(CMidiManager::instance()->devices().at(2)->isInputOpen());
            QVERIFY(!CMidiManager::instance()->devices().at(1)->isInputOpen());
        });
    }

    // The clock belongs to one device at a time, while inputs and outputs are switched for each
    // device on its own. A role that is on has a key in the settings.
    void midiRolesReachTheDevicesAndTheSettings()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Keys")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager *midi = CMidiManager::instance();
        midi->scan();
        CMidiDevice *pads = midi->devices().at(0);
        CMidiDevice *keys = midi->devices().at(1);
        QVERIFY(m_rig.open());
        withPage(2, [&](QPreferencesWindow *preferences) {
            toggle(preferences, port(preferences, 0, QPreferencesWindow::MidiClockRow));
            QCOMPARE(midi->clockInput(), pads->input());
            QCOMPARE(midiKeys(), QStringList(QStringLiteral("CLOCK Pads")));

            // Keys' clock takes over: one clock row, one clock key.
            toggle(preferences, port(preferences, 1, QPreferencesWindow::MidiClockRow));
            // Three things must change together when the clock moves: the manager's clock input,
            // the check mark of the device that lost it, and the stored key.
            QCOMPARE(midi->clockInput(), keys->input());
            QCOMPARE(port(preferences, 0, QPreferencesWindow::MidiClockRow)->checkState(), Qt::Unchecked);
            QCOMPARE(midiKeys(), QStringList(QStringLiteral("CLOCK Keys")));

            toggle(preferences, port(preferences, 0, QPreferencesWindow::MidiOutputRow));
            QVERIFY(pads->isOutputOpen());
            QVERIFY(midiKeys().contains(QStringLiteral("OUT Pads")));
            // The second click closes the port and removes its key altogether; no key with an
            // "off" value stays behind.
            toggle(preferences, port(preferences, 0, QPreferencesWindow::MidiOutputRow));
            QVERIFY(!pads->isOutputOpen());
            QCOMPARE(port(preferences, 0, QPreferencesWindow::MidiOutputRow)->checkState(), Qt::Unchecked);
            QVERIFY(!midiKeys().contains(QStringLiteral("OUT Pads")));

            toggle(preferences, port(preferences, 0, QPreferencesWindow::MidiInputRow));
            QVERIFY(pads->isInputOpen());
            QVERIFY(midiKeys().contains(QStringLiteral("IN Pads")));
        });
        // Closing the window undoes nothing.
        QVERIFY(pads->isInputOpen());
        // Checked after the dialog is gone: the roles belong to the devices and the manager, not
        // to the page that set them.
        QCOMPARE(midi->clockInput(), keys->input());
    }

    // The manager still lists Pads because no scan has run since the backend lost it, so the row
    // can be clicked but the open fails. The user gets one message, the box goes back to unchecked
    // and no key is stored.
    void midiInputThatCannotOpen()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        CMidiManager::instance()->scan();
        // The port went away before the next scan saw it: opening fails.
        backend.inputs.clear();
        QVERIFY(m_rig.open());
        QStringList titles;
        // Passing titles is what starts the poll that accepts the message; a test that expects a
        // message has to ask for it.
        withPage(
            2,
            [this](QPreferencesWindow *preferences) {
                QStandardItem *input = port(preferences, 0, QPreferencesWindow::MidiInputRow);
                toggle(preferences, input);
                QCOMPARE(input->checkState(), Qt::Unchecked);
                QCOMPARE(midiKeys(), QStringList());
            },
            &titles);
        // The window title is in capitals, so the expected text is translated first and then
        // converted as a whole. Comparing the full list also proves that the message came up just
        // once.
        QCOMPARE(titles, QStringList((QStringLiteral("Pads") + QtVexWord::tr(" input cannot be opened")).toUpper()));
    }

    void audioDevices()
    {
        // Two inputs of one name: the rows go by position, not by name.
        FakeAudio::setDevices({{QStringLiteral("Mic"), FakeAudio::floatFormat(44100, 1)},
                               {QStringLiteral("Mic"), FakeAudio::floatFormat(96000, 1)}},
                              {QStringLiteral("Speakers")});
        // Created after the fake devices are set, so that it lists them. The next check makes sure
        // that this local object is the instance the rest of the program finds.
        AudioManager audio;
        QCOMPARE(AudioManager::instance(), &audio);
        QVERIFY(m_rig.open());
        withPage(2, [&audio](QPreferencesWindow *preferences) {
            QComboBox *input = preferences->audioInputCombo();
            QStringList rows;
            for (int i = 0; i < input->count(); ++i)
                rows << input->itemText(i);
            QCOMPARE(rows, (QStringList{QtVexWord::tr("No Input"), QtVexWord::tr("Default Input Device"),
                                        QStringLiteral("Mic"), QStringLiteral("Mic")}));
            // Combo rows are device indexes shifted by one: row 0 is "No Input" with index -1, row
            // 1 the default device with index 0, and the named devices follow.
            QCOMPARE(input->currentIndex(), audio.inputDeviceIndex() + 1);
            QComboBox *output = preferences->audioOutputCombo();
            QCOMPARE(output->count(), 3);
            QCOMPARE(output->itemText(2), QStringLiteral("Speakers"));

            // Row 3 is the second Mic, stored as 3 - 1 = 2. The name of the capturing device is
            // the same for both, so it is the stored index that tells them apart.
            input->setCurrentIndex(3);
            QVERIFY(audio.audioInput());
            QCOMPARE(FakeAudio::capturingDevice(), QStringLiteral("Mic"));
            QCOMPARE(QGlobalIni().value(QStringLiteral("AudioInput")).toInt(), 2);

            // Choosing "No Input" both stops the capture and stores -1, so the choice is kept as a
            // value and not as a missing key.
            input->setCurrentIndex(0);
            QVERIFY(!audio.audioInput());
            QCOMPARE(audio.inputDeviceIndex(), -1);
            QCOMPARE(QGlobalIni().value(QStringLiteral("AudioInput")).toInt(), -1);

            output->setCurrentIndex(0);
            QCOMPARE(audio.currentOutputDevice(), -1);
            QCOMPARE(QGlobalIni().value(QStringLiteral("AudioOutput")).toInt(), -1);
        });
    }

    // Opened before the program has listed the devices, the page asks for
    // them aside and fills its lists once they are in.
    void audioDevicesListedAfterOpening()
    {
        FakeAudio::setDevices({{QStringLiteral("Mic"), FakeAudio::floatFormat(44100, 1)}},
                              {QStringLiteral("Speakers")});
        AudioManager audio(nullptr, AudioManager::DeviceScan::Later);
        // The spy is connected before the window opens, so that no listing can go unseen and the
        // count at the end is complete.
        QSignalSpy listed(&audio, &AudioManager::devicesListed);
        QVERIFY(m_rig.open());
        withPage(2, [&audio](QPreferencesWindow *preferences) {
            QComboBox *input = preferences->audioInputCombo();
            // The list arrives later, so this runs the event loop until the two fixed rows and Mic
            // are there. The checks after it need no waiting, as the outputs are expected to be
            // filled in by then too.
            QTRY_COMPARE(input->count(), 3);
            QCOMPARE(input->itemText(2), QStringLiteral("Mic"));
            QCOMPARE(input->currentIndex(), audio.inputDeviceIndex() + 1);
            QComboBox *output = preferences->audioOutputCombo();
            QCOMPARE(output->count(), 3);
            QCOMPARE(output->itemText(2), QStringLiteral("Speakers"));
            QCOMPARE(output->currentIndex(), audio.outputDeviceIndex() + 1);
        });
        QVERIFY(audio.devicesScanned());
        // One listing serves both combos; a second signal would mean that the devices had been
        // scanned again.
        QCOMPARE(listed.size(), 1);
    }

    // Button ids are the source numbers themselves, so checkedId() can be compared with source()
    // directly.
    void bpmSourceButtons()
    {
        FakeBpmRig rig;
        BpmManager *tempo = rig.manager.get();
        QCOMPARE(BpmManager::instance(), tempo);
        QVERIFY(m_rig.open());
        withPage(2, [tempo, &rig](QPreferencesWindow *preferences) {
            QButtonGroup *buttons = preferences->bpmSourceButtons();
            QCOMPARE(buttons->checkedId(), tempo->source());
            buttons->button(0)->click();
            QCOMPARE(tempo->source(), 0);
            QCOMPARE(QGlobalIni().value(QStringLiteral("BPMSource")).toInt(), 0);
            // Clicking the source in use starts it again.
            buttons->button(3)->click();
            // The first click on source 3 has already written to the log. Clearing it leaves only
            // what the second click does: off, then on again.
            rig.link->log.clear();
            buttons->button(3)->click();
            QCOMPARE(rig.link->log.filter(QStringLiteral("enable")),
                     (QStringList{QStringLiteral("enable 0"), QStringLiteral("enable 1")}));
            QCOMPARE(tempo->source(), 3);
            buttons->button(0)->click();
            QVERIFY(!rig.link->enabled);
            // The signal nothing emits yet still reaches the buttons.
            emit tempo->bpmSourceChanged(3);
            // The signal moves the check mark only. The source staying at 0 shows that a button
            // checked by code does not switch the source in turn.
            QCOMPARE(buttons->checkedId(), 3);
            QCOMPARE(tempo->source(), 0);
        });
    }

    void oscAddressValidator_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Empty when Return commits nothing.
        QTest::addColumn<QString>("stored");
        QTest::addRow("leading zero") << QStringLiteral("010.0.0.1") << QStringLiteral("010.0.0.1")
                                      << QStringLiteral("010.0.0.1");
        // The key that would make 256 is refused.
        QTest::addRow("octet above 255") << QStringLiteral("256.1.1.1") << QStringLiteral("25.1.1.1")
                                         << QStringLiteral("25.1.1.1");
        // Every key is accepted, since the text could still become an address, but it is not
        // complete and Return commits nothing. The empty third column makes the test expect the
        // address it started with.
        QTest::addRow("three octets") << QStringLiteral("1.2.3") << QStringLiteral("1.2.3") << QString();
        QTest::addRow("localhost") << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1")
                                   << QStringLiteral("127.0.0.1");
    }

    void oscAddressValidator()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // A stored address that is neither broadcast nor localhost opens the page with the field
        // enabled, which typing needs. It also differs from every typed text, so a commit can be
        // told from none.
        QVERIFY(m_rig.open("[OSC]\nOutgoingAddress=192.168.1.50\n"));
        withPage(3, [&](QPreferencesWindow *preferences) {
            QLineEdit *address = field(preferences, 1);
            QVERIFY(address->isEnabled());
            address->setFocus();
            address->selectAll();
            QTest::keyClicks(address, typed);
            QCOMPARE(address->text(), shown);
            QTest::keyClick(address, Qt::Key_Return);
            QCOMPARE(QGlobalIni().value(QStringLiteral("OSC/OutgoingAddress")).toString(),
                     stored.isEmpty() ? QStringLiteral("192.168.1.50") : stored);
            // Return must stay in the field and not press a default button that closes the dialog.
            QVERIFY(preferences->isVisible());
        });
    }

    void oscPageOpensFromTheSettings()
    {
        // The input switch is stored as a check state, so 2 stands for checked. No output key is
        // given, and the output must then be off with its port field disabled.
        QVERIFY(m_rig.open("[OSC]\nOutgoingAddress=192.168.1.50\nOSCIntput=2\nIncomingPort=7100\n"));
        withPage(3, [](QPreferencesWindow *preferences) {
            QComboBox *mode = preferences->page(3)->findChild<QComboBox *>(QStringLiteral("PreferencesComboBox"));
            QCOMPARE(mode->currentIndex(), 2);
            QLineEdit *address = field(preferences, 1);
            QVERIFY(address->isEnabled());
            QCOMPARE(address->text(), QStringLiteral("192.168.1.50"));
            QVERIFY(checkBox(preferences, "OSC Input")->isChecked());
            QVERIFY(field(preferences, 0)->isEnabled());
            QCOMPARE(field(preferences, 0)->text(), QStringLiteral("7100"));
            QVERIFY(!checkBox(preferences, "OSC Output")->isChecked());
            QVERIFY(!field(preferences, 2)->isEnabled());

            // Localhost: the field follows, the interface sends there at once.
            mode->setCurrentIndex(1);
            QVERIFY(!address->isEnabled());
            QCOMPARE(address->text(), QStringLiteral("127.0.0.1"));
            QCOMPARE(osc()->remoteAddr(), QStringLiteral("127.0.0.1"));
            QCOMPARE(QGlobalIni().value(QStringLiteral("OSC/OutgoingAddress")).toString(), QStringLiteral("127.0.0.1"));
            // This mode makes the address editable again and starts it from the machine's own
            // address in place of the loopback one.
            mode->setCurrentIndex(2);
            QCOMPARE(address->text(), preferences->oscLocalAddress());
            QVERIFY(address->isEnabled());
            // Escape brings back the broadcast address the field was made
            // with; the mode stays until the page is built again.
            QTest::keyClick(address, Qt::Key_Escape);
            QCOMPARE(address->text(), QStringLiteral("255.255.255.255"));
            QCOMPARE(QGlobalIni().value(QStringLiteral("OSC/OutgoingAddress")).toString(),
                     QStringLiteral("255.255.255.255"));
            QCOMPARE(mode->currentIndex(), 2);
        });
    }

    // Starts without stored OSC values, so the first checks pin the defaults: input off, port 7000
    // and the broadcast address. The steps build on each other, and their order matters.
    void oscPortsAndSwitches()
    {
        QVERIFY(m_rig.open());
        withPage(3, [](QPreferencesWindow *preferences) {
            QCheckBox *input = checkBox(preferences, "OSC Input");
            QLineEdit *incoming = field(preferences, 0);
            QVERIFY(!input->isChecked());
            QVERIFY(!incoming->isEnabled());
            QCOMPARE(incoming->text(), QStringLiteral("7000"));
            QCOMPARE(field(preferences, 1)->text(), QStringLiteral("255.255.255.255"));

            input->click();
            QVERIFY(osc()->inputEnabled());
            QVERIFY(incoming->isEnabled());
            QCOMPARE(QGlobalIni().value(QStringLiteral("OSC/OSCIntput")).toInt(), 2);

            incoming->setFocus();
            incoming->selectAll();
            QTest::keyClicks(incoming, QStringLiteral("7100"));
            QTest::keyClick(incoming, Qt::Key_Return);
            QCOMPARE(osc()->localPort(), quint16(7100));
            QCOMPARE(QGlobalIni().value(QStringLiteral("OSC/IncomingPort")).toString(), QStringLiteral("7100"));
            // An emptied port is port 0 and is stored as it reads.
            incoming->selectAll();
            QTest::keyClick(incoming, Qt::Key_Delete);
            // Here the commit comes from losing the focus and not from Return. It works only
            // because withPage() made the dialog the active window.
            preferences->pageList()->setFocus();
            // Port 0 lets the system choose a free one.
            QVERIFY(osc()->localPort() != 7100);
            // A missing key would also read as an empty string, so its presence is checked
            // separately.
            QVERIFY(QGlobalIni().contains(QStringLiteral("OSC/IncomingPort")));
            QCOMPARE(QGlobalIni().value(QStringLiteral("OSC/IncomingPort")).toString(), QString());

            // Output only ever towards this machine.
            preferences->page(3)->findChild<QComboBox *>(QStringLiteral("PreferencesComboBox"))->setCurrentIndex(1);
            // The target is set to loopback before the output is switched on, so that nothing goes
            // out to the broadcast address.
            QCOMPARE(osc()->remoteAddr(), QStringLiteral("127.0.0.1"));
            QCheckBox *output = checkBox(preferences, "OSC Output");
            output->click();
            QVERIFY(osc()->outputEnabled());
            QLineEdit *outgoing = field(preferences, 2);
            QVERIFY(outgoing->isEnabled());
            // Escape brings back the field's first text and applies it.
            outgoing->setFocus();
            outgoing->selectAll();
            QTest::keyClicks(outgoing, QStringLiteral("9000"));
            QTest::keyClick(outgoing, Qt::Key_Return);
            QCOMPARE(osc()->remotePort(), quint16(9000));
            // 9000 is committed and 9100 only typed. Escape gives 7001, which shows that it
            // returns to the text the field began with and not to the last committed one.
            outgoing->selectAll();
            QTest::keyClicks(outgoing, QStringLiteral("9100"));
            QTest::keyClick(outgoing, Qt::Key_Escape);
            QCOMPARE(outgoing->text(), QStringLiteral("7001"));
            QCOMPARE(osc()->remotePort(), quint16(7001));
            QCOMPARE(QGlobalIni().value(QStringLiteral("OSC/OutgoingPort")).toString(), QStringLiteral("7001"));
            // Escape would normally reject a dialog, so the field has to keep the key for itself.
            QVERIFY(preferences->isVisible());

            input->click();
            QVERIFY(!osc()->inputEnabled());
            QVERIFY(!incoming->isEnabled());
            QCOMPARE(QGlobalIni().value(QStringLiteral("OSC/OSCIntput")).toInt(), 0);
            output->click();
        });
    }

    // The ports the page sets, seen by tools of their own: ss for the bound
    // port, liblo's oscsend and oscdump on this machine's loopback only.
    void oscPortsSeenByOtherTools()
    {
        // Any missing tool skips the whole test before a window is opened or a port bound.
        for (const char *tool : {"ss", "oscsend", "oscdump"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("ss (iproute2) and oscsend, oscdump (liblo-tools) are needed");
        }
        QVERIFY(m_rig.open());
        withPage(3, [](QPreferencesWindow *preferences) {
            checkBox(preferences, "OSC Input")->click();
            typeAndCommit(field(preferences, 0), QStringLiteral("9000"));
            QVERIFY(holdsUdpPort(9000));
            // Moving to a second port proves both halves of the change: the new one is bound and
            // the old one is released.
            typeAndCommit(field(preferences, 0), QStringLiteral("9001"));
            QVERIFY(holdsUdpPort(9001));
            QVERIFY(!holdsUdpPort(9000));

            QSignalSpy received(osc(), &QOscInterface::messageReceived);
            QProcess oscsend;
            // The arguments are host, port, path, type tag and value: one integer, 1, sent to
            // /probe.
            oscsend.start(QStringLiteral("oscsend"), {QStringLiteral("localhost"), QStringLiteral("9001"),
                                                      QStringLiteral("/probe"), QStringLiteral("i"), QStringLiteral("1")});
            QVERIFY(oscsend.waitForFinished(10000));
            QCOMPARE(oscsend.exitCode(), 0);
            // waitForFinished() does not run the application's event loop, so the datagram is read
            // and the signal emitted only while this line waits.
            QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 5000);
            QCOMPARE(received.first().first().value<QOscMessage>().address(), QStringLiteral("/probe"));

            preferences->page(3)->findChild<QComboBox *>(QStringLiteral("PreferencesComboBox"))->setCurrentIndex(1);
            checkBox(preferences, "OSC Output")->click();
            typeAndCommit(field(preferences, 2), QStringLiteral("7001"));
            QProcess oscdump;
            // With -L oscdump writes out each line as it ends; into a pipe, its output could
            // otherwise sit in a buffer and never reach the loop below.
            oscdump.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QStringLiteral("7001")});
            QVERIFY(oscdump.waitForStarted(5000));
            // oscdump says nothing when it is ready: send until a line comes
            // back, a bounded number of times.
            QByteArray out;
            // A datagram sent before oscdump has bound its port is lost, hence the repeats. Fifty
            // tries of up to 100 ms each bound the wait at about five seconds.
            for (int attempt = 0; attempt < 50 && !out.contains('\n'); ++attempt) {
                osc()->send(QOscMessage(QStringLiteral("/feedback")) + QOscValue(1));
                oscdump.waitForReadyRead(100);
                out += oscdump.readAllStandardOutput();
            }
            // oscdump runs until it is stopped. Waiting afterwards lets the process end before its
            // QProcess object is destroyed.
            oscdump.kill();
            oscdump.waitForFinished(5000);
            // Several messages may have come back, so only the first line is read. Just its end is
            // compared, because oscdump may put a time stamp before the path.
            QVERIFY2(out.split('\n').value(0).trimmed().endsWith("/feedback i 1"), out.constData());

            checkBox(preferences, "OSC Output")->click();
            checkBox(preferences, "OSC Input")->click();
        });
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Set before the application object exists, since Qt picks its platform plugin while
    // constructing it. The tests then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    // Installed before any test runs, so that no AudioManager made by them reaches the machine's
    // real devices.
    FakeAudio::install();
    tst_PreferencesMidiOsc test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_PreferencesMidiOsc.moc"
