/*
 * Drives the stand-alone memory dialog and its bank and page lists as real widgets, with simulated
 * devices whose memory lies in a temporary folder. init() builds a fresh project for a case, and
 * cleanup() closes and unplugs the devices noted in m_plugged before it closes the window. Menus
 * and modal boxes block the code that opens them, so the helpers that answer them poll from timers
 * which must be running before the blocking call. Results are read from the list models, the zones
 * of the project's devices, the scenes' time triggers and the main window's modified flag.
 */
#include "MainWindowRig.h"

#include "CDevice.h"
#include "CDeviceList.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTimeTrigger.h"
#include "HardwareOutputManager.h"
#include "QBusyIndicator.h"
#include "QDialogMessage.h"
#include "QDialogStandAlone.h"
#include "QMultipleComboBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSwitchButton.h"
#include "QTimerLocker.h"
#include "QVexStyle.h"
#include "QWidgetSABankList.h"
#include "QWidgetSAPageList.h"
#include "QtVexStandAloneShowWriter.h"
#include "QTimeEditingWidget.h"
#include "QtVexTimeTriggerDialog.h"
#include "RVK_Ranvik.h"
#include "RVK_StandAloneInterface.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDrag>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QXmlStreamReader>

namespace {

// Drops the way a drag from either list arrives: the test says where it
// comes from, since a drop event made here has no drag behind it. A drag
// started from the page list is delivered at once, and the drag ends with
// the action the drop accepted, as the platform's drag does.
class PageListUnderTest : public QWidgetSAPageList
{
public:
    explicit PageListUnderTest(QWidget *parent) : QWidgetSAPageList(parent) {}
    using QWidgetSAPageList::startDrag;

    // What dropSource() reports as the origin of a drop. It is null until a test sets it or
    // runDrag() puts the list itself there.
    QObject *source = nullptr;
    // Viewport position at which runDrag() delivers the drop, so it has to be set before
    // startDrag() is called.
    QPoint dragTarget;

    // Sends enter, move and drop to the viewport at one position. The result is the action the
    // list left on the accepted drop event, or IgnoreAction if it did not accept, so a drop
    // offered as a move can come back as a copy.
    Qt::DropAction dropAt(const QPoint &pos, Qt::DropAction action = Qt::CopyAction)
    {
        QMimeData data;
        // The type is the one Qt's item models use for dragged rows, but the payload is empty.
        // Scenes that land in the list therefore cannot have been decoded from the data.
        data.setData(QStringLiteral("application/x-qstandarditemmodeldatalist"), QByteArray());
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QDropEvent drop(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        // Replaces the action the event chose for itself on construction with the one under test.
        // Acceptance is cleared as well, so that isAccepted() afterwards speaks of the list's
        // handling alone.
        drop.setDropAction(action);
        drop.setAccepted(false);
        QApplication::sendEvent(viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

protected:
    QObject *dropSource(const QDropEvent *) const override { return source; }
    // Takes the place of the blocking QDrag::exec(): the drop is delivered inside this call, and
    // its result goes back to startDrag() as the outcome of the drag.
    Qt::DropAction runDrag(QDrag *drag, Qt::DropActions, Qt::DropAction defaultAction) override
    {
        // The drag was started by this list, so the drop has to see this list as its source,
        // whatever a test had set before.
        source = this;
        const Qt::DropAction result = dropAt(dragTarget, defaultAction);
        // exec() would have disposed of the drag object, but it is not called here. The deferred
        // deletion keeps the object valid for the caller that still holds the pointer.
        drag->deleteLater();
        return result;
    }
};

// Makes startDrag() public so that a test can let the bank list note which scenes are dragged. The
// drop itself is then delivered to the page list by the test.
class BankListUnderTest : public QWidgetSABankList
{
public:
    explicit BankListUnderTest(QWidget *parent) : QWidgetSABankList(parent) {}
    using QWidgetSABankList::startDrag;
};

// Answers the next popup menu: notes its entries (a submenu's as
// "Title/Entry"), then chooses the entry of the path or dismisses it.
void answerNextMenu(QObject *context, const QStringList &path, QStringList *entries,
                    std::function<void()> afterChoice = nullptr)
{
    // An open menu runs its own event loop and the caller is stuck in it, so the answer has to
    // come from a timer armed beforehand. As a child of context the timer goes away with it even
    // if no menu ever opens.
    auto *poll = new QTimer(context);
    poll->setInterval(5);
    // Captured by copy, because this function returns before the menu opens. entries is only a
    // pointer, so the caller's list must live until the menu has been answered.
    QObject::connect(poll, &QTimer::timeout, context, [=] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before any key is sent: the chosen entry may open a dialog with an event loop of
        // its own, and a further tick there would try to answer a second menu.
        poll->stop();
        poll->deleteLater();
        for (QAction *action : menu->actions()) {
            // An entry that opens a submenu is not noted itself, only what it contains. A menu
            // with "Time Trigger" (Edit, Remove) and "Remove" gives "Time Trigger/Edit", "Time
            // Trigger/Remove", "Remove".
            if (!action->menu()) {
                *entries << action->text();
                continue;
            }
            for (QAction *sub : action->menu()->actions())
                *entries << action->text() + QLatin1Char('/') + sub->text();
        }
        if (path.isEmpty()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        // Runs before the entry is triggered, not after it. Return may block in a dialog that the
        // entry opens, so whatever is to answer that dialog must be armed here.
        if (afterChoice)
            afterChoice();
        QMenu *current = menu;
        for (const QString &text : path) {
            QAction *found = nullptr;
            for (QAction *action : current->actions())
                if (action->text() == text)
                    found = action;
            QVERIFY2(found, qPrintable(text));
            current->setActiveAction(found);
            // Right opens the submenu and the next part of the path is looked up in there. For the
            // path "Time Trigger", "Remove" this reaches the Remove inside the submenu, not the
            // entry of the same name in the outer menu.
            if (found->menu()) {
                QTest::keyClick(current, Qt::Key_Right);
                current = found->menu();
                continue;
            }
            QTest::keyClick(current, Qt::Key_Return);
        }
    });
    poll->start();
}

// Clicks the wanted button of every message box that opens and notes its
// title and text.
class StandAloneBoxes : public QObject
{
public:
    // Answers boxes from construction until destruction. Tests therefore keep it in a block around
    // the click that opens the boxes, and a second object with another answer must not live at the
    // same time.
    explicit StandAloneBoxes(QDialogButtonBox::StandardButton answer) : m_answer(answer)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialogMessage *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->buttonBox() || !dialog->isVisible() || m_seen.contains(dialog))
                return;
            // Noted before the click, since a box can still be the active modal widget on a later
            // tick and would then be recorded and clicked twice.
            m_seen << dialog;
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel"));
            // The title is turned to upper case so that the noted text does not depend on how the
            // dialog writes it. An entry looks like "WRITING FINISHED|Memory written
            // successfully."
            texts << dialog->windowTitle().toUpper() + QLatin1Char('|') + (label ? label->text() : QString());
            // A box without the wanted button, such as a plain notice asked for Yes, has its first
            // button clicked instead, so that it does not hold up the test.
            QAbstractButton *button = dialog->buttonBox()->button(m_answer);
            (button ? button : dialog->buttonBox()->buttons().value(0))->click();
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QDialogButtonBox::StandardButton m_answer;
    // Guarded pointers: the entry of a deleted box becomes null, so a later box created at the
    // same address is not taken for one already answered.
    QList<QPointer<QDialogMessage>> m_seen;
    QTimer m_timer;
};

// Notes what shows or paints the dialog and its overlay while the engine is
// held: a paint reads the show the lock guards and waits on the screen.
class PaintsUnderLock : public QObject
{
public:
    // Filters just the dialog and its busy overlay. Events of other child widgets are not seen
    // here and leave no entry.
    explicit PaintsUnderLock(QDialogStandAlone *dialog) : m_dialog(dialog)
    {
        dialog->installEventFilter(this);
        dialog->busyIndicator()->installEventFilter(this);
    }
    ~PaintsUnderLock() override
    {
        // A test may delete the dialog while this object is still alive, as writeThenRead() does.
        // The overlay is reached through the dialog, so both removals depend on the pointer still
        // being set.
        if (m_dialog) {
            m_dialog->removeEventFilter(this);
            m_dialog->busyIndicator()->removeEventFilter(this);
        }
    }
    int overlayShown = 0;
    // One entry such as "overlay painted" for a show or paint event that arrived while this thread
    // held the engine lock. A clean run leaves the list empty.
    QStringList underLock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Paint)
            return false;
        const bool overlay = watched == m_dialog->busyIndicator();
        if (overlay && event->type() == QEvent::Show)
            ++overlayShown;
        // The lock is asked about during the event itself, because by the time the test regains
        // control it may long have been released. The event is passed on in either case, so the
        // widgets behave as usual.
        if (QTimerLocker::heldByThisThread())
            underLock << QStringLiteral("%1 %2")
                             .arg(overlay ? QStringLiteral("overlay") : QStringLiteral("dialog"))
                             .arg(event->type() == QEvent::Show ? QStringLiteral("shown") : QStringLiteral("painted"));
        return false;
    }

private:
    QPointer<QDialogStandAlone> m_dialog;
};

// Saves the device to XML in memory and returns one attribute of its outermost element, so that a
// test can check what would be stored and not just what a getter says. The result is a null string
// if no element was written.
QString deviceAttribute(const CDevice *device, const QString &name)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    device->save(writer);
    QXmlStreamReader reader(bytes);
    // Returns in its first pass: the first start element is the device's own, and elements nested
    // in it are not looked at.
    while (reader.readNextStartElement())
        return reader.attributes().value(name).toString();
    return QString();
}

} // namespace

// A new project with bank "Songs" (S0 … S3) and bank "More" (S4), the
// groups All, Front and Back, and simulated stand-alone devices.
class tst_StandAloneDialog : public MainWindowTestCase
{
    Q_OBJECT

    QList<CSceneLive *> m_scenes;
    // Serials that cleanup() closes and unplugs. A case that plugs a device without
    // plugStandAlone() has to add its serial here itself.
    QList<quint32> m_plugged;
    // Lives as long as the test object, not just one case. Devices get a folder named after their
    // serial, so plugging serial 1234 again in a later case points it at the same path.
    QTemporaryDir m_memory;

    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

    // Zones hold their scenes as uuids, so expected zone contents are written as scene numbers and
    // converted here. Valid numbers are 0 to 4, the scenes init() made.
    QStringList uuids(const QList<int> &indexes) const
    {
        QStringList list;
        for (int i : indexes)
            list << m_scenes.at(i)->uuid();
        return list;
    }

    static QStringList names(const QList<CSceneLive *> &scenes)
    {
        QStringList list;
        for (const CSceneLive *scene : scenes)
            list << scene->name();
        return list;
    }

    static QStringList texts(const QAbstractItemModel *model)
    {
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->index(row, 0).data().toString();
        return list;
    }

    // A stand-alone device with its memory in a folder of the test, open
    // as one the user chose to use, with its configuration in the project.
    CDevice *plugStandAlone(quint32 serial, int zones, bool timeTriggers = true)
    {
        RVK_Device *device = libRVH()->plugDevice(RVK_SimulatedDeviceSpec::fromJson(QJsonObject{
            {"serial", int(serial)},
            {"name", "Box"},
            {"standAlone", QJsonObject{{"zones", zones},
                                       {"timeTriggers", timeTriggers},
                                       {"memoryFolder", m_memory.filePath(QString::number(serial))}}}}));
        libRVH()->flush();
        // Noted as soon as the device is plugged, so that cleanup() takes it out again even if a
        // later step of the case fails.
        m_plugged << serial;
        // Has to be in place before the arrival is announced in the next line, as that is when the
        // manager deals with the device.
        QGlobalIni().setValue(QStringLiteral("device/%1").arg(serial), true);
        HardwareOutputManager::instance()->onSlotDeviceArrival(device);
        // Hands back the project's device, which carries the zones and switches the tests look at,
        // and not the library's device object.
        return HardwareOutputManager::instance()->findProjectDevice(device);
    }

    // In the order given, as a user selects them.
    void selectBankScenes(QWidgetSABankList *list, const QList<int> &indexes)
    {
        selectBankUuids(list, uuids(indexes));
    }

    static void selectBankUuids(QWidgetSABankList *list, const QStringList &uuids)
    {
        auto *model = qobject_cast<QStandardItemModel *>(list->model());
        // Starts from nothing and adds the scenes one at a time, because the order of selection
        // counts: dragging and the add button both take the scenes in that order.
        list->selectionModel()->clearSelection();
        for (const QString &uuid : uuids) {
            // Scenes are children of the bank rows, so the search has to be recursive. It compares
            // the uuid kept in Qt::UserRole, and the first hit is enough.
            const QModelIndexList found = model->match(model->index(0, 0), Qt::UserRole, uuid, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
            // A failed check leaves only this helper. The calling case runs on with a partial
            // selection but is already marked as failed.
            QVERIFY(!found.isEmpty());
            list->selectionModel()->select(found.first(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Counts the children of the top-level rows. The banks themselves are left out, so two banks
    // with four scenes and one scene give 5.
    static int bankSceneCount(const QAbstractItemView *list)
    {
        const QAbstractItemModel *model = list->model();
        int count = 0;
        for (int bank = 0; bank < model->rowCount(); ++bank)
            count += model->rowCount(model->index(bank, 0));
        return count;
    }

    // Takes row numbers, not scene numbers. The two agree only while the pages stand in the order
    // S0, S1, S2 and so on.
    static void selectPages(QWidgetSAPageList *list, const QList<int> &rows)
    {
        list->selectionModel()->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }

private slots:
    void init()
    {
        QVERIFY(m_memory.isValid());
        QVERIFY(m_rig.open());
        QVERIFY(project());
        auto *songs = new CSceneBank;
        songs->setUniqueName(QStringLiteral("Songs"));
        project()->appendBank(songs);
        auto *more = new CSceneBank;
        more->setUniqueName(QStringLiteral("More"));
        project()->appendBank(more);
        m_scenes.clear();
        for (int i = 0; i < 5; ++i) {
            auto *scene = new CSceneLive;
            scene->setName(QStringLiteral("S%1").arg(i));
            project()->addScene(i < 4 ? songs : more, scene);
            m_scenes << scene;
        }
        // The new project already has the group All at index 0, so Front becomes 1 and Back 2. The
        // group cases rely on these indexes.
        project()->insertFixtureGroup(new CFixtureGroup(QStringLiteral("Front")), -1);
        project()->insertFixtureGroup(new CFixtureGroup(QStringLiteral("Back")), -1);
        // Cleared last, so that the flag tells a case about its own edits and not about the set-up
        // above.
        m_rig.window->setWindowModified(false);
    }

    void cleanup()
    {
        HardwareOutputManager *manager = HardwareOutputManager::instance();
        // The manager closes a device before the library unplugs it, and the window is closed only
        // after the devices are gone. Turned round, the manager would be asked to close a device
        // the library had already dropped.
        for (quint32 serial : m_plugged) {
            if (RVK_Device *device = manager->findDeviceBySerial(int(serial)))
                manager->closeDevice(device);
            libRVH()->unplugDevice(serial);
        }
        libRVH()->flush();
        m_plugged.clear();
        m_rig.close();
    }

    void drops_data()
    {
        // pages and expected are scene numbers. dragged holds scene numbers for a drag from the
        // bank but page rows for a drag within the list. A targetRow of -1 aims at the empty area,
        // and below chooses between the lower and the upper edge of the target entry.
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QList<int>>("dragged");
        QTest::addColumn<bool>("fromBank");
        QTest::addColumn<int>("targetRow");
        QTest::addColumn<bool>("below");
        QTest::addColumn<QList<int>>("expected");

        // Scenes are dragged in the order they were selected.
        QTest::newRow("bank above the first page") << QList<int>{0, 1, 2} << QList<int>{4, 3} << true << 0 << false
                                                   << QList<int>{4, 3, 0, 1, 2};
        QTest::newRow("bank below the last page") << QList<int>{0, 1} << QList<int>{3} << true << 1 << true
                                                  << QList<int>{0, 1, 3};
        QTest::newRow("bank on the empty area appends") << QList<int>{0, 1} << QList<int>{4, 2} << true << -1 << false
                                                        << QList<int>{0, 1, 4, 2};
        // The insert position shifts when the dragged row lies above it: behind row 3 is position
        // 4 while row 1 is still there, but position 3 once it is taken out. The result is 0, 2,
        // 3, 1.
        QTest::newRow("page 2 below page 4") << QList<int>{0, 1, 2, 3} << QList<int>{1} << false << 3 << true
                                             << QList<int>{0, 2, 3, 1};
        QTest::newRow("page 4 above page 1") << QList<int>{0, 1, 2, 3} << QList<int>{3} << false << 0 << false
                                             << QList<int>{3, 0, 1, 2};
        QTest::newRow("pages onto their own entry") << QList<int>{0, 1, 2, 3} << QList<int>{1, 2} << false << 1
                                                    << false << QList<int>{0, 1, 2, 3};
        // Unlike a scene from the bank, which is appended when dropped here, a page of the list
        // stays where it was.
        QTest::newRow("page onto the empty area") << QList<int>{0, 1, 2, 3} << QList<int>{1} << false << -1 << false
                                                  << QList<int>{0, 1, 2, 3};
    }

    void drops()
    {
        QFETCH(QList<int>, pages);
        QFETCH(QList<int>, dragged);
        QFETCH(bool, fromBank);
        QFETCH(int, targetRow);
        QFETCH(bool, below);
        QFETCH(QList<int>, expected);

        QWidget panel;
        panel.resize(500, 400);
        BankListUnderTest bank(&panel);
        bank.setGeometry(0, 0, 200, 400);
        bank.updateView();
        PageListUnderTest list(&panel);
        list.setGeometry(250, 0, 250, 400);
        list.setZoneIndex(0);
        QList<CSceneLive *> start;
        for (int i : pages)
            start << m_scenes.at(i);
        list.setScenes(start);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const int listed = bankSceneCount(&bank);
        // Created after setScenes(), so that only signals caused by the drop are counted.
        QSignalSpy changed(&list, &QWidgetSAPageList::treeViewChanged);

        // Five pixels above the bottom edge. With at most four short entries in a list 400 pixels
        // high, this lies below the last one.
        QPoint target(20, list.viewport()->height() - 5);
        if (targetRow >= 0) {
            const QRect rect = list.visualRect(list.model()->index(targetRow, 0));
            // One pixel inside the upper or lower edge of the entry, so the point clearly belongs
            // to that entry and to one half of it.
            target = QPoint(rect.left() + 10, below ? rect.bottom() - 1 : rect.top() + 1);
        }
        if (fromBank) {
            selectBankScenes(&bank, dragged);
            // Called for the uuids the bank list notes when a drag starts. They must follow the
            // order of selection, for example 4 before 3 in the first row of data.
            bank.startDrag(Qt::CopyAction | Qt::MoveAction);
            QCOMPARE(bank.draggedUuids(), uuids(dragged));
            list.source = &bank;
            // The drop is offered as a move but must be accepted as a copy. A Qt item view whose
            // drag ends as a move removes the dragged rows, and the bank list has to keep its
            // scenes.
            QCOMPARE(list.dropAt(target, Qt::MoveAction), Qt::CopyAction);
        } else {
            selectPages(&list, dragged);
            list.dragTarget = target;
            // runDrag() performs the drop inside this call, so the pages already stand in their
            // new order when it returns.
            list.startDrag(Qt::CopyAction | Qt::MoveAction);
        }

        QList<CSceneLive *> wanted;
        QStringList pageNames;
        for (int i = 0; i < expected.size(); ++i) {
            wanted << m_scenes.at(expected.at(i));
            // A page name is the zone letter, the place counted from 1 in two digits, and the
            // scene's name. S4 on the first page of zone 0 reads "A01 S4".
            pageNames << QStringLiteral("A%1 S%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(expected.at(i));
        }
        QCOMPARE(names(list.scenes()), names(wanted));
        QCOMPARE(texts(list.model()), pageNames);
        // One signal for a whole drop, however many scenes it carried. It also comes in the two
        // rows of data where the order ends up as it was.
        QCOMPARE(changed.count(), 1);
        // The bank list keeps what it lists.
        QCOMPARE(bankSceneCount(&bank), listed);
    }

    void dropsFromElsewhereAreIgnored()
    {
        PageListUnderTest list(nullptr);
        list.resize(250, 300);
        list.setScenes({m_scenes.at(0)});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QObject stranger;
        list.source = &stranger;
        QSignalSpy changed(&list, &QWidgetSAPageList::treeViewChanged);
        // The point lies below the single entry, where a scene dragged from the bank would be
        // appended. The source alone makes the difference here.
        QCOMPARE(list.dropAt(QPoint(20, 200)), Qt::IgnoreAction);
        QCOMPARE(names(list.scenes()), QStringList{"S0"});
        QCOMPARE(changed.count(), 0);
    }

    void pageNamesFollowTheZone()
    {
        QWidgetSAPageList list(nullptr);
        list.setScenes({m_scenes.at(0), m_scenes.at(1), m_scenes.at(2)});
        list.setZoneIndex(1);
        QCOMPARE(texts(list.model()), (QStringList{"B01 S0", "B02 S1", "B03 S2"}));
        // An entry whose scene is gone keeps the text it had.
        list.model()->setData(list.model()->index(1, 0), QStringLiteral("gone"), Qt::UserRole);
        // Overwriting the stored uuid with "gone" leaves the middle entry without a scene. It is
        // not renamed but still counts as a place, so the entry after it becomes C03 and not C02,
        // while scenes() leaves it out.
        list.setZoneIndex(2);
        QCOMPARE(texts(list.model()), (QStringList{"C01 S0", "B02 S1", "C03 S2"}));
        QCOMPARE(names(list.scenes()), (QStringList{"S0", "S2"}));
    }

    void deleteKeysRemoveTheSelectedPages_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }

    void deleteKeysRemoveTheSelectedPages()
    {
        QFETCH(int, key);
        QWidgetSAPageList list(nullptr);
        list.setZoneIndex(0);
        list.setScenes({m_scenes.at(0), m_scenes.at(1), m_scenes.at(2), m_scenes.at(3)});
        selectPages(&list, {0, 2});
        QSignalSpy changed(&list, &QWidgetSAPageList::treeViewChanged);
        QTest::keyClick(&list, Qt::Key(key));
        // Removing rows 0 and 2 one after the other by their old numbers would take S0 and then
        // S3, since the rows move up in between. S1 and S3 must be what is left.
        QCOMPARE(names(list.scenes()), (QStringList{"S1", "S3"}));
        QCOMPARE(texts(list.model()), (QStringList{"A01 S1", "A02 S3"}));
        // The two pages go in one step, so listeners are told once and do not see a half finished
        // list.
        QCOMPARE(changed.count(), 1);
    }

    void contextMenu_data()
    {
        // triggered and triggeredAfter name the scenes that have a time trigger before and after,
        // and clicked is the row under the mouse. An empty path dismisses the menu.
        QTest::addColumn<bool>("available");
        QTest::addColumn<QList<int>>("triggered");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<QList<int>>("triggeredAfter");
        QTest::addColumn<QList<int>>("pagesAfter");

        const QList<int> all{0, 1, 2, 3};
        // Clicking a page outside the selection makes it the whole selection: 0 and 1 are
        // selected, row 2 is clicked, and only 2 remains. Scene 2 has no trigger, so "Time
        // Trigger" has no submenu although scene 1 has one.
        QTest::newRow("unselected page, dismissed")
            << true << QList<int>{1} << QList<int>{0, 1} << 2 << QStringList() << QStringList{"Time Trigger", "Remove"}
            << QList<int>{2} << QList<int>{1} << all;
        // Scene 1 does have a trigger, but with time triggers unavailable the entry is missing
        // altogether. The stored trigger stays untouched.
        QTest::newRow("without time triggers") << false << QList<int>{1} << QList<int>{1} << 1 << QStringList()
                                               << QStringList{"Remove"} << QList<int>{1} << QList<int>{1} << all;
        QTest::newRow("scene with a trigger")
            << true << QList<int>{1} << QList<int>{1} << 1 << QStringList()
            << QStringList{"Time Trigger/Edit", "Time Trigger/Remove", "Remove"} << QList<int>{1} << QList<int>{1}
            << all;
        QTest::newRow("remove the pages") << true << QList<int>{} << QList<int>{0, 2} << 2 << QStringList{"Remove"}
                                          << QStringList{"Time Trigger", "Remove"} << QList<int>{} << QList<int>{}
                                          << QList<int>{1, 3};
        // Only those that had one lose it; the unselected page keeps its own.
        QTest::newRow("remove mixed triggers")
            << true << QList<int>{1, 3} << QList<int>{0, 1} << 1 << QStringList{"Time Trigger", "Remove"}
            << QStringList{"Time Trigger/Edit", "Time Trigger/Remove", "Remove"} << QList<int>{0, 1} << QList<int>{3}
            << all;
    }

    void contextMenu()
    {
        QFETCH(bool, available);
        QFETCH(QList<int>, triggered);
        QFETCH(QList<int>, selected);
        QFETCH(int, clicked);
        QFETCH(QStringList, path);
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(QList<int>, triggeredAfter);
        QFETCH(QList<int>, pagesAfter);

        for (int i : triggered)
            m_scenes.at(i)->setStandAloneTimeTrigger(new CTimeTrigger);
        QWidgetSAPageList list(nullptr);
        list.resize(250, 300);
        list.setTimeTriggersAvailable(available);
        list.setScenes({m_scenes.at(0), m_scenes.at(1), m_scenes.at(2), m_scenes.at(3)});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        selectPages(&list, selected);
        QSignalSpy changed(&list, &QWidgetSAPageList::treeViewChanged);

        QStringList seen;
        // Must be armed before the event is sent, because the menu runs inside sendEvent() and
        // returns only once it has been answered.
        answerNextMenu(&list, path, &seen);
        const QPoint pos = list.visualRect(list.model()->index(clicked, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list.viewport(), &event);

        QCOMPARE(seen, entries);
        QList<CSceneLive *> wantedSelection;
        for (int i : selectedAfter)
            wantedSelection << m_scenes.at(i);
        // After the pages themselves are removed there is no selection worth comparing. Removing a
        // trigger has a path of two parts and so is still checked.
        if (path != QStringList{"Remove"})
            QCOMPARE(names(list.selectedScenes()), names(wantedSelection));
        QList<int> haveTriggers;
        for (int i = 0; i < 4; ++i)
            if (m_scenes.at(i)->standAloneTimeTrigger())
                haveTriggers << i;
        QCOMPARE(haveTriggers, triggeredAfter);
        QList<CSceneLive *> pages;
        for (int i : pagesAfter)
            pages << m_scenes.at(i);
        QCOMPARE(names(list.scenes()), names(pages));
        // Four pages left means that none was removed, and then no signal may come. Dropping a
        // time trigger does not count as a change of the list.
        QCOMPARE(changed.count(), pagesAfter.size() == 4 ? 0 : 1);
        // The flag follows the triggers only. Removing pages from this list leaves it alone, since
        // the list stands by itself here and no dialog carries its pages into a zone.
        QCOMPARE(m_rig.window->isWindowModified(), triggered != triggeredAfter);
    }

    void timeTriggerDialog_data()
    {
        // filled tells whether the dialog must open with the trigger the selection shares. If it
        // is false, the dialog must open without any trigger.
        QTest::addColumn<QList<int>>("triggered");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("accept");

        // Scenes without a trigger before the first one with a trigger are
        // skipped; one without a trigger after it makes the selection
        // disagree.
        QTest::newRow("agrees, accepted") << QList<int>{1, 2} << QList<int>{0, 1, 2} << 1 << true << true;
        QTest::newRow("agrees, cancelled") << QList<int>{1, 2} << QList<int>{0, 1, 2} << 2 << true << false;
        // Scene 1 has a trigger and scene 2 after it has none, so there is no common one to show.
        QTest::newRow("one without after one with") << QList<int>{1} << QList<int>{1, 2} << 1 << false << true;
        // Scene 3 is given a trigger for another time of day, so it disagrees with scene 1. Scene
        // 2 has one too but is not selected, and must keep it.
        QTest::newRow("different triggers") << QList<int>{1, 2, 3} << QList<int>{1, 3} << 1 << false << true;
        // Scene 0 comes before the first trigger and would be skipped, leaving scene 1 to decide.
        // The dialog still opens empty, because the clicked scene has no trigger.
        QTest::newRow("clicked without a trigger") << QList<int>{1} << QList<int>{0, 1} << 0 << false << true;
    }

    void timeTriggerDialog()
    {
        QFETCH(QList<int>, triggered);
        QFETCH(QList<int>, selected);
        QFETCH(int, clicked);
        QFETCH(bool, filled);
        QFETCH(bool, accept);

        CTimeTrigger common;
        common.setKinds(CTimeTrigger::TimeOnce, CTimeTrigger::DateOn);
        common.setTime1(21, 30);
        common.setDate1(12, 24);
        // Differs from the common trigger in the time alone, 6:15 instead of 21:30, and goes only
        // to scene 3. A comparison that looked just at the date would miss it.
        CTimeTrigger other(common);
        other.setTime1(6, 15);
        for (int i : triggered)
            m_scenes.at(i)->setStandAloneTimeTrigger(new CTimeTrigger(i == 3 ? other : common));
        // Kept as text and not as pointers, so the comparison holds even if a scene's trigger
        // object is replaced. An empty text stands for no trigger.
        QMap<int, QString> before;
        for (int i = 0; i < 4; ++i)
            before[i] = m_scenes.at(i)->standAloneTimeTrigger() ? m_scenes.at(i)->standAloneTimeTrigger()->toText()
                                                                : QString();

        QWidgetSAPageList list(nullptr);
        list.resize(250, 300);
        list.setScenes({m_scenes.at(0), m_scenes.at(1), m_scenes.at(2), m_scenes.at(3)});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        selectPages(&list, selected);

        // A value that is neither empty nor a trigger's text, so that "opened without a trigger"
        // can be told from "not opened yet".
        QString shown = QStringLiteral("not opened");
        QString given;
        const bool hasTrigger = m_scenes.at(clicked)->standAloneTimeTrigger();
        QStringList seen;
        // A scene with a trigger offers a submenu, and Edit in it opens the dialog. Without one
        // the "Time Trigger" entry opens the dialog directly.
        const QStringList path = hasTrigger ? QStringList{"Time Trigger", "Edit"} : QStringList{"Time Trigger"};
        // Two blocking windows follow each other. The answer for the dialog is armed from within
        // the menu's answer, just before the key that opens the dialog is sent.
        answerNextMenu(&list, path, &seen, [&] {
            answerNextModal(&list, [&](QWidget *widget) {
                auto *dialog = qobject_cast<QtVexTimeTriggerDialog *>(widget);
                QVERIFY(dialog);
                shown = dialog->trigger() ? dialog->trigger()->toText() : QString();
                if (!accept) {
                    dialog->reject();
                    return;
                }
                // The clock changed to 18:45, the rest as shown.
                auto *time = dialog->findChild<QTimeEditingWidget *>(QStringLiteral("timeEdit"));
                QVERIFY(time);
                // 18 * 60 + 45 is minute 1125 of the day, and times 60000 that is 67500000 ms. The
                // 1125 appears again as the fifth number of the trigger texts expected below.
                time->setTime(VEXTime::fromMSecs((18 * 60 + 45) * 60000));
                dialog->accept();
                // Read after accept(), when the dialog's trigger has taken over the changed time.
                // The selected scenes must end up with exactly this trigger.
                given = dialog->trigger()->toText();
            });
        });
        const QPoint pos = list.visualRect(list.model()->index(clicked, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list.viewport(), &event);
        // The lambdas above write into locals of this function, so it must not go on before the
        // dialog has been seen. The wait also covers a dialog that opens after sendEvent() has
        // returned.
        QTRY_VERIFY(shown != QLatin1String("not opened"));

        QCOMPARE(shown, filled ? common.toText() : QString());
        for (int i = 0; i < 4; ++i) {
            const CTimeTrigger *trigger = m_scenes.at(i)->standAloneTimeTrigger();
            const QString now = trigger ? trigger->toText() : QString();
            if (accept && selected.contains(i)) {
                QCOMPARE(now, given);
                // Once at 18:45, on 24 December as shown, else every day.
                QCOMPARE(now, filled ? QStringLiteral("2,2,1224,0,1125,0,0,0,0,0")
                                     : QStringLiteral("4,2,0,0,1125,0,0,0,0,0"));
            } else {
                // Covers scenes outside the selection as well as all four after a cancel: what
                // they had, including no trigger at all, must be unchanged.
                QCOMPARE(now, before.value(i));
            }
        }
        QCOMPARE(m_rig.window->isWindowModified(), accept);
    }

    // The dialog as the Tools menu runs it, with two stand-alone devices.
    void layoutAndEntries()
    {
        CDevice *first = plugStandAlone(1234, 4);
        QVERIFY(first);
        QDialogStandAlone dialog(m_rig.window);
        QCOMPARE(dialog.objectName(), QStringLiteral("QDialogStandAlone"));
        QCOMPARE(dialog.windowTitle().toUpper(), QStringLiteral("STAND ALONE MEMORY"));
        QCOMPARE(dialog.width(), QVexStyle::scaledLength(600));
        QCOMPARE(dialog.currentDevice(), first);
        QCOMPARE(dialog.currentZone(), 0);
        QCOMPARE(first->zoneCount(), 4);
        QCOMPARE(dialog.deviceSelector()->itemText(0), QStringLiteral("BOX 1234   "));
        QCOMPARE(texts(dialog.zoneSelector()->model()),
                 (QStringList{"Zone A    ", "Zone B    ", "Zone C    ", "Zone D    "}));
        // The first group carries no number, and those after it are numbered from 1, so the number
        // shown equals the index in the project's list.
        QCOMPARE(texts(dialog.groupSelector()->model()), (QStringList{"All", "1 - Front", "2 - Back"}));
        QCOMPARE(dialog.groupSelector()->selectedIndexes(), QList<int>{0});
        QCOMPARE(dialog.writeButton()->text(), QStringLiteral("WRITE"));
        QVERIFY(!dialog.writeButton()->isEnabled());
        QVERIFY(dialog.readButton()->isEnabled());
        QVERIFY(dialog.pageList()->timeTriggersAvailable());
        QCOMPARE(dialog.addSceneButton()->toolTip(), QStringLiteral("Add scene"));
        QCOMPARE(dialog.removeSceneButton()->objectName(), QStringLiteral("SADialogButton"));
        QCOMPARE(dialog.removeSceneButton()->iconId(), 26);
        // The bank list lists the project's scenes once a device is shown.
        QWidgetSABankList fresh(nullptr);
        fresh.updateView();
        // Only a lower bound, since the project may list more than the five scenes made here. The
        // dialog is therefore compared with a freshly filled list and not with a fixed count.
        QVERIFY(bankSceneCount(&fresh) >= 5);
        QCOMPARE(bankSceneCount(dialog.bankList()), bankSceneCount(&fresh));
        // Resizing the new configuration's zones is an edit of the project.
        QVERIFY(m_rig.window->isWindowModified());
    }

    // A device without a stand-alone memory (a virtual or plain DMX device):
    // the dialog says so instead of leaving greyed buttons and an empty
    // zone; the zone arrows and scene buttons are greyed with them.
    void deviceWithoutMemorySaysWhy()
    {
        CDevice *box = plugStandAlone(1234, 2);
        RVK_Device *plain = libRVH()->plugDevice(
            RVK_SimulatedDeviceSpec::fromJson(QJsonObject{{"serial", 777}, {"name", "Plain"}, {"dmxPorts", 1}}));
        libRVH()->flush();
        // This device is plugged by hand, without the "standAlone" block that plugStandAlone()
        // writes, so its serial has to be noted here for cleanup().
        m_plugged << 777;
        QGlobalIni().setValue(QStringLiteral("device/777"), true);
        HardwareOutputManager::instance()->onSlotDeviceArrival(plain);
        QVERIFY(box && HardwareOutputManager::instance()->findProjectDevice(plain));
        QDialogStandAlone dialog(m_rig.window);
        // A widget in a hidden window never counts as visible, so the checks of the reason label
        // mean something only once the dialog is shown.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.currentDevice(), box);
        QVERIFY(!dialog.reasonLabel()->isVisible());
        QVERIFY(dialog.nextZoneButton()->isEnabled());

        // Compared by its beginning, because the selector's texts end in padding spaces, as in
        // "BOX 1234   ".
        const int plainRow = dialog.deviceSelector()->findText(QStringLiteral("PLAIN 777"), Qt::MatchStartsWith);
        QVERIFY(plainRow >= 0);
        dialog.deviceSelector()->setCurrentIndex(plainRow);
        QCOMPARE(dialog.currentDevice(), HardwareOutputManager::instance()->findProjectDevice(plain));
        QVERIFY(dialog.reasonLabel()->isVisible());
        QVERIFY(dialog.reasonLabel()->text().startsWith(QStringLiteral("PLAIN 777 has no stand-alone memory")));
        for (QWidget *button : {static_cast<QWidget *>(dialog.writeButton()), static_cast<QWidget *>(dialog.readButton()),
                                static_cast<QWidget *>(dialog.testButton()),
                                static_cast<QWidget *>(dialog.nextZoneButton()),
                                static_cast<QWidget *>(dialog.addSceneButton())})
            QVERIFY(!button->isEnabled());

        // Going back must undo all of it: the reason disappears and the zone arrows work again
        // without the dialog being reopened.
        dialog.deviceSelector()->setCurrentIndex(dialog.deviceSelector()->findText(QStringLiteral("BOX"), Qt::MatchStartsWith));
        QCOMPARE(dialog.currentDevice(), box);
        QVERIFY(!dialog.reasonLabel()->isVisible());
        QVERIFY(dialog.nextZoneButton()->isEnabled());
    }

    void groupChangeRefreshesWithoutRebuild()
    {
        CDevice *first = plugStandAlone(1234, 4);
        CDevice *second = plugStandAlone(5678, 2);
        QVERIFY(first && second);
        QDialogStandAlone dialog(m_rig.window);
        QCOMPARE(dialog.deviceSelector()->count(), 2);
        QCOMPARE(dialog.currentDevice(), first);
        // Refilling the selector would first remove its rows, so a count of 0 shows that the
        // dialog refreshed itself without rebuilding the list.
        QSignalSpy rebuilt(dialog.deviceSelector()->model(), &QAbstractItemModel::rowsRemoved);
        QMultipleComboBox *groups = dialog.groupSelector();
        // Both check marks are set in the model first and the signal is sent by hand afterwards,
        // so the dialog works with the finished choice, Front alone, and not with a state in
        // between.
        groups->setItemData(0, false, Qt::UserRole);
        groups->setItemData(1, true, Qt::UserRole);
        emit groups->selectionChanged();
        QCOMPARE(first->zoneAt(0).groups, QStringList{project()->fixtureGroups().at(1)->uuid()});
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(dialog.deviceSelector()->currentIndex(), 0);
        QCOMPARE(dialog.currentDevice(), first);
        QCOMPARE(groups->selectedIndexes(), QList<int>{1});
    }

    void groupChoices_data()
    {
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QList<int>>("shown");

        QTest::newRow("first") << 3 << QList<int>{0} << QList<int>{0} << QList<int>{0};
        // The first group covers the others, so as soon as it is checked it is stored alone: 0 and
        // 2 become just 0.
        QTest::newRow("first and another") << 3 << QList<int>{0, 2} << QList<int>{0} << QList<int>{0};
        QTest::newRow("one other") << 3 << QList<int>{2} << QList<int>{2} << QList<int>{2};
        // With three groups, checking 1 and 2 already names all but the first. That is stored as
        // the first group, and the selector then shows it in their place.
        QTest::newRow("every group but the first") << 3 << QList<int>{1, 2} << QList<int>{0} << QList<int>{0};
        // Nothing is stored, yet the selector shows the first group. An empty list in a zone is
        // therefore displayed just like a stored first group.
        QTest::newRow("none") << 3 << QList<int>{} << QList<int>{} << QList<int>{0};
        // With one group there are no others to check, so "every group but the first" holds even
        // for an empty choice. Unlike the row above, the first group is stored here.
        QTest::newRow("none of a single group") << 1 << QList<int>{} << QList<int>{0} << QList<int>{0};
    }

    void groupChoices()
    {
        QFETCH(int, groupCount);
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, shown);

        // Taken from the end, so that the groups left keep their indexes and the first one
        // survives.
        while (project()->fixtureGroups().size() > groupCount)
            project()->removeFixtureGroupAt(project()->fixtureGroups().size() - 1);
        CDevice *device = plugStandAlone(1234, 2);
        QDialogStandAlone dialog(m_rig.window);
        // An entry that matches no group's uuid. If the choice were not written to the zone, this
        // would remain and show up, also in the case that expects an empty list.
        device->zoneAt(0).groups = QStringList{QStringLiteral("before")};
        QMultipleComboBox *groups = dialog.groupSelector();
        QCOMPARE(groups->count(), groupCount);
        for (int i = 0; i < groupCount; ++i)
            groups->setItemData(i, checked.contains(i), Qt::UserRole);
        emit groups->selectionChanged();
        QStringList wanted;
        for (int i : stored)
            wanted << project()->fixtureGroups().at(i)->uuid();
        QCOMPARE(device->zoneAt(0).groups, wanted);
        QCOMPARE(groups->selectedIndexes(), shown);
        QVERIFY(m_rig.window->isWindowModified());
    }

    void fewerZonesDropTheRest()
    {
        CDevice *first = plugStandAlone(1234, 4);
        CDevice *second = plugStandAlone(5678, 2);
        // The project's device is given four zones although the plugged one has two, so zones 2
        // and 3 hold scenes the device has no place for. Zone 1 is filled to show that it survives
        // the cut.
        second->setZoneCount(4);
        second->zoneAt(2).scenes = uuids({0});
        second->zoneAt(3).scenes = uuids({1});
        second->zoneAt(1).scenes = uuids({2, 3});
        QDialogStandAlone dialog(m_rig.window);
        QCOMPARE(dialog.currentDevice(), first);
        dialog.zoneSelector()->setCurrentIndex(3);
        QCOMPARE(dialog.currentZone(), 3);
        dialog.deviceSelector()->setCurrentIndex(1);
        QCOMPARE(dialog.currentDevice(), second);
        // Zone 3 was selected for the first device and does not exist on the second. The selection
        // falls back to the last zone there is, number 1, and not to the first.
        QCOMPARE(dialog.currentZone(), 1);
        QCOMPARE(second->zoneCount(), 2);
        QCOMPARE(second->zoneAt(1).scenes, uuids({2, 3}));
        QCOMPARE(dialog.zoneSelector()->count(), 2);
        QCOMPARE(dialog.zoneSelector()->currentIndex(), 1);
        QCOMPARE(texts(dialog.pageList()->model()), (QStringList{"B01 S2", "B02 S3"}));
        QVERIFY(dialog.writeButton()->isEnabled());
    }

    void removedDeviceIsDeselected()
    {
        CDevice *device = plugStandAlone(1234, 4);
        QDialogStandAlone dialog(m_rig.window);
        QCOMPARE(dialog.currentDevice(), device);
        // A device list change that keeps the device keeps it shown.
        emit HardwareOutputManager::instance()->updateDevices();
        QCOMPARE(dialog.currentDevice(), device);
        // Takes the device out of the project only. The dialog finds out through updateDevices(),
        // which is therefore emitted by hand on the next line.
        HardwareOutputManager::instance()->removeProjectDevice(device);
        emit HardwareOutputManager::instance()->updateDevices();
        QCOMPARE(dialog.currentDevice(), nullptr);
        // -1 stands for no zone, and it must hold together with empty zone and group selectors.
        QCOMPARE(dialog.currentZone(), -1);
        QCOMPARE(dialog.zoneSelector()->count(), 0);
        QCOMPARE(dialog.groupSelector()->count(), 0);
        // Nothing to step through without a device.
        dialog.nextZoneButton()->click();
        QCOMPARE(dialog.currentZone(), -1);
    }

    void zoneSteppingWraps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("to");
        // The step goes round the four zones: one back from 0 is 3, and one forward from 3 is 0.
        // The other two rows are plain steps in the middle.
        QTest::newRow("previous from A") << 0 << false << 3;
        QTest::newRow("previous from C") << 2 << false << 1;
        QTest::newRow("next from the last") << 3 << true << 0;
        QTest::newRow("next from B") << 1 << true << 2;
    }

    void zoneSteppingWraps()
    {
        QFETCH(int, from);
        QFETCH(bool, next);
        QFETCH(int, to);
        plugStandAlone(1234, 4);
        QDialogStandAlone dialog(m_rig.window);
        dialog.setCurrentZone(from);
        (next ? dialog.nextZoneButton() : dialog.previousZoneButton())->click();
        QCOMPARE(dialog.currentZone(), to);
        QCOMPARE(dialog.zoneSelector()->currentIndex(), to);
        QCOMPARE(dialog.pageList()->zoneIndex(), to);
    }

    void addingAndRemovingScenes()
    {
        CDevice *device = plugStandAlone(1234, 2);
        QDialogStandAlone dialog(m_rig.window);
        device->zoneAt(0).scenes = uuids({0, 1, 0});
        // The zone was filled directly, behind the dialog's back, so the dialog has to reload it.
        // The modified flag is cleared only after that.
        dialog.updateView(true);
        m_rig.window->setWindowModified(false);

        // Already in the zone: nothing changes.
        selectBankScenes(dialog.bankList(), {1, 0});
        dialog.addSceneButton()->click();
        QCOMPARE(device->zoneAt(0).scenes, uuids({0, 1, 0}));
        QVERIFY(!m_rig.window->isWindowModified());

        selectBankScenes(dialog.bankList(), {4, 1, 2});
        dialog.addSceneButton()->click();
        // Scene 1 is already in the zone and is skipped, while 4 and 2 are appended in the order
        // they were selected. The zone goes from 0, 1, 0 to 0, 1, 0, 4, 2.
        QCOMPARE(device->zoneAt(0).scenes, uuids({0, 1, 0, 4, 2}));
        QVERIFY(m_rig.window->isWindowModified());
        QCOMPARE(texts(dialog.pageList()->model()).last(), QStringLiteral("A05 S2"));
        QVERIFY(dialog.writeButton()->isEnabled());

        selectPages(dialog.pageList(), {2});
        dialog.removeSceneButton()->click();
        // Only the second S0 is selected, but the button removes the scene wherever it stands in
        // the zone. Both S0 pages go, and 1, 4, 2 are left.
        QCOMPARE(device->zoneAt(0).scenes, uuids({1, 4, 2}));

        // The list's own changes go into the zone.
        selectPages(dialog.pageList(), {0});
        // Row 0 is S1 by now. The change starts in the list and not at a button of the dialog, and
        // must reach the zone all the same.
        dialog.pageList()->removeSelected();
        QCOMPARE(device->zoneAt(0).scenes, uuids({4, 2}));
        QCOMPARE(device->zoneAt(1).scenes, QStringList());
    }

    void switches_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("merge") << true << QStringLiteral("VEXTLZONEMERGETYPE");
        QTest::newRow("start") << false << QStringLiteral("VEXBLACKOUT");
    }

    void switches()
    {
        QFETCH(bool, merge);
        QFETCH(QString, attribute);
        CDevice *device = plugStandAlone(1234, 2);
        QDialogStandAlone dialog(m_rig.window);
        m_rig.window->setWindowModified(false);
        const QString before = deviceAttribute(device, attribute);
        QSwitchButton *button = merge ? dialog.mergeSwitch() : dialog.startSwitch();
        // The switch must show the device's state before it is touched. Otherwise the click below
        // could turn it the wrong way.
        QCOMPARE(button->isChecked(), merge ? device->isZoneMerge() : device->isBlackout());
        const bool was = button->isChecked();
        button->click();
        QCOMPARE(merge ? device->isZoneMerge() : device->isBlackout(), !was);
        // The saved form has to change as well as the getter. The second click must bring back
        // exactly the text stored at first.
        QVERIFY(deviceAttribute(device, attribute) != before);
        QVERIFY(!deviceAttribute(device, attribute).isEmpty());
        QVERIFY(m_rig.window->isWindowModified());
        button->click();
        QCOMPARE(deviceAttribute(device, attribute), before);
    }

    void progressMessages_data()
    {
        QTest::addColumn<uint>("current");
        QTest::addColumn<uint>("max");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("done") << 0u << 0u << "done" << QStringList();
        // The word ends the progress in either spelling and even with counts beside it, and leaves
        // no line in the overlay.
        QTest::newRow("Done with counts") << 3u << 12u << "Done" << QStringList();
        // The counts are added only if both are above zero. With 3 and 12 the line ends in
        // "(3/12)", while a zero on either side leaves the bare message.
        QTest::newRow("both counts") << 3u << 12u << "Converting scenes..." << QStringList{"Converting scenes... (3/12)"};
        QTest::newRow("max 0") << 3u << 0u << "Writing" << QStringList{"Writing"};
        QTest::newRow("current 0") << 0u << 12u << "Writing" << QStringList{"Writing"};
    }

    void progressMessages()
    {
        QFETCH(uint, current);
        QFETCH(uint, max);
        QFETCH(QString, message);
        QFETCH(QStringList, shown);
        QDialogStandAlone dialog(m_rig.window);
        emit QtVexStandAloneShowWriter::instance()->progressDialogUpdate(current, max, message);
        QCOMPARE(dialog.busyIndicator()->messages(), shown);
        // An empty finish was already told by the writer.
        emit QtVexStandAloneShowWriter::instance()->readWriteFinished(QString());
        QCOMPARE(dialog.busyIndicator()->messages(), shown);
    }

    // A write refused at once (no device) is told over the dialog as it
    // stands: no frozen overlay behind the message, the overlay not left up.
    void refusedWriteShowsTheDialogBehindItsMessage()
    {
        auto *dialog = new QDialogStandAlone(m_rig.window);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(!dialog->currentDevice());
        // What stands behind the message while it is up, then the answer.
        bool overlayUp = true;
        QString text;
        QTimer watch;
        watch.setInterval(5);
        // The overlay is looked at while the box is still up, before the click that closes it.
        // Once text is set, later ticks do nothing, so the box is clicked once.
        connect(&watch, &QTimer::timeout, dialog, [dialog, &overlayUp, &text] {
            auto *box = qobject_cast<QDialogMessage *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !text.isEmpty())
                return;
            overlayUp = dialog->busyIndicator()->isVisible();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                text = label->text();
            box->buttonBox()->buttons().value(0)->click();
        });
        watch.start();
        // Enabled by hand, since there is no device to write to and the refusal itself has to be
        // reached.
        dialog->writeButton()->setEnabled(true);
        dialog->writeButton()->click();
        QTRY_COMPARE(text, QStringLiteral("Impossible to write the memory!\nNo target device."));
        watch.stop();
        QVERIFY(!overlayUp);
        QVERIFY(dialog->isEnabled());
        QVERIFY(!dialog->busyIndicator()->isRunning());
        delete dialog;
    }

    // The sample project's patch and two of its scenes, written into the
    // device's memory with the project beside them, then read back.
    void writeThenRead()
    {
        // This replaces the project from init(), so the scenes in m_scenes are no longer the ones
        // listed. The two scenes are therefore picked below by their uuids in the sample file.
        QVERIFY(m_rig.window->openProject(QFileInfo(QDir::cleanPath(
            QStringLiteral(ZEN_TEST_DATA "/../../../app/data/projects/sample.pxr"))).absoluteFilePath()));
        CDevice *device = plugStandAlone(1234, 2);
        QVERIFY(device);
        device->addUniverse(new DeviceUniverse(device, 0, DeviceUniverse::Output, false, 0));
        auto *dialog = new QDialogStandAlone(m_rig.window);
        dialog->show();
        selectBankUuids(dialog->bankList(), {QStringLiteral("d0f99931-afc9-4383-bb00-3b11bedbb206"),
                                             QStringLiteral("bf37c434-7462-42c9-9e0e-0d7ba14314b5")});
        dialog->addSceneButton()->click();
        QVERIFY(dialog->writeButton()->isEnabled());
        // The overlay comes up with the write and grabs the dialog's picture:
        // only with the engine free.
        PaintsUnderLock paints(dialog);
        {
            StandAloneBoxes yes(QDialogButtonBox::Yes);
            dialog->writeButton()->click();
            // At least two boxes are awaited, so that the last one is the report of the finished
            // write and not a question asked before it.
            QTRY_VERIFY2(yes.texts.size() >= 2, qPrintable(yes.texts.join(QLatin1Char(';'))));
            QCOMPARE(yes.texts.last(), QStringLiteral("WRITING FINISHED|Memory written successfully."));
        }
        // The overlay must really have come up. Without this check an empty list of paints under
        // the lock would prove nothing.
        QVERIFY(paints.overlayShown > 0);
        QVERIFY2(paints.underLock.isEmpty(), qPrintable(paints.underLock.join(QLatin1String(", "))));
        QVERIFY(dialog->isEnabled());
        QVERIFY(!dialog->busyIndicator()->isRunning());

        {
            // Answering No must leave the dialog open, and at least one box must have asked.
            // Reading is tried with Yes only after that.
            StandAloneBoxes no(QDialogButtonBox::No);
            dialog->readButton()->click();
            QVERIFY(!no.texts.isEmpty());
        }
        QVERIFY(dialog->isVisible());
        // Tells closing from deleting: after the read the dialog must be hidden but still exist,
        // and the test deletes it itself.
        QPointer<QDialogStandAlone> kept(dialog);
        {
            StandAloneBoxes yes(QDialogButtonBox::Yes);
            dialog->readButton()->click();
        }
        QVERIFY(kept);
        QVERIFY(!dialog->isVisible());
        delete dialog;
    }

    // Test plays the device's stored show behind the program's box, with
    // the controller's output held, until Stop.
    void testRunsUntilStop()
    {
        CDevice *device = plugStandAlone(1234, 2);
        QVERIFY(device);
        RVK_StandAloneInterface *memory =
            HardwareOutputManager::nsaInterface(HardwareOutputManager::instance()->getDevice(device));
        QVERIFY(memory);
        auto *dialog = new QDialogStandAlone(m_rig.window);
        dialog->show();
        QVERIFY(dialog->testButton()->isEnabled());
        QString seen;
        QString heldBy;
        bool testing = false;
        Qt::WindowFlags flags;
        QTimer watch;
        watch.setInterval(5);
        // The click on the test button returns only when the box is closed. What holds during the
        // test is noted from this timer and compared afterwards.
        connect(&watch, &QTimer::timeout, dialog, [&] {
            auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !seen.isEmpty())
                return;
            heldBy = QString::fromLatin1(QTimerLocker::holder());
            testing = memory->isTesting();
            const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
            // Joins the label, title, number of buttons and first button's text, so that one
            // comparison covers them: "Testing memory...", the application's name, 1 and "Stop". A
            // filled text also keeps later ticks from acting again.
            seen = QStringLiteral("%1|%2|%3|%4")
                       .arg(box->labelText(), box->windowTitle())
                       .arg(buttons.size())
                       .arg(buttons.value(0) ? buttons.first()->text() : QString());
            flags = box->windowFlags();
            // A box without buttons is closed all the same. Otherwise the click below would never
            // return and the test would hang instead of failing.
            if (buttons.isEmpty())
                box->reject();
            else
                buttons.first()->click();
        });
        watch.start();
        dialog->testButton()->click();
        watch.stop();
        QCOMPARE(seen, QStringLiteral("Testing memory...|%1|1|Stop").arg(QCoreApplication::applicationName()));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(heldBy, QStringLiteral("QDialogStandAlone::OnTest()"));
        QVERIFY(testing);
        QVERIFY(!memory->isTesting());
        QCOMPARE(QTimerLocker::holder(), nullptr);
        QVERIFY(dialog->isVisible());
        delete dialog;
    }

    void toolsMenuRunsTheDialog()
    {
        CDevice *device = plugStandAlone(1234, 2);
        CShowLive *show = CShowLive::liveInstance();
        QVERIFY(show);
        bool paused = false;
        // Both flags start opposite to what is expected, so the checks below fail if the dialog
        // never opened and the lambda never ran.
        bool locked = true;
        QPointer<QDialogStandAlone> opened;
        // Armed before the action is triggered, because trigger() returns only after the dialog
        // has been closed.
        answerNextModal(m_rig.window, [&](QWidget *widget) {
            paused = show->globalPause();
            locked = QTimerLocker::heldByThisThread();
            opened = qobject_cast<QDialogStandAlone *>(widget);
            QVERIFY(opened);
            // Steps from zone 0 to zone 1, so the scene added next must turn up in the device's
            // second zone.
            opened->nextZoneButton()->click();
            selectBankScenes(opened->bankList(), {3});
            opened->addSceneButton()->click();
            opened->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        });
        m_rig.window->setWindowModified(false);
        m_rig.window->standAloneAction()->trigger();
        QVERIFY(paused);
        // Scenes stand still, but the engine runs on while the dialog is open.
        QVERIFY(!locked);
        QVERIFY(!show->globalPause());
        QCOMPARE(QTimerLocker::holder(), nullptr);
        QCOMPARE(device->zoneAt(1).scenes, uuids({3}));
        QVERIFY(m_rig.window->isWindowModified());
        // The dialog may be deleted only after trigger() has returned, so the event loop is given
        // time to do it.
        QTRY_VERIFY(!opened);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Set before the application object is built, since that is when Qt loads its platform plugin.
    // "offscreen" lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Moves Qt's writable standard locations to separate test folders, so that a run does not mix
    // with the user's own data there.
    QStandardPaths::setTestModeEnabled(true);
    QVexApplication app(argc, argv);
    tst_StandAloneDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StandAloneDialog.moc"
