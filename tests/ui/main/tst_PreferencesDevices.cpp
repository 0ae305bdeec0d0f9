/*
 * Works the devices page of the preferences with synthetic clicks and keys and compares three
 * places after each step: the widgets, the project's device configurations and the hardware
 * library. Tests plug simulated devices or add virtual ones through the page's own dialogs, then
 * open the page and select a row. Modal dialogs block the click that opens them, so their handling
 * is queued beforehand and runs from a timer inside the dialog's event loop. Serials of plugged
 * devices are collected as they appear, and cleanup uses them to bring the shared library back to
 * empty. The last test sends real Art-Net packets to a listener process on the loopback.
 */
#include "MainWindowRig.h"

#include "HardwareOutputPrompts.h"

#include "CDevice.h"
#include "CDmxLevelsOverride.h"
#include "QDialogMessage.h"
#include "QIPControl.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPreferencesDeviceWidget.h"
#include "QPreferencesWindow.h"
#include "QTimerLocker.h"
#include "QtVexWord.h"
#include "QVirtualDeviceWidget.h"
#include "RVK_ArtNet.h"
#include "RVK_Simulator.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QWheelEvent>

#include <thread>

namespace {

quint32 devicesTestIpv4(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

// Asks while a person would type, and meanwhile checks that the engine
// lock is free: the engine tick can take it on its own thread.
class WaitingPasswordPrompt : public CDevicePasswordPrompt
{
public:
    // The lock is tried from a second thread because the mutex is recursive: the asking thread
    // could take it again even while holding it, which would prove nothing. The attempt gives up
    // after 2000 ms, so a held lock is recorded as false instead of hanging the test. The flag is
    // read after join(), so it needs no protection of its own.
    QString askPassword(const QString &, const QString &) override
    {
        bool taken = false;
        std::thread tick([&taken] {
            QRecursiveMutex &engine = QTimerLocker::mutex();
            taken = engine.tryLock(2000);
            if (taken)
                engine.unlock();
        });
        tick.join();
        ticksWhileAsked.append(taken);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    // Handed out from the front, one for each question; once they run out the answer is an empty
    // string.
    QStringList answers;
    // One entry for each question, so its length also tells how often the password was asked.
    QList<bool> ticksWhileAsked;
};

} // namespace

// The devices page of the preferences on the simulated hardware library and
// on virtual Art-Net devices, driven by clicks and keys, checked against the
// project's configurations and the library.
class tst_PreferencesDevices : public MainWindowTestCase
{
    Q_OBJECT

    QList<quint32> m_plugged;
    // Turns null by itself when the window is destroyed, which lets cleanup test it whether or not
    // a test has already closed the window.
    QPointer<QPreferencesWindow> m_preferences;

    QZentrova5MainWindow *window() const { return m_rig.window; }
    HardwareOutputManager *manager() const { return HardwareOutputManager::instance(); }

    // A simulated device, listed, known to the manager and opened at once.
    RVK_Device *plug(RVK_SimulatedDeviceSpec spec, const char *ip = nullptr, const char *mask = nullptr)
    {
        RVK_Device *device = libRVH()->plugDevice(spec);
        if (ip)
            device->addInterface(std::make_unique<RVK_EthernetInterface>(
                device, RVK_HostAddress(devicesTestIpv4(ip)), RVK_HostAddress(devicesTestIpv4(mask))));
        libRVH()->flush();
        // Remembered for cleanup, which closes and unplugs by serial number.
        m_plugged << spec.serial;
        // The stored choice is to open the device unless it has a password; a device with one is
        // expected to be still closed when plug() returns.
        manager()->setOpenChoice(int(spec.serial), spec.password.isEmpty());
        manager()->promptNewDevice(device);
        return device;
    }

    // inputOnly is a bit mask with bit 0 for the first port: 0x4 makes the third port unable to
    // output, 0x8 the fourth.
    static RVK_SimulatedDeviceSpec usb(quint32 serial, int ports, quint32 model = 9, quint32 inputOnly = 0)
    {
        RVK_SimulatedDeviceSpec spec;
        spec.serial = serial;
        spec.name = QStringLiteral("Sim USB %1").arg(serial);
        spec.model = model;
        spec.busKind = RVK_Device::Usb;
        spec.dmxPorts = ports;
        spec.inputOnlyPorts = inputOnly;
        spec.picture = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                       "<rect width='10' height='10' fill='#3a7'/></svg>";
        return spec;
    }

    QPreferencesDeviceWidget *openPage()
    {
        m_preferences = new QPreferencesWindow(window(), 1);
        m_preferences->show();
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // value; the lambda gives it a void one. A failure is recorded, but openPage() itself goes
        // on.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_preferences)); }();
        // Page 1 is the devices page; if another kind of page stood there the cast would give
        // null.
        return qobject_cast<QPreferencesDeviceWidget *>(m_preferences->page(1));
    }

    static void clickRow(QTableWidget *table, int row)
    {
        // visualRect is in the viewport's coordinates, so the click has to go to the viewport and
        // not to the table.
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Takes the device's index in the project as its table row, so it holds as long as the table
    // lists the devices in project order.
    static int rowOf(QPreferencesDeviceWidget *page, CDevice *device)
    {
        return CZentrova5Project::instance()->deviceIndex(device);
    }

    // A failed comparison returns from here and not from the calling test, which runs on with the
    // failure recorded.
    void show(QPreferencesDeviceWidget *page, CDevice *device)
    {
        clickRow(page->deviceTable(), rowOf(page, device));
        QCOMPARE(page->currentDevice(), device);
    }

    // Gives null when the cell holds no combo box. Rows and columns count from 0, and the meaning
    // of a column depends on the device: USB devices have three, virtual ones two.
    static QComboBox *box(QPreferencesDeviceWidget *page, int row, int column)
    {
        return qobject_cast<QComboBox *>(page->portTable()->cellWidget(row, column));
    }

    // A null combo gives an empty list, so a missing box shows up as a failed comparison and not
    // as a crash.
    static QStringList items(QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // Picks a row from the combo's open list with the keyboard, as a user
    // does; the table may rebuild the combo away when the choice is made.
    static void choose(QComboBox *combo, int row)
    {
        QVERIFY(combo);
        combo->showPopup();
        // Held through a guarded pointer because the Return key below may destroy the combo
        // together with its view.
        QPointer<QAbstractItemView> view = combo->view();
        QTRY_VERIFY(view->isVisible());
        // Home sets a known start whatever the current choice is; row 5 is then five presses of
        // Down.
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        // A view that has been destroyed counts as closed.
        QTRY_VERIFY(!view || !view->isVisible());
    }

    // Tooltips are compared exactly, so callers pass the translated text. The first match wins,
    // and null means there is none.
    static QPXR5AdvancedPushButton *button(QPreferencesDeviceWidget *page, const QString &tooltip)
    {
        for (QPXR5AdvancedPushButton *b : page->findChildren<QPXR5AdvancedPushButton *>()) {
            if (b->toolTip() == tooltip)
                return b;
        }
        return nullptr;
    }

    static QPXR5AdvancedPushButton *editButton(QPreferencesDeviceWidget *page)
    {
        // The edit button is recognised by having no tooltip. Giving it one, or placing another
        // button without one ahead of it, would make this return something else.
        return button(page, QString());
    }

    static QString labelAfter(QPreferencesDeviceWidget *page, const QString &caption)
    {
        const QList<QLabel *> labels = page->findChildren<QLabel *>(QStringLiteral("PreferencesLabel"));
        for (QLabel *label : labels) {
            // The caption on screen is the translated word followed by a colon and a space, so the
            // same text is put together here.
            if (label->text() != QtVexWord::tr(caption.toLatin1().constData()) + QStringLiteral(": "))
                continue;
            for (QLayout *layout : label->parentWidget()->findChildren<QLayout *>()) {
                auto *g = qobject_cast<QGridLayout *>(layout);
                // Layouts that are no grid, or do not hold the label directly, give -1 and are
                // passed over.
                const int index = g ? g->indexOf(label) : -1;
                if (index < 0)
                    continue;
                int row, column, rowSpan, columnSpan;
                g->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                if (QLayoutItem *value = g->itemAtPosition(row, 1))
                    if (auto *valueLabel = qobject_cast<QLabel *>(value->widget()))
                        return valueLabel->isVisibleTo(page) ? valueLabel->text() : QStringLiteral("<hidden>");
            }
        }
        return QStringLiteral("<none>");
    }

    // Runs act on the next modal dialog named name (a message when empty).
    void whenShown(const QString &name, std::function<void(QDialog *)> act)
    {
        // Has to be called before the click that opens the dialog, since that click does not
        // return until the dialog is closed. The timer keeps firing in the dialog's own event loop
        // and looks at the active modal widget every 5 ms.
        auto *poll = new QTimer(this);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, this, [poll, name, act] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Without a name, a dialog of the message class is wanted; with one, the object name
            // has to be equal.
            const bool match = name.isEmpty() ? qobject_cast<QDialogMessage *>(dialog) != nullptr
                                              : dialog->objectName() == name;
            if (!match)
                return;
            // Stopped before act runs, because act may open further dialogs whose event loops
            // would fire this timer again.
            poll->stop();
            poll->deleteLater();
            QPointer<QDialog> guard(dialog);
            act(dialog);
            // If act leaves the dialog open it is rejected here, otherwise the click that opened
            // it would never return and the test would hang. The guard covers a dialog destroyed
            // by act.
            if (guard && guard->isVisible())
                guard->reject();
        });
        poll->start();
    }

    // Clears the field with selection and Backspace before typing, so an empty text leaves it
    // empty.
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    static void typeAddress(QIPControl *control, const QString &address)
    {
        const QStringList parts = address.split(QLatin1Char('.'));
        for (int i = 0; i < QIPControl::fieldCount; ++i)
            type(control->field(i), parts.value(i));
    }

    // Fills the device dialog (empty texts keep what it shows) and presses a
    // button of it.
    static void fill(QDialog *dialog, const QString &name, const QString &ip, const QString &mask,
                     QDialogButtonBox::StandardButton press)
    {
        auto *content = dialog->findChild<QVirtualDeviceWidget *>();
        QVERIFY(content);
        // Tests for null and not for empty, unlike the addresses: QString() keeps the name shown,
        // while an empty literal clears it.
        if (!name.isNull())
            type(content->nameField(), name);
        if (!ip.isEmpty())
            typeAddress(content->ipField(), ip);
        if (!mask.isEmpty())
            typeAddress(content->maskField(), mask);
        // Ok may lead straight into another modal dialog, so this click can last until that one is
        // closed as well.
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(press), Qt::LeftButton);
    }

    // Adds a virtual device through the page's dialog; its configuration.
    CDevice *addDevice(QPreferencesDeviceWidget *page, const QString &ip = QString(), const QString &mask = QString(),
                       const QString &name = QString())
    {
        // Queued first, because the click below returns after the dialog has been filled and
        // closed. The page then has the new device as its current one; if nothing was added, the
        // result is whatever was current before.
        whenShown(QStringLiteral("AddVirtualDeviceDialog"), [ip, mask, name](QDialog *dialog) {
            fill(dialog, name, ip, mask, QDialogButtonBox::Ok);
        });
        QTest::mouseClick(button(page, QtVexWord::tr("Add Virtual Device")), Qt::LeftButton);
        return page->currentDevice();
    }

private slots:
    void init()
    {
        QVERIFY(m_rig.open());
    }

    void cleanup()
    {
        // The window goes first, so that no page is left showing devices while they are taken down
        // below.
        if (m_preferences)
            m_preferences->close();
        // Deferred deletions normally wait for an event loop, and none is running here, so they
        // are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        manager()->forgetVirtualDevices();
        for (quint32 serial : qAsConst(m_plugged)) {
            // A device still open is closed before it is unplugged. One that the library no longer
            // knows gives null and skips the close.
            if (RVK_Device *device = libRVH()->findDevice(serial))
                manager()->closeDevice(device);
            libRVH()->unplugDevice(serial);
        }
        m_plugged.clear();
        libRVH()->flush();
        // Comes after the unplugging and the flush, so that the manager's list is brought in line
        // with a library that has lost these devices.
        manager()->refreshKnownDevices();
        HardwareOutputManager::setPasswordPrompt(nullptr);
        m_rig.close();
    }

    void noDevices()
    {
        QPreferencesDeviceWidget *page = openPage();
        QCOMPARE(page->deviceTable()->rowCount(), 0);
        QVERIFY(!page->currentDevice());
        QVERIFY(!button(page, QtVexWord::tr("Remove Virtual Device"))->isEnabled());
        QCOMPARE(labelAfter(page, QStringLiteral("IP Address")), QStringLiteral("<hidden>"));
    }

    void usbPorts()
    {
        // Three ports, with mask 0x4 marking the third as unable to output. The second is turned
        // into an input below, so the test has one port of each sort.
        RVK_Device *device = plug(usb(7001, 3, 9, 0x4));
        CDevice *config = manager()->findProjectDevice(device);
        QVERIFY(config && config->isActive());
        config->universeAt(1)->setType(DeviceUniverse::Input);
        // Targets count from 0 and -1 means none, while the box has "None" in row 0. Target 4 is
        // therefore row 5, "Universe 5".
        config->universeAt(0)->setTarget(4);
        QPreferencesDeviceWidget *page = openPage();
        show(page, config);

        QTableWidget *ports = page->portTable();
        QCOMPARE(ports->columnCount(), 3);
        QCOMPARE(ports->horizontalHeaderItem(0)->text(), QtVexWord::tr("Port"));
        QCOMPARE(ports->horizontalHeaderItem(1)->text(), QtVexWord::tr("I/O"));
        QCOMPARE(ports->horizontalHeaderItem(2)->text(), QtVexWord::tr("Software Universe"));
        QCOMPARE(ports->rowCount(), 3);
        QCOMPARE(ports->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(ports->item(2, 0)->text(), QStringLiteral("3"));
        QCOMPARE(items(box(page, 0, 1)), QStringList({QtVexWord::tr("Output"), QtVexWord::tr("Input")}));
        QCOMPARE(box(page, 0, 1)->currentIndex(), 0);
        QCOMPARE(box(page, 1, 1)->currentIndex(), 1);

        QComboBox *out = box(page, 0, 2);
        // "None" and 100 universes make 101 rows.
        QCOMPARE(out->count(), 101);
        QCOMPARE(out->itemText(0), QtVexWord::tr("None"));
        QCOMPARE(out->itemText(1), QtVexWord::tr("Universe") + QStringLiteral(" 1"));
        QCOMPARE(out->itemText(100), QtVexWord::tr("Universe") + QStringLiteral(" 100"));
        QCOMPARE(out->currentIndex(), 5);
        QVERIFY(out->isEnabled());
        // An input port, and an output port that cannot output: "None" only.
        for (int row : {1, 2}) {
            QCOMPARE(items(box(page, row, 2)), QStringList(QtVexWord::tr("None")));
            QVERIFY(!box(page, row, 2)->isEnabled());
        }
        QCOMPARE(labelAfter(page, QStringLiteral("IP Address")), QStringLiteral("<hidden>"));
        QCOMPARE(labelAfter(page, QStringLiteral("Serial")), QStringLiteral("7001"));
        QCOMPARE(labelAfter(page, QStringLiteral("Manufacturer")), QStringLiteral("<hidden>"));
        QVERIFY(!QPreferencesDeviceWidget::devicePicture(config).isNull());
        // The picture is scaled: the simulated device supplies a drawing of 10 by 10.
        QCOMPARE(QPreferencesDeviceWidget::devicePicture(config).size(), QSize(64, 64));

        // The wheel over a box changes nothing.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box(page, 0, 2), &wheel);
        QApplication::sendEvent(box(page, 0, 1), &wheel);
        // Row 5 was shown before the wheel turned, so a box that followed it would have moved the
        // target away from 4.
        QCOMPARE(config->universeAt(0)->getTarget(), 4);
        QCOMPARE(config->universeAt(0)->getType(), int(DeviceUniverse::Output));

        // Row 0 stores -1 and row 1 stores 0, the row number less one. The box is fetched anew for
        // each choice because the table may have replaced it.
        choose(box(page, 0, 2), 0);
        QCOMPARE(config->universeAt(0)->getTarget(), -1);
        choose(box(page, 0, 2), 1);
        QCOMPARE(config->universeAt(0)->getTarget(), 0);
        // The choice has to reach the manager's routing of the port too, not just the stored
        // configuration.
        QCOMPARE(manager()->outputPortUniverse(HardwareOutputManager::dmxPortAt(device, 0)), 0);

        // Turning the input port into an output.
        choose(box(page, 1, 1), 0);
        QCOMPARE(config->universeAt(1)->getType(), int(DeviceUniverse::Output));
        QVERIFY(box(page, 1, 2)->isEnabled());
    }

    void mirroredPort()
    {
        // Mask 0x8 marks the last of four ports, index 3, as unable to output.
        RVK_Device *device = plug(usb(7002, 4, 61, 0x8));
        CDevice *config = manager()->findProjectDevice(device);
        config->universeAt(1)->setTarget(5);
        QPreferencesDeviceWidget *page = openPage();
        show(page, config);
        // Port 3 cannot output; model 61 shows port 3 mod 2 = 1's universe.
        QComboBox *mirror = box(page, 3, 2);
        QCOMPARE(mirror->count(), 101);
        // Target 5 of port 1 is row 6, after "None". The box of port 3 shows it although that
        // port's own target was never set.
        QCOMPARE(mirror->currentIndex(), 6);
        QVERIFY(!mirror->isEnabled());
    }

    void virtualDevices()
    {
        QPreferencesDeviceWidget *page = openPage();
        CDevice *first = addDevice(page);
        QVERIFY(first);
        // The address is written as IP, slash, mask; these are the values the dialog proposes when
        // nothing is typed.
        QCOMPARE(first->getAddress(), QStringLiteral("2.0.0.1/2.255.255.255"));
        QCOMPARE(first->getName(), QStringLiteral("Virtual Device"));
        RVK_Device *node = manager()->getDevice(first);
        QVERIFY(node && node->isOpen());
        QCOMPARE(labelAfter(page, QStringLiteral("Manufacturer")), QtVexWord::tr("Zentrova Virtual Device"));
        QCOMPARE(labelAfter(page, QStringLiteral("Art-Net Version")), QStringLiteral("4"));
        QCOMPARE(labelAfter(page, QStringLiteral("Serial")), QStringLiteral("<hidden>"));
        QCOMPARE(labelAfter(page, QStringLiteral("Port")), QStringLiteral("6454"));
        QVERIFY(button(page, QtVexWord::tr("Remove Virtual Device"))->isEnabled());
        QVERIFY(editButton(page)->isVisibleTo(page));
        auto *broadcast = page->findChild<QCheckBox *>(QStringLiteral("DialogMessageCheckBox"));
        QVERIFY(broadcast->isVisibleTo(page) && broadcast->isEnabled());
        // Clicks near the left edge, where the indicator is, because the middle of a wide check
        // box may lie beyond its text and do nothing.
        QTest::mouseClick(broadcast, Qt::LeftButton, {}, QPoint(5, broadcast->height() / 2));
        QVERIFY(first->isBroadcast());
        QVERIFY(HardwareOutputManager::isBroadcastSending(node));

        // Ports: added as the next Art-Net universe; the last one removed.
        QPXR5AdvancedPushButton *addPort = button(page, QtVexWord::tr("Add Art-Net Port"));
        QPXR5AdvancedPushButton *removePort = button(page, QtVexWord::tr("Remove Art-Net Port"));
        QVERIFY(!removePort->isEnabled());
        QTest::mouseClick(addPort, Qt::LeftButton);
        QTest::mouseClick(addPort, Qt::LeftButton);
        QCOMPARE(page->portTable()->columnCount(), 2);
        QCOMPARE(page->portTable()->horizontalHeaderItem(0)->text(), QtVexWord::tr("Art-Net Universe"));
        // The Art-Net column has rows 0 to 255 and no "None", so here the row is the universe
        // number.
        QCOMPARE(box(page, 1, 0)->count(), 256);
        QCOMPARE(box(page, 1, 0)->itemText(255), QStringLiteral("255"));
        // The second port got Art-Net universe 1 and software universe 1. That is row 1 in the
        // first column but row 2 in the second, where "None" comes first.
        QCOMPARE(box(page, 1, 0)->currentIndex(), 1);
        QCOMPARE(box(page, 1, 1)->currentIndex(), 2);
        QTest::mouseClick(removePort, Qt::LeftButton);
        QTest::mouseClick(removePort, Qt::LeftButton);
        QCOMPARE(first->universeCount(), 0);
        QCOMPARE(page->portTable()->rowCount(), 0);
        QVERIFY(!removePort->isEnabled());

        // The defaults again are refused; the same IP with another mask is
        // taken.
        QStringList refused;
        // Three handlers follow one another: the first accepts the defaults, the second takes the
        // refusal, the third corrects the mask. Each is queued before the step that opens its
        // dialog, from inside the one before. Capturing by reference is sound because the click
        // below returns after the whole chain has ended.
        whenShown(QStringLiteral("AddVirtualDeviceDialog"), [&](QDialog *dialog) {
            whenShown(QString(), [&](QDialog *message) {
                refused << message->windowTitle();
                whenShown(QStringLiteral("AddVirtualDeviceDialog"), [](QDialog *again) {
                    // The values are still there; another mask is taken.
                    QCOMPARE(again->findChild<QVirtualDeviceWidget *>()->ipAddress(), QStringLiteral("2.0.0.1"));
                    fill(again, QString(), QString(), QStringLiteral("255.0.0.0"), QDialogButtonBox::Ok);
                });
                message->accept();
            });
            fill(dialog, QString(), QString(), QString(), QDialogButtonBox::Ok);
        });
        QTest::mouseClick(button(page, QtVexWord::tr("Add Virtual Device")), Qt::LeftButton);
        QCOMPARE(refused, QStringList(QtVexWord::tr("New ArtNet device").toUpper()));
        // The refused attempt has left nothing behind: the first device and the corrected one make
        // two.
        QCOMPARE(CZentrova5Project::instance()->deviceCount(), 2);
        CDevice *second = page->currentDevice();
        QCOMPARE(second->getAddress(), QStringLiteral("2.0.0.1/255.0.0.0"));

        // Editing with an empty name names the node so and keeps the
        // configuration's name.
        whenShown(QStringLiteral("EditVirtualDeviceDialog"), [](QDialog *dialog) {
            fill(dialog, QStringLiteral(""), QStringLiteral("2.0.0.9"), QString(), QDialogButtonBox::Ok);
        });
        QTest::mouseClick(editButton(page), Qt::LeftButton);
        QCOMPARE(second->getName(), QStringLiteral("Virtual Device"));
        QCOMPARE(second->getAddress(), QStringLiteral("2.0.0.9/255.0.0.0"));
        RVK_Device *secondNode = manager()->getDevice(second);
        QVERIFY(secondNode);
        QCOMPARE(HardwareOutputManager::virtualArtNetInterface(secondNode)->getNodeName().toQString(), QString());

        // Taking the first device's address is refused, the device itself
        // excepted; Cancel then leaves everything.
        QStringList editRefused;
        whenShown(QStringLiteral("EditVirtualDeviceDialog"), [&](QDialog *dialog) {
            whenShown(QString(), [&](QDialog *message) {
                editRefused << message->windowTitle();
                whenShown(QStringLiteral("EditVirtualDeviceDialog"), [](QDialog *again) {
                    QTest::mouseClick(again->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                                      Qt::LeftButton);
                });
                message->accept();
            });
            // Both IP and mask have to be those of the first device, since the same IP under
            // another mask was accepted above.
            fill(dialog, QStringLiteral("Taken"), QStringLiteral("2.0.0.1"), QStringLiteral("2.255.255.255"),
                 QDialogButtonBox::Ok);
        });
        QTest::mouseClick(editButton(page), Qt::LeftButton);
        QCOMPARE(editRefused, QStringList(QtVexWord::tr("New ArtNet device").toUpper()));
        QCOMPARE(second->getAddress(), QStringLiteral("2.0.0.9/255.0.0.0"));
        QCOMPARE(second->getName(), QStringLiteral("Virtual Device"));
        whenShown(QStringLiteral("EditVirtualDeviceDialog"), [](QDialog *dialog) {
            // Null addresses keep what the dialog shows, so the device is saved under its own
            // address, which must not count as taken.
            fill(dialog, QStringLiteral("Same"), QString(), QString(), QDialogButtonBox::Ok);
        });
        QTest::mouseClick(editButton(page), Qt::LeftButton);
        QCOMPARE(second->getName(), QStringLiteral("Same"));

        // Removing the current device leaves no port rows of it.
        QTest::mouseClick(addPort, Qt::LeftButton);
        QCOMPARE(page->portTable()->rowCount(), 1);
        // A port was added just before so that there is a row to lose. The first device becomes
        // current, and its own ports were removed earlier, so the table has to be empty.
        QTest::mouseClick(button(page, QtVexWord::tr("Remove Virtual Device")), Qt::LeftButton);
        QCOMPARE(CZentrova5Project::instance()->deviceCount(), 1);
        QCOMPARE(page->deviceTable()->rowCount(), 1);
        QCOMPARE(page->currentDevice(), first);
        QCOMPARE(page->portTable()->rowCount(), 0);
    }

    // A node the user adds opens without the new-device question ("a new
    // device was detected ... open it?" right after adding it), and the
    // program's own question is in place again afterwards.
    void addedDeviceAsksNothing()
    {
        // Notes the title of each question and never calls the answer back, so a question that did
        // come up would also leave the device unopened.
        struct Recording : CNewDevicePrompt
        {
            QStringList asked;
            void ask(const QString &title, const QString &, Answer) override { asked << title; }
        };
        auto prompt = std::make_shared<Recording>();
        // The prompt is shared by the whole program, so the present one is kept and put back at
        // the end.
        const std::shared_ptr<CNewDevicePrompt> before = HardwareOutputManager::newDevicePrompt();
        HardwareOutputManager::setNewDevicePrompt(prompt);
        QPreferencesDeviceWidget *page = openPage();
        CDevice *config = addDevice(page);
        QVERIFY(config);
        QVERIFY(config->isActive());
        QCOMPARE(prompt->asked, QStringList());
        // Compares the pointers: adding a device may swap the prompt for a while, but the very
        // same object has to be back afterwards.
        QCOMPARE(HardwareOutputManager::newDevicePrompt(), std::static_pointer_cast<CNewDevicePrompt>(prompt));
        HardwareOutputManager::setNewDevicePrompt(before);
    }

    void otherMakersNode()
    {
        auto *bus = static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
        // Puts a node on the bus as if it had been discovered, with another maker's name, so it is
        // not one of the program's own virtual devices.
        RVK_Device *node = bus->addFoundNode(RVK_HostAddress(devicesTestIpv4("2.0.0.77")),
                                             RVK_HostAddress(devicesTestIpv4("2.255.255.255")),
                                             QStringLiteral("Stage node"), QStringLiteral("Acme Lighting"), 0x1234);
        // Its serial is assigned by the library, so it is read back here for cleanup.
        m_plugged << node->getSerialNumber();
        manager()->addProjectDeviceFor(node);
        CDevice *config = manager()->findProjectDevice(node);
        QVERIFY(config);
        // Listed by the manager, closed.
        manager()->promptNewDevice(node);
        QVERIFY(!node->isOpen());
        QPreferencesDeviceWidget *page = openPage();
        show(page, config);
        QCOMPARE(labelAfter(page, QStringLiteral("Manufacturer")), QStringLiteral("Acme Lighting"));
        QCOMPARE(labelAfter(page, QStringLiteral("IP Address")), QStringLiteral("2.0.0.77"));
        // Removing and editing are for virtual devices; a found node is listed with both withheld.
        QVERIFY(!button(page, QtVexWord::tr("Remove Virtual Device"))->isEnabled());
        QVERIFY(!editButton(page)->isVisibleTo(page));
        auto *broadcast = page->findChild<QCheckBox *>(QStringLiteral("DialogMessageCheckBox"));
        QVERIFY(broadcast->isVisibleTo(page));
        // The broadcast box is shown for an Art-Net node but cannot be used while the node is
        // closed.
        QVERIFY(!broadcast->isEnabled());
    }

    void ethernetDevice()
    {
        RVK_SimulatedDeviceSpec spec = usb(7003, 2);
        spec.busKind = RVK_Device::EthernetBus;
        RVK_Device *device = plug(spec, "2.0.0.40", "255.0.0.0");
        CDevice *config = manager()->findProjectDevice(device);
        QVERIFY(config);
        QPreferencesDeviceWidget *page = openPage();
        show(page, config);
        // The port shown depends on the kind of device: 2430 here, against 6454 for a virtual
        // Art-Net device.
        QCOMPARE(labelAfter(page, QStringLiteral("Port")), QStringLiteral("2430"));
        QCOMPARE(labelAfter(page, QStringLiteral("Subnet mask")), QStringLiteral("255.0.0.0"));
        QVERIFY(!editButton(page)->isVisibleTo(page));
    }

    void passwordAskedWithTheEngineFree()
    {
        auto prompt = std::make_shared<WaitingPasswordPrompt>();
        // The first answer is wrong on purpose, so the prompt has to be asked a second time before
        // the device opens.
        prompt->answers = QStringList({QStringLiteral("wrong"), QStringLiteral("secret")});
        HardwareOutputManager::setPasswordPrompt(prompt);
        RVK_SimulatedDeviceSpec spec = usb(7004, 1);
        spec.password = QStringLiteral("secret");
        RVK_Device *device = plug(spec);
        CDevice *config = manager()->findProjectDevice(device);
        QVERIFY(config && !config->isActive() && !device->isOpen());

        QPreferencesDeviceWidget *page = openPage();
        const int row = rowOf(page, config);
        auto *active = page->deviceTable()->cellWidget(row, 1)->findChild<QCheckBox *>();
        QVERIFY(active && active->isEnabled() && !active->isChecked());
        // The questions are asked inside this click, so both answers have been used by the time it
        // returns.
        QTest::mouseClick(active, Qt::LeftButton, {}, active->rect().center());
        // Two entries mean two questions, and true in each means the lock could be taken from
        // another thread while the prompt was up.
        QCOMPARE(prompt->ticksWhileAsked, QList<bool>({true, true}));
        QVERIFY(device->isOpen());
        QVERIFY(config->isActive());
        // The password that worked is stored under the serial number written as text.
        QCOMPARE(manager()->loadCredentials().value(QStringLiteral("7004")), QStringLiteral("secret"));
        // The check box is looked up again, since the table may have rebuilt its cells when the
        // device opened.
        QVERIFY(page->deviceTable()->cellWidget(row, 1)->findChild<QCheckBox *>()->isChecked());
    }

    void artNetUniverseSurvivesSaveAndOpen()
    {
        QPreferencesDeviceWidget *page = openPage();
        CDevice *config = addDevice(page);
        QTest::mouseClick(button(page, QtVexWord::tr("Add Art-Net Port")), Qt::LeftButton);
        // Row 7 is Art-Net universe 7, because this column has no "None" in front.
        choose(box(page, 0, 0), 7);
        QCOMPARE(config->universeAt(0)->getIndex(), 7);
        RVK_Device *node = manager()->getDevice(config);
        QCOMPARE(HardwareOutputManager::virtualArtNetInterface(node)->getPortAddress(0), 7);
        // Closed before the project is opened again, as the page shows devices of the project that
        // is about to be replaced.
        m_preferences->close();

        const QString path = m_rig.dir.filePath(QStringLiteral("universe7.pxr"));
        QVERIFY(window()->saveProject(path));
        QVERIFY(window()->openProject(path));
        QCOMPARE(CZentrova5Project::instance()->deviceCount(), 1);
        CDevice *reopened = CZentrova5Project::instance()->deviceAt(0);
        QCOMPARE(reopened->universeCount(), 1);
        QCOMPARE(reopened->universeAt(0)->getIndex(), 7);
        // The node is fetched again through the reopened configuration, so the checks below look
        // at what the load has set up and not at the old pointer.
        RVK_Device *again = manager()->getDevice(reopened);
        QVERIFY(again);
        RVK_VirtualArtNetInterface *artNet = HardwareOutputManager::virtualArtNetInterface(again);
        QCOMPARE(artNet->getPortCount(), 1);
        QCOMPARE(artNet->getPortAddress(0), 7);
        page = openPage();
        show(page, reopened);
        QCOMPARE(box(page, 0, 0)->currentIndex(), 7);
    }

    // A listener of another language: the first ArtDmx for SubUni 5 it
    // hears at address:6454, as "sender net subuni length hex".
    static bool startListener(QProcess &listener, const QString &address)
    {
        // The script prints "ready" after binding its socket, so a packet sent later is not lost.
        // In an ArtDmx packet the opcode at bytes 8 and 9 is little-endian, while the length at 16
        // and 17 is big-endian, and the levels start at byte 18. Packets for other universes are
        // skipped, and after 20 seconds of silence the timeout ends the script with an error.
        listener.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import socket, struct, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], 6454))
s.settimeout(20)
print('ready', flush=True)
while True:
    data, sender = s.recvfrom(2048)
    if data[:8] != b'Art-Net\0' or struct.unpack('<H', data[8:10])[0] != 0x5000:
        continue
    subuni, net = data[14], data[15]
    length = struct.unpack('>H', data[16:18])[0]
    if subuni == 5:
        print(sender[0], net, subuni, length, data[18:18 + length].hex(), flush=True)
        break
)"), address});
        if (!listener.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        // Waits in steps of 100 ms for at most about 10 seconds and stops early if the process
        // ends, for instance because the address could not be bound.
        while (!listener.canReadLine() && listener.state() == QProcess::Running && waited.elapsed() < 10000)
            listener.waitForReadyRead(100);
        return listener.readLine().trimmed() == "ready";
    }

    // One engine tick with universe 1 overridden by a ramp.
    void tick()
    {
        CDmxLevelsOverride ramp;
        ramp.universe = 0;
        ramp.active = true;
        // Steps of 7 wrap at 256: channel index 36 holds 252 and 37 holds 3. Neighbours always
        // differ, so shifted or truncated data is noticed.
        for (int i = 0; i < 512; ++i)
            ramp.values[size_t(i)] = qint16((i * 7) % 256);
        Zentrova5::TickServices services;
        services.output = manager();
        services.levels = &ramp;
        // Taken before the tick and held to the end of the function, as the engine's own thread
        // would have it.
        QTimerLocker engine("tst_PreferencesDevices::tick");
        Zentrova5::runTick(*CZentrova5Project::instance(), services);
    }

    static void checkHeard(QProcess &listener)
    {
        // The script ends by itself after the first matching packet, so waiting for its end is
        // waiting for the packet.
        QVERIFY(listener.waitForFinished(20000));
        const QList<QByteArray> fields = listener.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(fields.size(), 5);
        // The sender has to be the local address set by the test, which shows that the setting was
        // applied to the sending socket.
        QCOMPARE(fields.at(0), QByteArray("127.0.0.2"));
        QCOMPARE(fields.at(2), QByteArray("5"));
        QCOMPARE(fields.at(3), QByteArray("512"));
        QByteArray expected;
        // The same formula as in tick(); the two have to be changed together.
        for (int i = 0; i < 512; ++i)
            expected.append(char((i * 7) % 256));
        QCOMPARE(QByteArray::fromHex(fields.at(4)), expected);
    }

    // A listener on the loopback hears what one engine tick sends for a port
    // set up on the page, and hears it at the device's new address after an
    // edit.
    void artDmxReachesAListener()
    {
        // Output starts once enumeration has ended.
        manager()->onEndEnumeration();
        QGlobalIni().setValue(QStringLiteral("ArtNet/LocalAddress"), QStringLiteral("127.0.0.2"));
        HardwareOutputManager::applyArtNetSettings(QGlobalIni());
        QProcess listener;
        // Started before anything is sent, since a datagram to an address nobody has bound is
        // simply lost.
        QVERIFY(startListener(listener, QStringLiteral("127.0.0.1")));

        QPreferencesDeviceWidget *page = openPage();
        CDevice *config = addDevice(page, QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"));
        QCOMPARE(config->getAddress(), QStringLiteral("127.0.0.1/255.0.0.0"));
        QPXR5AdvancedPushButton *addPort = button(page, QtVexWord::tr("Add Art-Net Port"));
        QTest::mouseClick(addPort, Qt::LeftButton);
        QTest::mouseClick(addPort, Qt::LeftButton);
        // The second port moves from Art-Net universe 1 to 5, the one the listener waits for, and
        // row 1 of the other box is software universe 0, which carries the ramp. The first port
        // stays at Art-Net universe 0, which the listener ignores.
        choose(box(page, 1, 0), 5);
        choose(box(page, 1, 1), 1);
        QCOMPARE(config->universeAt(1)->getIndex(), 5);
        QCOMPARE(config->universeAt(1)->getTarget(), 0);
        tick();
        checkHeard(listener);

        // The first listener has ended with its one packet, so the new address gets a process of
        // its own.
        QProcess moved;
        QVERIFY(startListener(moved, QStringLiteral("127.0.0.3")));
        whenShown(QStringLiteral("EditVirtualDeviceDialog"), [](QDialog *dialog) {
            fill(dialog, QString(), QStringLiteral("127.0.0.3"), QString(), QDialogButtonBox::Ok);
        });
        QTest::mouseClick(editButton(page), Qt::LeftButton);
        QCOMPARE(config->getAddress(), QStringLiteral("127.0.0.3/255.0.0.0"));
        // No port is touched after the edit, so this also shows that the port setup is kept when
        // the address changes.
        tick();
        checkHeard(moved);

        // The setting is stored outside the project, so it is removed and applied again to keep it
        // from later tests.
        QGlobalIni().remove(QStringLiteral("ArtNet/LocalAddress"));
        HardwareOutputManager::applyArtNetSettings(QGlobalIni());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_PreferencesDevices test;
    // The result is the number of failed tests, so the process exits with 0 when none has failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PreferencesDevices.moc"
